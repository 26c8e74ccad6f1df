#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/GComponent.h"

namespace pebblix::toolkit {

enum class ListLayout { SingleColumn, SingleRow, FlowHorizontal };
enum class ListSelectionMode { None, Single };

// A scrolling list of items made from a package item (the default item, or per index from the item
// provider). A virtual list keeps objects only for the items in view (plus one on each side) and
// hands them to the item renderer as they come into view; objects that leave go back to a pool.
class GList : public GComponent {
  public:
    using ItemRenderer = std::function<void(int index, GObject* item)>;
    using ItemProvider = std::function<std::string(int index)>;

    GList();
    ~GList() override;
    GList* asList() override { return this; }

    void SetItemRenderer(ItemRenderer r) { renderer_ = std::move(r); }
    // The url of the item for an index (lists of mixed items); empty = the default item.
    void SetItemProvider(ItemProvider p) { provider_ = std::move(p); }
    const std::string& defaultItem() const { return defaultItem_; }
    void SetDefaultItem(std::string url);

    ListLayout layout() const { return layout_; }
    void SetLayout(ListLayout l);
    void SetLineGap(float g);
    void SetColumnGap(float g);
    // Items per row of a flow layout; 0 = as many as fit.
    void SetColumnCount(int n);
    ListSelectionMode selectionMode() const { return selectionMode_; }
    void SetSelectionMode(ListSelectionMode m) { selectionMode_ = m; }

    void SetVirtual();
    bool isVirtual() const { return virtual_; }
    int numItems() const { return numItems_; }
    void SetNumItems(int n);
    // Renders every item in view again.
    void RefreshVirtualList();

    // Scrolls so that item `index` is in view (`setFirst`: at the top).
    void ScrollToView(int index, bool animated = false, bool setFirst = false);
    int GetFirstChildInView() const;
    int ChildIndexToItemIndex(int childIndex) const;
    int ItemIndexToChildIndex(int itemIndex) const;
    // The rectangle of an item in content coordinates.
    Rect ItemRect(int index) const;

    int selectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);

    // Non-virtual use: add and remove items by hand.
    GObject* AddItemFromPool(const std::string& url = {});
    void RemoveChildToPool(GObject* item);
    void RemoveChildrenToPool();

    // Item objects made since the list was created (pooled objects are reused, not counted again).
    int createdCount() const { return created_; }

    // A click on an item: the context's `item` is the item object.
    EventListener onClickItem;

    void HandleScroll() override;
    // The renderer and the provider belong to whoever filled the list, which may be going away with
    // it: a disposed list gives them up first and never calls them again.
    void Dispose() override;

  protected:
    void HandleClick(EventContext& ctx) override;
    void OnSizeChanged(float dw, float dh) override;

  private:
    struct Slot {
        GObjectPtr obj;
        std::string url;
        int index = -1;
    };
    std::string UrlFor(int index) const;
    GObjectPtr Take(const std::string& url);
    void Give(GObjectPtr obj, const std::string& url);
    Vec2 ItemSize() const;
    int ColumnsPerRow() const;
    void UpdateOffsets() const;
    void UpdateContentSize();
    void Refresh(bool rerenderAll);
    void Bind(Slot& s, int index);
    void LayoutNonVirtual();

    ItemRenderer renderer_;
    ItemProvider provider_;
    std::string defaultItem_;
    ListLayout layout_ = ListLayout::SingleColumn;
    ListSelectionMode selectionMode_ = ListSelectionMode::None;
    float lineGap_ = 0, columnGap_ = 0;
    int columns_ = 0;
    bool virtual_ = false, refreshing_ = false, itemWarned_ = false;
    int numItems_ = 0, selected_ = -1, created_ = 0;
    std::vector<Slot> slots_;  // items with objects, in index order
    std::map<std::string, std::vector<GObjectPtr>> pool_;
    mutable Vec2 itemSize_{-1, -1};
    // Sizes of items along the scroll direction (single column or row), measured as they render.
    mutable std::vector<float> extents_;
    mutable std::vector<float> offsets_;
    mutable bool offsetsDirty_ = true;
};

}  // namespace pebblix::toolkit
