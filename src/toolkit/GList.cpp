/*
 * Lays out items in a column, a row or a wrapping flow and keeps one slot per item object. The
 * layout setters end in Refresh, which either gives every item an object (LayoutNonVirtual) or
 * works out the range in view from the scroll position. Objects come from Take, are filled by Bind
 * and return through Give to a pool keyed by url. Bind records real sizes in extents_,
 * UpdateOffsets sums them into offsets_, and ItemRect reads both. Code that changes sizes or gaps
 * must set offsetsDirty_, or old positions stay in use.
 */
#include "toolkit/GList.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "toolkit/GButton.h"
#include "toolkit/ScrollPane.h"
#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

GList::GList() {
    SetOpaque(true);
    EnableScrolling(true, false);
}

GList::~GList() = default;

void GList::Dispose() {
    if (isDisposed()) return;
    renderer_ = nullptr;
    provider_ = nullptr;
    onClickItem.Clear();
    GComponent::Dispose();
    // Pooled objects are no longer children, so the base Dispose does not reach them and they are
    // disposed here.
    for (auto& [url, objs] : pool_)
        for (auto& o : objs) o->Dispose();
    pool_.clear();
    slots_.clear();
}

void GList::SetDefaultItem(std::string url) {
    defaultItem_ = std::move(url);
    itemSize_ = {-1, -1};
    offsetsDirty_ = true;
}

void GList::SetLayout(ListLayout l) {
    layout_ = l;
    scrollPane_->SetDirections(l != ListLayout::SingleRow, l == ListLayout::SingleRow);
    // The sizes were measured along the old direction, and heights are no use as widths.
    extents_.clear();
    offsetsDirty_ = true;
    Refresh(false);
}

void GList::SetLineGap(float g) {
    lineGap_ = g;
    offsetsDirty_ = true;
    Refresh(false);
}

void GList::SetColumnGap(float g) {
    columnGap_ = g;
    offsetsDirty_ = true;
    Refresh(false);
}

void GList::SetColumnCount(int n) {
    columns_ = std::max(0, n);
    Refresh(false);
}

void GList::SetVirtual() {
    if (virtual_) return;
    virtual_ = true;
    Refresh(true);
}

void GList::SetNumItems(int n) {
    n = std::max(0, n);
    numItems_ = n;
    if (selected_ >= n) selected_ = -1;
    offsetsDirty_ = true;
    Refresh(true);
}

void GList::RefreshVirtualList() {
    Refresh(true);
}

std::string GList::UrlFor(int index) const {
    if (provider_) {
        std::string u = provider_(index);
        if (!u.empty()) return u;
    }
    return defaultItem_;
}

GObjectPtr GList::Take(const std::string& url) {
    auto& free = pool_[url];
    if (!free.empty()) {
        GObjectPtr o = std::move(free.back());
        free.pop_back();
        return o;
    }
    GObjectPtr o = url.empty() ? nullptr : UIPackage::CreateObjectFromURL(url);
    if (!o) {
        // Keep the list usable (renderers get an object, sizes stay sane) and say what is wrong once.
        if (!itemWarned_) {
            itemWarned_ = true;
            engine::Log::Warn("UI: list \"" + name() + "\" cannot make its item \"" + url + "\"");
        }
        auto c = std::make_shared<GComponent>();
        c->SetSize(std::max(1.f, width()), 50);
        o = c;
    }
    ++created_;
    return o;
}

// Only the position is reset here, so a renderer must set everything it cares about on a reused
// object.
void GList::Give(GObjectPtr obj, const std::string& url) {
    if (!obj) return;
    RemoveChild(obj.get());
    obj->SetXY(0, 0);
    pool_[url].push_back(std::move(obj));
}

// Takes one object of the default item, measures it and leaves it in the pool, where the first
// real item can pick it up. A size of zero or less becomes 1, which keeps the divisor in
// ColumnsPerRow above zero when there is no gap.
Vec2 GList::ItemSize() const {
    if (defaultItem_.empty()) return {std::max(1.f, width()), 50};  // nothing to measure yet
    if (itemSize_.x < 0) {
        auto* self = const_cast<GList*>(this);
        GObjectPtr probe = self->Take(defaultItem_);
        itemSize_ = probe->size();
        if (itemSize_.x <= 0) itemSize_.x = 1;
        if (itemSize_.y <= 0) itemSize_.y = 1;
        self->pool_[defaultItem_].push_back(std::move(probe));
    }
    return itemSize_;
}

int GList::ColumnsPerRow() const {
    if (columns_ > 0) return columns_;
    const float w = ItemSize().x + columnGap_;
    // A row of n items has only n - 1 gaps, so one gap is added to the width: width 320, item 100
    // and gap 10 give 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor((width() + columnGap_) / w)));
}

void GList::UpdateOffsets() const {
    if (layout_ == ListLayout::FlowHorizontal) return;
    if (numItems_ == 0) {
        extents_.clear();
        offsets_.clear();
        offsetsDirty_ = false;
        return;
    }
    const float base = layout_ == ListLayout::SingleColumn ? ItemSize().y : ItemSize().x;
    if (static_cast<int>(extents_.size()) != numItems_) {
        // New entries start at the default item's size as a guess until Bind measures them;
        // existing entries keep their size.
        extents_.resize(numItems_, base);
        offsetsDirty_ = true;
    }
    if (!offsetsDirty_) return;
    offsetsDirty_ = false;
    offsets_.resize(numItems_);
    float at = 0;
    for (int i = 0; i < numItems_; ++i) {
        offsets_[i] = at;
        // The gap counts only along the scroll direction, as each comparison gives 0 or 1. Heights
        // 50 and 80 with a line gap of 10 put the first three items at 0, 60 and 150.
        at += extents_[i] + lineGap_ * (layout_ == ListLayout::SingleColumn) +
              columnGap_ * (layout_ == ListLayout::SingleRow);
    }
}

Rect GList::ItemRect(int index) const {
    const Vec2 s = ItemSize();
    if (layout_ == ListLayout::FlowHorizontal) {
        const int cols = ColumnsPerRow();
        const int row = index / cols, col = index % cols;
        return {col * (s.x + columnGap_), row * (s.y + lineGap_), s.x, s.y};
    }
    UpdateOffsets();
    if (index < 0 || index >= numItems_) return {};
    if (layout_ == ListLayout::SingleColumn) return {0, offsets_[index], s.x, extents_[index]};
    return {offsets_[index], 0, extents_[index], s.y};
}

void GList::UpdateContentSize() {
    Vec2 c;
    if (numItems_ > 0) {
        const Rect last = ItemRect(numItems_ - 1);
        const Vec2 s = ItemSize();
        if (layout_ == ListLayout::FlowHorizontal) {
            const int cols = std::min(ColumnsPerRow(), numItems_);
            // The last column has no gap after it: 3 columns of 100 + 10 give 330 - 10 = 320.
            c = {cols * (s.x + columnGap_) - columnGap_, last.y + last.h};
        } else {
            c = {last.x + last.w, last.y + last.h};
        }
    }
    scrollPane_->SetContentSize(c);
}

void GList::Bind(Slot& s, int index) {
    s.index = index;
    if (GButton* b = s.obj->asButton(); b && selectionMode_ == ListSelectionMode::Single)
        b->SetSelected(index == selected_);
    if (renderer_) renderer_(index, s.obj.get());
    if (layout_ == ListLayout::FlowHorizontal || index >= static_cast<int>(extents_.size())) return;
    // Measured after the renderer has run, since filling an item may change its size. In a column
    // or row, offsetsDirty_ is what makes Refresh take its second pass.
    const float e = layout_ == ListLayout::SingleColumn ? s.obj->height() : s.obj->width();
    if (e > 0 && e != extents_[index]) {
        extents_[index] = e;
        offsetsDirty_ = true;
    }
}

void GList::Refresh(bool rerenderAll) {
    // Rendering can lead back here, for example when a renderer calls RefreshVirtualList; the
    // nested call returns so that slots_ is not rebuilt while it is being walked.
    if (refreshing_) return;
    refreshing_ = true;
    UpdateOffsets();
    if (!virtual_) {
        LayoutNonVirtual();
        refreshing_ = false;
        return;
    }
    // Items measured while rendering may move the range; two passes settle it.
    for (int pass = 0; pass < 2; ++pass) {
        UpdateContentSize();
        const Vec2 pos = scrollPane_->pos();
        int first = 0, last = numItems_ - 1;
        if (numItems_ > 0) {
            if (layout_ == ListLayout::FlowHorizontal) {
                const int cols = ColumnsPerRow();
                const float rowH = ItemSize().y + lineGap_;
                const int r0 = static_cast<int>(std::floor(pos.y / rowH));
                const int r1 = static_cast<int>(std::floor((pos.y + height()) / rowH));
                // One extra row is kept on each side. With 4 columns, row height 60, scroll
                // position 130 and view height 200, r0 is 2 and r1 is 5, so items 4 to 27 are kept
                // if there are that many.
                first = std::max(0, (r0 - 1) * cols);
                last = std::min(numItems_ - 1, (r1 + 2) * cols - 1);
            } else {
                const float p = layout_ == ListLayout::SingleColumn ? pos.y : pos.x;
                const float view = layout_ == ListLayout::SingleColumn ? height() : width();
                // First item ending after the view's start, last beginning before its end.
                auto it = std::upper_bound(offsets_.begin(), offsets_.end(), p);
                first = std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
                auto jt = std::lower_bound(offsets_.begin(), offsets_.end(), p + view);
                last = static_cast<int>(jt - offsets_.begin()) - 1;
                // Widens the range by one item on each side. With offsets 0, 60, 120 and 180,
                // scroll position 70 and a view of 100, the searches find items 1 to 2, which
                // become 0 to 3.
                first = std::max(0, first - 1);
                last = std::min(numItems_ - 1, last + 1);
            }
        } else {
            first = 0, last = -1;
        }
        // Objects that leave the range go back to the pool first, so the newcomers can reuse them.
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        std::map<int, Slot> stay;
        for (Slot& s : old) {
            // The url is compared too, because the provider may now name another item for the same
            // index.
            if (s.index >= first && s.index <= last && UrlFor(s.index) == s.url)
                stay.emplace(s.index, std::move(s));
            else
                Give(std::move(s.obj), s.url);
        }
        for (int i = first; i <= last; ++i) {
            auto it = stay.find(i);
            if (it != stay.end()) {
                slots_.push_back(std::move(it->second));
                if (rerenderAll) Bind(slots_.back(), i);
                continue;
            }
            Slot s;
            s.url = UrlFor(i);
            s.obj = Take(s.url);
            AddChild(s.obj);
            slots_.push_back(std::move(s));
            Bind(slots_.back(), i);
        }
        // What is in range has just been bound, so a second pass renders only items that newly
        // enter it.
        rerenderAll = false;
        // In a column or row UpdateOffsets clears the flag, so it has to be read first.
        const bool measured = offsetsDirty_;
        UpdateOffsets();
        for (Slot& s : slots_) {
            const Rect r = ItemRect(s.index);
            s.obj->SetXY(r.x, r.y);
        }
        if (!measured) break;
    }
    UpdateContentSize();
    // Children in item order, so GetChildAt follows the list.
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) SetChildIndex(slots_[i].obj.get(), i);
    refreshing_ = false;
}

// Serves lists that hold an object for every item. Surplus slots are dropped from the end, and
// only a new slot or one whose index changed is bound, so calling this again does not render
// unchanged items.
void GList::LayoutNonVirtual() {
    while (static_cast<int>(slots_.size()) > numItems_) {
        Slot s = std::move(slots_.back());
        slots_.pop_back();
        Give(std::move(s.obj), s.url);
    }
    for (int i = 0; i < numItems_; ++i) {
        if (i >= static_cast<int>(slots_.size())) {
            Slot s;
            s.url = UrlFor(i);
            s.obj = Take(s.url);
            AddChild(s.obj);
            slots_.push_back(std::move(s));
            Bind(slots_.back(), i);
        } else if (slots_[i].index != i) {
            Bind(slots_[i], i);
        }
    }
    UpdateOffsets();
    for (Slot& s : slots_) {
        const Rect r = ItemRect(s.index);
        s.obj->SetXY(r.x, r.y);
    }
    UpdateContentSize();
}

GObject* GList::AddItemFromPool(const std::string& url) {
    Slot s;
    s.url = url.empty() ? defaultItem_ : url;
    s.obj = Take(s.url);
    // The index matches the slot's place, so LayoutNonVirtual finds nothing to bind and the
    // renderer is not called for an item added by hand.
    s.index = numItems_;
    AddChild(s.obj);
    GObject* o = s.obj.get();
    slots_.push_back(std::move(s));
    ++numItems_;
    offsetsDirty_ = true;
    // Grows extents_ to the new count so that the write below is in range; the offsets are then
    // marked dirty again to take in the measured size.
    UpdateOffsets();
    const float e = layout_ == ListLayout::SingleColumn ? o->height() : o->width();
    if (layout_ != ListLayout::FlowHorizontal && e > 0) extents_[numItems_ - 1] = e;
    offsetsDirty_ = true;
    LayoutNonVirtual();
    return o;
}

void GList::RemoveChildToPool(GObject* item) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].obj.get() == item) {
            Slot s = std::move(slots_[i]);
            slots_.erase(slots_.begin() + static_cast<long>(i));
            Give(std::move(s.obj), s.url);
            --numItems_;
            if (!extents_.empty() && static_cast<int>(i) < static_cast<int>(extents_.size()))
                extents_.erase(extents_.begin() + static_cast<long>(i));
            // Renumbered here, so LayoutNonVirtual moves the later items without rendering them
            // again.
            for (size_t j = i; j < slots_.size(); ++j) slots_[j].index = static_cast<int>(j);
            offsetsDirty_ = true;
            LayoutNonVirtual();
            return;
        }
}

void GList::RemoveChildrenToPool() {
    for (Slot& s : slots_) Give(std::move(s.obj), s.url);
    slots_.clear();
    numItems_ = 0;
    extents_.clear();
    offsetsDirty_ = true;
    UpdateContentSize();
}

void GList::ScrollToView(int index, bool animated, bool setFirst) {
    if (index < 0 || index >= numItems_) return;
    UpdateContentSize();
    scrollPane_->ScrollToView(ItemRect(index), animated, setFirst);
    if (!animated) Refresh(false);
}

// Returns a child index, not an item index. An item ending exactly at the scroll position is
// already out of view.
int GList::GetFirstChildInView() const {
    const Vec2 pos = scrollPane_->pos();
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        const Rect r = ItemRect(slots_[i].index);
        if (layout_ == ListLayout::SingleRow ? r.x + r.w > pos.x : r.y + r.h > pos.y) return i;
    }
    return -1;
}

// Slots and children share one order: if the slots hold items 7 to 12, child 0 is item 7.
int GList::ChildIndexToItemIndex(int childIndex) const {
    return childIndex >= 0 && childIndex < static_cast<int>(slots_.size()) ? slots_[childIndex].index : -1;
}

int GList::ItemIndexToChildIndex(int itemIndex) const {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        if (slots_[i].index == itemIndex) return i;
    return -1;
}

void GList::SetSelectedIndex(int index) {
    selected_ = index >= 0 && index < numItems_ ? index : -1;
    for (Slot& s : slots_)
        if (GButton* b = s.obj->asButton()) b->SetSelected(s.index == selected_);
}

void GList::HandleScroll() {
    if (virtual_) Refresh(false);
}

void GList::HandleClick(EventContext& ctx) {
    // Climbs to the direct child of the list, since the click may start deep inside an item.
    GObject* item = ctx.initiator;
    while (item && item->parent() != this) item = item->parent();
    if (!item) return;
    const int ci = GetChildIndex(item);
    const int index = ChildIndexToItemIndex(ci);
    // Selected before the listeners run, so they read the new selectedIndex.
    if (selectionMode_ == ListSelectionMode::Single && index >= 0) SetSelectedIndex(index);
    EventContext c;
    c.sender = this;
    c.initiator = ctx.initiator;
    c.position = ctx.position;
    c.item = item;
    onClickItem.Call(c);
}

void GList::OnSizeChanged(float dw, float dh) {
    GComponent::OnSizeChanged(dw, dh);
    Refresh(false);
}

}  // namespace pebblix::toolkit
