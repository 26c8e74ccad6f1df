// The pooled effects: lifetimes, self-release, visuals under their UI parents.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AppParam.h"
#include "core/PoolsMgr.h"
#include "data/SoundManager.h"
#include "effects/EffectsTestEnv.h"
#include "toolkit/GComponent.h"
#include "toolkit/GGraph.h"
#include "toolkit/GTextField.h"
#include "toolkit/Transition.h"
#include "ui/Effects.h"
#include "ui/StarCollent.h"

namespace pebblix::test {
namespace {

using engine::Vec2;

class Effects : public ::testing::Test {
  protected:
    FxGame game;
};

// A component under the root, for effects that need a parent.
std::shared_ptr<toolkit::GComponent> Panel(toolkit::GRoot& root, Vec2 xy, Vec2 size) {
    auto c = std::make_shared<toolkit::GComponent>();
    c->SetXY(xy);
    c->SetSize(size);
    root.AddChild(c);
    return c;
}

TEST_F(Effects, BurstsPlayUnderTheRootAndReleaseThemselvesOnTime) {
    auto* lipao = PoolsMgr::Get<Lipao>();
    ASSERT_NE(lipao, nullptr);
    lipao->SetValue({320, -500}, 100, 100);  // UI point (320, 500)
    ASSERT_TRUE(lipao->go);
    EXPECT_TRUE(lipao->go->playing());
    const float h = game.root().height();
    EXPECT_NEAR(lipao->go->scenePosition().x, 320, 1e-3);
    // UI y runs down and scene y runs up, and SetValue wants the UI y negated: -500 is the UI
    // point 500, which lies at h - 500 in the scene.
    EXPECT_NEAR(lipao->go->scenePosition().y, h - 500, 1e-3);
    game.Run(1);
    EXPECT_GT(lipao->go->particleCount(), 20u);

    auto* star = PoolsMgr::Get<StarEffect>();
    auto* small = PoolExt::GetSmailStar({100, -100}, 1, 1);
    ASSERT_NE(small, nullptr);
    star->SetValue({200, -200}, 1, 1);
    EXPECT_TRUE(star->go->playing());
    EXPECT_TRUE(small->go->playing());
    // Both stars live about one second: still out at 0.9 s, back at 1.1 s. The firework started
    // one second earlier, so it is 2.1 s old at the second check and has to be still out.
    game.Run(0.9);
    EXPECT_FALSE(star->Reseted());
    EXPECT_FALSE(small->Reseted());
    game.Run(0.2);
    EXPECT_TRUE(star->Reseted());
    EXPECT_TRUE(small->Reseted());
    EXPECT_FALSE(lipao->Reseted());
    game.Run(3);  // 5.1 s
    EXPECT_TRUE(lipao->Reseted());
    EXPECT_FALSE(lipao->go->playing()) << "the firework ends before its shell goes back";

    // The next burst reuses the shell and its particle object.
    const ParticleNode* node = lipao->go.get();
    auto* again = PoolsMgr::Get<Lipao>();
    ASSERT_EQ(again, lipao);
    again->SetValue({320, -500}, 100, 100);
    EXPECT_EQ(again->go.get(), node);
    EXPECT_TRUE(again->go->playing());
    // Released early by mistake: the pending release must not hit the object's next user.
    PoolsMgr::Reset(again);
    auto* third = PoolsMgr::Get<Lipao>();
    ASSERT_EQ(third, lipao);
    // The release of again was due about 5 s after its SetValue. 5.5 s runs past that moment, and
    // third got no SetValue and so has no release of its own: if it were reset here, the old timer
    // did it.
    game.Run(5.5);
    EXPECT_FALSE(third->Reseted());
    PoolsMgr::Reset(third);
}

TEST_F(Effects, NodesFollowTheirParentAndHideWithIt) {
    auto panel = Panel(game.root(), {100, 200}, {200, 100});
    DragEffect* drag = PoolsMgr::Get<DragEffect>();
    drag->SetValue(panel.get(), {50, -40}, 4);
    ASSERT_TRUE(drag->go);
    const float h = game.root().height();
    game.Frames(1);
    // The offset is from the panel's corner: 100 + 50 = 150 across and 200 + 40 = 240 down, which
    // is h - 240 in the scene.
    EXPECT_NEAR(drag->go->scenePosition().x, 150, 1e-3);
    EXPECT_NEAR(drag->go->scenePosition().y, h - 240, 1e-3);
    panel->SetXY(300, 600);
    panel->SetScale(2, 2);
    game.Frames(1);
    // The panel's scale stretches the offset too: 300 + 2 · 50 = 400 and 600 + 2 · 40 = 680.
    EXPECT_NEAR(drag->go->scenePosition().x, 400, 1e-3);
    EXPECT_NEAR(drag->go->scenePosition().y, h - 680, 1e-3);
    auto& ps = game.layer().particles();
    EXPECT_NE(ps.ParticleCount(drag->go->handle()), 0u);

    // Replay starts the ribbon afresh; Reset stops emitting.
    game.Run(0.5);
    // The half second before this gives the ribbon particles to lose, so the zero count below
    // means that Replay removed them.
    drag->Replay();
    EXPECT_EQ(drag->go->particleCount(), 0u);
    EXPECT_TRUE(drag->go->emitting());
    PoolsMgr::Reset(drag);
    EXPECT_FALSE(drag->go->emitting());

    // A disposed parent ends the node; the next SetValue builds one under the new parent.
    panel->Dispose();
    game.Frames(1);
    EXPECT_FALSE(drag->go->alive());
    auto other = Panel(game.root(), {0, 0}, {100, 100});
    DragEffect* d2 = PoolsMgr::Get<DragEffect>();
    // The shell comes back still holding the node that died with the first panel, so SetValue has
    // to notice this and build a new one rather than replay it.
    ASSERT_EQ(d2, drag);
    d2->SetValue(other.get(), {10, -10}, 4);
    EXPECT_TRUE(d2->go->alive());
    EXPECT_EQ(d2->go->parent(), other.get());
    EXPECT_TRUE(d2->go->emitting());
    PoolsMgr::Reset(d2);
}

// Bright pixels in a square around a screen point of the last frame.
int BrightPixels(engine::App& app, Vec2 at, int half) {
    std::vector<uint8_t> px;
    engine::Renderer& r = app.renderer();
    // -1 keeps a failed read apart from a dark square: it fails both the checks for 0 and those
    // for more than 50.
    if (!r.ReadPixels(px)) return -1;
    int n = 0;
    for (int y = static_cast<int>(at.y) - half; y < static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x < static_cast<int>(at.x) + half; ++x) {
            // Points outside the frame are skipped, which also keeps the index below in range.
            if (x < 0 || y < 0 || x >= r.width() || y >= r.height()) continue;
            // Four bytes a pixel, stored row by row: in a frame 720 wide, pixel (10, 2) starts at
            // byte (2 · 720 + 10) · 4 = 5800.
            const uint8_t* p = &px[(static_cast<size_t>(y) * r.width() + x) * 4];
            // Only the first two channels have to be bright; the third may have any value.
            if (p[0] > 120 && p[1] > 90) ++n;
        }
    return n;
}

TEST_F(Effects, ParticlesDrawOverTheUiAndHideWithTheirParent) {
    auto cover = std::make_shared<toolkit::GGraph>();
    // An opaque black sheet over the whole root hides the game's own picture, so a bright pixel in
    // the sampled squares has to come from the particles.
    cover->DrawRect(game.root().width(), game.root().height(), {0, 0, 0, 255});
    game.root().AddChild(cover);
    auto panel = Panel(game.root(), {270, 518}, {100, 100});
    DragEffect* glow = PoolsMgr::Get<DragEffect>();
    // 270 + 50 = 320 and 518 + 50 = 568: the glow sits at the panel's middle, the point sampled
    // below.
    glow->SetValue(panel.get(), {50, -50}, 4);
    game.Run(0.3);
    const Vec2 at = game.root().LocalToGlobal({320, 568});
    EXPECT_GT(BrightPixels(game.app(), at, 40), 50) << "the glow shows over an opaque panel";
    EXPECT_EQ(BrightPixels(game.app(), game.root().LocalToGlobal({100, 100}), 40), 0);
    panel->SetVisible(false);
    game.Frames(1);
    EXPECT_EQ(BrightPixels(game.app(), at, 40), 0) << "hidden with its parent";
    panel->SetVisible(true);
    game.Frames(1);
    EXPECT_GT(BrightPixels(game.app(), at, 40), 50);
    // Taken off, not disposed: panel still holds the component, so the node must go by whether its
    // parent is on stage and not just by its visible flag.
    panel->RemoveFromParent();
    game.Frames(1);
    EXPECT_EQ(BrightPixels(game.app(), at, 40), 0) << "off stage";
    PoolsMgr::Reset(glow);
}

TEST_F(Effects, ParticleImagesComeFromTheUiPackages) {
    const engine::ParticleImage spark = EffectLayer::ResolveUiImage("ui://UtilsPkg/spark");
    EXPECT_NE(spark.texture, 0u);
    EXPECT_EQ(spark.src.w, 32);
    EXPECT_EQ(spark.src.h, 32);
    EXPECT_EQ(EffectLayer::ResolveUiImage("ui://UtilsPkg/no_such_item").texture, 0u);
    EXPECT_EQ(EffectLayer::ResolveUiImage("spark").texture, 0u);
    EXPECT_EQ(EffectLayer::DrawLayerFor(AppParam::TopLayer), EffectDrawLayer::Top);
    EXPECT_EQ(EffectLayer::DrawLayerFor(AppParam::CoinTopLayer), EffectDrawLayer::CoinTop);
    EXPECT_EQ(EffectLayer::DrawLayerFor(AppParam::UILayer), EffectDrawLayer::Ui);
}

TEST_F(Effects, FlareStarFliesOneSecondThenStopsAndGoesBack) {
    auto* flare = PoolsMgr::Get<FlareStar>();
    flare->SetValue({100, 1000}, {500, 100});
    const float h = game.root().height();
    // FlareStar takes plain UI points, unlike Lipao, which wants y negated: 1000 lies at h - 1000.
    EXPECT_NEAR(flare->go->scenePosition().y, h - 1000, 1e-3);
    EXPECT_EQ(flare->go->scale(), (Vec2{4, 4}));
    game.Run(0.5);
    // Sine-out: past the middle at half time.
    const Vec2 p = flare->go->scenePosition();
    // A sine-out flight has covered sin(45°) ≈ 0.71 of its way at half time: 100 + 0.71 · 400 ≈
    // 383. A linear one would be at 300, so the margin of 60 tells them apart.
    EXPECT_GT(p.x, 300 + 60);
    EXPECT_LT(p.x, 500);
    EXPECT_FALSE(flare->Reseted());
    game.Run(0.55);
    EXPECT_TRUE(flare->Reseted());
    EXPECT_NEAR(flare->go->scenePosition().x, 500, 1e-3);
    EXPECT_NEAR(flare->go->scenePosition().y, h - 100, 1e-3);
    EXPECT_FALSE(flare->go->emitting());
    EXPECT_TRUE(flare->go->playing()) << "its ribbon fades out rather than vanishing";
}

TEST_F(Effects, FlyEffectStaysWithItsCoinAfterItsShellIsBack) {
    auto coinA = Panel(game.root(), {100, 100}, {64, 64});
    auto* fly = PoolsMgr::Get<FlyEffect>();
    fly->SetValue({32, -32}, coinA.get(), 5, 5);
    EXPECT_EQ(fly->go->drawLayer(), EffectDrawLayer::CoinTop);
    EXPECT_EQ(fly->go->scale(), (Vec2{5, 5}));
    // Just past the one second after which the shell is released. The coin has not been disposed,
    // so its trail has to go on.
    game.Run(1.05);
    EXPECT_TRUE(fly->Reseted());
    EXPECT_TRUE(fly->go->emitting()) << "the coin is still flying";

    // Reused for a second coin while the first still flies: the first keeps its trail.
    const engine::EffectHandle first = fly->go->handle();
    auto coinB = Panel(game.root(), {300, 300}, {64, 64});
    auto* fly2 = PoolsMgr::Get<FlyEffect>();
    ASSERT_EQ(fly2, fly);
    fly2->SetValue({32, -32}, coinB.get(), 5, 5);
    EXPECT_EQ(fly2->go->parent(), coinB.get());
    auto& ps = game.layer().particles();
    EXPECT_TRUE(ps.IsEmitting(first));
    // The layer has adopted the first trail, since its shell now holds the node of coinB; the
    // count falls back to 0 once that trail has died out.
    EXPECT_EQ(game.layer().adoptedCount(), 1u);
    // The first coin lands and goes: its trail fades and is dropped.
    coinA->Dispose();
    game.Run(2);
    EXPECT_FALSE(ps.IsAlive(first));
    EXPECT_EQ(game.layer().adoptedCount(), 0u);
    coinB->Dispose();
    game.Frames(1);
    EXPECT_FALSE(fly2->go->alive());
}

TEST_F(Effects, FireworkLoopsUntilItsOwnerLetsGo) {
    auto* fw = PoolsMgr::Get<Firework>();
    fw->SetValue();
    const Vec2 centre{game.root().width() / 2, game.root().height() / 2};
    EXPECT_NEAR(fw->go->scenePosition().x, centre.x + 20, 1e-3);
    EXPECT_NEAR(fw->go->scenePosition().y, centre.y - 64, 1e-3);
    game.Run(8);
    EXPECT_TRUE(fw->go->emitting());
    fw->SetVisible(false);
    EXPECT_FALSE(fw->go->playing());
    fw->SetVisible(true);
    EXPECT_TRUE(fw->go->emitting());
    PoolsMgr::Reset(fw);
    EXPECT_FALSE(fw->go->active());
    EXPECT_FALSE(fw->go->playing());
    auto* again = PoolsMgr::Get<Firework>();
    ASSERT_EQ(again, fw);
    again->SetValue();
    EXPECT_TRUE(again->go->emitting());
    // A reused shell starts from the centre again: had the offset been added to its old place, x
    // would be centre.x + 40.
    EXPECT_NEAR(again->go->scenePosition().x, centre.x + 20, 1e-3);
    PoolsMgr::Reset(again);
}

TEST_F(Effects, StarsCarryARibbonAtTheirCentre) {
    Star* star = Star::GetStar();
    ASSERT_NE(star, nullptr);
    ASSERT_TRUE(star->Com_) << "component star of package Game";
    ASSERT_NE(star->Drag_, nullptr);
    ASSERT_TRUE(star->Drag_->go);
    EXPECT_EQ(star->Drag_->go->parent(), star->Com_.get());
    EXPECT_EQ(star->Drag_->go->localPosition(), (Vec2{star->Com_->width() / 2, -star->Com_->height() / 2}));
    EXPECT_EQ(star->Drag_->go->scale(), (Vec2{4, 4}));
    ASSERT_NE(star->Com_->asCom()->GetTransition("show"), nullptr);
    EXPECT_TRUE(star->Com_->asCom()->GetTransition("show")->playing());

    auto stars = Panel(game.root(), {0, 0}, {640, 1136});
    stars->AddChild(star->Com_);
    star->Com_->SetXY(200, 300);
    star->Com_->SetRotation(30);
    game.Frames(2);
    EXPECT_TRUE(star->Drag_->go->emitting());
    // Taken through LocalToScene, so the expected point includes the position and the 30 degree
    // turn without working them out by hand.
    const Vec2 c = star->Com_->LocalToScene({star->Com_->width() / 2, star->Com_->height() / 2});
    EXPECT_NEAR(star->Drag_->go->scenePosition().x, c.x, 1e-2);
    EXPECT_NEAR(star->Drag_->go->scenePosition().y, c.y, 1e-2);

    const toolkit::GObject* com = star->Com_.get();
    DragEffect* drag = star->Drag_;
    PoolsMgr::Reset(star);
    EXPECT_EQ(star->Com_->parent(), nullptr);
    EXPECT_EQ(star->Com_->xy(), (Vec2{50000, 50000}));
    EXPECT_EQ(star->Com_->rotation(), 0);
    EXPECT_FALSE(drag->go->emitting());

    // Reused: the same component and ribbon, and the ribbon plays again.
    Star* again = Star::GetStar();
    ASSERT_EQ(again, star);
    EXPECT_EQ(again->Com_.get(), com);
    EXPECT_EQ(again->Drag_, drag);
    EXPECT_TRUE(drag->go->emitting());
    PoolsMgr::Reset(again);

    TimeStar* ts = TimeStar::GetTimeStar();
    ASSERT_NE(ts, nullptr);
    ASSERT_TRUE(ts->Com_) << "component TimeStar of package Game";
    EXPECT_EQ(ts->Com_->name(), "TimeStar");
    // The first star keeps its ribbon while it lies in the pool, so the TimeStar needs one of its
    // own.
    EXPECT_NE(ts->Drag_, drag);
    EXPECT_EQ(ts->GetPoolType(), PoolType::TimeStar);
    PoolsMgr::Reset(ts);
    EXPECT_EQ(PoolsMgr::FindPool(PoolType::TimeStar)->queue.size(), 1u);
}

TEST_F(Effects, PopTxtWritesItsStyleFloatsFadesAndGoesBack) {
    auto com = Panel(game.root(), {0, 0}, {640, 1136});
    auto* pop = PoolsMgr::Get<PopTxt>();
    // The 0.5 is the wait between the fade and the release, and style 0 has no field of its own,
    // so the text goes to title4.
    pop->SetValue({320, 500}, "+60", 0.5f, 0, com.get(), true);
    ASSERT_TRUE(pop->label) << "component HitTxt of package UtilsPkg";
    auto* label = pop->label->asCom();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(pop->label->parent(), com.get());
    EXPECT_FALSE(pop->label->touchable());
    // The label is reused with its shell, so the fields of the other styles have to be empty or an
    // old text would show beside the new one.
    for (const char* t : {"title1", "title2", "title3"}) {
        ASSERT_NE(label->GetChild(t), nullptr) << t;
        EXPECT_EQ(label->GetChild(t)->text(), "") << t;
    }
    ASSERT_NE(label->GetChild("title4"), nullptr);
    EXPECT_EQ(label->GetChild("title4")->text(), "+60");
    EXPECT_EQ(pop->label->scale(), (Vec2{0, 0}));
    // Centred on its position.
    EXPECT_NEAR(pop->label->LocalToRoot({label->width() / 2, label->height() / 2}).x, 320, 1e-2);

    game.Run(0.4);
    EXPECT_NEAR(pop->label->scaleX(), 1.2f, 0.05f);
    game.Run(0.3);
    EXPECT_NEAR(pop->label->scaleX(), 1.0f, 1e-3);
    game.Run(1.2);  // 1.9 s: moved up 70 px, faded out
    EXPECT_NEAR(pop->label->y(), 430, 1e-2);
    EXPECT_NEAR(pop->label->alpha(), 0, 1e-3);
    EXPECT_FALSE(pop->Reseted());
    game.Run(0.45);  // 2.35 s: 0.5 s after the fade
    EXPECT_TRUE(pop->Reseted());
    EXPECT_EQ(pop->label->parent(), nullptr);
    EXPECT_EQ(label->GetChild("title4")->text(), "");

    EXPECT_STREQ(PopTxt::TitleFor(1), "title1");
    EXPECT_STREQ(PopTxt::TitleFor(2), "title2");
    EXPECT_STREQ(PopTxt::TitleFor(3), "title3");
    EXPECT_STREQ(PopTxt::TitleFor(4), "title4");
    EXPECT_STREQ(PopTxt::TitleFor(-1), "title4");

    // Downward when not `a`; released even when its parent went first.
    auto* pop2 = PoolsMgr::Get<PopTxt>();
    ASSERT_EQ(pop2, pop);
    pop2->SetValue({100, 100}, "Great", 0, 2, com.get(), false);
    EXPECT_EQ(label->GetChild("title2")->text(), "Great");
    game.Run(1.0);
    EXPECT_GT(pop2->label->y(), 140);
    com->Dispose();
    game.Run(1.0);
    EXPECT_TRUE(pop2->Reseted());
    auto fresh = Panel(game.root(), {0, 0}, {640, 1136});
    auto* pop3 = PoolsMgr::Get<PopTxt>();
    pop3->SetValue({100, 100}, "x", 0, 3, fresh.get(), true);
    ASSERT_TRUE(pop3->label);
    // The label of the last run was on the disposed parent, so this has to be a live one, not
    // merely one that is set.
    EXPECT_FALSE(pop3->label->isDisposed());
    EXPECT_EQ(pop3->label->parent(), fresh.get());
}

TEST_F(Effects, FiveStarSoundsInOneFramePlayThreeTimesOneAfterAnother) {
    StarCollent* sc = StarCollent::inst();
    ASSERT_NE(sc, nullptr);
    for (int i = 0; i < 5; ++i) sc->Play();
    // Requests beyond three waiting ones are dropped, so five calls leave a count of 3.
    EXPECT_EQ(sc->count, 3);
    std::vector<double> starts;
    int last = sc->count;
    // The limit of 600 frames turns a sound that does not start into a failed size check below
    // instead of an endless loop.
    for (int frame = 0; frame < 600 && (sc->count > 0 || starts.size() < 3); ++frame) {
        game.Frames(1);
        if (sc->count < last) starts.push_back(game.app().time().realtimeSinceStartup());
        EXPECT_GE(sc->count, last - 1) << "one sound a frame at most";
        last = sc->count;
    }
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_NE(sc->Source_, nullptr);
    const float len = game.app().audio().ClipLength(sc->Source_->clip());
    ASSERT_GT(len, 0.01f) << "the clip of 星星收获";
    // Each sound waits for the one before it to end, so two starts lie at least a clip length
    // apart; 1e-6 absorbs rounding.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], len - 1e-6);
    game.Run(1);
    EXPECT_EQ(sc->count, 0);
}

}  // namespace
}  // namespace pebblix::test
