/*
 * Turns marked-up UTF-8 text into styled segments with a place on a line. ParseRichText splits
 * markup into runs of one style. LayoutText decodes the runs into one flat character array, asks
 * the engine for levels, line breaks and cluster starts over it, groups characters into tokens,
 * packs tokens into lines, then measures and aligns the segments. Indices into that array are
 * shared by all these steps, and an entry remembers its run and byte range so that text is copied
 * back out without encoding it again.
 */
#include "toolkit/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/text_unicode.h"

namespace pebblix::toolkit {

// Needs i < s.size(), and moves i forward by at least one byte even on bad input, so loops over a
// text end. A lead byte gives the length and the top bits, and a following byte adds six more: E2
// 82 AC starts with 2, becomes 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 1;
    char32_t c = b0;
    if (b0 >= 0xf0 && b0 < 0xf8) {
        len = 4, c = b0 & 0x07;
    } else if (b0 >= 0xe0) {
        len = 3, c = b0 & 0x0f;
    } else if (b0 >= 0xc0) {
        len = 2, c = b0 & 0x1f;
    } else if (b0 >= 0x80) {
        // A continuation byte with no lead byte before it is replaced by itself, one byte at a
        // time.
        ++i;
        return 0xfffd;
    }
    if (i + len > s.size()) {
        i = s.size();
        return 0xfffd;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xc0) != 0x80) {
            // Stops in front of the offending byte, which may start a character of its own: in E2
            // 41 the first byte gives U+FFFD and the next call reads 'A'.
            i += k;
            return 0xfffd;
        }
        c = (c << 6) | (b & 0x3f);
    }
    i += len;
    return c;
}

// Counts with the same decoder the layout uses, so a malformed sequence counts once for each
// U+FFFD it yields.
size_t CodepointCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodepoint(s, i);
        ++n;
    }
    return n;
}

namespace {

// Rich text parsing.

struct Style {
    Color color;
    bool bold;
    int size;
    std::string link;
};

// `at` must not be past the end of `s`, where substr throws; a rest shorter than `p` simply
// compares unequal.
bool StartsWith(std::string_view s, size_t at, std::string_view p) {
    return s.substr(at, p.size()) == p;
}

}  // namespace

// An opening tag pushes a full copy of the current style with one thing changed, so closing it is
// a plain pop. `stack` stays one longer than `open`, as its bottom is the base style and has no
// tag. "[b]a[size=30]b[/size]c[/b]" gives three bold runs, of which only the middle one has size
// 30.
std::vector<TextRun> ParseRichText(std::string_view m, const TextFormat& base) {
    std::vector<TextRun> runs;
    std::vector<Style> stack{{base.color, base.bold, base.size, {}}};
    std::vector<std::string> open;  // tag names, innermost last
    std::string pending;
    // Has to run before the stack changes, because the pending text belongs to the style now on
    // top. Neighbours of equal style are merged, so "x[b][/b]y" ends up as one run.
    auto flush = [&] {
        if (pending.empty()) return;
        const Style& s = stack.back();
        if (!runs.empty() && runs.back().color == s.color && runs.back().bold == s.bold &&
            runs.back().size == s.size && runs.back().link == s.link)
            runs.back().text += pending;
        else
            runs.push_back({pending, s.color, s.bold, s.size, s.link});
        pending.clear();
    };
    auto push = [&](const std::string& tag, Style s) {
        flush();
        stack.push_back(std::move(s));
        open.push_back(tag);
    };
    auto pop = [&](const std::string& tag) {
        // Only the innermost tag can be closed. In "[b][size=9]x[/b]" the innermost is "size", so
        // "[/b]" is refused and stays as text.
        if (open.empty() || open.back() != tag) return false;
        flush();
        stack.pop_back();
        open.pop_back();
        return true;
    };
    size_t i = 0;
    while (i < m.size()) {
        const char ch = m[i];
        if (ch == '[' || ch == '<') {
            const char close = ch == '[' ? ']' : '>';
            const size_t end = m.find(close, i);
            if (end != std::string_view::npos) {
                const std::string_view tag = m.substr(i + 1, end - i - 1);
                bool handled = false;
                Style s = stack.back();
                if (ch == '[' && tag.starts_with("color=")) {
                    Color c;
                    if (ParseColor(tag.substr(6), c)) {
                        s.color = c;
                        push("color", s);
                        handled = true;
                    }
                } else if (ch == '[' && tag.starts_with("size=")) {
                    const std::string v(tag.substr(5));
                    char* e = nullptr;
                    const long n = std::strtol(v.c_str(), &e, 10);
                    // The whole value must be a number from 1 to 999: "12px" stops strtol before
                    // the end and an empty value gives 0, so both leave the tag as text.
                    if (e && *e == 0 && n > 0 && n < 1000) {
                        s.size = static_cast<int>(n);
                        push("size", s);
                        handled = true;
                    }
                } else if ((ch == '[' && tag == "b") || (ch == '<' && tag == "b")) {
                    s.bold = true;
                    push("b", s);
                    handled = true;
                } else if (ch == '[' && tag.starts_with("url=")) {
                    s.link = std::string(tag.substr(4));
                    push("a", s);
                    handled = true;
                } else if (ch == '<' && tag.starts_with("a ")) {
                    // The value must be quoted, and ends at the same kind of quote that opened it.
                    // In "a href='x'" h is 2, the quotes are at 7 and 9, and the link has 9 - 2 -
                    // 6 = 1 character.
                    const size_t h = tag.find("href=");
                    if (h != std::string_view::npos && h + 5 < tag.size()) {
                        const char q = tag[h + 5];
                        if (q == '\'' || q == '"') {
                            const size_t qe = tag.find(q, h + 6);
                            if (qe != std::string_view::npos) {
                                s.link = std::string(tag.substr(h + 6, qe - h - 6));
                                push("a", s);
                                handled = true;
                            }
                        }
                    }
                } else if (tag == "/color") {
                    handled = pop("color");
                } else if (tag == "/size") {
                    handled = pop("size");
                } else if (tag == "/b") {
                    handled = pop("b");
                } else if ((ch == '<' && tag == "/a") || (ch == '[' && tag == "/url")) {
                    // Both forms of link are pushed as "a", so either closer ends either form.
                    handled = pop("a");
                }
                if (handled) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // A tag that was not handled arrives here too and loses just its bracket to `pending`; the
        // scan then goes on inside it. Entities are replaced once: "&amp;lt;" gives the text
        // "&lt;", since reading resumes after the part replaced.
        if (StartsWith(m, i, "&lt;")) {
            pending += '<', i += 4;
        } else if (StartsWith(m, i, "&gt;")) {
            pending += '>', i += 4;
        } else if (StartsWith(m, i, "&amp;")) {
            pending += '&', i += 5;
        } else {
            pending += ch, ++i;
        }
    }
    flush();
    return runs;
}

engine::TextStyle RunStyle(const TextRun& r, const TextFormat& fmt, float scale,
                           engine::TextDirection direction) {
    engine::TextStyle s;
    s.direction = direction;
    // Sizes are rounded but stay at least 1, and so does an outline that was asked for: width 1 at
    // scale 0.3 rounds to 0 and is raised to 1.
    s.sizePx = std::max(1, static_cast<int>(std::lround(r.size * scale)));
    s.bold = r.bold;
    s.color = r.color;
    s.outlinePx = fmt.outline > 0 ? std::max(1, static_cast<int>(std::lround(fmt.outline * scale))) : 0;
    s.outlineColor = fmt.outlineColor;
    return s;
}

// Entities come out decoded as well, and tags the parser refuses stay in the text. The default
// format will do because the styles are thrown away.
std::string StripRichText(std::string_view markup) {
    std::string out;
    for (const TextRun& r : ParseRichText(markup, {})) out += r.text;
    return out;
}

namespace {

// One character of the text, with where it comes from.
struct Char {
    char32_t c;
    int run;
    size_t begin, end;  // bytes in the run's text
};

// Spaces are kept apart from words because they may be dropped where a line ends or starts.
enum class TokenKind { Word, Space };

// Characters of one run and one kind, in logical order.
struct Token {
    int run = 0;
    TokenKind kind = TokenKind::Word;
    size_t first = 0, last = 0;  // characters [first, last)
    std::string text;
    // Measured in the base direction and used for wrapping only; the final widths are measured
    // again per segment.
    float width = 0;
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// '\r' is absent because Decode drops it first, which makes "\r\n" a single break.
bool IsNewline(char32_t c) {
    return c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Byte ranges refer to the run's original text even where `c` was replaced. With `singleLine` a
// newline vanishes without a space in its place, so "a\nb" is laid out as "ab".
std::vector<Char> Decode(const std::vector<TextRun>& runs, bool singleLine) {
    std::vector<Char> chars;
    for (int ri = 0; ri < static_cast<int>(runs.size()); ++ri) {
        const std::string& s = runs[ri].text;
        for (size_t i = 0; i < s.size();) {
            const size_t start = i;
            char32_t c = NextCodepoint(s, i);
            if (c == '\r') continue;
            if (IsNewline(c)) {
                if (singleLine) continue;
                c = '\n';
            }
            chars.push_back({c, ri, start, i});
        }
    }
    return chars;
}

}  // namespace

// `text` may be null: widths are then 0, so nothing wraps, and a line is as high as its size in
// pixels.
TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextFormat& fmt, float maxWidth,
                            float boxWidth, bool singleLine, float sizeScale, engine::TextRenderer* text) {
    using engine::TextDirection;
    TextLayoutResult res;
    auto measure = [&](int run, std::string_view s, TextDirection dir) -> float {
        if (!text || s.empty()) return 0;
        return static_cast<float>(text->Measure(s, RunStyle(runs[run], fmt, sizeScale, dir)).w);
    };
    auto lineHeight = [&](int run) -> float {
        // A run of -1 means there is none, and the format's size in regular weight is used.
        const int size = run >= 0 ? runs[run].size : fmt.size;
        const bool bold = run >= 0 && runs[run].bold;
        const int px = std::max(1, static_cast<int>(std::lround(size * sizeScale)));
        return text ? static_cast<float>(text->LineHeight(px, bold)) : static_cast<float>(px);
    };

    const std::vector<Char> chars = Decode(runs, singleLine);
    // One codepoint for each entry of `chars`, so that levels, breaks and cluster starts can be
    // looked up by the same index.
    std::u32string all;
    all.reserve(chars.size());
    for (const Char& c : chars) all += c.c;
    res.rtl = engine::text::IsRightToLeft(all);
    const TextDirection base = res.rtl ? TextDirection::RightToLeft : TextDirection::LeftToRight;

    // Levels paragraph by paragraph, all in the direction of the text's first strong letter, so
    // that every line of it is aligned and ordered alike.
    std::vector<uint8_t> levels(all.size(), 0);
    for (size_t p = 0; p < all.size();) {
        size_t q = p;
        while (q < all.size() && all[q] != '\n') ++q;
        const std::vector<uint8_t> lv =
            engine::text::BidiLevels(std::u32string_view(all).substr(p, q - p), base);
        std::copy(lv.begin(), lv.end(), levels.begin() + static_cast<std::ptrdiff_t>(p));
        // The newline is not part of the paragraph given to BidiLevels and gets the base level
        // here.
        if (q < all.size()) levels[q] = res.rtl ? 1 : 0;
        p = q + 1;
    }
    const std::vector<engine::text::LineBreak> breaks = engine::text::LineBreaks(all);
    const std::vector<bool> clusterStarts = engine::text::ClusterStarts(all);

    // All the characters must belong to `run`. The text is measured whole, as shaping can make it
    // differ from the sum of its characters.
    auto makeToken = [&](int run, TokenKind kind, size_t first, size_t last) {
        Token t{run, kind, first, last, {}, 0};
        const std::string& src = runs[run].text;
        for (size_t k = first; k < last; ++k)
            t.text.append(src, chars[k].begin, chars[k].end - chars[k].begin);
        t.width = measure(run, t.text, base);
        return t;
    };
    // Tokens of [first, last): a new one at every change of run or of word and space.
    auto tokenize = [&](size_t first, size_t last, std::vector<Token>& out) {
        for (size_t k = first; k < last;) {
            const int run = chars[k].run;
            const bool space = IsSpace(chars[k].c);
            size_t e = k + 1;
            while (e < last && chars[e].run == run && IsSpace(chars[e].c) == space) ++e;
            out.push_back(makeToken(run, space ? TokenKind::Space : TokenKind::Word, k, e));
            k = e;
        }
    };

    const bool wrap = maxWidth > 0 && !singleLine;
    // There is at least one line at any time; the last is the one being filled, and `x` is its
    // width so far.
    std::vector<std::vector<Token>> lines(1);
    float x = 0;
    auto newLine = [&] {
        auto& l = lines.back();
        while (!l.empty() && l.back().kind == TokenKind::Space) l.pop_back();
        // May move the lines in memory, so `l` must not be used after this.
        lines.emplace_back();
        x = 0;
    };
    auto place = [&](Token t) {
        x += t.width;
        lines.back().push_back(std::move(t));
    };
    // A piece of text that does not fit a line by itself is cut between user-perceived characters.
    auto cut = [&](const Token& t) {
        // Grows a piece by one cluster at a time and measures it whole. With 30 wide letters and a
        // limit of 100 on an empty line, "abcd" reaches 120, so "abc" is placed and "d" starts the
        // next line. The `k > start` test gives a piece at least one cluster, so the loop moves on
        // even when one cluster is wider than the line.
        size_t start = t.first;
        for (size_t k = t.first; k < t.last;) {
            size_t next = k + 1;
            while (next < t.last && !clusterStarts[next]) ++next;
            if (k > start) {
                std::string piece;
                for (size_t m = start; m < next; ++m)
                    piece.append(runs[t.run].text, chars[m].begin, chars[m].end - chars[m].begin);
                if (x + measure(t.run, piece, base) > maxWidth) {
                    place(makeToken(t.run, t.kind, start, k));
                    newLine();
                    start = k;
                }
            }
            k = next;
        }
        // The rest stays on the current line, where the following text goes on.
        if (start < t.last) place(makeToken(t.run, t.kind, start, t.last));
    };

    // Units run from one break opportunity (UAX #14) to the next; a unit's trailing spaces may hang
    // past the line's end and are dropped there.
    std::vector<Token> core, tail;
    for (size_t a = 0; a < chars.size();) {
        size_t b = a;
        while (b < chars.size() && breaks[b] == engine::text::LineBreak::None) ++b;
        // The break lies after character b, which therefore belongs to this unit; the limit covers
        // a text whose last character has no break.
        b = std::min(b + 1, chars.size());
        size_t end = b;
        const bool hard = chars[end - 1].c == '\n';
        // The newline is taken out of the unit so that no token contains it. A unit of only "\n"
        // yields no tokens, just the new line below.
        if (hard) --end;
        size_t coreEnd = end;
        while (coreEnd > a && IsSpace(chars[coreEnd - 1].c)) --coreEnd;
        core.clear();
        tail.clear();
        tokenize(a, coreEnd, core);
        tokenize(coreEnd, end, tail);
        if (!core.empty()) {
            float w = 0;
            for (const Token& t : core) w += t.width;
            // Only the core has to fit: at x = 80 with a limit of 100, a core of 30 moves down
            // whole, while one of 20 stays whatever spaces follow it. An empty line is not left
            // behind, as that would add a blank one.
            if (wrap && x + w > maxWidth && !lines.back().empty()) newLine();
            for (Token& t : core) {
                // The width of the whole core decides, as it may consist of several runs that fit
                // singly but not together.
                if (wrap && w > maxWidth)
                    cut(t);
                else
                    place(std::move(t));
            }
        }
        for (Token& t : tail) {
            // The size test lets the text's first line keep its leading spaces.
            if (lines.back().empty() && lines.size() > 1 && wrap)
                continue;  // no space at a wrapped line's start
            place(std::move(t));
        }
        // A text that ends in a newline therefore gets an empty last line.
        if (hard) newLine();
        a = b;
    }
    while (!lines.back().empty() && lines.back().back().kind == TokenKind::Space) lines.back().pop_back();

    float y = 0;
    for (const auto& toks : lines) {
        TextLine line;
        bool severalRuns = false;
        for (const Token& t : toks) severalRuns = severalRuns || t.run != toks.front().run;
        if (!severalRuns) {
            // One style: the text renderer orders the line itself.
            for (const Token& t : toks) {
                if (line.segments.empty()) line.segments.push_back({t.run, {}, 0, 0, base});
                line.segments.back().text += t.text;
            }
        } else {
            // Several styles: cut the line where the style or the level changes and put the pieces
            // in visual order; each is drawn in its own level's direction.
            std::vector<TextSegment> logical;
            // Parallel to `logical`, one level for each piece.
            std::vector<uint8_t> pieceLevels;
            for (const Token& t : toks) {
                for (size_t k = t.first; k < t.last; ++k) {
                    if (logical.empty() || logical.back().run != t.run || pieceLevels.back() != levels[k]) {
                        // Odd levels run right to left.
                        const TextDirection dir =
                            levels[k] & 1 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
                        logical.push_back({t.run, {}, 0, 0, dir});
                        pieceLevels.push_back(levels[k]);
                    }
                    logical.back().text.append(runs[t.run].text, chars[k].begin,
                                               chars[k].end - chars[k].begin);
                }
            }
            // Levels 0, 1, 1, 0 come out in the order 0, 2, 1, 3. Each index must occur once,
            // since its segment is moved away.
            for (size_t i : engine::text::VisualOrder(pieceLevels))
                line.segments.push_back(std::move(logical[i]));
        }
        float h = 0;
        for (TextSegment& seg : line.segments) {
            seg.width = measure(seg.run, seg.text, seg.direction);
            line.width += seg.width;
            h = std::max(h, lineHeight(seg.run));
        }
        // An empty line has no segment to take a height from, so the first run gives it, or the
        // format if there are no runs.
        if (line.segments.empty()) h = lineHeight(runs.empty() ? -1 : 0);
        line.height = h;
        line.y = y;
        y += h + fmt.lineSpacing;
        res.width = std::max(res.width, line.width);
        res.lines.push_back(std::move(line));
    }
    // Spacing was added after the last line too and is taken off again: two lines of 20 with
    // spacing 3 leave y at 46 and a height of 43.
    res.height = res.lines.empty() ? 0 : y - fmt.lineSpacing;
    // Text without characters gives no lines but still the height of one.
    if (chars.empty()) {
        res.lines.clear();
        res.height = lineHeight(-1);
    }

    AlignH align = fmt.align;
    if (res.rtl && align == AlignH::Left) align = AlignH::Right;
    // Without a box the widest line serves as one, so shorter lines are aligned against it.
    const float box = boxWidth > 0 ? boxWidth : res.width;
    for (TextLine& line : res.lines) {
        float lx = 0;
        // Rounded down to a whole pixel: a line of 81 in a box of 200 starts at 59. A line wider
        // than the box starts at a negative x.
        if (align == AlignH::Center) lx = std::floor((box - line.width) / 2);
        if (align == AlignH::Right) lx = box - line.width;
        for (TextSegment& seg : line.segments) {
            seg.x = lx;
            lx += seg.width;
        }
    }
    return res;
}

}  // namespace pebblix::toolkit
