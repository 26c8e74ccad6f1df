/*
 * Keeps a first-in, first-out queue of objects whose text fields are prepared before they are
 * drawn. Warm adds an entry, and Tick works on the front one until its time is up: it builds or
 * locks the object and collects the visible fields, prepares these one by one, then removes the
 * entry. The queue is a single static without a lock, so all calls belong on one thread.
 */
#include "toolkit/TextWarmer.h"

#include <chrono>
#include <deque>
#include <vector>

#include "toolkit/GComponent.h"
#include "toolkit/GTextField.h"
#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

namespace {

struct Entry {
    std::string url;
    std::function<void(GComponent&)> fill;
    std::shared_ptr<GObject> built;  // made here off stage, dropped when done
    std::weak_ptr<GObject> object;
    // Weak, so a field destroyed between two ticks is skipped.
    std::vector<std::weak_ptr<GObject>> fields;
    bool collected = false;
    size_t next = 0;
};

std::deque<Entry>& Queue() {
    static std::deque<Entry> q;
    return q;
}

// Shown text fields, in drawing order.
void Collect(const std::shared_ptr<GObject>& o, std::vector<std::weak_ptr<GObject>>& out) {
    if (!o || !o->visible()) return;
    if (o->asTextField()) {
        out.push_back(o);
        return;
    }
    if (GComponent* c = o->asCom())
        for (const auto& child : c->children()) Collect(child, out);
}

}  // namespace

// Only requests without `fill` count as repeats, since two functions cannot be compared.
void TextWarmer::Warm(std::string url, std::function<void(GComponent&)> fill) {
    // Pressed twice before it was built: once is enough.
    for (const Entry& q : Queue())
        if (!q.collected && !q.fill && !fill && q.url == url) return;
    Entry e;
    e.url = std::move(url);
    e.fill = std::move(fill);
    Queue().push_back(std::move(e));
}

void TextWarmer::Warm(const std::shared_ptr<GObject>& object) {
    if (!object) return;
    Entry e;
    e.object = object;
    Queue().push_back(std::move(e));
}

int TextWarmer::Tick(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int prepared = 0;
    auto& q = Queue();
    // The clock is read between steps, so a single build or Prepare can run past the end.
    while (!q.empty() && Clock::now() < end) {
        Entry& e = q.front();
        if (!e.collected) {
            e.collected = true;
            std::shared_ptr<GObject> o = e.object.lock();
            if (!o && !e.url.empty()) {
                e.built = UIPackage::CreateObjectFromURL(e.url);
                o = e.built;
                // `fill` may call Warm, as push_back on a deque keeps `e` valid, but not Clear,
                // which destroys it.
                if (GComponent* c = o ? o->asCom() : nullptr; c && e.fill) e.fill(*c);
            }
            Collect(o, e.fields);
            continue;  // building took time of its own
        }
        if (e.next >= e.fields.size()) {
            q.pop_front();
            continue;
        }
        if (auto f = e.fields[e.next++].lock()) {
            f->asTextField()->Prepare();
            ++prepared;
        }
    }
    return prepared;
}

bool TextWarmer::pending() {
    return !Queue().empty();
}

void TextWarmer::Clear() {
    Queue().clear();
}

}  // namespace pebblix::toolkit
