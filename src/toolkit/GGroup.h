#pragma once
#include <vector>

#include "toolkit/GObject.h"

namespace pebblix::toolkit {

// A set of siblings moved and shown together. It is not a container: its members stay children of
// the component (found by name there); moving the group moves them, hiding it hides them.
class GGroup : public GObject {
  public:
    GGroup* asGroup() override { return this; }
    ~GGroup() override;
    const std::vector<GObject*>& members() const { return members_; }
    GObject* HitTest(Vec2) override { return nullptr; }
    void Dispose() override;

  protected:
    void OnMoved(float dx, float dy) override;

  private:
    friend class GObject;
    void AddMember(GObject* o);
    void RemoveMember(GObject* o);
    std::vector<GObject*> members_;
};

}  // namespace pebblix::toolkit
