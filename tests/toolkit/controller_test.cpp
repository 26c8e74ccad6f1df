// Controllers and the gears that bind objects to their pages.
#include "toolkit/Controller.h"
#include "ToolkitTestEnv.h"
#include "toolkit/GGraph.h"
#include "toolkit/GLoader.h"
#include "toolkit/GTextField.h"
#include "toolkit/Gear.h"
#include "toolkit/Transition.h"

namespace pebblix::test {
namespace {

// The window owns the controller and `c` merely points to it, so `c` is valid only as long as the
// window lives. Pages are 0 "time", 1 "bomb" and 2 "other", starting on "time".
class ControllerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        wnd = Add<GComponent>(0, 0, 640, 1136);
        c = &wnd->AddController("model", {"time", "bomb", "other"});
    }
    // G must be the class that belongs to `type`, since the static cast does not check it. The
    // object owns the gear, so the reference must not outlive the object.
    template <class G>
    G& Bind(GObject& o, GearType type) {
        auto& g = static_cast<G&>(o.GetOrCreateGear(type));
        g.SetController(c);
        return g;
    }
    std::shared_ptr<GComponent> wnd;
    Controller* c = nullptr;
};

TEST_F(ControllerTest, PagesDriveEveryKindOfGear) {
    auto g = Add<GGraph>(10, 20, 30, 40, wnd.get());
    g->DrawRect(30, 40, {255, 0, 0, 255});
    Bind<GearDisplay>(*g, GearType::Display).AddPage(1);
    auto& xy = Bind<GearXY>(*g, GearType::XY);
    // Only page 1 gets a value. The other pages fall back to the default, here the position (10,
    // 20) the object had before.
    xy.SetPageValue(1, "100,200");
    auto& size = Bind<GearSize>(*g, GearType::Size);
    size.SetPageValue(1, "5,6");
    auto& look = Bind<GearLook>(*g, GearType::Look);
    look.SetPageValue(1, "alpha=0.25,grayed=true,touchable=false");
    // Sets one field for page 2. The fields not named keep their defaults there, so the object
    // turns by 45 degrees while its alpha returns to 1.
    look.SetLookField(2, "rotation", "45");
    auto& col = Bind<GearColor>(*g, GearType::Color);
    col.SetPageValue(1, "#00ff00");
    auto t = Add<GTextField>(0, 0, 100, 30, wnd.get());
    auto& text = Bind<GearText>(*t, GearType::Text);
    text.SetPageValue(1, "Bomb!");
    auto l = Add<GLoader>(0, 0, 10, 10, wnd.get());
    l->SetURL("ui://X/time");
    auto& icon = Bind<GearIcon>(*l, GearType::Icon);
    // Takes the url set above as the default, which is what page 2 must show at the end.
    icon.CaptureDefault();
    icon.SetPageValue(1, "ui://X/bomb");
    for (GearBase* gear : {static_cast<GearBase*>(&xy), static_cast<GearBase*>(&look)}) gear->Apply();

    int changes = 0;
    c->onChanged.Add([&] { ++changes; });
    EXPECT_FALSE(g->internalVisible());  // shown on "bomb" only
    c->SetSelectedPage("bomb");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->previousIndex(), 0);
    EXPECT_TRUE(g->internalVisible());
    EXPECT_EQ(g->xy(), (Vec2{100, 200}));
    EXPECT_EQ(g->size(), (Vec2{5, 6}));
    EXPECT_FLOAT_EQ(g->alpha(), 0.25f);
    EXPECT_TRUE(g->grayed());
    EXPECT_FALSE(g->touchable());
    EXPECT_EQ(g->color(), (Color{0, 255, 0, 255}));
    EXPECT_EQ(t->text(), "Bomb!");
    EXPECT_EQ(l->url(), "ui://X/bomb");

    c->SetSelectedIndex(2);  // a page without values of its own: the object as it was made
    EXPECT_FALSE(g->internalVisible());
    EXPECT_EQ(g->xy(), (Vec2{10, 20}));
    EXPECT_EQ(g->size(), (Vec2{30, 40}));
    EXPECT_FLOAT_EQ(g->alpha(), 1);
    EXPECT_FLOAT_EQ(g->rotation(), 45);
    EXPECT_FALSE(g->grayed());
    EXPECT_TRUE(g->touchable());
    EXPECT_EQ(g->color(), (Color{255, 0, 0, 255}));
    EXPECT_EQ(t->text(), "");
    EXPECT_EQ(l->url(), "ui://X/time");
}

TEST_F(ControllerTest, CodeThatMovesAGearedObjectChangesThatPageOnly) {
    auto g = Add<GGraph>(0, 0, 10, 10, wnd.get());
    auto& xy = Bind<GearXY>(*g, GearType::XY);
    xy.SetPageValue(1, "100,0");
    c->SetSelectedIndex(1);
    // Moved on page 1, so page 1 now holds (150, 50) in place of (100, 0), and page 0 keeps (0,
    // 0).
    g->SetXY(150, 50);
    c->SetSelectedIndex(0);
    EXPECT_EQ(g->xy(), (Vec2{0, 0}));
    c->SetSelectedIndex(1);
    EXPECT_EQ(g->xy(), (Vec2{150, 50}));
}

TEST_F(ControllerTest, TweenedGearsAnimateToTheNewPage) {
    auto g = Add<GGraph>(0, 0, 10, 10, wnd.get());
    auto& xy = Bind<GearXY>(*g, GearType::XY);
    xy.SetPageValue(1, "100,0");
    // With a linear ease over one second the position is easy to work out: 50 after half a second.
    // Turning back there runs from 50 to 0 in a new second, so half a second later it is 25, and
    // another 0.6 passes the end.
    xy.tween = true;
    xy.ease = EaseType::Linear;
    xy.duration = 1;
    c->SetSelectedIndex(1);
    EXPECT_EQ(g->x(), 0);
    Tick(0.5);
    EXPECT_NEAR(g->x(), 50, 1e-3);
    c->SetSelectedIndex(0);  // turning back mid-way starts from where it is
    Tick(0.5);
    EXPECT_NEAR(g->x(), 25, 1e-3);
    Tick(0.6);
    EXPECT_EQ(g->x(), 0);
    // While the gear tweens, the moves are not taken as the page's value.
    c->SetSelectedIndex(1);
    // If the positions on the way were recorded, page 1 would lose its 100 and the object would
    // stop short of it.
    Tick(2);
    EXPECT_EQ(g->x(), 100);
}

TEST_F(ControllerTest, BadPagesAreRefusedWithAWarning) {
    LogCapture log;
    // Valid indexes are 0 to 2. Both bad requests leave the selection alone and log one warning
    // each that names the controller, which makes the count 2.
    c->SetSelectedIndex(7);
    EXPECT_FALSE(c->SetSelectedPage("nope"));
    EXPECT_EQ(c->selectedIndex(), 0);
    EXPECT_EQ(log.Count("model"), 2);
}

TEST_F(ControllerTest, PageActionsPlayTransitions) {
    auto g = Add<GGraph>(0, 0, 10, 10, wnd.get());
    g->SetName("g");
    Transition& t = wnd->AddTransition("flash");
    TransitionItem it;
    it.type = TransitionItemType::Alpha;
    it.target = "g";
    it.to = {0.5f};
    t.AddItem(it);
    // The action needs both ends to match: leaving "time" and arriving at "bomb". Reaching "bomb"
    // from "other" must leave the alpha at 1.
    c->AddPlayAction({"time"}, {"bomb"}, "flash");
    c->SetSelectedPage("other");
    EXPECT_FLOAT_EQ(g->alpha(), 1);
    c->SetSelectedPage("bomb");  // from "other": no action
    EXPECT_FLOAT_EQ(g->alpha(), 1);
    c->SetSelectedPage("time");
    c->SetSelectedPage("bomb");
    // No tick is needed: the item sets no duration, so its value is there as soon as the page
    // changes.
    EXPECT_FLOAT_EQ(g->alpha(), 0.5f);
}

// A gear points to its controller and the controller reaches its gears, so whichever is destroyed
// first must detach from the other. Both orders are tried.
TEST_F(ControllerTest, GearsOutliveOrPredeceaseTheirControllerSafely) {
    auto g = Add<GGraph>(0, 0, 10, 10, wnd.get());
    Bind<GearXY>(*g, GearType::XY).SetPageValue(1, "5,5");
    // Taken out of the window first, so that the graph and its gear survive it.
    wnd->RemoveChild(g.get());
    root->RemoveChild(wnd.get());
    // Drops the last owner, and the controller goes with the window. The fixture's `c` must not be
    // used after this.
    wnd.reset();  // the controller goes first
    EXPECT_EQ(g->GetGear(GearType::XY)->controller(), nullptr);
    g->SetXY(1, 1);  // no controller to record into
    auto w2 = Add<GComponent>(0, 0, 10, 10);
    Controller& c2 = w2->AddController("c", {"a", "b"});
    {
        auto h = Add<GGraph>(0, 0, 10, 10, w2.get());
        auto& gear = static_cast<GearXY&>(h->GetOrCreateGear(GearType::XY));
        gear.SetController(&c2);
        // Leaves `h` as the only owner, so the graph and its gear are destroyed at the closing
        // brace.
        w2->RemoveChild(h.get());
    }  // the gear goes first
    // The switch would call into the destroyed gear if it were still registered. Getting through
    // it is the whole check.
    c2.SetSelectedIndex(1);
}

}  // namespace
}  // namespace pebblix::test
