#include "engine/text_unicode.h"

#include <fribidi.h>
#include <linebreak.h>

#include <algorithm>
#include <string>

namespace pebblix::engine::text {

namespace {

bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Small kana and the long-vowel mark (class CJ). Left to the library they may begin a line; the
// strict Japanese rule the game follows keeps them with the character before.
bool IsSmallKana(char32_t c) {
    static constexpr std::u32string_view kSmall = U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶー";
    return kSmall.find(c) != std::u32string_view::npos || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF67 && c <= 0xFF70);
}

// Pictographs and emoji: all of them are neutral (bidi) and ideograph-like (line breaking), but
// the libraries' tables are older than many of them and would make the newer ones strong letters.
bool IsPictograph(char32_t c) {
    return c >= 0x1F300 && c <= 0x1FAFF;
}

// Korean is set with spaces between words, and a word ("3코인을", "앱이") is not broken between its
// syllables, nor between them and the digits or Latin letters it is written with.
bool InKoreanWord(char32_t a, char32_t b) {
    auto alnum = [](char32_t c) {
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    };
    return (IsHangul(a) && (IsHangul(b) || alnum(b))) || (IsHangul(b) && alnum(a));
}

bool IsRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Characters that never begin a user-perceived character of their own.
bool Extends(char32_t c) {
    if (c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    if ((c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF)) return true;  // Hangul vowel/final jamo
    return c >= 0x300 && fribidi_get_bidi_type(c) == FRIBIDI_TYPE_NSM;
}

}  // namespace

std::vector<uint8_t> BidiLevels(std::u32string_view text, TextDirection direction, int* paragraphLevel) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    FriBidiParType base = direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                          : direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                    : FRIBIDI_PAR_ON;
    std::vector<uint8_t> out(text.size(), 0);
    if (n > 0) {
        static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
        const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
        std::vector<FriBidiCharType> types(text.size());
        std::vector<FriBidiBracketType> brackets(text.size());
        std::vector<FriBidiLevel> levels(text.size(), 0);
        fribidi_get_bidi_types(chars, n, types.data());
        for (size_t i = 0; i < text.size(); ++i)
            if (IsPictograph(text[i])) types[i] = FRIBIDI_TYPE_ON;
        // Left-to-right text without a right-to-left letter, Arabic number or embedding (most of
        // what the game shows) is all at level 0.
        const bool plain =
            base != FRIBIDI_PAR_RTL && std::none_of(types.begin(), types.end(), [](FriBidiCharType t) {
                return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT(t) ||
                       FRIBIDI_IS_ISOLATE(t);
            });
        if (plain) {
            if (paragraphLevel) *paragraphLevel = 0;
            return out;
        }
        fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) ==
            0) {
            // Out of memory inside FriBidi: draw everything in the paragraph's direction.
            std::fill(levels.begin(), levels.end(), FRIBIDI_DIR_TO_LEVEL(base));
        }
        const auto par = static_cast<uint8_t>(FRIBIDI_DIR_TO_LEVEL(base));
        for (size_t i = 0; i < text.size(); ++i)
            out[i] = static_cast<uint8_t>(std::max<FriBidiLevel>(0, levels[i]));
        // L1 at the end of the line: trailing white space and isolate controls go back to the
        // paragraph's level (FriBidi leaves this part to whoever cuts lines).
        for (size_t i = text.size(); i > 0; --i) {
            const FriBidiCharType t = types[i - 1];
            if (!FRIBIDI_IS_EXPLICIT_OR_SEPARATOR_OR_BN_OR_WS(t) && !FRIBIDI_IS_ISOLATE(t)) break;
            out[i - 1] = par;
        }
    } else if (base == FRIBIDI_PAR_ON) {
        base = FRIBIDI_PAR_LTR;
    }
    if (paragraphLevel) *paragraphLevel = FRIBIDI_DIR_TO_LEVEL(base);
    return out;
}

bool IsRightToLeft(std::u32string_view text) {
    int level = 0;
    BidiLevels(text, TextDirection::Auto, &level);
    return level == 1;
}

std::vector<size_t> VisualOrder(const std::vector<uint8_t>& levels) {
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    uint8_t maxLevel = 0, minOdd = 255;
    for (uint8_t l : levels) {
        maxLevel = std::max(maxLevel, l);
        if (l & 1) minOdd = std::min(minOdd, l);
    }
    if (minOdd == 255) return order;  // all left to right
    for (int lvl = maxLevel; lvl >= minOdd; --lvl) {
        for (size_t i = 0; i < order.size();) {
            if (levels[order[i]] < lvl) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && levels[order[j]] >= lvl) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

std::vector<bool> ClusterStarts(std::u32string_view text) {
    std::vector<bool> starts(text.size(), true);
    bool pairOpen = false;  // a regional indicator waits for its partner
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (i > 0 && (Extends(c) || text[i - 1] == 0x200D)) starts[i] = false;
        if (IsRegionalIndicator(c)) {
            if (pairOpen) starts[i] = false;
            pairOpen = !pairOpen;
        } else {
            pairOpen = false;
        }
    }
    return starts;
}

std::vector<LineBreak> LineBreaks(std::u32string_view text) {
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
    std::vector<LineBreak> out(text.size(), LineBreak::None);
    if (text.empty()) return out;
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    // This libunibreak predates regional indicators and aborts on them, and it knows few emoji:
    // hand it an ideograph in their place (a break on either side, as the current rules have it)
    // and pair indicators into flags below. Skin tones stay: they join what is before them.
    std::u32string safe(text);
    for (char32_t& c : safe)
        if (IsRegionalIndicator(c) || (IsPictograph(c) && !(c >= 0x1F3FB && c <= 0x1F3FF))) c = 0x4E00;
    std::vector<char> brks(text.size());
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(safe.data()), safe.size(), nullptr, brks.data());
    const std::vector<bool> starts = ClusterStarts(text);
    for (size_t i = 0; i < text.size(); ++i) {
        switch (brks[i]) {
            case LINEBREAK_MUSTBREAK:
                out[i] = LineBreak::Mandatory;
                break;
            case LINEBREAK_ALLOWBREAK:
                out[i] = LineBreak::Allowed;
                break;
            default:
                break;
        }
        if (out[i] != LineBreak::Allowed || i + 1 == text.size()) continue;
        if (!starts[i + 1] || IsSmallKana(text[i + 1]) || InKoreanWord(text[i], text[i + 1]))
            out[i] = LineBreak::None;
    }
    out.back() = LineBreak::Mandatory;
    return out;
}

}  // namespace pebblix::engine::text
