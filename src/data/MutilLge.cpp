/*
 * Serves label texts from one key=value file per language. Each lookup compares the loaded book's
 * code with the current language and reloads the book if they differ; a key not found there is
 * sought in an English book, loaded only when needed. Both books and the loader live in one
 * process-wide state. Replacing a book destroys its strings, so a pointer from Find must not be
 * kept across a language change or reload.
 */
#include "data/MutilLge.h"

#include <set>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

namespace {

// The result is a view into `s`. Line breaks are not in the set because the parser has already
// split the lines.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\f\v";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// One language's file as loaded.
struct Book {
    std::string code;
    // Means a load was tried, not that it worked, so a missing file is not read and logged again
    // at each lookup.
    bool loaded = false;
    bool usable = false;  // the file exists and holds at least one entry
    LocaleMap kv;
    std::set<std::string, std::less<>> reported;  // keys already logged as missing
};

struct State {
    Book current;
    Book english;
    MutilLge::Loader loader;
};

State& S() {
    static State state;
    return state;
}

std::optional<std::string> ReadFile(const std::string& path) {
    // An installed loader takes the place of the app's resources entirely; its nullopt is not
    // followed by a second try there.
    if (S().loader) return S().loader(path);
    if (!engine::App::HasCurrent()) return std::nullopt;
    return engine::App::Current().resources().TryLoadText(path);
}

void Load(Book& book, const std::string& code) {
    // Starting from a fresh book also empties `reported`, so gaps are logged anew after each load.
    book = Book{};
    book.code = code;
    book.loaded = true;
    const std::string path = MutilLge::LocalePath(code);
    const std::optional<std::string> text = ReadFile(path);
    if (!text) {
        engine::Log::Error("locale file " + path + " is missing; labels fall back to English");
        return;
    }
    book.kv = ParseLocaleText(*text, path);
    book.usable = !book.kv.empty();
    if (!book.usable)
        engine::Log::Error("locale file " + path + " has no entries; labels fall back to English");
}

Book& Current() {
    State& s = S();
    const std::string code = CurrentLanguage();
    // Comparing codes at each lookup means that nobody has to announce a language change.
    if (!s.current.loaded || s.current.code != code) Load(s.current, code);
    return s.current;
}

// Null means the key is absent. A line "KEY=" gives an empty text that counts as found, so no
// fallback follows.
const std::string* Lookup(const Book& book, std::string_view key) {
    auto it = book.kv.find(key);
    return it == book.kv.end() ? nullptr : &it->second;
}

}  // namespace

LocaleMap ParseLocaleText(std::string_view text, std::string_view source) {
    // Left in place, the mark would become part of the first key, and lookups of that key would
    // fail.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    LocaleMap kv;
    int lineNo = 0, firstBadLine = 0, badLines = 0, repeats = 0;
    std::string firstRepeat;
    size_t pos = 0;
    // The `<=` allows one last pass when the text is empty or ends in a line break; it sees an
    // empty line, and `pos` then moves past the size.
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // "\r\n" counts as one line end, so line numbers in messages match an editor's
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        pos = end + 1;
        ++lineNo;
        // Blank lines are skipped without a warning, but they have already been counted in the
        // line number.
        if (Trim(line).empty()) continue;
        const size_t eq = line.find('=');
        const std::string_view key =
            eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
        if (key.empty()) {
            if (badLines++ == 0) firstBadLine = lineNo;
            continue;
        }
        // Only the key is trimmed: " A = b=c" stores " b=c" under "A".
        auto [it, added] = kv.insert_or_assign(std::string(key), std::string(line.substr(eq + 1)));
        if (!added && repeats++ == 0) firstRepeat = it->first;
    }
    if (badLines > 0)
        engine::Log::Warn(std::string(source) + ": " + std::to_string(badLines) +
                          " line(s) without \"key=\" skipped, first at line " + std::to_string(firstBadLine));
    if (repeats > 0)
        engine::Log::Warn(std::string(source) + ": " + std::to_string(repeats) +
                          " repeated key(s), the last value wins (first: " + firstRepeat + ")");
    return kv;
}

std::string MutilLge::GetValue(std::string_view key) {
    Book& current = Current();
    if (const std::string* text = Lookup(current, key)) return *text;
    // A whole missing file was reported when it was loaded; only single gaps are reported per key.
    if (current.usable && current.reported.emplace(key).second)
        engine::Log::Error("没查到：" + std::string(key));

    // When the current language is English, a second search would only go through the same file.
    if (current.code != kDefaultLanguage) {
        Book& english = S().english;
        if (!english.loaded) Load(english, std::string(kDefaultLanguage));
        if (const std::string* text = Lookup(english, key)) return *text;
        // Reached without an earlier log only if the current file was unusable, so a key is
        // reported here just when English lacks it too.
        if (!current.usable && english.reported.emplace(key).second)
            engine::Log::Error("没查到：" + std::string(key));
    }
    return std::string(key);
}

const std::string* MutilLge::Find(std::string_view key) {
    return Lookup(Current(), key);
}

// Does not load anything, so after a language change it still gives the old code until the next
// lookup.
const std::string& MutilLge::KEY() {
    return S().current.code;
}

void MutilLge::SetLoader(Loader loader) {
    S().loader = std::move(loader);
    // Drops texts that came from the previous source.
    Reload();
}

void MutilLge::Reload() {
    S().current = Book{};
    S().english = Book{};
}

void SetMText(ILocalizedText& target, std::string_view value) {
    target.SetText(value.empty() ? std::string() : MutilLge::GetValue(value));
}

// Placeholders are filled after the lookup, so the English fallback gets its arguments as well.
void MTextFormat(ILocalizedText& target, std::string_view key, std::span<const std::string> args) {
    target.SetText(key.empty() ? std::string() : FormatText(MutilLge::GetValue(key), args));
}

}  // namespace pebblix
