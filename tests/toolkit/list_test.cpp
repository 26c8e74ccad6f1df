// Lists (virtual and not, scrolling) and sliders.
#include "ToolkitTestEnv.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GGraph.h"
#include "toolkit/GList.h"
#include "toolkit/GSlider.h"
#include "toolkit/ScrollPane.h"

namespace pebblix::test {
namespace {

// Checks how lists create, place, reuse and drop their items, how touch and code scroll them, and
// how a slider turns presses and drags into a value. The fixture loads a package with two button
// components, 100 and 300 px high, and builds a virtual list of 300 by 450 px at y 100. Its
// renderer writes the item's index as text and records the index, so a test can read back which
// items exist and which were rendered. Touch points are screen positions, so item 0 of the
// unscrolled list starts at y 100.
class ListTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        files.Put("UI/L/package.xml",
                  "<package name='L'><component name='Item'/><component name='Tall'/></package>");
        files.Put("UI/L/Item.xml", "<button size='100,100'><text name='title' size='100,100'/></button>");
        files.Put("UI/L/Tall.xml", "<button size='100,300'><text name='title' size='100,300'/></button>");
        ASSERT_NE(UIPackage::AddPackage("L"), nullptr);
        list = Add<GList>(0, 100, 300, 450);
        list->SetDefaultItem("ui://L/Item");
        list->SetItemRenderer([this](int i, GObject* item) {
            item->SetText(std::to_string(i));
            rendered.push_back(i);
        });
        list->SetVirtual();
    }
    // Reads the indices back from the texts the renderer wrote, in child order. std::stoi throws
    // on text that is not a number, so this only works while the fixture's renderer fills the
    // items.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (int i = 0; i < list->numChildren(); ++i) out.push_back(std::stoi(list->GetChildAt(i)->text()));
        return out;
    }
    std::shared_ptr<GList> list;
    std::vector<int> rendered;
};

TEST_F(ListTest, AVirtualListMakesOnlyWhatIsInView) {
    list->SetNumItems(1000);
    // 450 px show items 0 to 4; one more on each side where there is one.
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list->createdCount(), 6);
    list->scrollPane()->SetPosY(50000);
    // At 50000 the first item in view is 50000 / 100 = 500 and the last is 504; with one spare on
    // each side that makes seven.
    EXPECT_EQ(Shown(), (std::vector<int>{499, 500, 501, 502, 503, 504, 505}));
    EXPECT_LE(list->createdCount(), 7);  // objects are reused as they scroll out
    EXPECT_EQ(list->GetChildAt(1)->y(), 50000);
    list->ScrollToView(999);
    EXPECT_EQ(list->scrollPane()->posY(), 100000 - 450);
    EXPECT_EQ(Shown().back(), 999);
    EXPECT_EQ(list->ChildIndexToItemIndex(list->numChildren() - 1), 999);
    EXPECT_LE(list->createdCount(), 7);
    // Cleared so that only the refresh is counted: it renders each live child once, not all 1000
    // items.
    rendered.clear();
    list->RefreshVirtualList();
    EXPECT_EQ(rendered.size(), static_cast<size_t>(list->numChildren()));
    // Three items are 300 px high, less than the 450 px view, so the old scroll position has to
    // fall back to 0.
    list->SetNumItems(3);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->scrollPane()->posY(), 0);
}

TEST_F(ListTest, FlowLayoutFillsRowsAndMeasuresTallItems) {
    list->SetLayout(ListLayout::FlowHorizontal);
    list->SetNumItems(1000);
    // 300 px hold three items of 100 to a row, so item 4 is the second in the second row. 1000
    // items need 334 rows, the last holding one.
    EXPECT_EQ(list->ItemRect(4), (Rect{100, 100, 100, 100}));
    EXPECT_EQ(list->scrollPane()->contentSize().y, 334 * 100);
    EXPECT_LE(list->numChildren(), 3 * 7);

    // Column of items of different heights: each is placed under the one before.
    list->SetLayout(ListLayout::SingleColumn);
    // Odd items are Tall, 300 px high, and even ones take the default of 100, so the tops run 0,
    // 100, 400, 500.
    list->SetItemProvider([](int i) { return i % 2 ? std::string("ui://L/Tall") : std::string(); });
    list->SetNumItems(10);
    EXPECT_EQ(list->ItemRect(1).y, 100);
    EXPECT_EQ(list->ItemRect(2).y, 400);
    EXPECT_EQ(list->ItemRect(3).y, 500);
}

TEST_F(ListTest, DraggingScrollsInsteadOfClickingAndFlingsCoast) {
    list->SetNumItems(100);
    int clicks = 0, itemClicks = 0;
    list->GetChildAt(0)->onClick.Add([&] { ++clicks; });
    list->onClickItem.Add([&](EventContext& c) {
        ++itemClicks;
        EXPECT_EQ(c.item->text(), "2");
    });
    Tap({50, 350});  // item 2
    EXPECT_EQ(itemClicks, 1);

    GButton* pressed = list->GetChildAt(0)->asButton();
    // The Item component has no controller of its own. This one is added first, and
    // ConstructFromChildren then lets the button find it and show its pressed state.
    Controller& page = pressed->AddController("button", {"up", "down"});
    pressed->ConstructFromChildren();
    Press({50, 150});
    EXPECT_EQ(page.selectedPage(), "down");
    // The finger goes up from 150 to 50, so the content should follow by 100 px. The ticks between
    // the moves let time pass, which gives the release a speed to coast with.
    Move({50, 145});
    Tick(1.0 / 60);
    Move({50, 100});
    Tick(1.0 / 60);
    Move({50, 50});
    EXPECT_EQ(page.selectedPage(), "up");  // a scroll, not a press of the item
    Release({50, 50});
    EXPECT_EQ(clicks, 0);  // the press became a scroll
    EXPECT_EQ(itemClicks, 1);
    const float released = list->scrollPane()->posY();
    EXPECT_NEAR(released, 100, 1);
    Tick(1.0 / 60, 10);
    EXPECT_GT(list->scrollPane()->posY(), released);  // coasting
    Tap({50, 300});                                   // catches it, clicks nothing
    EXPECT_EQ(itemClicks, 1);
    EXPECT_FALSE(list->scrollPane()->isMoving());
    // Ten seconds are enough for any leftover motion to end, and the position must stay within the
    // end of the content.
    Tick(1.0 / 60, 600);
    EXPECT_FALSE(list->scrollPane()->isMoving());
    EXPECT_LE(list->scrollPane()->posY(), list->scrollPane()->maxPos().y);

    // Pulled past the top, it springs back.
    list->scrollPane()->SetPosY(0);
    Press({50, 150});
    Move({50, 300});
    EXPECT_LT(list->scrollPane()->posY(), 0);
    Release({50, 300});
    Tick(1.0 / 60, 120);
    EXPECT_EQ(list->scrollPane()->posY(), 0);
}

TEST_F(ListTest, ADisposedListCallsNothingBackEvenInTheMiddleOfAScroll) {
    list->SetNumItems(100);
    int scrolls = 0;
    list->scrollPane()->onScroll.Add([&] { ++scrolls; });
    // Pulled past the top and held: disposing it now used to settle it, and settling renders.
    Press({50, 150});
    Move({50, 300});
    ASSERT_LT(list->scrollPane()->posY(), 0);
    // Building the list and pulling it have already rendered and scrolled, so both records are
    // emptied to catch only what comes after the dispose.
    rendered.clear();
    scrolls = 0;
    list->Dispose();
    Tick(1.0 / 60, 60);
    EXPECT_TRUE(rendered.empty()) << "the renderer belongs to whoever is going away";
    EXPECT_EQ(scrolls, 0);
    EXPECT_FALSE(list->scrollPane()->isMoving());
    list->SetNumItems(5);  // a late call on the disposed list renders nothing either
    EXPECT_TRUE(rendered.empty());
    Release({50, 300});
}

TEST_F(ListTest, AnimatedScrollAndSelection) {
    list->SetNumItems(50);
    list->SetSelectionMode(ListSelectionMode::Single);
    list->ScrollToView(20, true);
    // An animated scroll has not moved anything before the first tick.
    EXPECT_EQ(list->scrollPane()->posY(), 0);
    Tick(0.1, 5);
    // Item 20 spans 2000 to 2100, and the list scrolls just far enough to bring its lower edge to
    // the bottom of the view.
    EXPECT_EQ(list->scrollPane()->posY(), 2100 - 450);
    // A virtual list's children are only the items near the view, so an item index must be turned
    // into a child index before GetChildAt.
    const int child = list->ItemIndexToChildIndex(20);
    ASSERT_GE(child, 0);
    Tap(list->GetChildAt(child)->LocalToGlobal({50, 50}));
    EXPECT_EQ(list->selectedIndex(), 20);
    EXPECT_TRUE(list->GetChildAt(child)->asButton()->selected());
}

TEST_F(ListTest, NonVirtualListsHoldEveryItem) {
    auto plain = Add<GList>(0, 0, 300, 200);
    plain->SetDefaultItem("ui://L/Item");
    plain->SetLayout(ListLayout::SingleRow);
    plain->SetNumItems(10);
    EXPECT_EQ(plain->numChildren(), 10);
    EXPECT_EQ(plain->GetChildAt(9)->x(), 900);
    // The eleventh item goes after the ten, at x 1000. Removing the first moves the rest 100 px to
    // the left, while createdCount stays at 11 because it counts objects made, not children.
    GObject* extra = plain->AddItemFromPool();
    EXPECT_EQ(extra->x(), 1000);
    plain->RemoveChildToPool(plain->GetChildAt(0));
    EXPECT_EQ(plain->numChildren(), 10);
    EXPECT_EQ(extra->x(), 900);
    EXPECT_EQ(plain->createdCount(), 11);
}

TEST_F(ListTest, SlidersFollowTheGripAndTheTrack) {
    auto s = Add<GSlider>(0, 0, 200, 40);
    auto bar = Add<GGraph>(0, 15, 200, 10, s.get());
    bar->SetName("bar");
    auto grip = Add<GGraph>(0, 0, 40, 40, s.get());
    // Both parts are named before ConstructFromChildren, so the slider can find them by name.
    grip->SetName("grip");
    s->ConstructFromChildren();
    s->SetMax(1);
    s->SetValue(0.5);
    EXPECT_EQ(grip->x(), 80);
    int changes = 0;
    s->onChanged.Add([&] { ++changes; });
    Press({100, 20});  // on the grip, at its centre
    Move({150, 20});
    // The full 200 px stand for the whole range, so 50 px to the right add 0.25 to 0.5. Going on
    // to 500 is far past the end and is held at the maximum.
    EXPECT_NEAR(s->value(), 0.75, 1e-6);
    Move({500, 20});
    EXPECT_EQ(s->value(), 1);
    Release({500, 20});
    Tap({20, 20});  // a press on the track jumps there
    EXPECT_NEAR(s->value(), 0.1, 1e-6);
    // The two moves and the tap each changed the value once; the release added nothing.
    EXPECT_EQ(changes, 3);
    s->SetValue(0.3);  // code does not report
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace pebblix::test
