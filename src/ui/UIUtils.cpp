/*
 * Implements a counted lock on touch input, screen placement, coin flights, the start-up splash
 * and small button and slider bindings. A lock is a token that points weakly at a shared counter:
 * the first token turns touch off on the root and the last one destroyed turns it on again. A coin
 * flight holds such a lock while a tween moves the coin, and drops it before it runs the caller's
 * action. The splash plays one transition and then hands over to the main window; its early exits
 * use the same hand-over, so start-up goes on when a package or component is missing.
 */
#include "ui/UIUtils.h"

#include <array>

#include "core/AppParam.h"
#include "core/MainScript.h"
#include "core/PoolsMgr.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GSlider.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/TextureCache.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/Effects.h"
#include "ui/UIRoot.h"
#include "ui/UIServices.h"

namespace pebblix {

using toolkit::GComponent;
using toolkit::GObject;
using toolkit::GObjectPtr;
using toolkit::GRoot;

namespace {

// Lock count of the current run; tokens of an earlier run hold an expired pointer.
std::shared_ptr<int>& LockCount() {
    static std::shared_ptr<int> count = std::make_shared<int>(0);
    return count;
}

// Its destructor runs when the last copy of a lock goes. An expired pointer means ResetTouchLocks
// has swapped the counter since, so nothing is changed. With two live tokens the count goes 2, 1,
// 0, and only the last step turns touch on.
struct TouchLockToken {
    std::weak_ptr<int> count;
    ~TouchLockToken() {
        auto c = count.lock();
        if (!c || *c <= 0) return;
        if (--*c == 0)
            if (GRoot* root = GRoot::inst()) root->SetTouchable(true);
    }
};

// The index of a name here is also the index of its function in GoldPos, so both arrays must keep
// the same length and order.
constexpr std::array<const char*, 3> kGoldPosOrder = {"GameOverWnd", "RawardWnd", "MainWnd"};

std::array<UIUtils::GoldPosFn, 3>& GoldPos() {
    static std::array<UIUtils::GoldPosFn, 3> fns;
    return fns;
}

// Held weakly, so this reference does not keep the splash alive once its parent lets it go.
std::weak_ptr<GObject>& SplashRef() {
    static std::weak_ptr<GObject> splash;
    return splash;
}

bool OnScreen(const GObject* o) {
    return o && !o->isDisposed() && o->onStage();
}

// The centre of a coin button's "icon" child in root coordinates, when `wnd` has such a button.
std::optional<engine::Vec2> CoinIconOf(GComponent* wnd) {
    if (!OnScreen(wnd)) return std::nullopt;
    // The first name that yields a component wins. An icon of 40 by 40 gives the local point (20,
    // 20), which is then transformed; a button without an icon uses its own centre.
    for (const char* name : {"CoinBtn", "_CoinBtn"}) {
        GObject* btn = wnd->GetChild(name);
        if (!btn || !btn->asCom()) continue;
        GObject* icon = btn->asCom()->GetChild("icon");
        const engine::Vec2 c = icon ? icon->TransformPoint({icon->width() / 2, icon->height() / 2}, nullptr)
                                    : btn->TransformPoint({btn->width() / 2, btn->height() / 2}, nullptr);
        return c;
    }
    return std::nullopt;
}

void PlayCoinSound() {
    SoundManager::PlayClip(UIUtils::kCoinSound);
}

}  // namespace

UIUtils::TouchLock UIUtils::LockTouch() {
    auto& count = LockCount();
    // Only the step from 0 to 1 touches the root; further locks just raise the count.
    if (++*count == 1)
        if (GRoot* root = GRoot::inst()) root->SetTouchable(false);
    auto token = std::make_shared<TouchLockToken>();
    token->count = count;
    return token;
}

int UIUtils::TouchLockCount() {
    return *LockCount();
}

void UIUtils::ResetTouchLocks() {
    // A new counter, rather than a zero written into the old one, expires the pointers in old
    // tokens, so their late destruction cannot lower the new count.
    LockCount() = std::make_shared<int>(0);
}

void UIUtils::PlaceFullScreen(GObject* wnd) {
    if (!wnd) return;
    const float w = static_cast<float>(AppParam::GUIBaseWidth());
    const float h = static_cast<float>(AppParam::GUIBaseHeight());
    if (w <= 0 || h <= 0) {
        // The screen is not settled yet (a window made before start-up): the whole root.
        wnd->MakeFullScreen();
        wnd->SetPivot(0, 0, false);
        wnd->SetXY(0, 0);
        return;
    }
    // Centred on offxy, the window covers the screen below the notch.
    wnd->SetSize(w, h);
    wnd->SetPivot(0.5f, 0.5f, true);
    wnd->SetXY(AppParam::offxy.x, AppParam::offxy.y);
}

void UIUtils::SetGoldPos(std::string_view window, GoldPosFn fn) {
    for (size_t i = 0; i < kGoldPosOrder.size(); ++i)
        if (window == kGoldPosOrder[i]) {
            GoldPos()[i] = std::move(fn);
            return;
        }
    engine::Log::Error("UIUtils: no coin target slot named " + std::string(window));
}

engine::Vec2 UIUtils::Pos(GComponent* wnd) {
    // An empty slot, or a function that answers nothing, passes on to the next one, so a
    // registered window that does not exist now does not hide the later targets.
    for (const auto& fn : GoldPos())
        if (fn)
            if (auto p = fn(wnd)) return *p;
    if (auto p = CoinIconOf(wnd)) return *p;
    return {0, 0};
}

void UIUtils::ShowCoin(std::function<void()> act, engine::Vec2 startPos, GComponent* wnd,
                       std::string_view iconName) {
    ShowCoin(std::move(act), startPos, Pos(wnd), wnd, iconName);
}

void UIUtils::ShowCoin(std::function<void()> act, engine::Vec2 startPos, engine::Vec2 endPos, GComponent* wnd,
                       std::string_view iconName) {
    // Shared by the landing and removal handlers, so that both act on the same lock and the same
    // landed flag.
    struct Flight {
        TouchLock lock;
        std::function<void()> act;
        bool landed = false;
    };
    auto flight = std::make_shared<Flight>();
    flight->lock = LockTouch();
    flight->act = std::move(act);
    auto land = [flight] {
        if (flight->landed) return;
        // Set before the action runs, so a second call does nothing, even one made from inside the
        // action.
        flight->landed = true;
        // Released first, so this flight no longer blocks input when the action opens a window or
        // starts another flight.
        flight->lock.reset();
        if (flight->act) flight->act();
        PlayCoinSound();
    };

    GRoot* root = GRoot::inst();
    if (!OnScreen(wnd) || !root) {
        land();
        return;
    }
    GObjectPtr coin = toolkit::UIPackage::CreateObject("Game", "flycom");
    if (!coin) {
        land();  // the reward still arrives without its picture
        return;
    }
    if (!iconName.empty())
        if (GComponent* com = coin->asCom())
            if (GObject* icon = com->GetChild("icon")) icon->SetIcon("ui://Game/" + std::string(iconName));
    coin->SetTouchable(false);
    coin->SetPivot(0.5f, 0.5f, true);
    coin->SetSortingOrder(AppParam::CoinTopLayer);
    coin->SetXY(startPos.x, startPos.y);
    // Removed by anyone else (the run ends): input must not stay blocked.
    coin->onRemovedFromStage.Add([flight] { flight->lock.reset(); });
    root->AddChild(coin);
    // Older phones fly the coin without its glowing trail.
    if (AppParam::VersionNum > 23)
        PoolsMgr::Get<FlyEffect>()->SetValue({coin->width() / 2, -coin->height() / 2}, coin.get(), 5, 5);
    // The tween holds the coin weakly, so a coin freed in mid-flight is not disposed again, while
    // the landing still runs if the tween completes.
    std::weak_ptr<GObject> weak = coin;
    coin->TweenMove(endPos, kCoinFlightSeconds).OnComplete([weak, land] {
        if (auto c = weak.lock()) c->Dispose();
        land();
    });
}

void UIUtils::ShowShop() {
    if (ShowShopWnd) {
        ShowShopWnd();
        return;
    }
    // Static, so repeated taps on a coin button log the missing shop once.
    static bool reported = false;
    if (!reported) engine::Log::Warn("UIUtils: no shop window registered");
    reported = true;
}

GComponent* UIUtils::Splash() {
    auto s = SplashRef().lock();
    return s && !s->isDisposed() ? s->asCom() : nullptr;
}

void UIUtils::ShowSplash() {
    // Shows the main window and drops the splash; without a main window the splash stays up.
    auto finish = [] {
        MainScript* script = MainScript::inst();
        // Read when the splash ends, so the main window may still be registered while the splash
        // plays.
        auto* show = script ? &script->Steps().showMainWindow : nullptr;
        if (!show || !*show) {
            engine::Log::Warn("Splash: no main window is registered; the splash stays on screen");
            return;
        }
        (*show)();
        if (auto s = SplashRef().lock()) s->Dispose();
        SplashRef().reset();
    };
    if (!toolkit::UIPackage::AddPackage("UI/Game")) {
        finish();
        return;
    }
    // Its pages decode on the worker while the splash is built.
    toolkit::TextureCache::PrefetchComponent("ui://Game/SplashWnd");
    GObjectPtr splash = toolkit::UIPackage::CreateObject("Game", "SplashWnd");
    GComponent* parent = UIRoot::inst() ? UIRoot::inst()->Root() : GRoot::inst();
    if (!splash || !splash->asCom() || !parent) {
        finish();
        return;
    }
    parent->AddChild(splash);
    PlaceFullScreen(splash.get());
    // Stored before the transition starts, because the hand-over finds the splash through this
    // reference.
    SplashRef() = splash;
    // The splash plays for a second or more: the main window's pages and the board's decode on the
    // worker meanwhile, so neither window's first frame decodes.
    toolkit::TextureCache::PrefetchComponent("ui://Game/MainWnd");
    toolkit::TextureCache::Prefetch("ui://Game/board_bg");
    if (const int bg = UIServices::Background(); bg >= 0) {
        const std::string name = "bgcom_" + std::to_string(bg);
        if (toolkit::UIPackage::AddPackage("UI/" + name))
            toolkit::TextureCache::Prefetch("ui://" + name + "/" + name);
    }
    toolkit::Transition* show = splash->asCom()->GetTransition("show");
    if (!show) {
        engine::Log::Warn("Splash: \"SplashWnd\" has no transition \"show\"");
        finish();
        return;
    }
    show->Play(finish);
}

void UIUtils::PrefetchOnPress(toolkit::GObject* button, std::vector<std::string> urls) {
    if (!button) return;
    button->onTouchBegin.Add([urls = std::move(urls)] {
        for (const std::string& url : urls) {
            toolkit::TextureCache::PrefetchComponent(url);
            // Its own labels (icons, captions) too, in the frames until the finger lifts.
            toolkit::TextWarmer::Warm(url);
        }
    });
}

void UIUtils::BindVolumeSliders(toolkit::GComponent* wnd) {
    if (!wnd) return;
    auto bind = [wnd](const char* path, int* value, void (*store)()) {
        toolkit::GObject* obj = wnd->GetChildByPath(path);
        auto* s = obj ? obj->asSlider() : nullptr;
        if (!s) return;
        // The range is set before the value, and the handler is added after both, so filling in
        // the stored volume cannot write it back.
        s->SetMax(100);
        s->SetValue(*value);
        s->onChanged.Add([s, value, store] {
            *value = static_cast<int>(s->value());
            store();
        });
    };
    bind("dipanel.SoundBtn", &MyData::Sound_, &MyData::SetSound);
    bind("dipanel.MusicBtn", &MyData::Music_, &MyData::SetMusic);
}

}  // namespace pebblix
