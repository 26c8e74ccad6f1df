/*
 * Keeps a list of plain member pointers without owning them, passes each move of the group on to
 * them, and clears their group_ link before the group goes away.
 */
#include "toolkit/GGroup.h"

#include <algorithm>

namespace pebblix::toolkit {

GGroup::~GGroup() {
    for (GObject* m : members_) m->group_ = nullptr;
}

void GGroup::Dispose() {
    for (GObject* m : members_) m->group_ = nullptr;
    members_.clear();
    GObject::Dispose();
}

void GGroup::AddMember(GObject* o) {
    if (std::find(members_.begin(), members_.end(), o) == members_.end()) members_.push_back(o);
}

void GGroup::RemoveMember(GObject* o) {
    std::erase(members_, o);
}

void GGroup::OnMoved(float dx, float dy) {
    for (GObject* m : members_) m->SetXY(m->x() + dx, m->y() + dy);
}

}  // namespace pebblix::toolkit
