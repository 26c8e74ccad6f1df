/*
 * Works out the current language code, saves a new choice and fills numbered placeholders in
 * texts. A lookup takes the saved code if it is valid, then the system language if it is valid,
 * then English. AppParam and CurrentLanguage go through the single LanguageState, which holds no
 * copy of the choice, only the last bad saved value it logged.
 */
#include "data/Localization.h"

#include "core/AppParam.h"
#include "data/PrefsCacheMgr.h"
#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

int LanguageIndexOf(std::string_view code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (kLanguageCodes[i] == code) return i;
    return -1;
}

// The language is the localization's; the application parameters only forward to it.
std::string AppParam::Lge() {
    return LanguageState::Instance().GetLanguage();
}

// The hint is set from Lge() and not from `code`, because a refused code leaves the language
// unchanged. Calling LanguageState::SetLanguage directly does not update the hint.
void AppParam::SetLge(const std::string& code) {
    LanguageState::Instance().SetLanguage(code);
    // Han characters take the regional forms of the language in use.
    if (engine::App::HasCurrent()) engine::App::Current().text().SetLanguageHint(Lge());
}

LanguageState::LanguageState(Backend backend) : backend_(std::move(backend)) {}

LanguageState& LanguageState::Instance() {
    static LanguageState state;
    return state;
}

// Forgetting the reported value lets the new backend's bad value be logged even if it equals the
// old one.
void LanguageState::SetBackend(Backend backend) {
    backend_ = std::move(backend);
    reportedBadValue_.clear();
}

// An empty result means that nothing has been chosen yet.
std::string LanguageState::ReadSaved() const {
    if (backend_.readSaved) return backend_.readSaved();
    return PrefsCacheMgr::GetString(kPrefKey);
}

std::string LanguageState::SystemLanguage() const {
    if (backend_.systemLanguage) return backend_.systemLanguage();
    if (!engine::App::HasCurrent()) return std::string(kDefaultLanguage);
    return engine::App::Current().device().systemLanguage;
}

// Only the latest bad value is remembered, so a different one is logged again.
std::string LanguageState::GetLanguage() const {
    std::string saved = ReadSaved();
    if (!saved.empty()) {
        if (IsLanguageCode(saved)) return saved;
        // A damaged or hand-edited save must not leave the game without texts.
        if (saved != reportedBadValue_) {
            reportedBadValue_ = saved;
            engine::Log::Error("saved language \"" + saved +
                               "\" is not one of the ten; using the system language");
        }
    }
    std::string system = SystemLanguage();
    if (IsLanguageCode(system)) return system;
    return std::string(kDefaultLanguage);
}

void LanguageState::SetLanguage(std::string_view code) {
    // Checked before saving, so a bad code never replaces a good saved one.
    if (!IsLanguageCode(code)) {
        engine::Log::Error("unknown language \"" + std::string(code) + "\"; the language stays " +
                           GetLanguage());
        return;
    }
    const std::string value(code);
    if (backend_.save) {
        backend_.save(value);
    } else if (PrefsCacheMgr::inst() || PrefsCacheMgr::Store()) {
        PrefsCacheMgr::SetString(kPrefKey, value);
    } else {
        // With no copy held here, a choice that cannot be saved has no effect on later lookups.
        engine::Log::Error("no app to save the language \"" + value + "\" in");
    }
}

std::string CurrentLanguage() {
    return LanguageState::Instance().GetLanguage();
}

// Makes one pass from left to right and does not scan inserted arguments again, so an argument
// containing "{1}" appears literally. "{0}/{1}" with 3 and 10 gives "3/10".
std::string FormatText(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces are tested first, so "{{0}}" becomes "{0}" and is not filled.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            i += 2;
        } else if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            // Reads at most four digits, which keeps the index at 9999 or below. In "{12345}" the
            // scan stops at the 5, finds no closing brace and leaves the text as written.
            while (j < format.size() && j - i <= 4 && format[j] >= '0' && format[j] <= '9')
                index = index * 10 + static_cast<size_t>(format[j++] - '0');
            // Needs at least one digit, so "{}" is ordinary text.
            const bool placeholder = j > i + 1 && j < format.size() && format[j] == '}';
            if (placeholder && index < args.size()) {
                out += args[index];
                i = j + 1;
            } else {
                out += c;  // not a placeholder we can fill: keep the text as written
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace pebblix
