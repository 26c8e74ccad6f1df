#pragma once
#include <memory>

#include "engine/types.h"

namespace pebblix::toolkit {

class GComponent;
class GObject;

// Lifts an object out of its window onto the root, in a sorting layer above the windows (a backdrop
// that dims its own window does not dim it), where it keeps its place and size on screen; PutBack
// (or the end of the token) returns it to its parent at its old index, position and scale. Sorting
// among siblings alone cannot do this: it only orders an object inside its own window.
class RaisedObject {
  public:
    RaisedObject() = default;
    RaisedObject(GObject* obj, int sortingOrder);
    ~RaisedObject();
    RaisedObject(RaisedObject&& o) noexcept;
    RaisedObject& operator=(RaisedObject&& o) noexcept;
    RaisedObject(const RaisedObject&) = delete;
    RaisedObject& operator=(const RaisedObject&) = delete;

    // Back into its parent; nothing when it was never raised or either is gone.
    void PutBack();
    bool raised() const;

  private:
    std::weak_ptr<GObject> obj_;
    std::weak_ptr<GObject> parent_;
    int index_ = 0;
    int sorting_ = 0;
    engine::Vec2 xy_, scale_;
};

}  // namespace pebblix::toolkit
