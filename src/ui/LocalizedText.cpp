/*
 * Wraps the target in a LocalizedText for the length of one call, so the setters written for
 * ILocalizedText do the work and write back through its SetText.
 */
#include "ui/LocalizedText.h"

#include "toolkit/GObject.h"

namespace pebblix {

void LocalizedText::SetText(const std::string& text) {
    if (target_) target_->SetText(text);
}

void SetMText(toolkit::GObject* target, std::string_view value) {
    LocalizedText t(target);
    SetMText(static_cast<ILocalizedText&>(t), value);
}

void MTextFormat(toolkit::GObject* target, std::string_view key, std::span<const std::string> args) {
    LocalizedText t(target);
    MTextFormat(static_cast<ILocalizedText&>(t), key, args);
}

}  // namespace pebblix
