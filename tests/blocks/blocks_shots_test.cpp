// The block game on screen: a preview and a line about to clear, the colour symbols on and off, the
// layout around the bottom banner on a short and a tall phone, and its texts in all ten languages.
// Screenshots are left in the temp directory for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render.h"

#include "blocks/BlockPlay.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"

namespace pebblix {
namespace {

using engine::Vec2;
using test::BlockPlay;
using test::Code;

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(BlockPlay& p, Vec2 screen) {
    std::vector<uint8_t> px;
    auto& r = p.h.game().app().renderer();
    EXPECT_TRUE(r.ReadPixels(px));
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(r.width()) + static_cast<size_t>(x)) * 4;
    if (i + 2 >= px.size()) return {0, 0, 0};
    return {px[i], px[i + 1], px[i + 2]};
}

Vec2 CellCentre(BlockPlay& p, int x, int y) {
    return p.Screen(p.board()->CellPos(x, y) + Vec2{30.5f, 30.5f});
}

std::string Save(BlockPlay& p, const std::string& name) {
    const auto path = (std::filesystem::temp_directory_path() / ("pebblix_blocks_" + name + ".png")).string();
    EXPECT_TRUE(p.h.game().app().renderer().SavePng(path));
    return path;
}

const std::vector<std::string> kMid = {"..........", "..........", "...##.....", "..####....", "..#####...",
                                       ".######...", "########..", "#########.", "########..", "#######..."};

TEST(BlockShots, APreviewALineAboutToClearAndTheSymbols) {
    for (bool symbols : {false, true}) {
        BlockPlay p;
        PrefsCacheMgr::SetInt(ElsUnitUI::kSymbolsKey, symbols ? 1 : 0);
        p.Lay(kMid, {Code(1, 6), Code(8, 3), Code(14, 1), 0});
        p.Start();
        // The domino into the gap of row 7: row 7 is about to clear.
        const Vec2 f = p.FingerFor(0, 9, 7);
        p.Press(0, f);
        ASSERT_EQ(p.wnd()->GetGroup(0)->BomLine(), 1);
        p.h.Run(0.3);
        // A cell's face (left of where a symbol goes) and its middle.
        auto face = [&p](int x, int y) {
            return PixelAt(p, p.Screen(p.board()->CellPos(x, y) + Vec2{10, 40}));
        };
        auto middle = [&p](int x, int y) { return PixelAt(p, CellCentre(p, x, y)); };
        const Rgb free = middle(5, 0);
        const Rgb filled = face(0, 6);
        const Rgb marked = face(3, 7);
        const Rgb preview = face(9, 8);
        // Block colour 4 is green; a free cell is a dark well; the marked line is lit.
        EXPECT_GT(filled.g, filled.r + 40);
        EXPECT_LT(free.r + free.g + free.b, 200);
        EXPECT_GT(marked.r + marked.g + marked.b, filled.r + filled.g + filled.b + 100);
        // The preview and the dragged piece over it show the piece's red.
        EXPECT_GT(preview.r, preview.g + 40);
        // The symbol, white with a dark outline, sits in the middle of a block only when switched on.
        const Rgb mid = middle(0, 6);
        if (symbols)
            EXPECT_GT(mid.r + mid.g + mid.b, 600);
        else
            EXPECT_GT(mid.g, mid.r + 40);
        Save(p, symbols ? "preview_symbols" : "preview");
        p.Release(f);
        // Switched the other way while playing: the board follows at once.
        ElsUnitUI::SetSymbolsOn(!symbols);
        p.h.Run(0.1);
        const Rgb after = middle(0, 6);
        if (symbols)
            EXPECT_GT(after.g, after.r + 40);
        else
            EXPECT_GT(after.r + after.g + after.b, 600);
    }
    std::cout << "block shots: " << std::filesystem::temp_directory_path().string()
              << "/pebblix_blocks_*.png\n";
}

TEST(BlockShots, TheBoardAndSlotsKeepClearOfTheBannerOnShortAndTallPhones) {
    for (auto [w, h] : {std::pair{640, 1136}, std::pair{1080, 2400}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        BlockPlay p(test::Sized(w, h));
        p.Lay(kMid, {Code(5, 6), Code(13, 3), Code(17, 1), Code(9, 2)});
        p.Start();
        toolkit::GRoot* root = toolkit::GRoot::inst();
        const float banner = root->height() - 96;
        auto rootRect = [](toolkit::GObject* o) {
            return o->TransformRect({0, 0, o->width(), o->height()}, nullptr);
        };
        toolkit::GComponent* wnd = p.wnd()->Wnd();
        const auto board = rootRect(wnd->GetChildByPath("_GamePanel._PanelImg"));
        const auto bar = rootRect(wnd->GetChild("_Bar"));
        EXPECT_GE(board.y, bar.y + bar.h);
        for (int slot = 0; slot < 4; ++slot) {
            const Vec2 c = p.wnd()->PanelToRoot(p.wnd()->SlotPos(slot));
            EXPECT_LE(c.y + 75, banner) << slot;
            EXPECT_GE(c.y - 75, board.y + board.h) << slot;
        }
        Save(p, std::to_string(w) + "x" + std::to_string(h));
    }
}

TEST(BlockShots, TheWindowTextsFitInEveryLanguage) {
    BlockPlay p;
    p.Lay({}, {Code(1, 0), 0, 0, 0});
    p.Start();
    for (std::string_view lang : kLanguageCodes) {
        SCOPED_TRACE(std::string(lang));
        LanguageState::Instance().SetLanguage(lang);
        Msg::Send(MsgID::Close1010);
        p.h.Run(1.0);
        Msg::Send(MsgID::Start1010AddOne);
        p.h.Run(1.0);
        toolkit::GComponent* wnd = p.wnd()->Wnd();
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->GetChildByPath("_ScoreLab.descLab")->text(), std::string(LgeLib::Score[lang]));
        for (const char* path : {"_ScoreLab.descLab", "_MaxScoreLab.descLab", "good.goodLab", "good.greatLab",
                                 "good.excellentLab"}) {
            auto* t = wnd->GetChildByPath(path)->asTextField();
            ASSERT_NE(t, nullptr) << path;
            EXPECT_FALSE(t->text().empty()) << path;
            EXPECT_GE(t->shrinkScale(), 0.6f) << path << ": " << t->text();
        }
        if (lang == "Arabic" || lang == "ChineseSimplified") {
            p.wnd()->PlayEffect(4);
            p.h.Run(0.6);
            Save(p, "praise_" + std::string(lang));
        }
    }
}

}  // namespace
}  // namespace pebblix
