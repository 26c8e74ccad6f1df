// The root wired into a real (headless) app: frame hooks feed it input and time and let it draw.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <filesystem>
#include <random>

#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GButton.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"

namespace pebblix::test {
namespace {

using namespace toolkit;

// Unlike the fixture tests, this one never updates the root by hand. It only pushes input and
// steps the app, so a click, a draw or a finished transition proves that the hooks work.
TEST(AppRoot, FramesDriveInputTweensAndDrawing) {
    engine::Log::SetQuiet(true);
    // A random name keeps runs at the same time out of each other's data.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("pebblix_toolkit_" + std::to_string(std::random_device{}()));
    {
        engine::AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.assetRoots = {PEBBLIX_SOURCE_ASSETS};
        o.dataDir = dir.string();
        o.seed = 1;
        engine::App app(o);
        auto root = GRoot::CreateForApp(app);
        // The smaller ratio wins: 1080 / 640 = 1.6875 against 1920 / 1136 = 1.690, so the whole
        // design width fits the screen.
        EXPECT_FLOAT_EQ(root->contentScaleFactor(), 1080.f / 640);
        ASSERT_NE(UIPackage::AddPackage("UI/Demo"), nullptr);
        GObjectPtr wnd = UIPackage::CreateObject("Demo", "MainWnd");
        ASSERT_TRUE(wnd);
        root->AddChild(wnd);
        wnd->MakeFullScreen();
        EXPECT_NEAR(wnd->height(), root->height(), 1e-3);

        GButton* close = wnd->asCom()->GetChildByPath("dipanel.close_btn")->asButton();
        ASSERT_NE(close, nullptr);
        int clicks = 0;
        close->onClick.Add([&] { ++clicks; });
        // The point is given in the button's own units and has to become screen pixels, which is
        // what the input queue takes.
        const Vec2 at = close->LocalToGlobal({150, 35});
        app.input().Push(engine::PointerPhase::Began, at);
        // Pushed input waits for a step. Press and release get a frame each, as with a real
        // finger.
        app.Step(1.0 / 60);
        app.input().Push(engine::PointerPhase::Ended, at);
        app.Step(1.0 / 60);
        EXPECT_EQ(clicks, 1);
        EXPECT_GT(root->lastDrawCalls(), 10);

        Transition* out = wnd->asCom()->GetTransition("down_out");
        bool closed = false;
        out->Play([&] { closed = true; });
        app.RunFor(0.5);
        EXPECT_TRUE(closed);
        GTween::KillAll();
        root.reset();
        UIPackage::RemoveAllPackages();
        app.Step(1.0 / 60);  // the hooks are gone with the root
    }
    std::error_code ec;
    // The app is out of scope by now, so its directory is no longer in use. With an error code, a
    // failed clean-up neither throws nor fails the test.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace pebblix::test
