// Writes a sheet of every game language (and emoji) to <temp>/pebblix_text.png for people to look
// at: tofu boxes, broken Arabic joining or a wrong order show there at a glance.
#include <gtest/gtest.h>

#include "engine/text.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

const char* const kLines[] = {
    "English: Play again — Level 12",
    "简体中文：再玩一次 — 第12关",
    "繁體中文：再玩一次 — 第12關",
    "Русский: Играть снова — уровень 12",
    "Français : Rejouer — niveau 12",
    "Español: ¡Juega otra vez! Nivel 12",
    "日本語：もう一度遊ぶ — レベル12",
    "العربية: العب مرة أخرى — المستوى 12",
    "한국어: 다시 하기 — 레벨 12",
    "Português: Jogar de novo — nível 12",
    "Emoji 😀👍🏽🇫🇷❤️ 1️⃣ ⭐ 🎁",
};

TEST(TextSheet, WritesEveryLanguage) {
    constexpr int W = 1080, H = 1000;
    auto p = test::MakeHeadless(W, H);
    ASSERT_NE(p, nullptr);
    Renderer& r = p->renderer();
    TextRenderer& t = p->text();
    std::vector<TextImage> images;
    TextStyle style;
    style.sizePx = 44;
    style.color = Color{40, 30, 20, 255};
    for (const char* line : kLines) images.push_back(t.Render(line, style));
    TextStyle bold = style;
    bold.bold = true;
    images.push_back(t.Render("Bold: 开始 · Старт · ابدأ · 시작", bold));
    TextStyle outlined = style;
    outlined.sizePx = 56;
    outlined.color = Color{255, 220, 60, 255};
    outlined.outlinePx = 4;
    outlined.outlineColor = Color{120, 50, 0, 255};
    images.push_back(t.Render("+250 🪙 الفوز!", outlined));

    r.Begin(Color{250, 246, 236, 255});
    float y = 10;
    for (const TextImage& img : images) {
        EXPECT_NE(img.texture, 0u);
        Sprite s;
        s.texture = img.texture;
        s.dst = Rect{20, y, static_cast<float>(img.w), static_cast<float>(img.h)};
        // Baselines on a faint guide, to see that the fonts of one line sit on one baseline.
        r.FillRect(Rect{0, y + img.baseline, W, 1}, Color{200, 120, 120, 120});
        r.Draw(s);
        y += static_cast<float>(img.h) + 6;
    }
    r.End();
    const auto path = std::filesystem::temp_directory_path() / "pebblix_text.png";
    EXPECT_TRUE(r.SavePng(path.string()));
    for (const TextImage& img : images) r.DestroyTexture(img.texture);
}

}  // namespace
}  // namespace pebblix::engine
