#include "core/MainScript.h"

#include "core/AppParam.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/SDKUtils.h"
#include "platform/UserSDKMgr.h"

namespace pebblix {

std::vector<MainScript::TimedWindow>& MainScript::TimedWindows() {
    static std::vector<TimedWindow> windows = {
        {"MainWnd", nullptr, nullptr},     {"LevelWnd", nullptr, nullptr},
        {"DepositWnd", nullptr, nullptr},  {"FreeCoinsWnd", nullptr, nullptr},
        {"ZhuanPanWnd", nullptr, nullptr},
    };
    return windows;
}

void MainScript::SetTimedWindow(const char* name, std::function<bool()> exist,
                                std::function<void(int, float)> update) {
    for (auto& w : TimedWindows())
        if (std::string_view(w.name) == name) {
            w.exist = std::move(exist);
            w.update = std::move(update);
            return;
        }
    engine::Log::Error(std::string("MainScript: no timed window slot named ") + name);
}

MainScript::InitSteps& MainScript::Steps() {
    static InitSteps steps;
    return steps;
}

MainScript::~MainScript() {
    if (inst == this) inst = nullptr;
}

void MainScript::Awake() {
    auto& app = engine::App::Current();
    app.time().SetTargetFrameRate(50);
    // Multi-touch is always off in our input layer; the object stays for the whole run.
    gameObject().SetDontDestroyOnLoad(true);
    inst = this;
    Source_ = &gameObject().GetAddComponent<engine::AudioSource>();
    UserSDKMgr::Create();
}

void MainScript::Init() {
    if (initialized_) {
        engine::Log::Warn("MainScript.Init called twice; ignored");
        return;
    }
    initialized_ = true;
    Root_ = std::make_unique<Moonpail::MainRoot>();
    Root_->Init(gameObject());
    // The music first: loading the player data sets this player's volume.
    PlayBg();
    auto& steps = Steps();
    if (steps.loadPlayerData) steps.loadPlayerData();
    if (steps.openCatalogue) steps.openCatalogue();
    if (steps.scaleUi) steps.scaleUi();
    const float s = AppParam::ContentScale > 0 ? AppParam::ContentScale : 1.0f;
    AppParam::offxy = {AppParam::GUIBaseWidth() * 0.5f,
                       AppParam::GUIBaseHeight() * 0.5f + static_cast<float>(AppParam::FitHeight) / s};
    if (auto* sdk = SDKUtils::inst()) sdk->SetAbOpen(true);
    if (steps.showSplash) steps.showSplash();
}

void MainScript::PlayBg() {
    if (!Source_) return;
    const unsigned clip = Steps().backgroundClip ? Steps().backgroundClip() : 0;
    if (!clip) {
        engine::Log::Warn("MainScript: no background music clip");
        return;
    }
    Source_->SetClip(clip);
    Source_->Play();
    Source_->SetLoop(true);
}

void MainScript::TickTimedWindows(double frameSeconds) {
    const int t1 = static_cast<int>(frameSeconds * 1000);
    for (auto& w : TimedWindows())
        if (w.exist && w.update && w.exist()) w.update(t1, 0);
}

void MainScript::Update() {
    TickTimedWindows(engine::App::Current().time().deltaTime());
}

}  // namespace pebblix
