#include "toolkit/Events.h"

#include <algorithm>

namespace pebblix::toolkit {

int EventListener::Add(EventCallback fn) {
    entries_.push_back({next_, std::move(fn)});
    return next_++;
}

void EventListener::Remove(int handle) {
    std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

void EventListener::Call(EventContext& ctx) {
    if (entries_.empty()) return;
    if (entries_.size() == 1) {
        // The common case; a copy keeps the callback alive should it clear this list.
        EventCallback fn = entries_[0].fn;
        if (fn) fn(ctx);
        return;
    }
    std::vector<Entry> copy = entries_;
    for (Entry& e : copy)
        if (e.fn) e.fn(ctx);
}

}  // namespace pebblix::toolkit
