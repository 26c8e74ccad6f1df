/*
 * Turns UTF-8 into runs that can each be shaped with one font, one script and one direction. Text
 * is decoded to code points first; AssignFonts then picks a font for each of them, and LayoutRuns
 * cuts the text where font, bidi level or script changes and puts the runs in visual order.
 * ScriptTag names a finished run's script for the shaper. Both the font choice and the cutting
 * rest on ScriptOf, where Common and Inherited mark characters that lean on their neighbours, so a
 * change to its ranges moves run borders as well as fonts.
 */
#include "engine/sdl/text_layout.h"

#include <algorithm>

namespace pebblix::engine::text {

namespace {

struct Range {
    char32_t lo, hi;
};

// Both ends of a range are inclusive. The table must stay sorted and free of overlaps, or the
// search can step past an entry.
template <size_t N>
bool InRanges(char32_t c, const Range (&ranges)[N]) {
    // Tables are sorted; they are short enough that a binary search is only worth it for the emoji one.
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (c < ranges[mid].lo)
            hi = mid;
        else if (c > ranges[mid].hi)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

// Emoji_Presentation=Yes in the Basic Multilingual Plane (Unicode emoji-data); the supplementary
// pictographs are handled by range below.
constexpr Range kEmojiBmp[] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

}  // namespace

// Encodes without checking, so the caller must pass a valid code point. U+00E9 takes the two-byte
// branch: 0xE9 >> 6 is 3, giving C3, and the low six bits give A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Never fails: each malformed piece becomes U+FFFD and the loop moves on by at least one byte. In
// E2 82 41 the third byte does not continue the sequence, so the first two give one U+FFFD and the
// 41 is read afresh as "A".
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        char32_t c = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xF4) {
            // C0 and C1 could only start overlong two-byte forms and are already kept out, which
            // is why the overlong test below looks at three and four bytes only.
            const size_t need = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
            char32_t v = b0 & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t k = 1;
            for (; k < need && i + k < n; ++k) {
                const auto b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) break;
                v = (v << 6) | (b & 0x3F);
            }
            if (k == need) {
                const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                const bool bad = overlong || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
                if (!bad) c = v;
                // A complete but forbidden sequence is consumed whole, so the surrogate ED A0 80
                // gives one U+FFFD rather than three.
                len = need;
            } else {
                len = k;  // a truncated sequence is one replacement character
            }
        }
        i += len;
        // Must come before the control characters are dropped, or words parted only by a tab or a
        // line break would run together. A carriage return is dropped.
        if (c == '\t' || c == '\n') c = ' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        out += c;
    }
    return out;
}

// A ladder of ranges in rising order: many tests give only an upper bound and rely on the lines
// above having returned. A new range has to go in at its place, ahead of the broader test that
// would swallow it.
Script ScriptOf(char32_t c) {
    // Setting bit 0x20 folds capitals onto small letters; the neighbours "@" and "[" become 0x60
    // and 0x7B, just outside a to z.
    if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Script::Latin : Script::Common;
    if (c < 0x250) {
        if (c == 0xAA || c == 0xBA) return Script::Latin;
        if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return Script::Latin;
        return Script::Common;
    }
    if (c < 0x2B0) return Script::Latin;
    if (c < 0x300) return Script::Common;
    if (c < 0x370) return Script::Inherited;
    if (c < 0x400) return (c == 0x37E || c == 0x387) ? Script::Common : Script::Greek;
    if (c < 0x530) return (c >= 0x483 && c <= 0x489) ? Script::Inherited : Script::Cyrillic;
    if (c < 0x590) return Script::Other;
    if (c < 0x600) return (c >= 0x591 && c <= 0x5C7) ? Script::Inherited : Script::Hebrew;
    if (c < 0x700) {
        if (c == 0x60C || c == 0x61B || c == 0x61F || c == 0x640 || c == 0x6DD) return Script::Common;
        if ((c >= 0x64B && c <= 0x655) || c == 0x670) return Script::Inherited;
        return Script::Arabic;
    }
    if (c < 0x750) return Script::Other;
    if (c < 0x780) return Script::Arabic;
    if (c < 0x860) return Script::Other;
    if (c < 0x900) return (c >= 0x8D3 && c != 0x8E2) ? Script::Inherited : Script::Arabic;
    if (c >= 0x900 && c < 0x980) return Script::Devanagari;
    if (c >= 0xE00 && c < 0xE80) return Script::Thai;
    if (c >= 0x1100 && c < 0x1200) return Script::Hangul;
    if (c >= 0x1AB0 && c < 0x1B00) return Script::Inherited;
    if (c >= 0x1C80 && c < 0x1C90) return Script::Cyrillic;
    if (c >= 0x1D00 && c < 0x1DC0) return Script::Latin;
    if (c >= 0x1DC0 && c < 0x1E00) return Script::Inherited;
    if (c >= 0x1E00 && c < 0x1F00) return Script::Latin;
    if (c >= 0x1F00 && c < 0x2000) return Script::Greek;
    if (c < 0x2000) return Script::Other;
    if (c == 0x200C || c == 0x200D) return Script::Inherited;
    if (c >= 0x20D0 && c < 0x2100) return Script::Inherited;
    // Punctuation, arrows and symbols from U+2000 up are Common, so they join the run around them.
    // The joiners and combining marks in this stretch had to be picked out first.
    if (c < 0x2C00) return Script::Common;
    if (c >= 0x2C60 && c < 0x2C80) return Script::Latin;
    if (c >= 0x2DE0 && c < 0x2E00) return Script::Inherited;
    if (c >= 0x2E00 && c < 0x2E80) return Script::Common;
    if (c < 0x2E80) return Script::Other;
    if (c == 0x3000) return Script::Common;
    if (c == 0x3099 || c == 0x309A || (c >= 0x302A && c <= 0x302D)) return Script::Inherited;
    // Hangul compatibility letters lie inside the wide CJK range of the next line and must be
    // tested before it. That range also takes in kana and marks such as U+3001, which therefore
    // count as CJK and not as Common.
    if (c >= 0x3130 && c < 0x3190) return Script::Hangul;
    if (c < 0x4DC0) return Script::Cjk;
    if (c < 0x4E00) return Script::Common;
    if (c < 0xA000) return Script::Cjk;
    if (c >= 0xA640 && c < 0xA6A0) return Script::Cyrillic;
    if (c >= 0xA720 && c < 0xA800) return Script::Latin;
    if (c >= 0xA8E0 && c < 0xA900) return Script::Devanagari;
    if (c >= 0xA960 && c < 0xA980) return Script::Hangul;
    if (c >= 0xAC00 && c < 0xD800) return Script::Hangul;
    if (c < 0xF900) return Script::Other;
    if (c < 0xFB00) return Script::Cjk;
    if (c < 0xFB07) return Script::Latin;
    if (c >= 0xFB1D && c < 0xFB50) return Script::Hebrew;
    if (c >= 0xFB50 && c < 0xFE00) return (c == 0xFD3E || c == 0xFD3F) ? Script::Common : Script::Arabic;
    if (c < 0xFE10) return Script::Inherited;
    if (c < 0xFE20) return Script::Cjk;
    if (c < 0xFE30) return Script::Inherited;
    if (c < 0xFE50) return Script::Cjk;
    if (c < 0xFE70) return Script::Common;
    if (c < 0xFEFF) return Script::Arabic;
    if (c == 0xFEFF) return Script::Common;
    if (c < 0xFFA0) return Script::Cjk;
    if (c < 0xFFE0) return Script::Hangul;
    if (c < 0xFFF0) return Script::Cjk;
    if (c < 0x10000) return Script::Common;
    // Pictographs are Common, so an emoji never causes a script break by itself; the change of
    // font separates it.
    if (c >= 0x1F000 && c < 0x1FB00) return Script::Common;
    if (c >= 0x20000 && c < 0x40000) return Script::Cjk;
    if (c >= 0xE0000 && c < 0xE0080) return Script::Inherited;
    if (c >= 0xE0100 && c < 0xE01F0) return Script::Inherited;
    return Script::Other;
}

bool IsEmojiPresentation(char32_t c) {
    if (c < 0x231A) return false;
    if (c < 0x10000) return InRanges(c, kEmojiBmp);
    if (c >= 0x1F1E6 && c <= 0x1F1FF) return true;  // regional indicators (flags)
    // The regional indicators just above have returned already; of the enclosed letters and digits
    // only these squared signs count as emoji.
    if (c >= 0x1F100 && c < 0x1F1E6) return c == 0x1F18E || (c >= 0x1F191 && c <= 0x1F19A);
    if (c >= 0x1F200 && c < 0x1F300)
        return c == 0x1F201 || c == 0x1F21A || c == 0x1F22F || (c >= 0x1F232 && c <= 0x1F23A) ||
               c == 0x1F250 || c == 0x1F251;
    return (c >= 0x1F000 && c < 0x1F100) ? (c == 0x1F004 || c == 0x1F0CF) : (c >= 0x1F300 && c < 0x1FB00);
}

// Characters that extend an emoji sequence: the joiner, the emoji variation selector, the keycap,
// tag characters and skin tones. AssignFonts lets them follow an emoji into its font.
bool IsEmojiComponent(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF);
}

// Returns one font index per character. Where no font has the character, the index is 0, so the
// first font draws its replacement.
std::vector<int> AssignFonts(std::u32string_view text, const FontChainInfo& chain, const CoverageFn& has) {
    const size_t n = text.size();
    std::vector<int> fonts(n, 0);
    if (chain.fontCount <= 0) return fonts;
    const int emoji = chain.emojiFont;

    auto firstText = [&](char32_t c) {
        for (int f = 0; f < chain.fontCount; ++f)
            if (f != emoji && has(f, c)) return f;
        return -1;
    };

    // Which characters belong to an emoji presentation sequence.
    std::vector<bool> isEmoji(n, false);
    // Runs left to right because each answer builds on the one before. In "1", U+FE0F, U+20E3 the
    // digit counts because of the selector after it, the selector because of the keycap, and the
    // keycap as a component after an emoji.
    if (emoji >= 0) {
        for (size_t i = 0; i < n; ++i) {
            const char32_t c = text[i];
            const char32_t next = i + 1 < n ? text[i + 1] : 0;
            if (next == 0xFE0E) continue;  // text presentation asked for
            bool e = IsEmojiPresentation(c) || next == 0xFE0F || next == 0x20E3;
            // Whatever follows a joiner inside a sequence belongs to it: in U+1F3C3 U+200D U+2640
            // the last sign is no emoji by default, yet it has to stay in the same run to form one
            // glyph.
            if (!e && i > 0 && isEmoji[i - 1]) e = IsEmojiComponent(c) || text[i - 1] == 0x200D;
            isEmoji[i] = e;
        }
    }

    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        const Script s = ScriptOf(c);
        // Components skip the coverage query, since a miss would cut the sequence in two. Other
        // characters the emoji font lacks go on to the text fonts.
        if (isEmoji[i] && (IsEmojiComponent(c) || has(emoji, c))) {
            fonts[i] = emoji;
            continue;
        }
        // A combining mark takes the font of its base unchecked, because the shaper can only place
        // the two together within one run.
        if (s == Script::Inherited && i > 0) {
            fonts[i] = fonts[i - 1];
            continue;
        }
        int f = -1;
        if (s == Script::Common || s == Script::Inherited) {
            // Stay in the run before when its font has the character; at the start of the text (or
            // after an emoji) lean on the font of the next letter.
            const int prev = i > 0 ? fonts[i - 1] : -1;
            if (prev >= 0 && prev != emoji && has(prev, c)) {
                f = prev;
            } else {
                // Only the first real letter ahead is asked. In "(你" the bracket goes to the font
                // of 你 if that font has it, so the two share a run; otherwise the chain is
                // searched from its start.
                for (size_t k = i + 1; k < n; ++k) {
                    const Script sk = ScriptOf(text[k]);
                    if (sk == Script::Common || sk == Script::Inherited || isEmoji[k]) continue;
                    const int fk = firstText(text[k]);
                    if (fk >= 0 && has(fk, c)) f = fk;
                    break;
                }
            }
        }
        if (f < 0) f = firstText(c);
        // The emoji font was left out of the search for text, so it comes last, for characters
        // that no text font can draw.
        if (f < 0 && emoji >= 0 && has(emoji, c)) f = emoji;
        fonts[i] = f < 0 ? 0 : f;
    }
    return fonts;
}

namespace {
// Korean text mixes Hangul with Chinese characters; counting both as one group keeps such text in
// a single run.
Script Group(Script s) {
    return s == Script::Hangul ? Script::Cjk : s;
}
bool Specific(Script s) {
    return s != Script::Common && s != Script::Inherited;
}
}  // namespace

// Expects one font per character. Runs are gathered in logical order and only then sorted for
// display; begin and end still index the original text, so characters inside a right-to-left run
// remain in logical order.
std::vector<Run> LayoutRuns(std::u32string_view text, const std::vector<int>& fonts,
                            TextDirection direction) {
    std::vector<Run> runs;
    const size_t n = text.size();
    if (n == 0) return runs;
    const std::vector<uint8_t> levels = BidiLevels(text, direction);
    Run cur;
    cur.begin = 0;
    cur.font = fonts[0];
    cur.level = levels[0];
    cur.script = ScriptOf(text[0]);
    // A run that opens with punctuation has no script of its own yet and takes that of the first
    // letter to join it: "(abc" is a single Latin run.
    if (!Specific(cur.script)) cur.script = Script::Common;
    for (size_t i = 1; i < n; ++i) {
        const Script s = ScriptOf(text[i]);
        // Needed even when font and level agree, since a run carries a single script tag: "aя" in
        // one font becomes a Latin and a Cyrillic run.
        const bool scriptBreak = Specific(s) && Specific(cur.script) && Group(s) != Group(cur.script);
        if (fonts[i] != cur.font || levels[i] != cur.level || scriptBreak) {
            cur.end = i;
            runs.push_back(cur);
            cur = Run{};
            cur.begin = i;
            cur.font = fonts[i];
            cur.level = levels[i];
            cur.script = Specific(s) ? s : Script::Common;
        } else if (!Specific(cur.script) && Specific(s)) {
            cur.script = s;
        }
    }
    cur.end = n;
    runs.push_back(cur);

    std::vector<uint8_t> runLevels;
    runLevels.reserve(runs.size());
    for (const Run& r : runs) runLevels.push_back(r.level);
    std::vector<Run> visual;
    visual.reserve(runs.size());
    // All characters of a run share one level, so ordering whole runs is enough, and the result
    // can be placed from left to right.
    for (size_t i : VisualOrder(runLevels)) visual.push_back(runs[i]);
    return visual;
}

// The script alone settles most tags, but CJK runs are read again because Hangul, kana and Chinese
// characters may share one. Any Hangul gives "Hang" at once, otherwise any kana gives "Kana", and
// "Hani" is left for the rest: 漢字かな is tagged "Kana", 漢字 alone "Hani".
const char* ScriptTag(Script s, std::u32string_view runText) {
    switch (s) {
        case Script::Latin:
            return "Latn";
        case Script::Greek:
            return "Grek";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Arabic:
            return "Arab";
        case Script::Hebrew:
            return "Hebr";
        case Script::Thai:
            return "Thai";
        case Script::Devanagari:
            return "Deva";
        case Script::Hangul:
        case Script::Cjk: {
            bool kana = false;
            for (char32_t c : runText) {
                if (ScriptOf(c) == Script::Hangul) return "Hang";
                if (c >= 0x3040 && c < 0x3100) kana = true;
            }
            return kana ? "Kana" : "Hani";
        }
        default:
            return "Zyyy";
    }
}

}  // namespace pebblix::engine::text
