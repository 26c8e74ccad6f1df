/*
 * Builds one run of the game and takes it down again. The constructor turns the options into an
 * engine app, merges the configuration through that app, and then wires native layer, scene,
 * windows, game services and store from the merged values. Most of the wiring is callbacks: lower
 * layers ask for a window by name or call a static hook, and the lambda set here reaches the
 * window. Start-up steps and managers are handed to MainScript as functions, so they are only
 * described here. The order matters throughout, since later stages use the app, native pointer and
 * user SDK made by earlier ones.
 */
#include "app/Game.h"
#include "build_paths.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "blocks/Els1010.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "core/AppParam.h"
#include "core/FrameCtrl.h"
#include "core/MainScript.h"
#include "core/MessageCenter.h"
#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "core/ShaderUtils.h"
#include "core/TimeMgr.h"
#include "data/BlocksDataManager.h"
#include "data/LanguageManager.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "data/TableBase.h"
#include "data/TaskManager.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "engine/perf.h"
#include "link/LLLookViewHost.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"
#include "meta/AutoBrightness.h"
#include "meta/DepositWnd.h"
#include "meta/GoodWnd.h"
#include "meta/MainWnd.h"
#include "meta/PauseMgr.h"
#include "meta/PhbMrg.h"
#include "meta/PhbWnd.h"
#include "meta/SettingWnd.h"
#include "meta/ShopMgr.h"
#include "meta/ShopWnd.h"
#include "meta/StopMgr.h"
#include "meta/TaskWnd.h"
#include "meta/ThemeWnd.h"
#include "meta/TipWnd.h"
#include "meta/TipsWnd.h"
#include "meta/UnlockWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/AdsCtrl.h"
#include "platform/AnalyseMgr.h"
#include "platform/AnalyseUtils.h"
#include "platform/BillingData.h"
#include "platform/DownloadJson.h"
#include "platform/LogCollect.h"
#include "platform/LogMgr.h"
#include "platform/Phb.h"
#include "platform/SDKUtils.h"
#include "platform/UserSDKMgr.h"
#include "platform/VexUtilsAds.h"
#include "sdk/Analytics.h"
#include "sdk/DesktopNative.h"
#include "sdk/LocalGameServices.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/UIConfig.h"
#include "toolkit/UIPackage.h"
#include "ui/BeizerMgr.h"
#include "ui/ConsentWnd.h"
#include "ui/EffectLayer.h"
#include "ui/Finger.h"
#include "ui/SaveNotice.h"
#include "ui/SoundMgr.h"
#include "ui/StarCollent.h"
#include "ui/UIPkgMgr.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
constexpr float kDesignW = engine::kDesignWidth, kDesignH = engine::kDesignHeight;

// Takes the smaller of the two ratios so the whole design area fits on the screen. If the width
// would allow a scale of 1.5 and the height 2.0, the result is 1.5 and the spare height is left
// over, which the two conversion methods split evenly between both sides.
float ScaleFor(int w, int h) {
    return std::min(w / kDesignW, h / kDesignH);
}

// A wall clock that starts at a chosen moment and runs with the app's own (virtual, headless) time,
// so a scripted run can cross midnight in seconds.
class RunClock final : public engine::Clock {
  public:
    // Keeps a reference to the app's time and not a copy, so the clock moves with it; the time
    // object has to live as long as the clock does.
    RunClock(const engine::Time& time, double startMs) : time_(time), startMs_(startMs) {}
    // Seconds become milliseconds before they are added: a start of 1,000,000 ms and 2.5 s of
    // running give 1,002,500.
    double NowUnixMs() const override { return startMs_ + time_.realtimeSinceStartup() * 1000.0; }

  private:
    const engine::Time& time_;
    double startMs_;
};
}  // namespace

// Both test paths are relative, so they are resolved against the process's current directory. The
// UI folder and the config file must both be present; with just one of them the two build-tree
// roots are returned.
std::vector<std::string> Game::DefaultAssetRoots() {
    // An installed game carries its content beside the executable; a build tree uses the baked
    // output over the authored sources.
    if (std::filesystem::is_directory("assets/UI") && std::filesystem::exists("assets/config.json"))
        return {"assets"};
    return {PEBBLIX_GEN_ASSETS, PEBBLIX_SOURCE_ASSETS};
}

// The limits are inclusive. `error` is written only when the size is refused, so a caller should
// read it only after a false result.
bool Game::CheckSize(int width, int height, std::string& error) {
    if (width < kMinSide || height < kMinSide || width > kMaxSide || height > kMaxSide) {
        error =
            "each side must be " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) + " pixels";
        return false;
    }
    // Comparing the longer side with a multiple of the shorter one treats portrait and landscape
    // alike. With a limit of 3, for instance, 900x300 and 300x900 pass while 901x300 is refused.
    if (std::max(width, height) > kMaxAspect * std::min(width, height)) {
        error = "the long side may be at most " + std::to_string(kMaxAspect) + " times the short one";
        return false;
    }
    return true;
}

// The order of the stages is binding: the app needs its options, the configuration needs the app's
// resources and data directory, and everything after that reads the configuration. Values in
// AppOptions are therefore fixed before any config file is read and can come only from
// GameOptions.
Game::Game(GameOptions options) : options_(std::move(options)) {
    // One positive side is enough to trigger the check, so a half-given size such as 800x-1 is
    // logged as an error instead of being quietly passed over. With neither side positive there is
    // nothing to check and the default applies.
    if (options_.width > 0 || options_.height > 0) {
        std::string why;
        if (!CheckSize(options_.width, options_.height, why)) {
            engine::Log::Error("size " + std::to_string(options_.width) + "x" +
                               std::to_string(options_.height) + " refused (" + why + "); using the default");
            // Both sides are zeroed, so the size test below fails and the run takes the same path
            // as one started without a size.
            options_.width = options_.height = 0;
        }
    }
    // AppParam is static and outlives a Game, so it is put back before this run writes its own
    // language and content scale into it.
    AppParam::ResetForNewRun();
    engine::AppOptions ao;
    ao.headless = options_.headless;
    ao.dataDir = options_.dataDir;
    ao.assetRoots = options_.assetRoots.empty() ? DefaultAssetRoots() : options_.assetRoots;
    ao.seed = options_.seed;
    ao.fixedStep = options_.fixedStep;
    // Three cases: a given size wins, a headless run without one gets exactly the design size, and
    // a windowed run without one leaves the AppOptions defaults alone.
    if (options_.width > 0 && options_.height > 0) {
        ao.width = options_.width;
        ao.height = options_.height;
    } else if (options_.headless) {
        ao.width = engine::kDesignWidth;
        ao.height = engine::kDesignHeight;
    }
    app_ = std::make_unique<engine::App>(ao);
    LoadConfig();
    // Only a positive start replaces the app's clock; a missing key or 0 keeps it. The swap comes
    // before the scene is built, so components are created with the chosen clock in place.
    if (const double start = config_.GetDouble("dev.clockStartMs", 0); start > 0)
        app_->SetClock(std::make_unique<RunClock>(app_->time(), start));
    // The floor of 1 is applied before the cast, because a negative double cannot be converted to
    // an unsigned size. A configured -5 ends up as a limit of 1 byte.
    app_->web().SetMaxBody(static_cast<size_t>(
        std::max(1.0, config_.GetDouble("web.maxResponseBytes", engine::Web::kDefaultMaxBody))));
    engine::StartupTrace::Mark("config");
    // The UI tree: input, tweens and transitions in the UI phase of each frame, drawn in the draw phase.
    uiRoot_ = toolkit::GRoot::CreateForApp(*app_, static_cast<int>(kDesignW), static_cast<int>(kDesignH));
    // This hook is static and captures nothing, so it holds no pointer to this Game.
    toolkit::UIConfig::playSound = [](const std::string& sound, float volume) {
        SoundManager::PlayClip(sound, 1, volume);
    };

    sdk::DesktopNativeConfig nc;
    nc.notchHeight = config_.GetInt("native.notchHeight", 0);
    nc.notchAnswerDelay = config_.GetDouble("native.notchAnswerDelay", 0.03);
    nc.androidVersion = config_.GetString("native.androidVersion", "33");
    // "--set native.androidVersion=23" reads as a number.
    if (const auto* v = config_.Find("native.androidVersion"); v && v->is_number_integer())
        nc.androidVersion = std::to_string(v->get<int>());
    nc.notchAnswer = config_.GetString("native.notchAnswer", "");
    // The three parts are joined with bars: a key "abc" with no other settings gives
    // "1|abc|desktop". Without a key the field keeps its default.
    if (const auto key = config_.GetString("analytics.appKey"); !key.empty())
        nc.analyticsInfo = config_.GetString("analytics.sign", "1") + "|" + key + "|" +
                           config_.GetString("analytics.channel", "desktop");
    nc.deviceIdAnswer = config_.GetString("native.deviceIdAnswer", "");
    nc.countryCode = config_.GetString("native.countryCode", "");
    nc.dataDir = app_->dataDir();
    nc.consent = config_.GetString("native.consent", "ask");
    nc.storeUrl = config_.GetString("native.storeUrl", "");
    auto native = std::make_unique<sdk::DesktopNative>(app_->nativeQueue(), nc);
    // The raw pointer is taken before ownership moves to the app. It is used for the dialog hooks
    // below and again in InstallStore, and is valid only while the app holds the object.
    native_ = native.get();
    app_->SetNative(std::move(native));
    // The desktop's native part draws its dialogs and the dimming in the game's window.
    native_->SetConsentDialog([](const std::string& privacyUrl, std::function<void(std::string)> answer) {
        ConsentWnd::Ask(privacyUrl, std::move(answer));
    });
    native_->SetBrightnessOverlay([](float v) { BrightnessOverlay::Set(v); });
    native_->SetAppOpenAd([] { VexUtilsAds::ShowAppOpen(); });
    // The setting says offline and the device field says reachable, hence the negation; without
    // the setting the device counts as online.
    app_->mutableDevice().internetReachable = !config_.GetBool("native.offline", false);
    // These statics are filled in before BuildScene adds the SDKUtils component.
    SDKUtils::Variant = config_.GetString("native.platform", "android");
    IOSUtils::AppId_ = config_.GetString("native.iosAppId", "");
    IOSUtils::AnalyticsKey_ = config_.GetString("analytics.appKey", "");

    userSdk_ = std::make_unique<UserSDKMgr>();
    // The empty case is handled apart because joining an empty directory with the file name would
    // give a relative path, and the log would land in the current directory.
    analytics_ = std::make_unique<sdk::DesktopAnalytics>(
        app_->dataDir().empty() ? std::string()
                                : (std::filesystem::path(app_->dataDir()) / "analytics.jsonl").string());
    // JSON object keys are text while the ids are stored by number, so each key is parsed: "7":
    // "abc" is stored under 7. An id that is not a string, or a key that does not begin with a
    // number, costs only that entry and a warning.
    if (const auto* ids = config_.Find("gameServices.achievements"); ids && ids->is_object())
        for (const auto& [type, id] : ids->items()) {
            int t = 0;
            if (id.is_string() &&
                std::from_chars(type.data(), type.data() + type.size(), t).ec == std::errc())
                userSdk_->achievementIds[t] = id.get<std::string>();
            else
                engine::Log::Warn("gameServices.achievements: entry " + type + " skipped");
        }
    // Adds the scene's components, TaskMgr among them, whose instance is looked up further down to
    // attach the goal callback.
    BuildScene();
    // Windows below the meta layer open these by name.
    services_.Register("ThemeWnd", [](const WindowRequest& r) { ThemeWnd::Open(r.done, r.index); });
    services_.Register("UnlockWnd", [](const WindowRequest& r) { UnlockWnd::Open(r.text, r.done); });
    services_.Register("TaskWnd", [](const WindowRequest& r) {
        // A page number of 0 or more opens that page, and a negative one means no particular page:
        // 2 calls ShowPage(2), -1 calls Show().
        if (TaskWnd* w = TaskWnd::Instance(); w && w->Wnd()) r.index >= 0 ? w->ShowPage(r.index) : w->Show();
    });
    services_.Register("TipsWnd", [](const WindowRequest&) { TipsWnd::Instance()->Show(); });
    services_.Register("GoodWnd", [](const WindowRequest&) { GoodWnd::Offer(); });
    SettingWnd::PrivacyUrl = config_.GetString("privacyUrl", "");
    SettingWnd::FeedbackEmail = config_.GetString("feedbackEmail", "");
    if (TaskMgr* tasks = TaskMgr::inst())
        tasks->onGoalReached = [](int lv, TaskType type) {
            if (TipWnd* tip = TipWnd::inst(); tip && tip->Wnd()) tip->ShowTip(lv, type);
        };
    services_.Register("DepositWnd", [](const WindowRequest&) { DepositWnd::Instance()->Show(); });
    services_.Register("MainWnd", [](const WindowRequest&) {
        // Also after a run that went straight into a level: the main window is made on first use.
        if (MainWnd* w = MainWnd::Instance(); w && w->Wnd()) w->Show();
    });
    services_.background = [] {
        // The selection is checked against both ends of the table before it is used as an index,
        // so a value such as kBgCount gives -1 and not a read past the end.
        const int s = ImgMgr::SelectBg_;
        return s >= 0 && s < ImgMgr::kBgCount ? ImgMgr::BgIndex_[s] : -1;
    };
    MainWnd::Install();
    FreeCoinsWnd::Install();
    ZhuanPanWnd::Install();
    RawardWnd::Install();
    services_.stopFinger = [] { Finger::Stop(); };
    // Needs userSdk_, which receives the finished service, just as InstallStore below needs
    // native_.
    InstallGameServices();
    VexUtilsAds::Install(*app_, config_);
    InstallStore();
    engine::StartupTrace::Mark("scene");
}

// Only collects functions; MainScript runs them later. The choice of first screen is made now from
// the configuration, so changing a dev setting afterwards has no effect. One step captures `this`,
// so the Game must still exist when the steps run.
MainScript::InitSteps Game::StartupSteps() {
    MainScript::InitSteps steps;
    steps.loadPlayerData = [] {
        engine::StartupTrace::Mark("managers");
        MyData::Load();
        engine::StartupTrace::Mark("player-data");
    };
    // Saved data that was out of reach at start-up replaces the defaults the game started on.
    PrefsCacheMgr::OnStoreReloaded = [] {
        MyData::Load();
        ImgMgr::InitMaxLv();
        ImgMgr::Open();
        // Sent last, so the message carries the coin count that was just loaded and not the
        // default one.
        Msg::Send(MsgID::RefashCoin, MyData::CoinNum());
    };
    // The hook is static, so it is cleared at the end of the run and cannot fire into a later one.
    engine::RunScope::AtEnd([] { PrefsCacheMgr::OnStoreReloaded = nullptr; });
    steps.openCatalogue = [] { ImgMgr::Open(); };
    steps.backgroundClip = [] { return SoundManager::GetClipData("背景"); };
    steps.scaleUi = [this] {
        // The toolkit's scale is the one drawing uses, so offxy and the windows agree with it.
        uiRoot_->SetContentScaleFactor(static_cast<int>(kDesignW), static_cast<int>(kDesignH),
                                       toolkit::ScreenMatchMode::MatchWidthOrHeight);
        AppParam::ContentScale = uiRoot_->contentScaleFactor();
        // Guards the readers of ContentScale: a factor of zero or below is replaced by 1, so they
        // get a positive number.
        if (AppParam::ContentScale <= 0) AppParam::ContentScale = 1;
    };
    steps.showSplash = [] {
        if (auto* sdk = SDKUtils::inst()) sdk->SetAbOpen(true);
        engine::StartupTrace::Mark("splash");
        UIUtils::ShowSplash();
        MainWnd::WarmAhead();
    };
    // The splash leads to the main window; the developer options "dev.blocks" (--blocks) and "dev.level"
    // (--level N) go straight into the block game or that link level instead.
    if (config_.GetBool("dev.blocks", false)) {
        // The block option is tested first and wins when a level is given too. The skip flag is
        // static, so it is switched back at the end of the run; otherwise the next run in the same
        // process would also start without the guide.
        ELS::Guide::Skip = true;
        engine::RunScope::AtEnd([] { ELS::Guide::Skip = false; });
        steps.showMainWindow = [] { Msg::Send(MsgID::Start1010AddOne); };
    } else if (const int level = config_.GetInt("dev.level", 0); level > 0) {
        // `level` is captured by value because the local is gone by the time the step runs. A
        // level of 0 or below falls through to the main window.
        steps.showMainWindow = [level] {
            // The host is looked up when the step runs, since BuildScene adds that component only
            // after this method has returned.
            if (LLLookViewHost::inst()) LLLookViewHost::inst()->Start(level);
            engine::StartupTrace::Mark("level");
        };
    } else {
        steps.showMainWindow = [] {
            if (MainWnd* w = MainWnd::Instance(); w && w->Wnd()) w->Show();
            engine::StartupTrace::Mark("main-window");
        };
    }
    return steps;
}

// Returns factories, not objects, so no manager is constructed until the receiver calls its entry,
// and the list order is available as the creation order.
std::vector<MgrCtrl::Factory> Game::Managers() {
    // The fixed order: the message center first, the block game last.
    return {
        [] { return std::make_unique<MessageCenter>(); },
        [] { return std::make_unique<UIRoot>(); },
        [] { return std::make_unique<UIPkgMgr>(); },
        [] { return std::make_unique<AdsCtrl>(); },
        [] { return std::make_unique<Moonpail::ShaderUtils>(); },
        [] { return std::make_unique<AnalyseMgr>(); },
        [] { return std::make_unique<VexCommon::LogMgr>(); },
        [] { return std::make_unique<StopMgr>(); },
        [] { return std::make_unique<BeizerMgr>(); },
        [] { return std::make_unique<Moonpail::ShopMgr>(); },
        [] { return std::make_unique<Moonpail::PauseMgr>(); },
        [] { return std::make_unique<SoundMgr>(); },
        [] { return std::make_unique<PhbMrg>(); },
        [] { return std::make_unique<Els1010>(); },
    };
}

// The board ids and static hooks are set before the check for disabled services, so the code that
// reads them finds the configured values either way. Only the local service and its seed players
// depend on that check.
void Game::InstallGameServices() {
    const std::string level = config_.GetString("gameServices.leaderboardLevel", "");
    const std::string blocks = config_.GetString("gameServices.leaderboardBlocks", "");
    ElsParams::PhbId = blocks;
    PhbMrg::BlocksBoard = blocks;
    PhbWnd::LevelBoard = level;
    PhbWnd::BlocksBoard = blocks;
    Phb::LevelBoard = level;
    // Evaluated on each call, so it gives the best level at that moment and not the one at
    // start-up.
    Phb::bestLevel = [] { return static_cast<int64_t>(ImgMgr::MaxLv()); };
    Phb::showBeyond = [](int rank) {
        if (TipWnd* tip = TipWnd::inst(); tip && tip->Wnd())
            tip->ShowTip(FormatText(LgeLib::beyond.Current(), std::to_string(rank)));
    };
    // Only the two function hooks are cleared here; the board ids are plain strings that the next
    // run overwrites.
    engine::RunScope::AtEnd([] {
        Phb::bestLevel = nullptr;
        Phb::showBeyond = nullptr;
    });
    if (!config_.GetBool("gameServices.enabled", true)) return;  // a game without an account

    sdk::LocalGameServicesConfig gs;
    gs.signInEnabled = config_.GetBool("gameServices.signIn", true);
    gs.playerName = config_.GetString("gameServices.playerName", gs.playerName);
    // An entry needs only a string id; the rest is optional. {"id": "a", "level": 12} gives a
    // player named "a" with the single score 12 on the level board. Scores must be whole numbers
    // in the JSON: 12.5 is ignored and the player is still added.
    if (const auto* seeds = config_.Find("gameServices.seedEntries"); seeds && seeds->is_array())
        for (const auto& e : *seeds) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) {
                engine::Log::Warn("gameServices.seedEntries: an entry without an id skipped");
                continue;
            }
            sdk::SeedPlayer p;
            p.id = e["id"].get<std::string>();
            p.name = e.value("name", p.id);
            if (e.contains("level") && e["level"].is_number_integer())
                p.scores[level] = e["level"].get<int64_t>();
            if (e.contains("blocks") && e["blocks"].is_number_integer())
                p.scores[blocks] = e["blocks"].get<int64_t>();
            gs.seeds.push_back(std::move(p));
        }
    engine::App* app = app_.get();
    // Captures the app pointer rather than `this`, so a call needs the app to be alive. It is
    // passed on twice by copy, to the local services and to ArcadeSDK.
    auto later = [app](double seconds, std::function<void()> fn) {
        app->DelayedCall(seconds, std::move(fn));
    };
    auto services = std::make_unique<sdk::LocalGameServices>(app_->store(), std::move(gs), later);
    services->onShowLeaderboards = [] { PhbWnd::Open(); };
    services->onShowAchievements = [] {
        if (TaskWnd* t = TaskWnd::Instance(); t && t->Wnd()) t->ShowPage(0);
    };
    // Must stay after the two callbacks are assigned, because `services` is empty once it has been
    // moved.
    userSdk_->SetUserSDK(std::make_unique<ArcadeSDK>(std::move(services), later));
}

// One product list feeds two places: BillingData learns which ids exist, and the native store gets
// ids with prices. An entry without a string id is skipped with a warning and the others are kept.
void Game::InstallStore() {
    sdk::DesktopStoreConfig store;
    if (const auto* list = config_.Find("store.products"); list && list->is_array()) {
        for (const auto& p : *list) {
            if (!p.is_object() || !p.contains("id") || !p["id"].is_string()) {
                engine::Log::Warn("store.products: an entry without an id skipped");
                continue;
            }
            // A missing or non-text price becomes an empty string, so the product is still offered
            // for sale by id.
            std::string price =
                p.contains("price") && p["price"].is_string() ? p["price"].get<std::string>() : "";
            store.products.push_back({p["id"].get<std::string>(), std::move(price)});
        }
    }
    store.initOk = config_.GetBool("store.testInitOk", true);
    store.failPurchases = config_.GetBool("store.testFail", false);
    store.answerDelay = config_.GetDouble("store.testAnswerSeconds", 0.2);

    // The list is static, so it is emptied first, or products from an earlier run would remain. It
    // is filled before `store` is moved into the native layer below.
    BillingData::configured.clear();
    for (const auto& p : store.products) BillingData::configured.push_back(p.id);

    if (auto* native = native_) {
        native->ConfigureStore(std::move(store));
        // The purchase question is answered later, from the window's callback, so the lambdas hold
        // the native pointer by value instead of referring to a local.
        native->SetConfirm([native](const std::string& sku, const std::string& price) {
            TestStoreWnd::Ask(sku, price, [native](bool buy) { native->AnswerPurchase(buy); });
        });
    }
    UIUtils::ShowShopWnd = [] { ShopWnd::Instance()->Show(); };
}

Game::~Game() {
    // The scene's windows go before the UI tree, and the tree while its renderer is still there.
    app_->scene().Clear();
    uiRoot_.reset();
    // The app owns the native layer, so native_ must not be used after this.
    app_.reset();
    // What is left of the run (tables, catalogue, pools, tweens) goes with `run_`, last.
}

// Three layers are applied in turn: the shipped file, the player's own file in the data directory,
// and the settings given for this run, which come last so that they have the final word. Each
// layer may be absent.
void Game::LoadConfig() {
    if (auto text = app_->resources().LoadText("config.json")) config_.Merge(*text, "assets/config.json");
    const auto local = std::filesystem::path(app_->dataDir()) / "config.json";
    std::error_code ec;
    // The directory test is needed because an empty one would make `local` plain "config.json",
    // found in the current directory. The error-code form of exists() reports an unreadable path
    // as absent instead of throwing.
    if (!app_->dataDir().empty() && std::filesystem::exists(local, ec)) {
        std::ifstream in(local, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        config_.Merge(ss.str(), local.string());
    }
    for (const auto& s : options_.settings) {
        std::string error;
        // A malformed setting does not stop the start; its message is kept and the remaining
        // settings are still applied.
        if (!config_.Set(s, &error)) settingErrors_.push_back(std::move(error));
    }
}

// The order in which components are added is part of the design here, as the notes below explain,
// so a new one should be placed with care and not simply appended.
void Game::BuildScene() {
    engine::GameObject& main = app_->scene().CreateObject("main");
    // The cache first, so it goes last and still takes the other components' final writes.
    main.AddComponent<PrefsCacheMgr>();
    main.AddComponent<MainScript>(StartupSteps(), Managers());
    main.AddComponent<Vex::Time::TimeMgr>();
    main.AddComponent<SDKUtils>();
    ServerHosts hosts;
    hosts.stats = config_.GetString("servers.statsHost");
    hosts.log = config_.GetString("servers.logHost");
    // Converted after the multiplication, so fractions of a second survive: 2.5 becomes 2500 ms.
    hosts.timeoutMs = static_cast<int>(config_.GetDouble("servers.timeoutSeconds", 10) * 1000);
    main.AddComponent<DownloadJson>(std::move(hosts));
    main.AddComponent<AnalyseUtils>();
    main.AddComponent<LogCollect>();
    main.AddComponent<LevelMgr>();
    main.AddComponent<ShapeMgr>();
    if (config_.GetBool("display.frameCtrl", true)) main.AddComponent<FrameCtrl>();
    // After the frame controller, so the dimmed frame rate is the one that holds.
    main.AddComponent<AutoBrightness>();
    // The one particle system: advanced in the particle phase, drawn after the UI tree; its images
    // are UI package items ("ui://UtilsPkg/spark").
    auto& effects = main.AddComponent<EffectLayer>();
    effects.particles().SetTextureResolver(&EffectLayer::ResolveUiImage);
    main.AddComponent<StarCollent>();
    main.AddComponent<LLLookViewHost>();
    main.AddComponent<SaveNotice>();
    for (const char* table : {"Sound", "Language", "Task", "BlocksData"})
        TableAsset::AddTo(app_->scene(), table);
    // After the tables it reads its definitions from.
    main.AddComponent<TaskMgr>();

    // An explicit language overrides the current one; an empty option leaves it. The text hint on
    // the next line is set afterwards so that it follows whichever language won.
    if (!options_.lang.empty()) AppParam::SetLge(options_.lang);
    app_->text().SetLanguageHint(AppParam::Lge());
}

// Scales the point and shifts it by half the unused space, which centres the design area. If the
// screen is 1000 wide and the scaled design 600, the margin is 200, so a design x of 0 lands on
// pixel 200.
engine::Vec2 Game::DesignToScreen(engine::Vec2 p) const {
    const auto& d = app_->device();
    const float s = ScaleFor(d.screenWidth, d.screenHeight);
    return {(d.screenWidth - kDesignW * s) * 0.5f + p.x * s,
            (d.screenHeight - kDesignH * s) * 0.5f + p.y * s};
}

// The exact inverse: the margin is removed first, then the scale. Points in the margins are not
// clamped: with a margin of 200 and a scale of 0.5, pixel 100 gives -200, so callers can get
// values outside the design area.
engine::Vec2 Game::ScreenToDesign(engine::Vec2 p) const {
    const auto& d = app_->device();
    const float s = ScaleFor(d.screenWidth, d.screenHeight);
    return {(p.x - (d.screenWidth - kDesignW * s) * 0.5f) / s,
            (p.y - (d.screenHeight - kDesignH * s) * 0.5f) / s};
}

}  // namespace pebblix
