// The toolkit gallery: every kind of object on one screen, written to <temp>/pebblix_gallery.png for
// people to look at. The checks here are on the tree, not on pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/EffectsTestEnv.h"
#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GLoader.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GSlider.h"
#include "toolkit/GTextField.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/EffectLayer.h"

namespace pebblix::test {
namespace {

using namespace toolkit;

TEST(Gallery, EveryToolkitElementOnOneScreen) {
    GameOptions o;
    o.width = 720;
    o.height = 1280;
    FxGame game(o);
    std::vector<std::string> problems;
    // Warnings and errors from here on are kept; the test goes on, and they are judged at the end.
    const int sub = engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t != engine::LogType::Log) problems.push_back(m);
    });
    ASSERT_NE(UIPackage::AddPackage("UI/Gallery"), nullptr);
    GObjectPtr obj = UIPackage::CreateObject("Gallery", "GalleryWnd");
    ASSERT_TRUE(obj);
    GComponent* wnd = obj->asCom();
    GRoot& root = game.root();
    root.AddChild(obj);
    wnd->MakeFullScreen();
    wnd->SetSortingOrder(100);

    GList* list = wnd->GetChild("list")->asList();
    ASSERT_NE(list, nullptr);
    // Rows are numbered from 1, so the item at index 0 reads 1.
    list->SetItemRenderer([](int i, GObject* item) { item->SetText(std::to_string(i + 1)); });
    list->SetNumItems(100);
    // Sets the page by hand, so the picture shows the pressed look without a touch.
    wnd->GetChild("btnDown")->asCom()->GetController("button")->SetSelectedPage("down");

    // A ribbon behind the flying star and a burst of stars in the middle of its loop.
    GObject* spot = wnd->GetChild("fxSpot");
    GObject* flyer = wnd->GetChild("fxStar");
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(flyer, nullptr);
    // Both nodes are declared after game and so are destroyed before it, while the game they
    // belong to still exists.
    ParticleNode glow("Effect/flareStar", flyer);
    glow.SetLocalPosition({18, -18});
    glow.SetScale({2.5f, 2.5f});
    glow.Play();
    ParticleNode burst("Box/star_tx", spot);
    burst.SetLocalPosition({80, -50});
    game.Run(0.6);
    // Played 0.6 s after the ribbon, so the picture at 0.85 s catches the burst 0.25 s into its
    // life and the ribbon at greater length.
    burst.Play();
    game.Run(0.25);

    // Every kind is there and alive.
    EXPECT_NE(wnd->GetChild("imgStar")->asImage(), nullptr);
    EXPECT_NE(wnd->GetChild("nine")->asImage(), nullptr);
    EXPECT_NE(wnd->GetChild("loader")->asLoader(), nullptr);
    EXPECT_TRUE(wnd->GetChild("btnUp")->asButton()->enabled());
    EXPECT_FALSE(wnd->GetChild("btnOff")->asButton()->enabled());
    EXPECT_TRUE(wnd->GetChild("btnGrey")->grayed());
    EXPECT_NE(wnd->GetChild("rich")->asRichTextField(), nullptr);
    EXPECT_NEAR(wnd->GetChild("bar")->asProgress()->value(), 65, 1e-9);
    EXPECT_NEAR(wnd->GetChild("slider")->asSlider()->value(), 40, 1e-9);
    EXPECT_EQ(wnd->GetChild("gearLab")->text(), "Night mode");
    EXPECT_LT(list->numChildren(), 20) << "a virtual list makes only the items in view";
    EXPECT_EQ(list->GetChildAt(0)->text(), "1");
    EXPECT_TRUE(wnd->GetTransition("spin")->playing());
    EXPECT_TRUE(wnd->GetTransition("orbit")->playing());
    // playing() alone would hold for a transition that stands still; a changed angle shows that it
    // moves.
    EXPECT_NE(wnd->GetChild("spinStar")->rotation(), 0);
    EXPECT_GT(glow.particleCount() + burst.particleCount(), 30u);

    // Texts fit their fields in every language without being squeezed to unreadable sizes.
    for (int i = 0; i < 10; ++i) {
        GTextField* t = wnd->GetChild("lang" + std::to_string(i))->asTextField();
        ASSERT_NE(t, nullptr) << i;
        // A text wider than its field is shrunk, but by at most a tenth. The next line checks the
        // width as drawn: 210 px at a scale of 0.95 is 199.5 px and fits a field of 200.
        EXPECT_GE(t->shrinkScale(), 0.9f) << t->text();
        EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 0.5f) << t->text();
    }
    for (const char* name : {"titleLab", "nineLab", "gearLab", "listLab", "transLab", "fxLab", "rich"}) {
        GTextField* t = wnd->GetChild(name)->asTextField();
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GE(t->shrinkScale(), 0.9f) << name;
        EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 0.5f) << name;
    }
    // Ends the collecting before problems is walked, so a message logged meanwhile cannot change
    // the list under the loop.
    engine::Log::Unsubscribe(sub);
    // Only messages that name the gallery count as failures; what the rest of the game logs at the
    // same time does not.
    for (const auto& p : problems)
        EXPECT_EQ(p.find("Gallery"), std::string::npos) << "the gallery builds cleanly: " << p;

    const auto path = (std::filesystem::temp_directory_path() / "pebblix_gallery.png").string();
    ASSERT_TRUE(game.app().renderer().SavePng(path));
    // An empty screen compresses to a small file, so the size is a rough check that something was
    // drawn.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    std::cout << "gallery: " << path << "\n";
}

}  // namespace
}  // namespace pebblix::test
