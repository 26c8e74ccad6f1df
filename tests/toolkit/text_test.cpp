// Text fields: markup, wrapping, direction, sizing, drawing and links.
#include "ToolkitTestEnv.h"
#include "toolkit/GTextField.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/UIPackage.h"

namespace pebblix::test {
namespace {

TextFormat Size20() {
    TextFormat f;
    f.size = 20;  // 10 px a character with the fake measurer
    f.lineSpacing = 0;
    return f;
}

std::vector<std::string> Lines(const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (const TextLine& l : r.lines) {
        std::string s;
        for (const TextSegment& seg : l.segments) s += seg.text;
        out.push_back(s);
    }
    return out;
}

TEST(RichText, ParsesColourBoldSizeAndLinks) {
    TextFormat base;
    base.color = {1, 2, 3, 255};
    const auto runs =
        ParseRichText("A[color=#ff0000]B[b]C[/b][/color]<a href='event:phb'>D</a>[size=40]E[/size]", base);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_EQ(runs[0].color, base.color);
    EXPECT_EQ(runs[1].text, "B");
    EXPECT_EQ(runs[1].color, (Color{255, 0, 0, 255}));
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "C");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].color, (Color{255, 0, 0, 255}));
    EXPECT_EQ(runs[3].text, "D");
    EXPECT_EQ(runs[3].link, "event:phb");
    EXPECT_EQ(runs[4].size, 40);
}

TEST(RichText, KeepsWhatIsNotMarkup) {
    struct Case {
        const char* in;
        const char* text;
    } cases[] = {
        {"[/color]x", "[/color]x"},                        // closing without opening
        {"[color=red]x[/color]", "[color=red]x[/color]"},  // not a colour
        {"a [b]b", "a b"},                                 // unclosed: bold to the end
        {"1 &lt; 2 [x]", "1 < 2 [x]"},
        {"[color=#1EFF04][b]<a href='event:xx'>PHB</a>[/b][/color]", "PHB"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripRichText(c.in), c.text) << c.in;
}

class TextTest : public UiTest {
  protected:
    TextLayoutResult Layout(const std::string& s, float width, AlignH align = AlignH::Left) {
        TextFormat f = Size20();
        f.align = align;
        return LayoutText(ParseRichText(s, f), f, width, width, false, 1, &text);
    }
};

TEST_F(TextTest, WrapsLatinAtWordsAndCjkBetweenCharacters) {
    EXPECT_EQ(Lines(Layout("hello world foo", 115)), (std::vector<std::string>{"hello world", "foo"}));
    EXPECT_EQ(Lines(Layout("a\n\nb", 0)), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Lines(Layout("supercalifragilistic", 50)),
              (std::vector<std::string>{"super", "calif", "ragil", "istic"}));
    EXPECT_EQ(Lines(Layout("你好世界你好", 40)), (std::vector<std::string>{"你好世界", "你好"}));
    // A closing mark never starts a line: it takes the character before it along.
    EXPECT_EQ(Lines(Layout("你好世界。好", 40)), (std::vector<std::string>{"你好世", "界。好"}));
    EXPECT_EQ(Lines(Layout("得分score很高", 60)), (std::vector<std::string>{"得分", "score很", "高"}));
    // Styled runs wrap as one text.
    EXPECT_EQ(Lines(Layout("aa [b]bb cc[/b] dd", 55)), (std::vector<std::string>{"aa bb", "cc dd"}));
}

TEST_F(TextTest, WrapsByTheLineBreakingRulesOfEachLanguage) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"今日は、晴れ", 30, {"今日", "は、晴", "れ"}},  // no line starts with "、" or "。"
        {"もう一度。次へ", 40, {"もう一", "度。次へ"}},
        {"ちょっと", 10, {"ち", "ょ", "っ", "と"}},          // only when nothing else fits
        {"ちょっと待って", 30, {"ちょっ", "と待っ", "て"}},  // small kana stay with what is before
        {"再玩一次吧", 30, {"再玩一", "次吧"}},              // Chinese between any two ideographs
        {"다시 시작하기", 50, {"다시", "시작하기"}},         // Korean between words
        {"시작하기입니다", 40, {"시작하기", "입니다"}},      // a word wider than the line is cut
        {"العب مرة أخرى", 90, {"العب مرة", "أخرى"}},
        {"Niveau 12 !", 100, {"Niveau", "12 !"}},                    // French "!" does not stand alone
        {"ab👍🏽👍🏽", 30, {"ab", "👍🏽", "👍🏽"}},  // an emoji keeps its skin tone
        {"🇫🇷🇩🇪", 30, {"🇫🇷", "🇩🇪"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(Layout(c.text, c.width)), c.lines) << c.text;
}

TEST_F(TextTest, OrdersTheStyledPiecesOfAMixedLineByLevel) {
    using engine::TextDirection;
    constexpr auto L = TextDirection::LeftToRight, R = TextDirection::RightToLeft;
    struct Case {
        const char* markup;
        std::vector<std::pair<std::string, TextDirection>> visual;  // left to right on screen
    };
    const Case cases[] = {
        // An Arabic phrase in two styles inside English reads right to left as a whole.
        {"Win [b]مرة[/b] أخرى now", {{"Win ", L}, {" أخرى", R}, {"مرة", R}, {" now", L}}},
        // A styled number inside Arabic keeps its digits left to right.
        {"لديك [color=#ff0000]120[/color] نقطة", {{" نقطة", R}, {"120", L}, {"لديك ", R}}},
        // English with its bracket after it, inside Arabic.
        {"العب [b]Pebblix[/b] (Game)", {{"Pebblix", L}, {" (Game)", L}, {"العب ", R}}},
        // One style: one piece in the paragraph's direction, ordered by the text renderer.
        {"مرحبا Pebblix", {{"مرحبا Pebblix", R}}},
        {"Hi مرحبا", {{"Hi مرحبا", L}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        const TextLayoutResult r = Layout(c.markup, 0);
        ASSERT_EQ(r.lines.size(), 1u);
        std::vector<std::pair<std::string, TextDirection>> got;
        float x = -1;
        for (const TextSegment& seg : r.lines[0].segments) {
            got.emplace_back(seg.text, seg.direction);
            EXPECT_GT(seg.x, x);  // placed left to right in that order
            x = seg.x;
        }
        EXPECT_EQ(got, c.visual);
    }
}

TEST_F(TextTest, AlignsLinesAndPutsRightToLeftTextOnTheRight) {
    auto r = Layout("abc", 100, AlignH::Center);
    EXPECT_EQ(r.lines[0].segments[0].x, 35);
    r = Layout("abc", 100, AlignH::Right);
    EXPECT_EQ(r.lines[0].segments[0].x, 70);
    r = Layout("مرحبا", 100);  // Arabic, left aligned: starts on the right
    EXPECT_TRUE(r.rtl);
    EXPECT_EQ(r.lines[0].segments[0].x, 50);
    r = Layout("مرحبا", 100, AlignH::Center);
    EXPECT_EQ(r.lines[0].segments[0].x, 25);
}

TEST_F(TextTest, AutoSizeModes) {
    auto t = Add<GTextField>(0, 0, 0, 0);
    t->SetTextFormat(Size20());
    t->SetText("hello world");
    EXPECT_EQ(t->size(), (Vec2{110, 25}));  // Both: the field takes the text's size

    t->SetAutoSize(AutoSizeType::Height);
    t->SetWidth(60);
    t->SetText("hello world again");
    EXPECT_EQ(t->height(), 75);  // three lines of 25
    EXPECT_EQ(t->width(), 60);

    t->SetAutoSize(AutoSizeType::None);
    t->SetSize(200, 30);
    t->SetText("no change");
    EXPECT_EQ(t->size(), (Vec2{200, 30}));

    t->SetAutoSize(AutoSizeType::Shrink);
    t->SetSingleLine(true);
    t->SetSize(100, 30);
    t->SetText("a long label here");  // 170 px at full size
    EXPECT_LT(t->shrinkScale(), 1);
    EXPECT_LE(t->textWidth(), 100.5f);
    t->SetText("short");
    EXPECT_EQ(t->shrinkScale(), 1);
}

// Shrink-to-fit picks the largest whole size that fits (down to a third), trying few sizes: each is
// a font size to open and shape at when a window first shows.
TEST_F(TextTest, ShrinkFindsTheLargestSizeThatFitsWithFewTries) {
    struct Case {
        const char* text;
        float w, h;
        bool singleLine;
        int maxSizes;  // sizes measured besides the full one
    } cases[] = {
        {"a long label here", 100, 30, true, 2},
        {"abcdefghijklmnopqrstuvwxyz0123", 90, 40, true, 2},
        {"x", 4, 30, true, 3},                                          // nothing fits: a third
        {"the board slides down after each match", 150, 60, false, 5},  // wraps
        {"one two three four five six seven", 120, 40, false, 5},
        {"Good!\nRows and columns clear when full", 200, 50, false, 5},  // lines of its own
    };
    for (const Case& c : cases) {
        auto t = Add<GTextField>(0, 0, 0, 0);
        TextFormat f = Size20();
        f.size = 36;
        t->SetTextFormat(f);
        t->SetAutoSize(AutoSizeType::Shrink);
        t->SetSingleLine(c.singleLine);
        t->SetSize(c.w, c.h);
        t->SetText(c.text);
        text.sizes.clear();
        const float got = t->shrinkScale();
        const std::set<int> tried = text.sizes;
        // Every size by brute force, as the field lays out: the largest that fits.
        const std::vector<TextRun> runs{TextRun{c.text, f.color, f.bold, f.size, {}}};
        int want = f.size / 3;
        for (int s = f.size - 1; s > f.size / 3; --s) {
            const TextLayoutResult r = LayoutText(runs, f, c.w, c.w, c.singleLine, float(s) / f.size, &text);
            if (r.width <= c.w + 0.5f && r.height <= c.h + 0.5f) {
                want = s;
                break;
            }
        }
        EXPECT_EQ(std::lround(got * f.size), want) << c.text;
        EXPECT_LE(static_cast<int>(tried.size()), c.maxSizes + 1) << c.text;  // + the full size
    }
}

// A window about to open: built off stage, filled in as its code would, and its shown labels
// prepared at the screen's scale, a slice at a time.
TEST_F(TextTest, TheWarmerPreparesTheShownTextsOfAWindowAboutToOpen) {
    files.Put("UI/W/package.xml", "<package name='W'><component name='Win'/></package>");
    files.Put("UI/W/Win.xml",
              "<component size='640,1136'>"
              "  <text name='title' size='300,40' font-size='40' autosize='none' text='placeholder'/>"
              "  <text name='hidden' size='300,40' font-size='20' text='never shown' visible='false'/>"
              "  <component name='panel' size='400,200'>"
              "    <text name='coins' size='100,30' font-size='30' autosize='none'/>"
              "  </component>"
              "</component>");
    ASSERT_NE(UIPackage::AddPackage("UI/W"), nullptr);
    root->SetScreenSize(1280, 2272);  // twice the design size: labels are prepared at 2x
    TextWarmer::Warm("ui://W/Win", [](GComponent& w) {
        w.GetChild("title")->SetText("YOU WIN!");
        w.GetChildByPath("panel.coins")->SetText("120");
    });
    TextWarmer::Warm("ui://W/NoSuchWindow");
    EXPECT_TRUE(TextWarmer::pending());
    for (int i = 0; i < 20 && TextWarmer::pending(); ++i) TextWarmer::Tick(1.0);
    EXPECT_FALSE(TextWarmer::pending());
    EXPECT_EQ(text.prepared, (std::vector<std::string>{"YOU WIN!@80", "120@60"}));
    EXPECT_TRUE(text.rendered.empty());  // nothing drawn, no texture made

    // An object already built is prepared while it lives and forgotten when it goes.
    auto label = Add<GTextField>(0, 0, 0, 0);
    label->SetText("Next");
    TextWarmer::Warm(label);
    label->RemoveFromParent();
    label.reset();
    TextWarmer::Tick(1.0);
    EXPECT_FALSE(TextWarmer::pending());
    EXPECT_EQ(text.prepared.size(), 2u);
    TextWarmer::Clear();
}

TEST_F(TextTest, DrawsEachLineOnceAndRedrawsOnlyOnChange) {
    auto t = Add<GTextField>(10, 20, 0, 0);
    t->SetTextFormat(Size20());
    t->SetAutoSize(AutoSizeType::Height);
    t->SetWidth(55);
    t->SetText("aa bb cc");
    root->DrawTree(renderer);
    ASSERT_EQ(renderer.sprites.size(), 2u);  // "aa bb", "cc"
    EXPECT_EQ(renderer.sprites[0].sprite.dst, (Rect{10, 20, 50, 25}));
    EXPECT_EQ(renderer.sprites[1].sprite.dst, (Rect{10, 45, 20, 25}));
    const size_t rendered = text.rendered.size();
    root->DrawTree(renderer);
    EXPECT_EQ(text.rendered.size(), rendered);  // kept
    t->SetText("dd");
    root->DrawTree(renderer);
    EXPECT_EQ(text.rendered.size(), rendered + 1);
    EXPECT_EQ(renderer.destroyed, 2);  // the old lines' textures went back
    // A new screen scale draws sharper text: rendered again at the new size.
    root->SetScreenSize(1280, 2272);
    root->DrawTree(renderer);
    EXPECT_EQ(text.rendered.size(), rendered + 2);
    EXPECT_EQ(renderer.sprites.back().sprite.dst.w, 40);  // 20 design px at scale 2
}

TEST_F(TextTest, PlainLabelsLetTouchesThrough) {
    auto t = Add<GTextField>(0, 0, 0, 0);
    t->SetText("label");
    EXPECT_EQ(root->HitTestScreen({5, 5}), root.get());
}

TEST_F(TextTest, ClickingALinkReportsItsEvent) {
    auto t = Add<GRichTextField>(0, 0, 0, 0);
    t->SetTextFormat(Size20());
    t->SetText("Rank 5 [color=#1EFF04][b]<a href='event:xx'>PHB</a>[/b][/color]");
    std::vector<std::string> links;
    t->onClickLink.Add([&](EventContext& c) { links.push_back(c.data); });
    Tap({20, 10});  // on "Rank"
    EXPECT_TRUE(links.empty());
    Tap({75, 10});  // on "PHB" (after "Rank 5 ", 70 px)
    EXPECT_EQ(links, std::vector<std::string>{"xx"});
}

}  // namespace
}  // namespace pebblix::test
