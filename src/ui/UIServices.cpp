/*
 * Looks openers up by name for static callers, finding the current instance at each call; without
 * an instance, or with an unknown name or an empty function, Open returns false and Background
 * returns -1.
 */
#include "ui/UIServices.h"

#include "engine/log.h"

namespace pebblix {

void UIServices::Register(std::string name, Opener open) {
    openers_[std::move(name)] = std::move(open);
}

bool UIServices::Open(std::string_view name, const WindowRequest& request) {
    UIServices* self = Get();
    const auto it = self ? self->openers_.find(name) : decltype(self->openers_)::iterator{};
    if (!self || it == self->openers_.end() || !it->second) {
        engine::Log::Error("UIServices: no window named " + std::string(name) + " to open");
        return false;
    }
    it->second(request);
    return true;
}

int UIServices::Background() {
    UIServices* self = Get();
    return self && self->background ? self->background() : -1;
}

}  // namespace pebblix
