/*
 * Starts the game in two stages and then ticks a fixed set of windows. Awake sets up the scene
 * object and its audio source; Init, run once, builds the managers, starts the music and runs the
 * injected steps, each of which may be empty. Windows attach themselves through SetTimedWindow,
 * and Update calls those whose callbacks are set and whose existence check passes.
 */
#include "core/MainScript.h"

#include "core/AppParam.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/run_scope.h"

namespace pebblix {

MainScript::MainScript(InitSteps steps, std::vector<MgrCtrl::Factory> managers)
    : steps_(std::move(steps)),
      managers_(std::move(managers)),
      timedWindows_{
          {"MainWnd", nullptr, nullptr},     {"LevelWnd", nullptr, nullptr},
          {"DepositWnd", nullptr, nullptr},  {"FreeCoinsWnd", nullptr, nullptr},
          {"ZhuanPanWnd", nullptr, nullptr},
      } {
    engine::RunScope::AtEnd(&AppParam::ResetForNewRun);
}

void MainScript::SetTimedWindow(const char* name, std::function<bool()> exist,
                                std::function<void(int, float)> update) {
    MainScript* self = inst();
    if (!self) {
        engine::Log::Warn(std::string("MainScript: no start-up component for the timed window ") + name);
        return;
    }
    // string_view compares the text; two const char* would compare addresses.
    for (auto& w : self->timedWindows_)
        if (std::string_view(w.name) == name) {
            w.exist = std::move(exist);
            w.update = std::move(update);
            return;
        }
    engine::Log::Error(std::string("MainScript: no timed window slot named ") + name);
}

MainScript::~MainScript() = default;

void MainScript::Awake() {
    auto& app = engine::App::Current();
    app.time().SetTargetFrameRate(50);
    // Multi-touch is always off in our input layer; the object stays for the whole run.
    gameObject().SetDontDestroyOnLoad(true);
    Source_ = &gameObject().GetAddComponent<engine::AudioSource>();
}

void MainScript::Init() {
    if (initialized_) {
        engine::Log::Warn("MainScript.Init called twice; ignored");
        return;
    }
    initialized_ = true;
    Root_ = std::make_unique<Moonpail::MainRoot>();
    // The factories are moved out, so managers_ is spent after this, one more reason Init may run
    // only once.
    Root_->Init(gameObject(), std::move(managers_));
    // The music first: loading the player data sets this player's volume.
    PlayBg();
    auto& steps = steps_;
    if (steps.loadPlayerData) steps.loadPlayerData();
    if (steps.openCatalogue) steps.openCatalogue();
    if (steps.scaleUi) steps.scaleUi();
    // Has to follow scaleUi, which sets ContentScale. A scale of zero or less counts as 1, so the
    // division below stays defined. With FitHeight 100 and scale 2, the vertical offset gains 50.
    const float s = AppParam::ContentScale > 0 ? AppParam::ContentScale : 1.0f;
    AppParam::offxy = {AppParam::GUIBaseWidth() * 0.5f,
                       AppParam::GUIBaseHeight() * 0.5f + static_cast<float>(AppParam::FitHeight) / s};
    if (steps.showSplash) steps.showSplash();
}

void MainScript::PlayBg() {
    // Awake sets Source_, so a call before it does nothing.
    if (!Source_) return;
    const unsigned clip = steps_.backgroundClip ? steps_.backgroundClip() : 0;
    if (!clip) {
        engine::Log::Warn("MainScript: no background music clip");
        return;
    }
    Source_->SetClip(clip);
    Source_->Play();
    Source_->SetLoop(true);
}

void MainScript::TickTimedWindows(double frameSeconds) {
    // Whole milliseconds with the fraction dropped: 0.0167 s becomes 16.
    const int t1 = static_cast<int>(frameSeconds * 1000);
    for (auto& w : timedWindows_)
        if (w.exist && w.update && w.exist()) w.update(t1, 0);
}

void MainScript::Update() {
    TickTimedWindows(engine::App::Current().time().deltaTime());
}

}  // namespace pebblix
