#include <gtest/gtest.h>

#include "engine/sdl/sdl_text.h"
#include "engine/sdl/text_layout.h"
#include "engine/text.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

// What a text image looks like on screen, drawn at the top left of a cleared frame.
std::vector<uint8_t> Shown(Renderer& r, const TextImage& img) {
    r.Begin(Color{20, 40, 60, 255});
    Sprite sp;
    sp.texture = img.texture;
    sp.dst = Rect{0, 0, static_cast<float>(img.w), static_cast<float>(img.h)};
    r.Draw(sp);
    r.End();
    std::vector<uint8_t> px;
    EXPECT_TRUE(r.ReadPixels(px));
    return px;
}

class HeadlessText : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = test::MakeHeadless(512, 128);
        ASSERT_NE(platform, nullptr);
    }
    TextRenderer& t() { return platform->text(); }
    // Renders, checks the image is real and has ink, and returns its width.
    int InkedWidth(const std::string& s, int size = 32) {
        TextStyle style;
        style.sizePx = size;
        const TextImage img = t().Render(s, style);
        EXPECT_NE(img.texture, 0u) << s;
        EXPECT_GT(img.w, 0) << s;
        EXPECT_GT(img.h, 0) << s;
        EXPECT_GT(img.baseline, 0) << s;
        EXPECT_LE(img.baseline, img.h) << s;
        const TextureSize m = t().Measure(s, style);
        EXPECT_EQ(m.w, img.w) << s;
        EXPECT_NEAR(m.h, img.h, 2) << s;  // Render may grow by a pixel to stacked marks' ink
        Renderer& r = platform->renderer();
        const std::vector<uint8_t> px = Shown(r, img);
        int lit = 0;
        for (int y = 0; y < std::min(img.h, 128); ++y)
            for (int x = 0; x < std::min(img.w, 512); ++x)
                if (test::At(px, 512, x, y).r > 128) ++lit;
        EXPECT_GT(lit, 10) << "no ink for " << s;
        r.DestroyTexture(img.texture);
        return img.w;
    }
    std::unique_ptr<Platform> platform;
};

struct Sample {
    const char* name;
    const char* shorter;
    const char* longer;
};

const Sample kSamples[] = {
    {"Latin", "Play", "Play again"},
    {"Russian", "Игра", "Играть снова"},
    {"Arabic", "العب", "العب مرة أخرى"},
    {"ChineseSimplified", "开始", "开始游戏吧"},
    {"ChineseTraditional", "開始", "開始遊戲吧"},
    {"Japanese", "スタート", "もう一度遊ぶ"},
    {"Korean", "시작", "다시 시작하기"},
    {"Emoji", "😀", "😀👍🏽🇫🇷"},
};

TEST_F(HeadlessText, EveryLanguageRendersAndGrowsWithLength) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        const int a = InkedWidth(s.shorter), b = InkedWidth(s.longer);
        EXPECT_GT(b, a);
    }
}

TEST_F(HeadlessText, DirectionIsTheFirstStrongCharacters) {
    EXPECT_TRUE(t().IsRightToLeft("العربية"));
    EXPECT_TRUE(t().IsRightToLeft("123 مرحبا abc"));
    EXPECT_FALSE(t().IsRightToLeft("abc مرحبا"));
    EXPECT_FALSE(t().IsRightToLeft("中文"));
    EXPECT_FALSE(t().IsRightToLeft(""));
}

// In right-to-left text an opening bracket opens to the left: the shaper draws its mirror image.
TEST_F(HeadlessText, BracketsAreMirroredInRightToLeftText) {
    auto pixels = [&](const char* s, TextDirection dir) {
        TextStyle style;
        style.sizePx = 48;
        style.direction = dir;
        const TextImage img = t().Render(s, style);
        Renderer& r = platform->renderer();
        r.Begin(Color{0, 0, 0, 255});
        Sprite sp;
        sp.texture = img.texture;
        sp.dst = Rect{0, 0, static_cast<float>(img.w), static_cast<float>(img.h)};
        r.Draw(sp);
        r.End();
        std::vector<uint8_t> px;
        EXPECT_TRUE(r.ReadPixels(px));
        r.DestroyTexture(img.texture);
        return px;
    };
    const std::pair<const char*, const char*> pairs[] = {{"(", ")"}, {"[", "]"}, {"{", "}"}, {"«", "»"}};
    for (const auto& [open, close] : pairs) {
        SCOPED_TRACE(open);
        const auto rtlOpen = pixels(open, TextDirection::RightToLeft);
        EXPECT_EQ(rtlOpen, pixels(close, TextDirection::LeftToRight));
        EXPECT_NE(rtlOpen, pixels(open, TextDirection::LeftToRight));
    }
    // A letter has no mirror image.
    EXPECT_EQ(pixels("a", TextDirection::RightToLeft), pixels("a", TextDirection::LeftToRight));
}

TEST_F(HeadlessText, EmptyAndUnknownTextDoNotCrash) {
    TextStyle style;
    EXPECT_EQ(t().Render("", style).texture, 0u);
    EXPECT_EQ(t().Measure("", style).w, 0);
    // Private-use and unassigned characters, broken UTF-8 and control codes.
    const TextImage img = t().Render("\xEE\x80\x80\xF4\x8F\xBF\xBD\xFF\xC3 \x01\x7F", style);
    platform->renderer().DestroyTexture(img.texture);
    t().Render("\xCC\x81\xE2\x80\x8D", style);  // a lone combining mark and a joiner
}

TEST_F(HeadlessText, LineHeightBoldAndOutline) {
    EXPECT_GT(t().LineHeight(24, false), 24);
    EXPECT_GT(t().LineHeight(48, false), t().LineHeight(24, false));
    TextStyle plain;
    plain.sizePx = 32;
    TextStyle bold = plain;
    bold.bold = true;
    EXPECT_GT(t().Measure("Bold words", bold).w, t().Measure("Bold words", plain).w);
    TextStyle outlined = plain;
    outlined.outlinePx = 3;
    const TextureSize a = t().Measure("Edge", plain), b = t().Measure("Edge", outlined);
    EXPECT_EQ(b.w, a.w + 6);
    EXPECT_EQ(b.h, a.h + 6);
    const TextImage img = t().Render("Edge", outlined);
    EXPECT_EQ(img.w, b.w);
    platform->renderer().DestroyTexture(img.texture);
}

// Han characters are drawn in the forms of the language set: 次 differs between the Simplified
// Chinese, Traditional Chinese and Japanese faces of Noto Sans CJK.
TEST_F(HeadlessText, HanFormsFollowTheLanguageHint) {
    auto pixels = [&](const char* lang) {
        t().SetLanguageHint(lang);
        TextStyle style;
        style.sizePx = 64;
        const TextImage img = t().Render("次", style);
        Renderer& r = platform->renderer();
        r.Begin(Color{0, 0, 0, 255});
        Sprite sp;
        sp.texture = img.texture;
        sp.dst = Rect{0, 0, static_cast<float>(img.w), static_cast<float>(img.h)};
        r.Draw(sp);
        r.End();
        std::vector<uint8_t> px;
        r.ReadPixels(px);
        r.DestroyTexture(img.texture);
        return px;
    };
    const auto sc = pixels("ChineseSimplified"), tc = pixels("ChineseTraditional"), ja = pixels("Japanese");
    EXPECT_NE(sc, tc);
    EXPECT_NE(sc, ja);
    EXPECT_EQ(sc, pixels("English"));  // other languages use the Simplified Chinese forms
    t().SetLanguageHint("English");
}

TEST_F(HeadlessText, ConfiguredFontsAndMissingOnes) {
    PlatformConfig cfg;
    cfg.width = 32;
    cfg.height = 32;
    cfg.fonts = {"/nonexistent/font.ttf"};
    auto p = CreateHeadlessPlatform(cfg);
    ASSERT_NE(p, nullptr);
    TextStyle style;
    const TextImage img = p->text().Render("Hello", style);  // no font at all: an empty image
    EXPECT_EQ(img.texture, 0u);
    EXPECT_EQ(img.w, 0);
    EXPECT_GT(p->text().LineHeight(24, false), 0);
}

TEST_F(HeadlessText, CachedTextDrawsTheSamePixelsAsAFreshOne) {
    struct Case {
        const char* text;
        int size, outline;
        bool bold;
    };
    const Case cases[] = {{"Play again", 32, 0, false},
                          {"YOU WIN!", 40, 3, true},
                          {"العب مرة أخرى", 30, 0, false},
                          {"开始游戏吧", 28, 2, false},
                          {"😀 x160", 36, 0, true}};
    Renderer& r = platform->renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style;
        style.sizePx = c.size;
        style.bold = c.bold;
        style.outlinePx = c.outline;
        style.color = Color{250, 220, 90, 255};
        style.outlineColor = Color{90, 30, 10, 255};
        // A renderer that never saw the text draws it from scratch.
        sdl::SdlTextRenderer fresh(r, {});
        const TextImage miss = fresh.Render(c.text, style);
        ASSERT_NE(miss.texture, 0u);
        const auto missPx = Shown(r, miss);

        sdl::SdlTextRenderer warm(r, {});
        const TextImage first = warm.Render(c.text, style);
        const uint64_t shaped = warm.shapeCount();
        const TextImage hit = warm.Render(c.text, style);
        EXPECT_EQ(warm.shapeCount(), shaped);
        EXPECT_GT(warm.imageCacheBytes(), 0u);
        // The image from the cache is the caller's own texture: freeing the first leaves it whole.
        ASSERT_NE(hit.texture, 0u);
        EXPECT_NE(hit.texture, first.texture);
        r.DestroyTexture(first.texture);
        EXPECT_EQ(hit.w, miss.w);
        EXPECT_EQ(hit.h, miss.h);
        EXPECT_EQ(hit.baseline, miss.baseline);
        EXPECT_EQ(Shown(r, hit), missPx);
        r.DestroyTexture(hit.texture);

        // Prepared ahead (a window warmed before it opens), the text is drawn once, and the Render
        // that follows only makes the texture, with the same pixels.
        sdl::SdlTextRenderer ahead(r, {});
        ahead.Prepare(c.text, style);
        EXPECT_EQ(ahead.drawCount(), 1u);
        const TextImage prepared = ahead.Render(c.text, style);
        EXPECT_EQ(ahead.drawCount(), 1u);
        ASSERT_NE(prepared.texture, 0u);
        EXPECT_EQ(prepared.baseline, miss.baseline);
        EXPECT_EQ(Shown(r, prepared), missPx);
        r.DestroyTexture(prepared.texture);
        r.DestroyTexture(miss.texture);
    }
}

TEST_F(HeadlessText, AWarmedTextIsNotShapedAgain) {
    Renderer& r = platform->renderer();
    sdl::SdlTextRenderer tr(r, {});
    TextStyle style;
    style.sizePx = 34;
    const TextureSize measured = tr.Measure("The board slides down", style);
    EXPECT_EQ(tr.shapeCount(), 1u);
    // A window measures its labels to lay them out, then draws them: one shaping for both.
    const TextImage img = tr.Render("The board slides down", style);
    EXPECT_EQ(img.w, measured.w);
    EXPECT_EQ(tr.shapeCount(), 1u);
    r.DestroyTexture(img.texture);
    EXPECT_EQ(tr.Measure("The board slides down", style).w, measured.w);
    // Another colour is another image but the same shaped line.
    TextStyle red = style;
    red.color = Color{255, 0, 0, 255};
    r.DestroyTexture(tr.Render("The board slides down", red).texture);
    EXPECT_EQ(tr.shapeCount(), 1u);
    // What changes the glyphs shapes anew: size, weight, outline, the Han forms of the language.
    TextStyle bigger = style;
    bigger.sizePx = 35;
    tr.Measure("The board slides down", bigger);
    EXPECT_EQ(tr.shapeCount(), 2u);
    TextStyle bold = style;
    bold.bold = true;
    tr.Measure("The board slides down", bold);
    EXPECT_EQ(tr.shapeCount(), 3u);
    tr.Measure("次", style);
    tr.SetLanguageHint("Japanese");
    tr.Measure("次", style);
    EXPECT_EQ(tr.shapeCount(), 5u);
    tr.SetLanguageHint("English");
    tr.Measure("次", style);
    EXPECT_EQ(tr.shapeCount(), 5u);
}

// The text caches stay bounded however many different texts a long session draws.
TEST_F(HeadlessText, TextCachesStayBounded) {
    Renderer& r = platform->renderer();
    sdl::SdlTextRenderer tr(r, {});
    TextStyle style;
    style.sizePx = 120;
    const TextImage keep = tr.Render("Score 0", style);
    for (int i = 0; i < 1100; ++i) r.DestroyTexture(tr.Render("Score " + std::to_string(i), style).texture);
    EXPECT_LE(tr.imageCacheBytes(), sdl::SdlTextRenderer::kMaxImageBytes);
    EXPECT_GT(tr.imageCacheBytes(), 0u);
    // An evicted text is drawn again from scratch, the same as before.
    const TextImage again = tr.Render("Score 0", style);
    EXPECT_EQ(Shown(r, again), Shown(r, keep));
    r.DestroyTexture(again.texture);
    r.DestroyTexture(keep.texture);
}

// The pure layout rules, without fonts.
using namespace text;

std::u32string U(const char* s) {
    return DecodeUtf8(s);
}

TEST(TextLayout, DecodeUtf8) {
    EXPECT_EQ(U("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x4E2D, 0x1F600}));
    EXPECT_EQ(U("\xFF"), std::u32string(1, 0xFFFD));
    EXPECT_EQ(U("\xC0\x80"), std::u32string(2, 0xFFFD));  // overlong
    EXPECT_EQ(U("\xE4\xB8"), std::u32string(1, 0xFFFD));  // cut short
    EXPECT_EQ(U("a\tb\nc\r"), U"a b c");
    std::string back;
    for (char32_t c : U("Ünïcödé 中 😀")) AppendUtf8(back, c);
    EXPECT_EQ(back, "Ünïcödé 中 😀");
}

TEST(TextLayout, ScriptsAndEmoji) {
    EXPECT_EQ(ScriptOf(U'a'), Script::Latin);
    EXPECT_EQ(ScriptOf(0x439), Script::Cyrillic);
    EXPECT_EQ(ScriptOf(0x627), Script::Arabic);
    EXPECT_EQ(ScriptOf(0x4E2D), Script::Cjk);
    EXPECT_EQ(ScriptOf(0x30AB), Script::Cjk);
    EXPECT_EQ(ScriptOf(0xD55C), Script::Hangul);
    EXPECT_EQ(ScriptOf(U' '), Script::Common);
    EXPECT_EQ(ScriptOf(0x64E), Script::Inherited);
    EXPECT_TRUE(IsEmojiPresentation(0x1F600));
    EXPECT_TRUE(IsEmojiPresentation(0x2B50));
    EXPECT_FALSE(IsEmojiPresentation(0x2764));  // text by default, emoji with U+FE0F
    EXPECT_STREQ(ScriptTag(Script::Cjk, U"カタカナ"), "Kana");
    EXPECT_STREQ(ScriptTag(Script::Cjk, U"中文"), "Hani");
    EXPECT_STREQ(ScriptTag(Script::Cjk, U"한국어"), "Hang");
}

TEST(TextLayout, LevelsOfMixedText) {
    // Arabic paragraph with digits: letters at 1, digits at 2.
    const std::u32string t = U("المستوى 12");
    const auto lv = BidiLevels(t, TextDirection::RightToLeft);
    EXPECT_EQ(lv[0], 1);
    EXPECT_EQ(lv[7], 1);  // the space between Arabic and a number goes with the Arabic
    EXPECT_EQ(lv[8], 2);
    EXPECT_EQ(lv[9], 2);
    // English paragraph with an Arabic word: the word at 1, the rest at 0.
    const auto lv2 = BidiLevels(U("go عربي now"), TextDirection::LeftToRight);
    EXPECT_EQ(lv2[0], 0);
    EXPECT_EQ(lv2[2], 0);
    EXPECT_EQ(lv2[3], 1);
    EXPECT_EQ(lv2[7], 0);
    // Numbers keep their separators; after Arabic letters they are Arabic numbers, so a percent sign
    // is not theirs and goes to the reading side.
    const auto lv3 = BidiLevels(U("عدد 1.5% فقط"), TextDirection::RightToLeft);
    EXPECT_EQ(lv3[4], 2);
    EXPECT_EQ(lv3[5], 2);
    EXPECT_EQ(lv3[6], 2);
    EXPECT_EQ(lv3[7], 1);
    for (uint8_t l : BidiLevels(U("50% off"), TextDirection::LeftToRight)) EXPECT_EQ(l, 0);
    // The paragraph level comes from the first strong letter unless the caller names it.
    int par = -1;
    BidiLevels(U("123 مرحبا abc"), TextDirection::Auto, &par);
    EXPECT_EQ(par, 1);
    BidiLevels(U("مرحبا"), TextDirection::LeftToRight, &par);
    EXPECT_EQ(par, 0);
    BidiLevels(U("12 + 3"), TextDirection::Auto, &par);
    EXPECT_EQ(par, 0);
    // Trailing spaces of the line go back to the paragraph level.
    const auto lv4 = BidiLevels(U("abc  "), TextDirection::RightToLeft);
    EXPECT_EQ(lv4[0], 2);
    EXPECT_EQ(lv4[3], 1);
    EXPECT_EQ(lv4[4], 1);
}

// Where a few hand-written rules went wrong: brackets take the direction of what they enclose and
// of their surroundings as a pair, and a name isolated from the sentence does not decide the
// sentence's direction.
TEST(TextLayout, BracketPairsAndIsolates) {
    struct Case {
        const char* text;
        size_t open, close;  // positions of the brackets
        uint8_t level;       // both get this level
    };
    const Case cases[] = {
        {"العب Pebblix (Game)", 13, 18, 2},  // English with its bracket at the end of Arabic
        {"مرحبا (abc) def", 6, 10, 1},       // brackets between Arabic and English read right to left
        {"play (لعب) now", 5, 9, 0},
        {"رقم [12] هنا", 4, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u32string t = U(c.text);
        ASSERT_LT(c.close, t.size());
        const auto lv = BidiLevels(t, TextDirection::Auto);
        EXPECT_EQ(lv[c.open], c.level);
        EXPECT_EQ(lv[c.close], c.level);
    }
    EXPECT_TRUE(IsRightToLeft(U"\u2068Bob\u2069 فاز"));  // a name isolated at the start of Arabic
    EXPECT_FALSE(IsRightToLeft(U"\u2067فاز\u2069 Bob"));
    EXPECT_TRUE(IsRightToLeft(U"+250 🪙 الفوز!"));  // an emoji newer than the tables is no letter
    EXPECT_EQ(VisualOrder({0, 1, 1, 2, 2, 1, 0}), (std::vector<size_t>{0, 5, 3, 4, 2, 1, 6}));
    EXPECT_EQ(VisualOrder({0, 0}), (std::vector<size_t>{0, 1}));
}

TEST(TextLayout, LineBreakOpportunities) {
    struct Case {
        const char* name;
        const char* text;
        const char* breaks;  // per character: '|' a line may end after it, '!' must, '.' may not
    };
    const Case cases[] = {
        {"words", "go on, now", "..|...|..!"},
        // No line starts with a closing mark, an ideographic comma or full stop.
        {"kinsoku", "今日は、雨。明日", "||.|.||!"},
        {"chinese", "再玩一次吧", "||||!"},
        {"small kana", "ちょっとゲーム", "..||.|!"},
        {"korean", "다시 시작하기", "..|...!"},
        {"korean with digits", "3코인을 써 OK앱", "....|.|..!"},
        {"arabic", "العب مرة أخرى", "....|...|...!"},
        {"new emoji", "a🪙🫠b", "|||!"},
        {"emoji", "ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "..|.|.!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u32string t = U(c.text);
        const std::string want = c.breaks;
        ASSERT_EQ(t.size(), want.size());
        std::string got;
        for (LineBreak b : LineBreaks(t))
            got += b == LineBreak::Mandatory ? '!' : b == LineBreak::Allowed ? '|' : '.';
        EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(LineBreaks(U"").empty());
    EXPECT_EQ(LineBreaks(U"a\nb"),
              (std::vector<LineBreak>{LineBreak::None, LineBreak::Mandatory, LineBreak::Mandatory}));
    // A flag is two regional indicators; a thumb and its skin tone, a letter and its accent are one.
    EXPECT_EQ(ClusterStarts(U("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA")),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(ClusterStarts(U("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                              "e\xCC\x81"
                              "\xD9\x85\xD9\x8E")),
              (std::vector<bool>{true, false, true, false, true, false}));
}

// One font per script for the run tests: 0 Latin, 1 Arabic, 2 CJK, 3 emoji.
bool FakeHas(int f, char32_t c) {
    const Script s = ScriptOf(c);
    switch (f) {
        case 0:
            return s == Script::Latin || s == Script::Cyrillic || (c < 0x80);
        case 1:
            return s == Script::Arabic || c == U' ' || (c >= U'0' && c <= U'9') || c == 0x60C;
        case 2:
            return s == Script::Cjk || s == Script::Hangul || c < 0x80 || (c >= 0x3000 && c < 0x3040) ||
                   (c >= 0xFF00 && c < 0xFFF0);
        case 3:
            return IsEmojiPresentation(c) || IsEmojiComponent(c) || (c >= U'0' && c <= U'9');
        default:
            return false;
    }
}

std::vector<Run> Layout(const std::u32string& t) {
    const FontChainInfo chain{4, 3};
    const auto fonts = AssignFonts(t, chain, FakeHas);
    return LayoutRuns(t, fonts, TextDirection::Auto);
}

std::u32string Part(const std::u32string& t, const Run& r) {
    return t.substr(r.begin, r.end - r.begin);
}

// Lines as the player reads them: runs from left to right on screen, with their direction.
TEST(TextLayout, VisualOrderOfMixedLines) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::u32string, bool>> runs;  // text, right to left
    };
    const Case cases[] = {
        {"لديك 1250 نقطة", {{U" نقطة", true}, {U"1250", false}, {U"لديك ", true}}},
        {"العب Pebblix (Game)", {{U"Pebblix (Game)", false}, {U"العب ", true}}},
        {"Score: 12 نقطة", {{U"Score: 12 ", false}, {U"نقطة", true}}},
        {"\u2068Bob\u2069 فاز",  // FSI Bob PDI won: an Arabic sentence
         {{U"فاز", true}, {U"\u2069 ", true}, {U"Bob", false}, {U"\u2068", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u32string t = U(c.text);
        std::vector<std::pair<std::u32string, bool>> got;
        for (const text::Run& r : Layout(t)) got.emplace_back(Part(t, r), r.rtl());
        EXPECT_EQ(got, c.runs);
    }
}

TEST(TextLayout, ArabicPhraseIsOneRightToLeftRun) {
    const std::u32string t = U("مرحبا بالعالم");
    const auto runs = Layout(t);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].rtl());
    EXPECT_EQ(runs[0].font, 1);
    EXPECT_EQ(runs[0].script, Script::Arabic);
}

TEST(TextLayout, NumbersInArabicComeFirstOnScreen) {
    const std::u32string t = U("المستوى 12");
    const auto runs = Layout(t);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(Part(t, runs[0]), U"12");  // leftmost on screen
    EXPECT_FALSE(runs[0].rtl());
    EXPECT_TRUE(runs[1].rtl());
}

TEST(TextLayout, LatinInsideArabicKeepsItsOrder) {
    const std::u32string t = U("مرحبا Pebblix Game اليوم");
    const auto runs = Layout(t);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(Part(t, runs[0]), U"اليوم");
    EXPECT_EQ(Part(t, runs[1]), U" ");
    EXPECT_EQ(Part(t, runs[2]), U"Pebblix Game");
    EXPECT_EQ(runs[2].font, 0);
    EXPECT_FALSE(runs[2].rtl());
    EXPECT_EQ(Part(t, runs[3]), U"مرحبا ");
    EXPECT_TRUE(runs[3].rtl());
}

TEST(TextLayout, FontsByScriptAndEmojiSequences) {
    const std::u32string t = U("Hi 中文！😀👍🏽 ok");
    const auto runs = Layout(t);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(Part(t, runs[0]), U"Hi ");
    EXPECT_EQ(Part(t, runs[1]), U"中文！");
    EXPECT_EQ(runs[1].font, 2);
    EXPECT_EQ(Part(t, runs[2]), U("😀👍🏽"));
    EXPECT_EQ(runs[2].font, 3);
    EXPECT_EQ(Part(t, runs[3]), U" ok");
    // A keycap sequence goes to the emoji font, a bare digit does not.
    const std::u32string k = U("1 1\xEF\xB8\x8F\xE2\x83\xA3");
    const auto fonts = AssignFonts(k, FontChainInfo{4, 3}, FakeHas);
    EXPECT_EQ(fonts[0], 0);
    EXPECT_EQ(fonts[2], 3);
    EXPECT_EQ(fonts[3], 3);
    EXPECT_EQ(fonts[4], 3);
}

TEST(TextLayout, UncoveredCharactersFallToTheFirstFont) {
    const std::u32string t = U("\xEE\x80\x80");
    const auto fonts = AssignFonts(t, FontChainInfo{4, 3}, FakeHas);
    EXPECT_EQ(fonts[0], 0);
    EXPECT_TRUE(AssignFonts(t, FontChainInfo{0, -1}, FakeHas).size() == 1);
}

}  // namespace
}  // namespace pebblix::engine
