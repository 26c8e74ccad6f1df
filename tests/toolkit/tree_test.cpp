// The object tree: transforms and coordinate spaces, content scaling, and what a frame draws.
#include <cmath>

#include "ToolkitTestEnv.h"
#include "toolkit/GGraph.h"
#include "toolkit/GGroup.h"
#include "toolkit/GImage.h"
#include "toolkit/GLoader.h"

namespace pebblix::test {
namespace {

// Compares each coordinate by itself against an absolute tolerance. A failure is reported at these
// lines, not at the caller's, so look at the values to find the point that was wrong.
void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

class TreeTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        files.Put("UI/T/package.xml", "<package name='T'><image name='sq' file='sq.png'/></package>");
        files.PutBytes("UI/T/sq.png", FakePng(10, 10));
        ASSERT_NE(UIPackage::AddPackage("UI/T"), nullptr);
    }
    // The size given here stays the image's size whatever the picture measures: the rotation test
    // asks for 40 × 20 from the 10 × 10 picture and gets it. Without a parent the image goes on
    // the root.
    std::shared_ptr<GImage> Image(float x, float y, float w, float h, GComponent* parent = nullptr) {
        auto img = Add<GImage>(x, y, w, h, parent);
        img->SetItem(UIPackage::GetItemByURL("ui://T/sq"));
        return img;
    }
    // Clearing first leaves the recorded sprites and fills of one frame only, so indexes and
    // counts start at zero. The renderer's load counter survives the clear, which lets a test
    // check loads across frames.
    void Draw() {
        renderer.Clear();
        root->DrawTree(renderer);
    }
};

// The scale is the smaller of width / 640 and height / 1136, and the root is the screen divided by
// it. For 1080 × 1920 these are 1.6875 and about 1.69, so width decides and the root is about
// 1137.8 high; the design area is then centred in what is left over.
TEST_F(TreeTest, ContentScaleFitsTheDesignAndTheRootSpansTheScreen) {
    struct Case {
        int w, h;
        float scale, rootW, rootH;
    } cases[] = {
        {640, 1136, 1, 640, 1136},
        {1080, 1920, 1080.f / 640, 640, 1920 / (1080.f / 640)},  // width decides
        {1280, 1136, 1, 1280, 1136},                             // height decides, wider root
        {320, 568, 0.5f, 640, 1136},
    };
    for (const Case& c : cases) {
        root->SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(root->contentScaleFactor(), c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(root->width(), c.rootW, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(root->height(), c.rootH, 1e-3) << c.w << "x" << c.h;
        const Rect d = root->designRect();
        EXPECT_NEAR(d.x * 2 + d.w, root->width(), 1e-3);  // centred
        EXPECT_NEAR(d.y * 2 + d.h, root->height(), 1e-3);
        // The root's far corner is the screen's.
        ExpectNear(root->LocalToGlobal({root->width(), root->height()}), {float(c.w), float(c.h)}, 1e-2f);
    }
}

TEST_F(TreeTest, PivotAnchorRotationAndScaleMapPoints) {
    auto a = Add<GComponent>(100, 100, 50, 50);
    // With the pivot as anchor, xy places the pivot instead of the top-left corner: a 50 × 50 box
    // at (100, 100) starts at (75, 75).
    a->SetPivot(0.5f, 0.5f, true);
    ExpectNear(a->LocalToRoot({0, 0}), {75, 75});
    a->SetRotation(90);
    // The top-left corner turns clockwise about the centre.
    ExpectNear(a->LocalToRoot({0, 0}), {125, 75});
    auto b = Add<GComponent>(10, 10, 20, 20);
    b->SetScale(2, 2);
    ExpectNear(b->LocalToRoot({5, 5}), {20, 20});
    b->SetPivot(0.5f, 0.5f);  // not as anchor: xy stays the unscaled top-left
    // Scaling now holds the centre still at 10 + 20 / 2 = 20. The corner lies 10 units from it,
    // doubled to 20, and so lands on (0, 0).
    ExpectNear(b->LocalToRoot({10, 10}), {20, 20});
    ExpectNear(b->LocalToRoot({0, 0}), {0, 0});
}

// Checks that the conversions undo each other instead of checking fixed numbers, so unequal scale,
// rotation, pivots, scrolling and a screen scale of 1.6875 can all act together. The tolerances
// are wider than the default because float error builds up along the chain.
TEST_F(TreeTest, CoordinateRoundTripsThroughNestedTransformsAndScreenScale) {
    root->SetScreenSize(1080, 1920);
    auto outer = Add<GComponent>(40, 300, 560, 520);
    outer->SetScale(1.2f, 0.8f);
    outer->SetRotation(-15);
    outer->SetPivot(0.3f, 0.6f);
    auto inner = Add<GComponent>(30, 60, 200, 100, outer.get());
    inner->SetRotation(33);
    inner->SetPivot(0.5f, 0.5f, true);
    outer->SetContentOffset({0, -40});  // scrolled
    auto other = Add<GComponent>(300, 20, 10, 10);
    other->SetRotation(70);
    for (Vec2 p : {Vec2{0, 0}, Vec2{13, -7}, Vec2{200, 100}}) {
        ExpectNear(inner->GlobalToLocal(inner->LocalToGlobal(p)), p, 2e-3f);
        ExpectNear(inner->RootToLocal(inner->LocalToRoot(p)), p, 2e-3f);
        // The direct route into another object's space must agree with the route through the root,
        // although the two objects sit in different branches with different rotations.
        const Vec2 inOther = inner->TransformPoint(p, other.get());
        ExpectNear(other->LocalToRoot(inOther), inner->LocalToRoot(p), 2e-3f);
        // Scene space: root units with y up, and the particle system's transform lands on the same pixel.
        const Vec2 scene = inner->LocalToScene(p);
        const Vec2 r = inner->LocalToRoot(p);
        // Flipping y needs the current root height, about 1137.8 on this screen, not the design's
        // 1136.
        ExpectNear(scene, {r.x, root->height() - r.y}, 2e-3f);
        ExpectNear(root->sceneTransform().ToScreen(scene), inner->LocalToGlobal(p), 2e-2f);
        ExpectNear(inner->SceneToLocal(scene), p, 2e-3f);
    }
}

TEST_F(TreeTest, ChildrenByNameIndexAndPath) {
    auto panel = Add<GComponent>(0, 0, 100, 100);
    panel->SetName("panel");
    auto a = Add<GGraph>(0, 0, 1, 1, panel.get());
    a->SetName("a");
    auto b = Add<GGraph>(0, 0, 1, 1, panel.get());
    b->SetName("b");
    EXPECT_EQ(panel->GetChild("b"), b.get());
    EXPECT_EQ(root->GetChildByPath("panel.a"), a.get());
    EXPECT_EQ(root->GetChildByPath("panel.zz"), nullptr);
    // The children were a, b and become b, a: the child is moved, not listed twice, so index 1 is
    // a.
    panel->AddChild(a);  // adding again moves it to the top
    EXPECT_EQ(panel->GetChildAt(1), a.get());
    // A component that contained itself would make a cycle in the tree; the call is refused with
    // null and the tree stays as it was.
    EXPECT_EQ(panel->AddChild(panel), nullptr);  // not inside itself
    EXPECT_TRUE(a->onStage());
    auto kept = panel->RemoveChild(a.get());
    EXPECT_FALSE(a->onStage());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(kept, a);
}

// The relations are set while the window still has its design size, because they act on the change
// of size. Here the height grows by about 250.7 and the width not at all.
TEST_F(TreeTest, FullScreenWindowsCarryTheirChildrenByRelation) {
    root->SetScreenSize(1080, 2340);  // a tall phone: the root is 640 × 1386
    auto wnd = Add<GComponent>(0, 0, 640, 1136);
    auto backdrop = Add<GGraph>(0, 0, 640, 1136, wnd.get());
    backdrop->SetRelations(kRelationWidth | kRelationHeight);
    auto bottomBar = Add<GGraph>(0, 1036, 640, 100, wnd.get());
    bottomBar->SetRelations(kRelationBottom);
    auto panel = Add<GGraph>(40, 300, 560, 520, wnd.get());
    panel->SetRelations(kRelationCenter | kRelationMiddle);
    auto fixed = Add<GGraph>(10, 10, 5, 5, wnd.get());
    wnd->MakeFullScreen();
    EXPECT_EQ(wnd->size(), root->size());
    EXPECT_EQ(backdrop->size(), root->size());
    EXPECT_NEAR(bottomBar->y() + bottomBar->height(), root->height(), 1e-3);
    // A middle relation moves the panel by half the growth and keeps its offset from the centre.
    // It sat 8 units above the middle (560 against 568), so it goes to y = 300 + 125.3 and is not
    // centred exactly.
    EXPECT_NEAR(panel->y() * 2 + panel->height(), root->height() - 1136 + 300 * 2 + 520, 1e-3);
    EXPECT_EQ(fixed->xy(), (Vec2{10, 10}));
}

TEST_F(TreeTest, GroupsMoveAndHideTheirMembers) {
    auto panel = Add<GComponent>(0, 0, 300, 300);
    auto g = Add<GGroup>(0, 0, 0, 0, panel.get());
    auto a = Add<GGraph>(10, 10, 5, 5, panel.get());
    auto b = Add<GGraph>(20, 10, 5, 5, panel.get());
    a->SetGroup(g.get());
    b->SetGroup(g.get());
    // Members are siblings of the group, not its children, so the group passes on its own shift:
    // 55 is added to each member's y, giving 65.
    g->SetY(55);
    EXPECT_EQ(a->xy(), (Vec2{10, 65}));
    EXPECT_EQ(b->xy(), (Vec2{20, 65}));
    g->SetVisible(false);
    // Hiding the group leaves the member's own flag alone; internalVisible combines the two, so a
    // member shows again as soon as it leaves the group.
    EXPECT_FALSE(a->internalVisible());
    EXPECT_TRUE(a->visible());
    b->SetGroup(nullptr);
    EXPECT_TRUE(b->internalVisible());
    // Drops the test's own reference first, so that removing the child really destroys the group.
    // It was added first and therefore has index 0. The member must then forget the group and no
    // longer be hidden by it.
    g.reset();
    panel->RemoveChildAt(0);  // the group goes; its members stay
    EXPECT_EQ(a->group(), nullptr);
    EXPECT_TRUE(a->internalVisible());
}

TEST_F(TreeTest, DrawOrderFollowsSortingOrderThenChildOrder) {
    const Color colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // The first child has the highest order and is drawn last, on top. The other two tie and keep
    // their child order, so the fills come out as 1, 2, 0.
    const int orders[] = {2, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto g = Add<GGraph>(float(i), 0, 10, 10);
        g->DrawRect(10, 10, colours[i]);
        g->SetSortingOrder(orders[i]);
    }
    Draw();
    ASSERT_EQ(renderer.fills.size(), 3u);
    EXPECT_EQ(renderer.fills[0].color, colours[1]);
    EXPECT_EQ(renderer.fills[1].color, colours[2]);
    EXPECT_EQ(renderer.fills[2].color, colours[0]);
}

TEST_F(TreeTest, NestedClipsIntersectAndAreRestored) {
    auto outer = Add<GComponent>(10, 10, 100, 100);
    outer->SetClipping(true);
    auto inner = Add<GComponent>(50, 50, 100, 100, outer.get());
    inner->SetClipping(true);
    auto g = Add<GGraph>(0, 0, 100, 100, inner.get());
    g->DrawRect(100, 100, {1, 2, 3, 255});
    auto after = Add<GGraph>(0, 0, 5, 5);
    after->DrawRect(5, 5, {9, 9, 9, 255});
    Draw();
    ASSERT_EQ(renderer.fills.size(), 2u);
    ASSERT_TRUE(renderer.fills[0].clip);
    // The outer clip spans 10 to 110 on both axes and the inner one 60 to 160, since its position
    // is relative to the outer. They share 60 to 110, a 50 × 50 square.
    EXPECT_EQ(*renderer.fills[0].clip, (Rect{60, 60, 50, 50}));
    EXPECT_FALSE(renderer.fills[1].clip);  // clipping ends with the component
    EXPECT_EQ(renderer.clips.back(), std::nullopt);
}

TEST_F(TreeTest, AlphaMultipliesAndGreyIsInherited) {
    auto parent = Add<GComponent>(0, 0, 100, 100);
    parent->SetAlpha(0.5f);
    auto g = Add<GGraph>(0, 0, 10, 10, parent.get());
    g->DrawRect(10, 10, {200, 100, 0, 255});
    g->SetAlpha(0.5f);
    auto img = Image(20, 0, 10, 10, parent.get());
    Draw();
    ASSERT_EQ(renderer.fills.size(), 1u);
    // 255 × 0.5 × 0.5 = 63.75, rounded to 64; the image below has only its parent's alpha, 127.5,
    // rounded to 128.
    EXPECT_EQ(renderer.fills[0].color.a, 64);
    ASSERT_EQ(renderer.sprites.size(), 1u);
    EXPECT_EQ(renderer.sprites[0].sprite.tint.a, 128);
    EXPECT_FALSE(renderer.sprites[0].sprite.grey);

    parent->SetGrayed(true);
    Draw();
    EXPECT_TRUE(renderer.sprites[0].sprite.grey);
    const Color c = renderer.fills[0].color;
    // A sprite carries a grey flag for the renderer, while a fill has no texture and arrives with
    // its colour already turned to equal channels.
    EXPECT_TRUE(c.r == c.g && c.g == c.b) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST_F(TreeTest, RotatedImagesCarryAngleAndPivotThatPlaceTheirCorners) {
    root->SetScreenSize(1280, 2272);  // scale 2
    auto img = Image(100, 200, 40, 20);
    img->SetPivot(0.5f, 0.5f);
    img->SetRotation(30);
    Draw();
    ASSERT_EQ(renderer.sprites.size(), 1u);
    // The pivot is measured from the corner of dst, in screen pixels. Both checks are needed: the
    // first fixes where the sprite turns, the second that it turns the right way and by the right
    // amount.
    const engine::Sprite& s = renderer.sprites[0].sprite;
    EXPECT_NEAR(s.angleDeg, 30, 1e-3);
    EXPECT_NEAR(s.dst.w, 80, 1e-3);
    EXPECT_NEAR(s.dst.h, 40, 1e-3);
    // The sprite turns about its pivot; the image's origin sits there on screen.
    ExpectNear({s.dst.x + s.pivot.x, s.dst.y + s.pivot.y}, img->LocalToGlobal({0, 0}), 1e-2f);
    // Its centre, turned about that pivot, lands where the image's centre is.
    const float a = 30 * 3.14159265f / 180;
    const Vec2 off{s.dst.w / 2 - s.pivot.x, s.dst.h / 2 - s.pivot.y};
    // Rotation with y pointing down, so a positive angle turns clockwise. The image's centre is
    // its own pivot at (120, 210), which turning does not move, so the result is (240, 420) at
    // scale 2.
    const Vec2 centre{s.dst.x + s.pivot.x + off.x * std::cos(a) - off.y * std::sin(a),
                      s.dst.y + s.pivot.y + off.x * std::sin(a) + off.y * std::cos(a)};
    ExpectNear(centre, img->LocalToGlobal({20, 10}), 1e-2f);
}

TEST_F(TreeTest, NineSliceKeepsBordersAndFlipMirrors) {
    files.Put("UI/N/package.xml",
              "<package name='N'><image name='p' file='p.png' nine='4,4,4,4'/></package>");
    files.PutBytes("UI/N/p.png", FakePng(12, 12));
    UIPackage::AddPackage("N");
    auto img = Add<GImage>(0, 0, 100, 40);
    img->SetItem(UIPackage::GetItemByURL("ui://N/p"));
    Draw();
    // Slices come row by row: 0 is the top-left corner, 4 the middle, 8 the bottom-right corner.
    // Corners keep their 4 × 4 size and the middle takes the rest, 100 - 8 by 40 - 8.
    ASSERT_EQ(renderer.sprites.size(), 9u);
    EXPECT_EQ(renderer.sprites[0].sprite.dst, (Rect{0, 0, 4, 4}));
    EXPECT_EQ(renderer.sprites[4].sprite.dst, (Rect{4, 4, 92, 32}));
    EXPECT_EQ(renderer.sprites[8].sprite.dst, (Rect{96, 36, 4, 4}));
    img->SetFlip(FlipType::Horizontal);
    Draw();
    EXPECT_TRUE(renderer.sprites[0].sprite.flipX);
    // Flipping mirrors the layout as well as each piece: the first slice moves to the right edge,
    // at 100 - 4 = 96.
    EXPECT_EQ(renderer.sprites[0].sprite.dst, (Rect{96, 0, 4, 4}));
}

TEST_F(TreeTest, HiddenParkedAndTransparentObjectsDrawNothing) {
    // The returned pointer is dropped at once; the tree keeps the image alive.
    Image(0, 0, 10, 10)->SetVisible(false);
    Image(50000, 50000, 10, 10);  // parked far away
    Image(0, 0, 10, 10)->SetAlpha(0);
    Draw();
    EXPECT_TRUE(renderer.sprites.empty());
    EXPECT_EQ(renderer.loads, 0);  // nothing drawn, nothing loaded
    Image(0, 0, 10, 10);
    Draw();
    Draw();
    EXPECT_EQ(renderer.sprites.size(), 1u);
    EXPECT_EQ(renderer.loads, 1);  // loaded once, shared
}

TEST_F(TreeTest, LoaderFitsImagesAndComponents) {
    auto l = Add<GLoader>(0, 0, 100, 50);
    l->SetFill(LoaderFill::Scale);
    l->SetAlign(AlignH::Center, AlignV::Middle);
    l->SetURL("ui://T/sq");
    // Scale keeps the proportions and takes the smaller factor, min(100 / 10, 50 / 10) = 5. The 50
    // × 50 result leaves 50 units of width, half of it on each side. The rectangle follows each
    // change of fill without a draw in between.
    EXPECT_EQ(l->contentRect(), (Rect{25, 0, 50, 50}));
    l->SetFill(LoaderFill::ScaleFree);
    EXPECT_EQ(l->contentRect(), (Rect{0, 0, 100, 50}));
    l->SetFill(LoaderFill::None);
    EXPECT_EQ(l->contentRect(), (Rect{45, 20, 10, 10}));
    Draw();
    ASSERT_EQ(renderer.sprites.size(), 1u);
    EXPECT_EQ(renderer.sprites[0].sprite.dst, (Rect{45, 20, 10, 10}));

    LogCapture log;
    l->SetURL("ui://T/nothing");
    // Switching to a good address in between makes the second request for the missing one a real
    // change, so the single log line shows that the address itself is remembered.
    l->SetURL("ui://T/sq");
    l->SetURL("ui://T/nothing");
    EXPECT_EQ(log.Count("ui://T/nothing"), 1);  // one line, however often it is asked for
    Draw();
    EXPECT_TRUE(renderer.sprites.empty());
}

}  // namespace
}  // namespace pebblix::test
