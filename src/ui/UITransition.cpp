#include "ui/UITransition.h"

#include "engine/app.h"
#include "toolkit/GComponent.h"
#include "toolkit/Transition.h"

namespace pebblix {

namespace {
int RandomBelow(int n) {
    if (n <= 1) return 0;
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(0, n) : 0;
}
}  // namespace

bool UITransition::Alive() const {
    auto o = owner_.lock();
    return o && !o->isDisposed();
}

void UITransition::SetOpen(const char* first, const char* second) {
    auto o = owner_.lock();
    OpenTrans_ = {o ? o->GetTransition(first) : nullptr, o ? o->GetTransition(second) : nullptr};
}

void UITransition::SetClose(const char* first, const char* second) {
    auto o = owner_.lock();
    CloseTrans_ = {o ? o->GetTransition(first) : nullptr, o ? o->GetTransition(second) : nullptr};
}

void UITransition::Show() {
    // The choice is among the transitions that exist, so a window with only its second one still
    // opens with motion.
    int present[2];
    int count = 0;
    for (int i = 0; i < 2; ++i)
        if (OpenTrans_[i]) present[count++] = i;
    if (count == 0) {
        RandomNum_ = 0;
        return;
    }
    RandomNum_ = present[RandomBelow(count)];
    if (Alive()) OpenTrans_[RandomNum_]->Play();
}

toolkit::Transition* UITransition::closing() const {
    if (RandomNum_ < 0 || RandomNum_ > 1 || !Alive()) return nullptr;
    return CloseTrans_[RandomNum_];
}

void UITransition::Close(std::function<void()> callback) {
    // An opening still running would fight the close over the same properties.
    if (Alive())
        for (toolkit::Transition* t : OpenTrans_)
            if (t && t->playing()) t->Stop(false, false);
    if (toolkit::Transition* t = closing()) {
        t->Play(std::move(callback));
        return;
    }
    if (callback) callback();
}

}  // namespace pebblix
