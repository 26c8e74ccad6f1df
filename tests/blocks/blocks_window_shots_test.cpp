// Every block window in English, Arabic and Chinese on a short and a tall phone: texts fit their
// fields, buttons are big enough for a finger and none lies under a banner the window asks for.
// Screenshots are left in the temp directory for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/ElsWnds.h"
#include "engine/render.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "ui/IUI.h"

namespace pebblix {
namespace {

using engine::Rect;
using test::BlockPlay;
using toolkit::GComponent;
using toolkit::GObject;

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void CheckLayout(GComponent* com, const std::string& where, const std::vector<Rect>& banners) {
    for (const auto& c : com->children()) {
        GObject* o = c.get();
        if (!o->visible() || o->alpha() <= 0.01f) continue;
        if (auto* t = o->asTextField(); t && !t->text().empty()) {
            EXPECT_GE(t->shrinkScale(), 0.6f) << where << "/" << o->name() << ": " << t->text();
            EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 1.0f) << where << "/" << o->name();
        }
        if (o->asButton() && o->touchable()) {
            const Rect r = o->TransformRect({0, 0, o->width(), o->height()}, nullptr);
            EXPECT_GE(r.h, 88.0f) << where << "/" << o->name();
            EXPECT_GE(r.w, 88.0f) << where << "/" << o->name();
            for (const Rect& b : banners)
                EXPECT_FALSE(Overlap(r, b)) << where << "/" << o->name() << " under a banner";
        }
        if (auto* inner = o->asCom(); inner && !o->asList())
            CheckLayout(inner, where + "/" + o->name(), banners);
    }
}

// The banner strips a window asks for, in root coordinates.
std::vector<Rect> Banners(uint8_t mask) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    std::vector<Rect> out;
    if (mask == IAdsStatus::NoPreference) return out;
    if (mask & IAdsStatus::BottomBanner) out.push_back({0, root->height() - 96, root->width(), 96});
    if (mask & IAdsStatus::TopBanner) out.push_back({0, 0, root->width(), 96});
    if (mask & IAdsStatus::BigBanner) {
        const Rect d = root->designRect();
        out.push_back({(root->width() - 534) / 2, d.y + 8, 534, 444});
    }
    return out;
}

struct Shot {
    const char* name;
    std::function<IUI*(BlockPlay&, ElsOutcome&)> open;
    float wait = 1.2f;
};

TEST(BlockWindowShots, FitWithTheirBannersInEnglishArabicAndChinese) {
    const std::vector<Shot> shots = {
        {"game", [](BlockPlay& p, ElsOutcome&) -> IUI* { return p.wnd(); }},
        {"nomove",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenNoMove();
             return &o.NoMove;
         },
         0.8f},
        {"protection",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenProtection(499);
             return &o.Protection;
         }},
        {"continue",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenContinue();
             return &o.Continue;
         },
         3.0f},
        {"best",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenBest({});
             return &o.Best;
         }},
        {"gameover",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenGameOver(640, 1280, false);
             return ElsGameOverWnd::Instance();
         },
         2.5f},
        {"gameover_best",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenGameOver(1500, 1500, true);
             return ElsGameOverWnd::Instance();
         },
         5.0f},
        {"pause",
         [](BlockPlay&, ElsOutcome&) -> IUI* {
             Msg::Send(MsgID::Pause);
             return ElsPauseWnd::Instance();
         }},
        {"newgame",
         [](BlockPlay&, ElsOutcome&) -> IUI* {
             NewGameWnd::Instance()->Show();
             return NewGameWnd::Instance();
         }},
    };
    for (auto [w, h] : {std::pair{640, 1136}, std::pair{1080, 2400}}) {
        for (const char* lang : {"English", "Arabic", "ChineseSimplified"}) {
            for (const Shot& s : shots) {
                const std::string tag = std::string(s.name) + "_" + lang + "_" + std::to_string(w);
                SCOPED_TRACE(tag);
                GameOptions o = test::Sized(w, h);
                o.lang = lang;
                o.settings = {"ads.demoEnabled=false"};
                BlockPlay p(o);
                ASSERT_NE(p.wnd(), nullptr);
                auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
                ASSERT_NE(outcome, nullptr);
                IUI* ui = s.open(p, *outcome);
                p.h.Run(s.wait);
                ASSERT_NE(ui, nullptr);
                ASSERT_NE(ui->Wnd(), nullptr);
                CheckLayout(ui->Wnd(), s.name, Banners(UIRoot::BannerOf(ui)));
                if (w == 640 || std::string(lang) == "English") {
                    const auto path =
                        (std::filesystem::temp_directory_path() / ("pebblix_blockwnd_" + tag + ".png"))
                            .string();
                    ASSERT_TRUE(p.h.game().app().renderer().SavePng(path));
                }
            }
        }
    }
    std::cout << "block window shots: " << std::filesystem::temp_directory_path().string()
              << "/pebblix_blockwnd_*.png\n";
}

}  // namespace
}  // namespace pebblix
