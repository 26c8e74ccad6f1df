#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/GameHarness.h"
#include "meta/MainWnd.h"
#include "toolkit/GComponent.h"

namespace pebblix {
namespace {

using test::GameHarness;

GameOptions Phone() {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.settings.push_back("ads.demoEnabled=false");
    return o;
}

// Pixels of the last frame inside a screen rectangle that differ between two reads.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, engine::Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            if (i + 3 < a.size() && i + 3 < b.size() &&
                (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]))
                ++n;
        }
    return n;
}

// The main window left alone draws nothing, and the loop may sleep; a changed label is drawn in
// the very next frame, and then the picture holds still again.
TEST(Idle, MainWindowHoldsStillAndAChangedLabelIsDrawn) {
    // A returning player: a new one is shown where to play by a pulse that never stops.
    GameHarness h(Phone());
    h.Run(4.0);
    h.Restart();
    h.Run(4.0);  // splash, then the main window's opening motion
    ASSERT_TRUE(MainWnd::Exist() && MainWnd::Instance()->Wnd());
    auto& app = h.app();

    const int64_t drawn = app.framesDrawn(), skipped = app.framesSkipped();
    h.Run(2.0);
    EXPECT_EQ(app.framesDrawn(), drawn) << "the main window redrew while nothing moved";
    EXPECT_GE(app.framesSkipped() - skipped, 100);
    EXPECT_FALSE(app.renderer().lastFrameChanged());
    EXPECT_GT(app.IdleSeconds(), 1.0 / 60) << "nothing is due, so the loop may sleep past a frame";

    toolkit::GComponent* wnd = MainWnd::Instance()->Wnd();
    toolkit::GObject* btn = wnd->GetChildByPath("root.MainLvBtn");
    ASSERT_NE(btn, nullptr);
    ASSERT_NE(btn->asCom(), nullptr);
    toolkit::GObject* label = btn->asCom()->GetChild("MaxLabel");
    ASSERT_NE(label, nullptr);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(app.renderer().ReadPixels(before));

    label->SetText("Lv.987654");
    h.Frames(1);
    EXPECT_TRUE(app.renderer().lastFrameChanged());
    ASSERT_TRUE(app.renderer().ReadPixels(after));
    const engine::Vec2 a = label->LocalToGlobal({0, 0});
    const engine::Vec2 b = label->LocalToGlobal({label->width(), label->height()});
    EXPECT_GT(DifferingPixels(before, after, app.renderer().width(), {a.x, a.y, b.x - a.x, b.y - a.y}), 20)
        << "the new text is not on screen";

    h.Frames(2);
    EXPECT_FALSE(app.renderer().lastFrameChanged());
    std::vector<uint8_t> still;
    ASSERT_TRUE(app.renderer().ReadPixels(still));
    EXPECT_EQ(still, after);
}

// While something moves the loop does not sleep past a frame, and the frames are drawn (a slow
// tween on pixel-snapped positions may leave a frame or two the same, which are skipped).
TEST(Idle, AnimationKeepsFramesComing) {
    GameHarness h(Phone());
    h.Run(4.0);
    h.Restart();
    h.Run(4.0);
    ASSERT_TRUE(MainWnd::Exist() && MainWnd::Instance()->Wnd());
    auto& app = h.app();
    toolkit::GObject* img = MainWnd::Instance()->Wnd()->GetChild("imgBtn");
    ASSERT_NE(img, nullptr);
    img->TweenScale({1.2f, 1.2f}, 0.5f);
    const int64_t drawn = app.framesDrawn();
    for (int i = 0; i < 20; ++i) {
        h.Frames(1);
        EXPECT_EQ(app.IdleSeconds(), 0.0) << "frame " << i;
    }
    EXPECT_GE(app.framesDrawn() - drawn, 15);
}

}  // namespace
}  // namespace pebblix
