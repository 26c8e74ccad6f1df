// Draws sheets of game texts in all ten languages to <temp>/pebblix_texts.png (one line each) and
// <temp>/pebblix_texts_wrapped.png (wrapped in narrow boxes) for people to look at, checks that the
// texts that sit on buttons fit a phone button and that wrapped lines break where each language
// allows.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/LgeLib.h"
#include "data/Localization.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "locale/LocaleTestUtil.h"
#include "toolkit/TextLayout.h"

namespace pebblix {
namespace {

// Texts shown on buttons: they must fit a 240-design-px button at 30 px bold.
const LgeText* const kButtonTexts[] = {&LgeLib::Claim, &LgeLib::Next,   &LgeLib::Replay,  &LgeLib::Share,
                                       &LgeLib::Free,  &LgeLib::Play2,  &LgeLib::PlayNow, &LgeLib::Use,
                                       &LgeLib::Inuse, &LgeLib::NewGame};

// The shipped texts for one test, as the game reads them; the sheets are of real texts, not their names.
struct ShippedTexts {
    // Uses EXPECT because a fatal ASSERT returns from the function, which a constructor does not
    // allow; the if keeps a missing file from being read. The last check asks for Chinese, since
    // an unloaded text reads as its own name and an English text could look just the same.
    ShippedTexts() {
        const std::optional<std::string> text = test::ReadSourceAsset(std::string(LgeLib::kPath));
        EXPECT_TRUE(text);
        if (text) LgeLib::Load(*text);
        EXPECT_NE(std::string(LgeLib::Claim["ChineseSimplified"]), "Claim") << "the texts did not load";
    }
    // Runs on every way out of a test, including an early return by ASSERT, so the static texts do
    // not stay loaded.
    ~ShippedTexts() { LgeLib::Reset(); }
};

TEST(TextSheet, ButtonTextsFitAndEveryLanguageRenders) {
    engine::Log::SetQuiet(true);
    ShippedTexts shipped;
    engine::PlatformConfig cfg;
    cfg.width = 1280;
    // Each language takes 50 + 52 = 102 px in height, so ten of them end at 10 + 1020 = 1030 and
    // fit the sheet.
    cfg.height = 1500;
    auto platform = engine::CreateHeadlessPlatform(cfg);
    ASSERT_NE(platform, nullptr);
    engine::Renderer& r = platform->renderer();
    engine::TextRenderer& t = platform->text();

    engine::TextStyle button;
    button.sizePx = 30;
    button.bold = true;
    button.color = {255, 255, 255, 255};
    button.outlinePx = 2;
    button.outlineColor = {40, 120, 40, 255};
    engine::TextStyle body;
    body.sizePx = 26;
    body.color = {60, 40, 20, 255};

    r.Begin({250, 246, 236, 255});
    float y = 10;
    std::vector<engine::TextureId> textures;
    for (size_t li = 0; li < kLanguageCodes.size(); ++li) {
        const std::string_view code = kLanguageCodes[li];
        // Set before any text of this language is measured or drawn.
        t.SetLanguageHint(code);
        float x = 10;
        // Draws one text centred in a box 44 px high and moves x on by the box width plus 8, so
        // calls in a row line up from left to right. An image 100 px wide in a 240 px box starts
        // 70 px in. It works on the loop's own x and y, so the caller starts a new line by
        // changing them.
        auto put = [&](std::string_view text, const engine::TextStyle& st, float w, engine::Color bg) {
            engine::TextImage img = t.Render(text, st);
            EXPECT_GT(img.w, 0) << code << ": " << text;
            r.FillRect({x, y, w, 44}, bg);
            engine::Sprite s;
            s.texture = img.texture;
            s.dst = {x + (w - img.w) / 2, y + (44 - img.h) / 2.0f, static_cast<float>(img.w),
                     static_cast<float>(img.h)};
            r.Draw(s);
            // Textures are only gathered here. They are destroyed after the sheet has been saved,
            // so none goes away while a drawn sprite still uses it.
            textures.push_back(img.texture);
            x += w + 8;
            return img.w;
        };
        // The name box ends the row's left column: x goes from 10 to 188, and four buttons of 248
        // px each then bring it to 1180, within the 1280 px sheet.
        put(LgeLib::Lge[code], body, 170, {230, 220, 200, 255});
        for (const LgeText* b : kButtonTexts) {
            // All the button texts are measured, though only four are drawn below. The limit of
            // 228 leaves 6 px free on either side of a 240 px button.
            const int w = t.Measure((*b)[code], button).w;
            EXPECT_LE(w, 228) << code << " button text too wide for a phone button: " << (*b)[code];
        }
        for (const LgeText* b : {&LgeLib::Claim, &LgeLib::Next, &LgeLib::Replay, &LgeLib::NewGame})
            put((*b)[code], button, 240, {80, 180, 80, 255});
        y += 50;
        // Starts the second line beneath the buttons, next to the name column. The boxes of 500
        // and 560 px end at 1258, so widening either one soon runs off the sheet.
        x = 190;
        put(LgeLib::YOUWIN[code], body, 500, {245, 240, 228, 255});
        put(LgeLib::UnlockTips[code], body, 560, {245, 240, 228, 255});
        y += 52;
    }
    // The frame has to be ended before the picture is saved, and the textures go last.
    r.End();
    EXPECT_TRUE(r.SavePng((std::filesystem::temp_directory_path() / "pebblix_texts.png").string()));
    for (auto tex : textures) r.DestroyTexture(tex);
}

TEST(TextSheet, WrappedTextsBreakWhereEachLanguageAllows) {
    engine::Log::SetQuiet(true);
    ShippedTexts shipped;
    engine::PlatformConfig cfg;
    cfg.width = 1280;
    cfg.height = 1400;
    auto platform = engine::CreateHeadlessPlatform(cfg);
    ASSERT_NE(platform, nullptr);
    engine::Renderer& r = platform->renderer();
    engine::TextRenderer& t = platform->text();
    // Width of each text box. Four columns set 318 px apart put the last one at 964 to 1244,
    // inside the 1280 px sheet.
    constexpr float kBox = 280;
    const LgeText* const texts[] = {&LgeLib::EmailError, &LgeLib::YinDaoTip3, &LgeLib::YinDaoTip,
                                    &LgeLib::UnlockDesc};
    toolkit::TextFormat fmt;
    fmt.size = 26;
    fmt.color = {60, 40, 20, 255};
    fmt.lineSpacing = 2;
    // Closing marks that East Asian typesetting does not allow at the start of a line. The check
    // below runs for every language, as these marks do no harm in the others.
    const std::u32string_view noStart = U"。、，．？！：；）」』】";

    r.Begin({250, 246, 236, 255});
    std::vector<engine::TextureId> textures;
    float y = 10;
    for (const std::string_view code : kLanguageCodes) {
        t.SetLanguageHint(code);
        // Tells whether words are separated by spaces, which decides how the wrapped lines are put
        // back together below. Korean counts as spaced although it is written in its own script.
        const bool spaced = code != "ChineseSimplified" && code != "ChineseTraditional" && code != "Japanese";
        float rowHeight = 0;
        for (size_t k = 0; k < std::size(texts); ++k) {
            std::string text((*texts[k])[code]);
            // Fills the placeholder with a sample number so that the text wraps as it would in
            // play. The 3 is the length of "{0}", and only its first appearance is replaced.
            if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, "3");
            SCOPED_TRACE(std::string(code) + ": " + text);
            const auto runs = toolkit::ParseRichText(text, fmt);
            const toolkit::TextLayoutResult lay = toolkit::LayoutText(runs, fmt, kBox, kBox, false, 1, &t);
            // Without a text that surely wraps, the checks on line starts and joins could pass
            // without ever meeting a second line.
            if (k == 0) {
                EXPECT_GT(lay.lines.size(), 1u);  // the long one wraps everywhere
            }
            const float x0 = 10 + static_cast<float>(k) * (kBox + 38);
            r.FillRect({x0, y, kBox, lay.height}, {236, 228, 212, 255});
            std::string joined;
            for (size_t li = 0; li < lay.lines.size(); ++li) {
                const toolkit::TextLine& line = lay.lines[li];
                // The half pixel allows for rounding when widths are summed as floats.
                EXPECT_LE(line.width, kBox + 0.5f) << "line " << li;
                std::string lineText;
                // A line may consist of several segments, each with its own style run and
                // direction. Their texts are joined in stored order while seg.x says where each
                // one is drawn, so the stored order has to be the reading order, for Arabic too,
                // or the comparison with the full text fails.
                for (const toolkit::TextSegment& seg : line.segments) {
                    lineText += seg.text;
                    const engine::TextImage img =
                        t.Render(seg.text, toolkit::RunStyle(runs[seg.run], fmt, 1, seg.direction));
                    textures.push_back(img.texture);
                    engine::Sprite s;
                    s.texture = img.texture;
                    s.dst = {x0 + seg.x, y + line.y, static_cast<float>(img.w), static_cast<float>(img.h)};
                    r.Draw(s);
                }
                size_t i = 0;
                // The first line is exempt because no wrapping put its first character there, and
                // an empty line has nothing to decode. A whole code point is read, since these
                // marks take several bytes each.
                if (li > 0 && !lineText.empty()) {
                    EXPECT_EQ(noStart.find(toolkit::NextCodepoint(lineText, i)), std::u32string_view::npos)
                        << "line " << li << " starts with a closing mark: " << lineText;
                }
                // Wrapping drops the space at which a line ends, so spaced languages get it back
                // here. "one two" split into "one" and "two" joins to the original, but a break
                // inside a word, as "on" and "e two", gives "on e two" and fails. Chinese and
                // Japanese lines are joined with nothing between them.
                joined += (li > 0 && spaced ? " " : "") + lineText;
            }
            // Lines end only at spaces where words are spaced (Korean too), anywhere allowed in
            // Chinese and Japanese, and nothing is lost.
            EXPECT_EQ(joined, text);
            // The row becomes as tall as its tallest box, so that the next language starts below
            // all four.
            rowHeight = std::max(rowHeight, lay.height);
        }
        y += rowHeight + 14;
    }
    r.End();
    EXPECT_TRUE(r.SavePng((std::filesystem::temp_directory_path() / "pebblix_texts_wrapped.png").string()));
    for (auto tex : textures) r.DestroyTexture(tex);
}

}  // namespace
}  // namespace pebblix
