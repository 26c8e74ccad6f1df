// Input: hit testing, touch events, clicks, drags, popups, buttons.
#include "ToolkitTestEnv.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GGraph.h"

namespace pebblix::test {
namespace {

class InputTest : public UiTest {
  protected:
    // Counts the clicks an object receives.
    static std::shared_ptr<int> Clicks(GObject& o) {
        auto n = std::make_shared<int>(0);
        o.onClick.Add([n] { ++*n; });
        return n;
    }
};

TEST_F(InputTest, HitTestingTakesTheTopmostVisibleTouchableObject) {
    auto a = Add<GGraph>(0, 0, 100, 100);
    auto holder = Add<GComponent>(0, 0, 100, 100);
    auto b = Add<GGraph>(50, 50, 100, 100, holder.get());
    const Vec2 overlap{75, 75};
    EXPECT_EQ(root->HitTestScreen(overlap), b.get());
    b->SetTouchable(false);
    EXPECT_EQ(root->HitTestScreen(overlap), a.get());
    b->SetTouchable(true);
    b->SetVisible(false);
    EXPECT_EQ(root->HitTestScreen(overlap), a.get());
    b->SetVisible(true);
    holder->SetTouchable(false);  // and everything inside it
    EXPECT_EQ(root->HitTestScreen(overlap), a.get());
    holder->SetTouchable(true);
    a->SetSortingOrder(1);  // drawn on top, so hit first
    EXPECT_EQ(root->HitTestScreen(overlap), a.get());
    a->SetSortingOrder(0);
    // A transparent holder passes through where it has no child; an opaque one catches.
    EXPECT_EQ(root->HitTestScreen({60, 20}), a.get());
    holder->SetOpaque(true);
    EXPECT_EQ(root->HitTestScreen({60, 20}), holder.get());
    // Outside a clipping component its children are not hit.
    holder->SetClipping(true);
    EXPECT_EQ(root->HitTestScreen({120, 120}), root.get());
    // The UI-wide switch.
    root->SetTouchable(false);
    EXPECT_EQ(root->HitTestScreen(overlap), nullptr);
}

TEST_F(InputTest, HitTestingFollowsRotationAndScreenScale) {
    root->SetScreenSize(1280, 2272);  // 2 screen pixels per design unit
    auto g = Add<GGraph>(200, 200, 100, 20);
    g->SetPivot(0.5f, 0.5f, true);
    g->SetRotation(90);  // now a 20 × 100 bar standing on (200, 200)
    EXPECT_EQ(root->HitTestScreen({400, 400 + 80}), g.get());
    EXPECT_EQ(root->HitTestScreen({400 + 80, 400}), root.get());
}

TEST_F(InputTest, AnObjectScaledToNothingCatchesNoTouch) {
    // A button that grows in from scale 0 covers no point until it has grown: a tap elsewhere on the
    // screen reaches what is there (its matrix has no inverse to map the tap with).
    auto under = Add<GGraph>(0, 0, 100, 100);
    auto growing = Add<GGraph>(300, 300, 100, 100);  // centred on (300, 300)
    growing->SetPivot(0.5f, 0.5f, true);
    growing->SetScale(0, 0);
    EXPECT_EQ(root->HitTestScreen({50, 50}), under.get());
    EXPECT_EQ(root->HitTestScreen({300, 300}), root.get());
    growing->SetScale(0.5f, 0.5f);
    EXPECT_EQ(root->HitTestScreen({300, 300}), growing.get());
    EXPECT_EQ(root->HitTestScreen({50, 50}), under.get());
}

TEST_F(InputTest, ClickFiresOnReleaseOverTheSameObjectOnly) {
    auto a = Add<GGraph>(0, 0, 100, 100);
    auto b = Add<GGraph>(200, 0, 100, 100);
    auto ca = Clicks(*a), cb = Clicks(*b);
    Tap({50, 50});
    EXPECT_EQ(*ca, 1);
    Press({50, 50});
    Move({250, 50});
    Release({250, 50});  // slid onto b: neither is clicked
    EXPECT_EQ(*ca, 1);
    EXPECT_EQ(*cb, 0);
    Press({50, 50});
    Move({250, 50});
    Release({60, 40});  // and back again: a click
    EXPECT_EQ(*ca, 2);

    // Pressed on one part of a button, released on another: the button is clicked.
    auto btn = Add<GButton>(0, 300, 200, 100);
    auto left = Add<GGraph>(0, 0, 100, 100, btn.get());
    auto right = Add<GGraph>(100, 0, 100, 100, btn.get());
    auto cbtn = Clicks(*btn), cleft = Clicks(*left);
    Press({50, 350});
    Release({150, 350});
    EXPECT_EQ(*cbtn, 1);
    EXPECT_EQ(*cleft, 0);
}

TEST_F(InputTest, EventsBubbleUntilStopped) {
    auto panel = Add<GComponent>(0, 0, 200, 200);
    auto g = Add<GGraph>(0, 0, 50, 50, panel.get());
    std::vector<std::string> order;
    g->onTouchBegin.Add([&](EventContext& c) {
        order.push_back("g-begin");
        EXPECT_EQ(c.initiator, g.get());
    });
    panel->onTouchBegin.Add([&](EventContext& c) {
        order.push_back("panel-begin");
        EXPECT_EQ(c.sender, panel.get());
    });
    g->onClick.Add([&](EventContext& c) {
        order.push_back("g-click");
        c.StopPropagation();
    });
    panel->onClick.Add([&] { order.push_back("panel-click"); });
    g->onTouchEnd.Add([&] { order.push_back("g-end"); });
    Tap({10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"g-begin", "panel-begin", "g-end", "g-click"}));
}

TEST_F(InputTest, TheUiSwitchBlocksNewTouchesButEndsStartedOnes) {
    auto a = Add<GGraph>(0, 0, 100, 100);
    auto clicks = Clicks(*a);
    int ends = 0;
    a->onTouchEnd.Add([&] { ++ends; });
    root->SetTouchable(false);
    Tap({50, 50});
    EXPECT_EQ(*clicks, 0);
    EXPECT_EQ(ends, 0);
    root->SetTouchable(true);
    Press({50, 50});
    root->SetTouchable(false);  // a close transition starts while the finger is down
    Release({50, 50});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(*clicks, 0);
}

TEST_F(InputTest, DisposingTheWindowFromItsClickIsSafe) {
    auto wnd = Add<GComponent>(0, 0, 640, 1136);
    wnd->SetOpaque(true);
    auto btn = Add<GButton>(10, 10, 100, 100, wnd.get());
    std::weak_ptr<GObject> weak = wnd;
    btn->onClick.Add([w = wnd.get()] { w->Dispose(); });
    wnd.reset();
    btn.reset();
    Tap({50, 50});
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(root->numChildren(), 0);
}

TEST_F(InputTest, DraggingMovesTheObjectWithThePointerAndCancelsTheClick) {
    root->SetScreenSize(1280, 2272);
    auto g = Add<GGraph>(100, 100, 50, 50);
    g->SetDraggable(true);
    int starts = 0, moves = 0, ends = 0;
    g->onDragStart.Add([&] { ++starts; });
    g->onDragMove.Add([&] { ++moves; });
    g->onDragEnd.Add([&] { ++ends; });
    auto clicks = Clicks(*g);
    Press({220, 220});
    Move({224, 222});  // under the threshold: no drag yet
    EXPECT_EQ(starts, 0);
    Move({320, 420});
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(g->x(), 150, 1e-3);  // 100 screen px = 50 design units
    EXPECT_NEAR(g->y(), 200, 1e-3);
    g->SetDragBounds(Rect{0, 0, 300, 300});
    Move({1000, 1000});
    EXPECT_NEAR(g->x(), 250, 1e-3);  // kept inside the bounds
    Release({1000, 1000});
    EXPECT_EQ(ends, 1);
    EXPECT_GE(moves, 2);
    EXPECT_EQ(*clicks, 0);
}

TEST_F(InputTest, PopupClosesOnATouchOutsideIt) {
    auto popup = std::make_shared<GComponent>();
    popup->SetSize(100, 100);
    popup->SetOpaque(true);
    root->ShowPopup(popup.get());
    Tap({50, 50});
    EXPECT_TRUE(root->hasAnyPopup());
    Tap({300, 300});
    EXPECT_FALSE(root->hasAnyPopup());
    EXPECT_EQ(popup->parent(), nullptr);
}

TEST_F(InputTest, ButtonPagesFollowThePressAndModesChangeSelection) {
    auto btn = Add<GButton>(0, 0, 100, 100);
    Controller& c = btn->AddController("button", {"up", "down", "selected", "disabled"});
    btn->ConstructFromChildren();
    std::vector<std::string> sounds;
    UIConfig::playSound = [&](const std::string& s, float) { sounds.push_back(s); };
    btn->SetSound("tap");

    Press({50, 50});
    EXPECT_EQ(c.selectedPage(), "down");
    Move({500, 500});
    EXPECT_EQ(c.selectedPage(), "up");  // slid off
    Move({60, 60});
    EXPECT_EQ(c.selectedPage(), "down");
    Release({60, 60});
    EXPECT_EQ(c.selectedPage(), "up");
    EXPECT_EQ(sounds, std::vector<std::string>{"tap"});

    btn->SetMode(ButtonMode::Check);
    Tap({50, 50});
    EXPECT_TRUE(btn->selected());
    EXPECT_EQ(c.selectedPage(), "selected");
    Tap({50, 50});
    EXPECT_FALSE(btn->selected());

    btn->SetEnabled(false);  // a disabled page: shown instead of grey
    EXPECT_EQ(c.selectedPage(), "disabled");
    EXPECT_FALSE(btn->grayed());
    EXPECT_EQ(root->HitTestScreen({50, 50}), root.get());
    UIConfig::playSound = nullptr;
}

TEST_F(InputTest, RadioButtonsShareARelatedController) {
    Controller& tab = root->AddController("tab", {"a", "b"});
    auto a = Add<GButton>(0, 0, 100, 100);
    auto b = Add<GButton>(100, 0, 100, 100);
    for (auto* btn : {a.get(), b.get()}) btn->SetMode(ButtonMode::Radio);
    a->SetRelatedController(&tab, "a");
    b->SetRelatedController(&tab, "b");
    EXPECT_TRUE(a->selected());
    Tap({150, 50});
    EXPECT_EQ(tab.selectedPage(), "b");
    EXPECT_TRUE(b->selected());
    EXPECT_FALSE(a->selected());
    Tap({150, 50});  // a selected radio button stays selected
    EXPECT_TRUE(b->selected());
    tab.SetSelectedIndex(0);
    EXPECT_TRUE(a->selected());
    EXPECT_FALSE(b->selected());
}

}  // namespace
}  // namespace pebblix::test
