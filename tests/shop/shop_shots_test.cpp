// The shop, the test store's confirmation and the piggy bank in three languages, written to
// <temp>/pebblix_shop_<lang>_<n>.png for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "data/Localization.h"
#include "data/MyData.h"
#include "meta/DepositWnd.h"
#include "meta/ShopMgr.h"
#include "meta/ShopWnd.h"
#include "toolkit/GTextField.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

void Shot(GameHarness& h, const std::string& name) {
    h.Run(0.8);
    const auto path = (std::filesystem::temp_directory_path() / ("pebblix_shop_" + name + ".png")).string();
    ASSERT_TRUE(h.app().renderer().SavePng(path));
    // Something is drawn at the screen's centre: the open window's panel, not the bare root.
    const engine::Color c = h.Pixel(320, 568);
    const engine::Color corner = h.Pixel(2, 2);
    EXPECT_NE(c, corner) << name;
    std::cout << "shot: " << path << "\n";
}

TEST(ShopShots, ShopConfirmationAndPiggyBank) {
    for (const char* lang : {"English", "Arabic", "ChineseSimplified"}) {
        GameOptions o;
        o.lang = lang;
        GameHarness h(o);
        StartUp(h);
        LanguageState::Instance().SetLanguage(lang);
        h.Run(0.1);
        UIUtils::ShowShop();
        Shot(h, std::string(lang) + "_1shop");
        ShopWnd::Instance()->OnBuy(2);
        Shot(h, std::string(lang) + "_2confirm");
        TestStoreWnd::Instance()->Answer(false);
        ShopWnd::Instance()->Close();
        h.Run(0.6);
        MyData::SetCurBox(750);
        DepositWnd::Instance()->Show();
        Shot(h, std::string(lang) + "_3piggy");
        // Texts fit their fields without being squeezed below readability.
        for (const char* path : {"dipanel.desc", "dipanel.ribbon.title"}) {
            auto* t = DepositWnd::Instance()->Wnd()->GetChildByPath(path);
            ASSERT_NE(t, nullptr) << path;
            if (auto* tf = t->asTextField()) {
                EXPECT_GE(tf->shrinkScale(), 0.8f) << lang << " " << path;
            }
        }
    }
}

}  // namespace
}  // namespace pebblix::test
