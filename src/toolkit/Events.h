#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

class GObject;

// What a listener is told. Touch and click events bubble from the object under the pointer up to the
// root; StopPropagation ends that walk after the current object.
class EventContext {
  public:
    GObject* sender = nullptr;     // the object whose listener runs
    GObject* initiator = nullptr;  // the object the event started at
    Vec2 position;                 // pointer in screen pixels
    std::string data;              // link text of a link click
    GObject* item = nullptr;       // clicked list item
    bool dragging = false;         // the touch moved far enough to count as a drag

    void StopPropagation() { stopped_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    void PreventDefault() { defaultPrevented_ = true; }
    bool isDefaultPrevented() const { return defaultPrevented_; }

  private:
    friend class EventListener;
    friend class GRoot;
    bool stopped_ = false;
    bool defaultPrevented_ = false;
};

using EventCallback = std::function<void(EventContext&)>;
using SimpleCallback = std::function<void()>;

// A list of callbacks. Adding or removing during a call is safe: the call runs the callbacks that were
// there when it began.
class EventListener {
  public:
    int Add(EventCallback fn);
    int Add(SimpleCallback fn) {
        return Add(EventCallback([f = std::move(fn)](EventContext&) { f(); }));
    }
    void Remove(int handle);
    // Replaces every callback with `fn`.
    void Set(EventCallback fn) {
        Clear();
        Add(std::move(fn));
    }
    void Set(SimpleCallback fn) {
        Clear();
        Add(std::move(fn));
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // Runs the callbacks with `ctx`; `sender` is set by the caller.
    void Call(EventContext& ctx);

  private:
    struct Entry {
        int handle;
        EventCallback fn;
    };
    std::vector<Entry> entries_;
    int next_ = 1;
};

}  // namespace pebblix::toolkit
