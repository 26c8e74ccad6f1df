/*
 * Wraps random numbers, controller pages and button geometry so that callers need no checks of
 * their own for a missing app, object or controller. Lookups give null and SetPage does nothing
 * when a link of the chain is absent.
 */
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "engine/app.h"
#include "engine/types.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GObject.h"

// Small helpers the rooms of the game window share.
namespace pebblix::link_view {

inline constexpr const char* kPkg = "Game";

// Without a running app the result is not random but the lower bound a.
inline float RandomRange(float a, float b) {
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(a, b) : a;
}

inline int RandomInt(int a, int b) {
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(a, b) : a;
}

inline toolkit::Controller* Ctl(toolkit::GObject* o, std::string_view name) {
    return o && o->asCom() ? o->asCom()->GetController(name) : nullptr;
}

// An index outside the controller's pages is ignored, and the page already selected is not set
// again. With 3 pages, -1 and 3 change nothing.
inline void SetPage(toolkit::GObject* o, std::string_view name, int index) {
    if (toolkit::Controller* c = Ctl(o, name);
        c && index >= 0 && index < c->pageCount() && c->selectedIndex() != index)
        c->SetSelectedIndex(index);
}

inline toolkit::GObject* Face(toolkit::GObject* button) {
    return button && button->asCom() ? button->asCom()->GetChild("face") : nullptr;
}

inline float Dist(engine::Vec2 a, engine::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The centre of `b` in the coordinates of `space` (null: the UI root).
inline engine::Vec2 ButtonCenter(const toolkit::GObject* b, const toolkit::GObject* space) {
    if (!b) return {};
    // A 100 by 40 button gives its local point (50, 20), converted to `space`.
    return b->TransformPoint({b->width() * 0.5f, b->height() * 0.5f}, space);
}

}  // namespace pebblix::link_view
