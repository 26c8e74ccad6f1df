#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/MutilLge.h"

namespace pebblix {

namespace toolkit {
class GObject;
}

// Lets the localized setters write into a UI object: a text field's text, a button's title, a
// component's "title" child. A null object takes nothing.
class LocalizedText final : public ILocalizedText {
  public:
    explicit LocalizedText(toolkit::GObject* target) : target_(target) {}
    void SetText(const std::string& text) override;

  private:
    toolkit::GObject* target_;
};

// The localised text of a UI object: an empty value is set as it is, any other is a label key.
void SetMText(toolkit::GObject* target, std::string_view value);

void MTextFormat(toolkit::GObject* target, std::string_view key, std::span<const std::string> args);

template <lge_detail::Textual... Args>
void MTextFormat(toolkit::GObject* target, std::string_view key, const Args&... args) {
    const std::vector<std::string> texts{lge_detail::ToText(args)...};
    MTextFormat(target, key, std::span<const std::string>(texts));
}

}  // namespace pebblix
