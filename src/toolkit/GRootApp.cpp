// Kept apart from GRoot.cpp so that programs using the toolkit without an app (tests, tools) do not
// pull in the app and its services.
#include <chrono>
#include <limits>

#include "engine/app.h"
#include "engine/run_scope.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/TextureCache.h"
#include "toolkit/Ticker.h"
#include "toolkit/UIConfig.h"
#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

std::shared_ptr<GRoot> GRoot::CreateForApp(engine::App& app, int designWidth, int designHeight) {
    // Tweens, loaded packages and the click sound belong to this run.
    engine::RunScope::AtEnd([] {
        GTween::KillAll();
        UIPackage::RemoveAllPackages();
        UIConfig::playSound = nullptr;
        TextWarmer::Clear();
    });
    UIServices s;
    s.renderer = &app.renderer();
    s.text = &app.text();
    engine::Resources* res = &app.resources();
    s.readFile = [res](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        return res->TryLoadBytes(path);
    };
    s.filePath = [res](std::string_view path) { return res->FullPath(path); };
    auto root = std::make_shared<GRoot>(std::move(s));
    root->SetContentScaleFactor(designWidth, designHeight, ScreenMatchMode::MatchWidthOrHeight);
    std::weak_ptr<GRoot> weak = root;
    auto frameStart = std::make_shared<std::chrono::steady_clock::time_point>();
    const int ui = app.AddFrameHook(engine::FramePhase::Ui, [weak, &app, frameStart](double dt) {
        *frameStart = std::chrono::steady_clock::now();
        auto r = weak.lock();
        if (!r) return;
        TextureCache::Pump();  // pages decoded ahead of need are uploaded before the frame draws
        r->SetScreenSize(app.renderer().width(), app.renderer().height());
        r->ProcessInput(app.input().events());
        r->Update(app.time().deltaTime(), dt);
    });
    const int draw = app.AddFrameHook(engine::FramePhase::Draw, [weak, &app, frameStart](double) {
        auto r = weak.lock();
        if (!r) return;
        r->DrawTree(app.renderer());
        // What the frame leaves of its time goes to the texts of windows about to open.
        if (!TextWarmer::pending()) return;
        const double used =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - *frameStart).count();
        if (used < TextWarmer::kBusyFrameSeconds) TextWarmer::Tick();
    });
    // A playing tween or transition (a delayed one too) keeps the frames coming.
    const int wake = app.AddWakeSource([] {
        return GTween::runningCount() > 0 || Ticker::activeCount() > 0 || TextWarmer::pending()
                   ? 0.0
                   : std::numeric_limits<double>::infinity();
    });
    root->detach_ = [&app, ui, draw, wake] {
        if (engine::App::HasCurrent() && &engine::App::Current() == &app) {
            app.RemoveFrameHook(ui);
            app.RemoveFrameHook(draw);
            app.RemoveWakeSource(wake);
        }
    };
    return root;
}

}  // namespace pebblix::toolkit
