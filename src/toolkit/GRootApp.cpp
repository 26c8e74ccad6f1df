// Kept apart from GRoot.cpp so that programs using the toolkit without an app (tests, tools) do not
// pull in the app and its services.
#include <limits>

#include "engine/app.h"
#include "engine/run_scope.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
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
    });
    UIServices s;
    s.renderer = &app.renderer();
    s.text = &app.text();
    engine::Resources* res = &app.resources();
    s.readFile = [res](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        if (!res->Exists(path)) return std::nullopt;
        return res->LoadBytes(path);
    };
    auto root = std::make_shared<GRoot>(std::move(s));
    root->SetContentScaleFactor(designWidth, designHeight, ScreenMatchMode::MatchWidthOrHeight);
    std::weak_ptr<GRoot> weak = root;
    const int ui = app.AddFrameHook(engine::FramePhase::Ui, [weak, &app](double dt) {
        auto r = weak.lock();
        if (!r) return;
        TextureCache::Pump();  // pages decoded ahead of need are uploaded before the frame draws
        r->SetScreenSize(app.renderer().width(), app.renderer().height());
        r->ProcessInput(app.input().events());
        r->Update(app.time().deltaTime(), dt);
    });
    const int draw = app.AddFrameHook(engine::FramePhase::Draw, [weak, &app](double) {
        if (auto r = weak.lock()) r->DrawTree(app.renderer());
    });
    // A playing tween or transition (a delayed one too) keeps the frames coming.
    const int wake = app.AddWakeSource([] {
        return GTween::runningCount() > 0 || Ticker::activeCount() > 0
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
