// Draws a sheet of game texts in all ten languages to <temp>/pebblix_texts.png for people to look at,
// and checks that the texts that sit on buttons fit a phone button.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/LgeLib.h"
#include "data/Localization.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace pebblix {
namespace {

// Texts shown on buttons: they must fit a 240-design-px button at 30 px bold.
const LgeText* const kButtonTexts[] = {&LgeLib::Claim, &LgeLib::Next,   &LgeLib::Replay,  &LgeLib::Share,
                                       &LgeLib::Free,  &LgeLib::Play2,  &LgeLib::PlayNow, &LgeLib::Use,
                                       &LgeLib::Inuse, &LgeLib::NewGame};

TEST(TextSheet, ButtonTextsFitAndEveryLanguageRenders) {
    engine::Log::SetQuiet(true);
    engine::PlatformConfig cfg;
    cfg.width = 1280;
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
        t.SetLanguageHint(code);
        float x = 10;
        auto put = [&](std::string_view text, const engine::TextStyle& st, float w, engine::Color bg) {
            engine::TextImage img = t.Render(text, st);
            EXPECT_GT(img.w, 0) << code << ": " << text;
            r.FillRect({x, y, w, 44}, bg);
            engine::Sprite s;
            s.texture = img.texture;
            s.dst = {x + (w - img.w) / 2, y + (44 - img.h) / 2.0f, static_cast<float>(img.w),
                     static_cast<float>(img.h)};
            r.Draw(s);
            textures.push_back(img.texture);
            x += w + 8;
            return img.w;
        };
        put(LgeLib::Lge[code], body, 170, {230, 220, 200, 255});
        for (const LgeText* b : kButtonTexts) {
            const int w = t.Measure((*b)[code], button).w;
            EXPECT_LE(w, 228) << code << " button text too wide for a phone button: " << (*b)[code];
        }
        for (const LgeText* b : {&LgeLib::Claim, &LgeLib::Next, &LgeLib::Replay, &LgeLib::NewGame})
            put((*b)[code], button, 240, {80, 180, 80, 255});
        y += 50;
        x = 190;
        put(LgeLib::YOUWIN[code], body, 500, {245, 240, 228, 255});
        put(LgeLib::UnlockTips[code], body, 560, {245, 240, 228, 255});
        y += 52;
    }
    r.End();
    EXPECT_TRUE(r.SavePng((std::filesystem::temp_directory_path() / "pebblix_texts.png").string()));
    for (auto tex : textures) r.DestroyTexture(tex);
}

}  // namespace
}  // namespace pebblix
