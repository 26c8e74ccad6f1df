#include "app/Game.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AppParam.h"
#include "core/FrameCtrl.h"
#include "core/MainScript.h"
#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "data/BlocksDataManager.h"
#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "data/TableBase.h"
#include "data/TaskManager.h"
#include "engine/log.h"
#include "link/Finger.h"
#include "link/ImgMgr.h"
#include "link/LLLookViewHost.h"
#include "link/LevelMgr.h"
#include "link/ShapeMgr.h"
#include "meta/MainWnd.h"
#include "meta/ShopMgr.h"
#include "platform/SDKUtils.h"
#include "platform/UserSDKMgr.h"
#include "platform/VexUtilsAds.h"
#include "sdk/DesktopNative.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/UIConfig.h"
#include "toolkit/UIPackage.h"
#include "ui/EffectLayer.h"
#include "ui/SaveNotice.h"
#include "ui/StarCollent.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
constexpr float kDesignW = 640, kDesignH = 1136;

float ScaleFor(int w, int h) {
    return std::min(w / kDesignW, h / kDesignH);
}
}  // namespace

std::vector<std::string> Game::DefaultAssetRoots() {
    // An installed game carries its content beside the executable; a build tree uses the baked
    // output over the authored sources.
    if (std::filesystem::is_directory("assets/UI") && std::filesystem::exists("assets/config.json"))
        return {"assets"};
    return {PEBBLIX_GEN_ASSETS, PEBBLIX_SOURCE_ASSETS};
}

bool Game::CheckSize(int width, int height, std::string& error) {
    if (width < kMinSide || height < kMinSide || width > kMaxSide || height > kMaxSide) {
        error =
            "each side must be " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) + " pixels";
        return false;
    }
    if (std::max(width, height) > kMaxAspect * std::min(width, height)) {
        error = "the long side may be at most " + std::to_string(kMaxAspect) + " times the short one";
        return false;
    }
    return true;
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    if (options_.width > 0 || options_.height > 0) {
        std::string why;
        if (!CheckSize(options_.width, options_.height, why)) {
            engine::Log::Error("size " + std::to_string(options_.width) + "x" +
                               std::to_string(options_.height) + " refused (" + why + "); using the default");
            options_.width = options_.height = 0;
        }
    }
    AppParam::ResetForNewRun();
    engine::AppOptions ao;
    ao.headless = options_.headless;
    ao.dataDir = options_.dataDir;
    ao.assetRoots = options_.assetRoots.empty() ? DefaultAssetRoots() : options_.assetRoots;
    ao.seed = options_.seed;
    ao.fixedStep = options_.fixedStep;
    if (options_.width > 0 && options_.height > 0) {
        ao.width = options_.width;
        ao.height = options_.height;
    } else if (options_.headless) {
        ao.width = 640;
        ao.height = 1136;
    }
    app_ = std::make_unique<engine::App>(ao);
    LoadConfig();
    app_->web().SetMaxBody(static_cast<size_t>(
        std::max(1.0, config_.GetDouble("web.maxResponseBytes", engine::Web::kDefaultMaxBody))));
    // The UI tree: input, tweens and transitions in the UI phase of each frame, drawn in the draw phase.
    uiRoot_ = toolkit::GRoot::CreateForApp(*app_, static_cast<int>(kDesignW), static_cast<int>(kDesignH));
    toolkit::UIConfig::playSound = [](const std::string& sound, float volume) {
        SoundManager::PlayClip(sound, 1, volume);
    };

    sdk::DesktopNativeConfig nc;
    nc.notchHeight = config_.GetInt("native.notchHeight", 0);
    nc.notchAnswerDelay = config_.GetDouble("native.notchAnswerDelay", 0.03);
    nc.androidVersion = config_.GetString("native.androidVersion", "33");
    nc.notchAnswer = config_.GetString("native.notchAnswer", "");
    auto native = std::make_unique<sdk::DesktopNative>(app_->nativeQueue(), nc);
    native_ = native.get();
    app_->SetNative(std::move(native));

    MainScript::Steps().loadPlayerData = [] { MyData::Load(); };
    // Saved data that was out of reach at start-up replaces the defaults the game started on.
    PrefsCacheMgr::OnStoreReloaded = [] {
        MyData::Load();
        ImgMgr::InitMaxLv();
        ImgMgr::Open();
        Msg::Send(MsgID::RefashCoin, MyData::CoinNum());
    };
    MainScript::Steps().openCatalogue = [] { ImgMgr::Open(); };
    MainScript::Steps().backgroundClip = [] { return SoundManager::GetClipData("背景"); };
    MainScript::Steps().scaleUi = [this] {
        // The toolkit's scale is the one drawing uses, so offxy and the windows agree with it.
        uiRoot_->SetContentScaleFactor(static_cast<int>(kDesignW), static_cast<int>(kDesignH),
                                       toolkit::ScreenMatchMode::MatchWidthOrHeight);
        AppParam::ContentScale = uiRoot_->contentScaleFactor();
        if (AppParam::ContentScale <= 0) AppParam::ContentScale = 1;
    };
    MainScript::Steps().showSplash = [] { UIUtils::ShowSplash(); };
    // The splash leads to the main window; the developer option "dev.level" (--level N) goes straight
    // into that level instead.
    if (config_.GetInt("dev.level", 0) > 0) {
        MainScript::Steps().showMainWindow = [this] {
            if (LLLookViewHost::inst) LLLookViewHost::inst->Start(config_.GetInt("dev.level", 0));
        };
    } else {
        MainWnd::Install();
    }
    UIRoot::StopFinger = [] { Finger::Stop(); };
    BuildScene();
    VexUtilsAds::Install(*this);
    InstallShop(*this);
}

Game::~Game() {
    // The scene's windows go before the UI tree, and the tree while its renderer is still there.
    app_->scene().Clear();
    uiRoot_.reset();
    app_.reset();
    toolkit::GTween::KillAll();
    toolkit::UIPackage::RemoveAllPackages();
    toolkit::UIConfig::playSound = nullptr;
    // Tables hold clips and texts of this run; the next run loads its own.
    SoundManager::instance().Unload();
    LanguageManager::instance().Unload();
    TaskManager::instance().Unload();
    BlocksDataManager::instance().Unload();
    ImgMgr::ResetCatalogue();
    MainScript::Steps() = {};
    PrefsCacheMgr::OnStoreReloaded = nullptr;
    UIRoot::StopFinger = nullptr;
    UserSDKMgr::inst.reset();
    PoolsMgr::Shutdown();
    AppParam::ResetForNewRun();
}

void Game::LoadConfig() {
    if (auto text = app_->resources().LoadText("config.json")) config_.Merge(*text, "assets/config.json");
    const auto local = std::filesystem::path(app_->dataDir()) / "config.json";
    std::error_code ec;
    if (!app_->dataDir().empty() && std::filesystem::exists(local, ec)) {
        std::ifstream in(local, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        config_.Merge(ss.str(), local.string());
    }
    for (const auto& s : options_.settings) {
        std::string error;
        if (!config_.Set(s, &error)) settingErrors_.push_back(std::move(error));
    }
}

void Game::BuildScene() {
    engine::GameObject& main = app_->scene().CreateObject("main");
    // The cache first, so it goes last and still takes the other components' final writes.
    main.AddComponent<PrefsCacheMgr>();
    main.AddComponent<MainScript>();
    main.AddComponent<Vex::Time::TimeMgr>();
    main.AddComponent<SDKUtils>();
    main.AddComponent<LevelMgr>();
    main.AddComponent<ShapeMgr>();
    if (config_.GetBool("display.frameCtrl", true)) main.AddComponent<FrameCtrl>();
    // The one particle system: advanced in the particle phase, drawn after the UI tree; its images
    // are UI package items ("ui://UtilsPkg/spark").
    auto& effects = main.AddComponent<EffectLayer>();
    effects.particles().SetTextureResolver(&EffectLayer::ResolveUiImage);
    main.AddComponent<StarCollent>();
    main.AddComponent<LLLookViewHost>();
    main.AddComponent<SaveNotice>();
    for (const char* table : {"Sound", "Language", "Task", "BlocksData"})
        TableAsset::AddTo(app_->scene(), table);

    if (!options_.lang.empty()) AppParam::SetLge(options_.lang);
    app_->text().SetLanguageHint(AppParam::Lge());
}

engine::Vec2 Game::DesignToScreen(engine::Vec2 p) const {
    const auto& d = app_->device();
    const float s = ScaleFor(d.screenWidth, d.screenHeight);
    return {(d.screenWidth - kDesignW * s) * 0.5f + p.x * s,
            (d.screenHeight - kDesignH * s) * 0.5f + p.y * s};
}

engine::Vec2 Game::ScreenToDesign(engine::Vec2 p) const {
    const auto& d = app_->device();
    const float s = ScaleFor(d.screenWidth, d.screenHeight);
    return {(p.x - (d.screenWidth - kDesignW * s) * 0.5f) / s,
            (p.y - (d.screenHeight - kDesignH * s) * 0.5f) / s};
}

}  // namespace pebblix
