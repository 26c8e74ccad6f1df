/*
 * Builds the pointing finger and its ring on demand under the UI root and moves, raises or parks
 * them. Finger and Ring both go through Make, which hands back the living object or creates a new
 * one. The tree owns the objects and the struct only watches them, so each method locks its
 * reference before use.
 */
#include "ui/GuidePointer.h"

#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/UIRoot.h"

namespace pebblix {

namespace {
toolkit::GComponent* Parent() {
    return UIRoot::inst() ? UIRoot::inst()->Root() : nullptr;
}

toolkit::GObject* Make(std::weak_ptr<toolkit::GObject>& ref, const char* pkg, const char* name,
                       engine::Vec2 parkAt) {
    // An object that was disposed or taken out of its parent counts as gone and is replaced.
    if (auto o = ref.lock(); o && !o->isDisposed() && o->parent()) return o.get();
    toolkit::GComponent* parent = Parent();
    if (!parent) return nullptr;
    if (!toolkit::UIPackage::IsLoaded(pkg)) toolkit::UIPackage::AddPackage(std::string("UI/") + pkg);
    toolkit::GObjectPtr o = toolkit::UIPackage::CreateObject(pkg, name);
    if (!o) return nullptr;
    o->SetTouchable(false);
    o->SetXY(parkAt);
    // The parent must take the object before this function returns: `ref` is weak and would not
    // keep it alive.
    parent->AddChild(o);
    ref = o;
    return o.get();
}
}  // namespace

toolkit::GObject* GuidePointer::Finger(const char* pkg) {
    return Make(finger, pkg, "Guide", {-5000, -5000});
}

toolkit::GObject* GuidePointer::Ring(const char* pkg) {
    return Make(ring, pkg, "fasan", {-1000, -1000});
}

void GuidePointer::BringToFront() {
    toolkit::GComponent* parent = Parent();
    if (!parent) return;
    // The ring under the finger.
    if (auto r = ring.lock(); r && r->parent() == parent) parent->AddChild(r.get());
    // Adding a child again moves it to the end of the list, which is drawn last.
    if (auto f = finger.lock(); f && f->parent() == parent) parent->AddChild(f.get());
}

void GuidePointer::PlayRing(const char* pkg, engine::Vec2 xy) {
    toolkit::GObject* r = Ring(pkg);
    if (!r) return;
    r->SetXY(xy);
    toolkit::Transition* t = r->asCom() ? r->asCom()->GetTransition("show") : nullptr;
    // The ring has moved by now even when its transition is still running.
    if (t && !t->playing()) t->Play();
}

void GuidePointer::Park(engine::Vec2 where) {
    if (auto f = finger.lock()) {
        // Killed first, or a running move would pull the finger back. The kill can leave it at a
        // pressed scale, hence the reset below.
        toolkit::GTween::Kill(f.get());
        f->SetXY(where);
        f->SetScale(1, 1);
    }
}

}  // namespace pebblix
