#include "toolkit/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pebblix::toolkit {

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
            i += k;
            return 0xfffd;
        }
        c = (c << 6) | (b & 0x3f);
    }
    i += len;
    return c;
}

size_t CodepointCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodepoint(s, i);
        ++n;
    }
    return n;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) ||  // radicals, kana, CJK symbols and ideographs
           (c >= 0xac00 && c <= 0xd7af) ||  // Hangul syllables
           (c >= 0xf900 && c <= 0xfaff) ||  // compatibility ideographs
           (c >= 0xfe30 && c <= 0xfe4f) ||  // compatibility forms
           (c >= 0xff00 && c <= 0xffef) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3134f);  // extension planes
}

namespace {

// Characters that must not begin a line, and those that must not end one.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kSet = U"，。、！？；：）」』】》〉’”…・ー～,.!?;:)]}%";
    return kSet.find(c) != std::u32string_view::npos;
}
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kSet = U"（「『【《〈‘“([{";
    return kSet.find(c) != std::u32string_view::npos;
}

// Rich text parsing.

struct Style {
    Color color;
    bool bold;
    int size;
    std::string link;
};

bool StartsWith(std::string_view s, size_t at, std::string_view p) {
    return s.substr(at, p.size()) == p;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view m, const TextFormat& base) {
    std::vector<TextRun> runs;
    std::vector<Style> stack{{base.color, base.bold, base.size, {}}};
    std::vector<std::string> open;  // tag names, innermost last
    std::string pending;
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
                    handled = pop("a");
                }
                if (handled) {
                    i = end + 1;
                    continue;
                }
            }
        }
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

engine::TextStyle RunStyle(const TextRun& r, const TextFormat& fmt, float scale) {
    engine::TextStyle s;
    s.sizePx = std::max(1, static_cast<int>(std::lround(r.size * scale)));
    s.bold = r.bold;
    s.color = r.color;
    s.outlinePx = fmt.outline > 0 ? std::max(1, static_cast<int>(std::lround(fmt.outline * scale))) : 0;
    s.outlineColor = fmt.outlineColor;
    return s;
}

std::string StripRichText(std::string_view markup) {
    std::string out;
    for (const TextRun& r : ParseRichText(markup, {})) out += r.text;
    return out;
}

namespace {

enum class TokenKind { Word, Space, Break };

struct Token {
    int run;
    TokenKind kind;
    std::string text;
    float width = 0;
};

void Tokenize(const std::vector<TextRun>& runs, std::vector<Token>& out) {
    for (int ri = 0; ri < static_cast<int>(runs.size()); ++ri) {
        const std::string& s = runs[ri].text;
        size_t i = 0;
        while (i < s.size()) {
            const size_t start = i;
            const char32_t c = NextCodepoint(s, i);
            if (c == '\n') {
                out.push_back({ri, TokenKind::Break, {}});
                continue;
            }
            if (c == '\r') continue;
            if (c == ' ' || c == '\t' || c == 0x3000) {
                if (!out.empty() && out.back().kind == TokenKind::Space && out.back().run == ri)
                    out.back().text += s.substr(start, i - start);
                else
                    out.push_back({ri, TokenKind::Space, s.substr(start, i - start)});
                continue;
            }
            const bool cjk = IsCjk(c);
            const Token* prev = out.empty() ? nullptr : &out.back();
            bool joinPrev = false;
            if (prev && prev->kind == TokenKind::Word && prev->run == ri) {
                size_t k = 0;
                char32_t last = 0;
                while (k < prev->text.size()) last = NextCodepoint(prev->text, k);
                // Latin letters join into words; a CJK character stands alone, except that closing
                // punctuation stays with what precedes it and opening punctuation with what follows.
                joinPrev = NoLineStart(c) || NoLineEnd(last) || (!cjk && !IsCjk(last));
            }
            if (joinPrev)
                out.back().text += s.substr(start, i - start);
            else
                out.push_back({ri, TokenKind::Word, s.substr(start, i - start)});
        }
    }
}

}  // namespace

TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextFormat& fmt, float maxWidth,
                            float boxWidth, bool singleLine, float sizeScale, engine::TextRenderer* text) {
    TextLayoutResult res;
    auto measure = [&](int run, std::string_view s) -> float {
        if (!text || s.empty()) return 0;
        return static_cast<float>(text->Measure(s, RunStyle(runs[run], fmt, sizeScale)).w);
    };
    auto lineHeight = [&](int run) -> float {
        const int size = run >= 0 ? runs[run].size : fmt.size;
        const bool bold = run >= 0 && runs[run].bold;
        const int px = std::max(1, static_cast<int>(std::lround(size * sizeScale)));
        return text ? static_cast<float>(text->LineHeight(px, bold)) : static_cast<float>(px);
    };

    std::vector<Token> tokens;
    Tokenize(runs, tokens);
    if (singleLine) std::erase_if(tokens, [](const Token& t) { return t.kind == TokenKind::Break; });
    const bool wrap = maxWidth > 0 && !singleLine;
    for (Token& t : tokens) t.width = measure(t.run, t.text);

    std::vector<std::vector<const Token*>> lines(1);
    std::vector<Token> pieces;  // over-long words cut into pieces that fit
    pieces.reserve(tokens.size() * 2);
    float x = 0;
    auto newLine = [&] {
        auto& l = lines.back();
        while (!l.empty() && l.back()->kind == TokenKind::Space) l.pop_back();
        lines.emplace_back();
        x = 0;
    };
    // Pieces must not move once pointed at; count the room they need first.
    size_t need = 0;
    for (const Token& t : tokens) need += t.kind == TokenKind::Word ? CodepointCount(t.text) : 0;
    pieces.reserve(need);
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Break) {
            newLine();
            continue;
        }
        if (t.kind == TokenKind::Space) {
            if (lines.back().empty() && lines.size() > 1 && wrap)
                continue;  // no space at a wrapped line's start
            lines.back().push_back(&t);
            x += t.width;
            continue;
        }
        if (wrap && x + t.width > maxWidth && !lines.back().empty()) newLine();
        if (wrap && t.width > maxWidth) {
            // Cut by character.
            std::string cur;
            size_t i = 0;
            while (i < t.text.size()) {
                const size_t s = i;
                NextCodepoint(t.text, i);
                std::string next = cur + t.text.substr(s, i - s);
                if (!cur.empty() && x + measure(t.run, next) > maxWidth) {
                    pieces.push_back({t.run, TokenKind::Word, cur, measure(t.run, cur)});
                    lines.back().push_back(&pieces.back());
                    newLine();
                    cur = t.text.substr(s, i - s);
                } else {
                    cur = std::move(next);
                }
            }
            if (!cur.empty()) {
                pieces.push_back({t.run, TokenKind::Word, cur, measure(t.run, cur)});
                lines.back().push_back(&pieces.back());
                x += pieces.back().width;
            }
            continue;
        }
        lines.back().push_back(&t);
        x += t.width;
    }
    while (!lines.back().empty() && lines.back().back()->kind == TokenKind::Space) lines.back().pop_back();

    std::string all;
    for (const TextRun& r : runs) all += r.text;
    res.rtl = text && !all.empty() && text->IsRightToLeft(all);

    float y = 0;
    for (const auto& toks : lines) {
        TextLine line;
        for (const Token* t : toks) {
            if (!line.segments.empty() && line.segments.back().run == t->run)
                line.segments.back().text += t->text;
            else
                line.segments.push_back({t->run, t->text, 0, 0});
        }
        float h = 0;
        for (TextSegment& seg : line.segments) {
            seg.width = measure(seg.run, seg.text);
            line.width += seg.width;
            h = std::max(h, lineHeight(seg.run));
        }
        if (line.segments.empty()) h = lineHeight(runs.empty() ? -1 : 0);
        if (res.rtl) std::reverse(line.segments.begin(), line.segments.end());
        line.height = h;
        line.y = y;
        y += h + fmt.lineSpacing;
        res.width = std::max(res.width, line.width);
        res.lines.push_back(std::move(line));
    }
    res.height = res.lines.empty() ? 0 : y - fmt.lineSpacing;
    if (all.empty()) {
        res.lines.clear();
        res.height = lineHeight(-1);
    }

    AlignH align = fmt.align;
    if (res.rtl && align == AlignH::Left) align = AlignH::Right;
    const float box = boxWidth > 0 ? boxWidth : res.width;
    for (TextLine& line : res.lines) {
        float lx = 0;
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
