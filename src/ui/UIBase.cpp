/*
 * Carries a window from its package to the screen and back. Construct creates the component, puts
 * it under UIRoot, fits it between the banners and wires the closing controls. Closing by button,
 * panel or back key ends in close, which plays the transition paired with the opening one and then
 * lets FinishClose take the component down. The index `ran` ties the two transitions together, and
 * WndCom is null whenever nothing is built.
 */
#include "ui/UIBase.h"

#include <algorithm>

#include "core/AppParam.h"
#include "core/MainScript.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/AdOverlay.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"

namespace pebblix {

using toolkit::GComponent;
using toolkit::GObject;
using toolkit::Transition;

namespace {
constexpr const char* kButtonSound = "通用按钮";
constexpr const char* kRemoveAdsKey = "REMOVE_ADS";
constexpr const char* kOpenSound = "界面弹出";

// The result is used as an array index. Without a current app it is 0, the first choice.
int RandomBelow(int n) {
    if (n <= 1) return 0;
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(0, n) : 0;
}
}  // namespace

UIBaseWindow::UIBaseWindow(std::string wndName) : WndName_(std::move(wndName)) {}

void UIBaseWindow::DisposeComponent() {
    if (WndCom && !WndCom->isDisposed()) WndCom->Dispose();
}

UIBaseWindow::~UIBaseWindow() {
    life_.End();  // the window's own members are gone: nothing that comes back may reach them
    DisposeComponent();
    // The root was given this pointer in Construct and must drop it before the window is gone.
    if (UIRoot::inst()) UIRoot::inst()->Forget(this);
}

bool UIBaseWindow::Construct() {
    // A rebuilt window has a fresh icon; with the old index SetIcon would take the background as
    // already set and return early.
    bgComIndex = -1;
    const std::string pkg = PkgName();
    if (!toolkit::UIPackage::IsLoaded(pkg)) toolkit::UIPackage::AddPackage("UI/" + pkg);
    WndCom = std::dynamic_pointer_cast<GComponent>(toolkit::UIPackage::CreateObject(pkg, WndName_));
    if (!WndCom) {
        engine::Log::Error("window " + pkg + "/" + WndName_ + " cannot be built");
        return false;
    }
    // The order matters: the banner layout reads the window's position in the root and its
    // full-screen height, so the component must be in the tree and placed first.
    if (UIRoot::inst()) UIRoot::inst()->AddChild(this);
    WndCom->SetBatching(IsBatching());
    UIUtils::PlaceFullScreen(WndCom.get());
    LayoutAroundBanners();
    InitLanguage();
    ShowOk();
    PreMove();

    GObject* dipanel = WndCom->GetChild("dipanel");
    // A button inside the panel wins over one directly in the window.
    close_btn = dipanel && dipanel->asCom() ? dipanel->asCom()->GetChild("close_btn") : nullptr;
    if (!close_btn) close_btn = WndCom->GetChild("close_btn");
    // Its click sound is the one its package gives it (sound="通用按钮").
    if (close_btn)
        close_btn->onClick.Add([this] {
            // Keyed to the component, so a window gone meanwhile is not closed again.
            toolkit::GTween::DelayedCall(kCloseBtnDelay).SetTarget(WndCom.get()).OnComplete([this] {
                close(nullptr);
            });
        });

    close_panel = WndCom->GetChild("close_panel");
    if (close_panel) {
        // InitEffect has to run before ShowEffect, which does nothing until the transitions are
        // looked up.
        ClosePanel();
        InitEffect();
    }
    if (close_btn) ShowEffect();
    return true;
}

void UIBaseWindow::LayoutAroundBanners() {
    GComponent* w = WndCom.get();
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!w || !root) return;
    const uint8_t mask = CanShowAdsBanner();
    // No banners ever come once the player has paid them away.
    if (mask == NoPreference || PrefsCacheMgr::GetInt(kRemoveAdsKey, 0) == 1) return;
    // Example: a window 1280 high at y 0 with a free area from 100 to 1100 gives top 100, bottom
    // 1100 and a new height of 1000.
    const engine::Rect free = AdOverlay::FreeOfBanners(mask);
    const engine::Vec2 tl = w->LocalToRoot({0, 0});
    const float fullH = w->height();
    const float top = std::max(tl.y, free.y);
    const float bottom = std::min(tl.y + fullH, free.y + free.h);
    // Nothing changes when no room is left or when the banners do not overlap the window.
    if (bottom - top < 1 || (top <= tl.y && bottom >= tl.y + fullH)) return;
    const float h = bottom - top;
    // The window is placed by its centre (PlaceFullScreen).
    w->SetSize(w->width(), h);
    // Shrinking about the centre moves the top edge. In the example the centre stays at 640, so
    // the top is at 140; adding 100 − 140 puts the centre at 600 and the top at 100.
    const engine::Vec2 now = w->LocalToRoot({0, 0});
    w->SetXY(w->x(), w->y() + top - now.y);
    // Backdrops and background pictures still fill the screen: a banner that has not loaded leaves
    // no hole behind it.
    for (const auto& child : w->children()) {
        GObject* c = child.get();
        // Children tied to the window's height have shrunk with it; the pictures among them get
        // the full height back.
        if (!(c->relations() & toolkit::kRelationHeight)) continue;
        if (!c->asGraph() && !c->asLoader() && !c->asImage()) continue;
        c->SetSize(c->width(), fullH);
        // The offset undoes the window's shift: 0 − 100 = −100 in the example, the old top edge.
        c->SetXY(c->x(), tl.y - top);
    }
    GObject* panel = w->GetChild("dipanel");
    // The sums below take the panel's y as its pivot point, so other panels are left alone.
    if (!panel || !panel->pivotAsAnchor()) return;
    // Room for the ribbon and close button that stand out above a panel.
    constexpr float kAbove = 56, kBelow = 16;
    const float room = h - kAbove - kBelow;
    // With h = 1000 the room is 928: a panel 1160 high is scaled by 0.8, a smaller one keeps its
    // size.
    const float s = room < panel->height() ? std::max(room, 1.0f) / panel->height() : 1.0f;
    panel->SetScale(s, s);
    const float half = panel->height() * s * panel->pivotY();
    const float rest = panel->height() * s - half;
    // With a pivot of 0.5 that panel has 464 on both sides, so y is held at 520 and it spans 56 to
    // 984. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    panel->SetXY(panel->x(),
                 std::clamp(panel->y(), kAbove + half, std::max(kAbove + half, h - kBelow - rest)));
}

void UIBaseWindow::ClosePanel() {
    if (close_panel) close_panel->onClick.Add([this](toolkit::EventContext& e) { close(&e); });
}

// Index 0 pairs up_in with down_out, index 1 left_in with right_out. A transition the window lacks
// is null.
void UIBaseWindow::InitEffect() {
    if (!WndCom) return;
    show_act = {WndCom->GetTransition("up_in"), WndCom->GetTransition("left_in")};
    close_act = {WndCom->GetTransition("down_out"), WndCom->GetTransition("right_out")};
    ran = RandomBelow(2);
    hasEffect_ = true;
}

void UIBaseWindow::ShowEffect() {
    if (!hasEffect_ || !WndCom || WndCom->isDisposed()) return;
    // Chosen among the open transitions that exist, so a window with only one always moves.
    int present[2];
    int count = 0;
    for (int i = 0; i < 2; ++i)
        if (show_act[i]) present[count++] = i;
    // With only left_in, present holds {1} and count is 1, so `ran` becomes 1 and closing uses
    // right_out.
    if (count == 0) return;
    ran = present[RandomBelow(count)];
    show_act[ran]->Play();
    ShowSound();
}

void UIBaseWindow::ShowSound() {
    SoundManager::PlayClip(kOpenSound);
}

void UIBaseWindow::InitLanguage() {
    if (WndCom) SelectLanguage(*WndCom);
}

void UIBaseWindow::SelectLanguage(toolkit::GComponent& wnd) {
    toolkit::Controller* c = wnd.GetController("language");
    if (!c) return;
    const std::string code = AppParam::Lge();
    // A language without its own page falls back to English; without that page either, the
    // controller stays as it is.
    if (c->HasPage(code))
        c->SetSelectedPage(code);
    else if (c->HasPage("English"))
        c->SetSelectedPage("English");
}

void UIBaseWindow::InitCoin() {
    if (!WndCom) return;
    CoinBtn_ = WndCom->GetChild("CoinBtn");
    if (!CoinBtn_) return;
    CoinBtn_->onClick.Add([] { UIUtils::ShowShop(); });
    // Needs CoinBtn_ set, or the number goes nowhere.
    UpdateCoin(MyData::CoinNum());
}

void UIBaseWindow::UpdateCoin(int num) {
    if (CoinBtn_) CoinBtn_->SetText(std::to_string(num));
}

void UIBaseWindow::SetGlobalData(int coin_num, int /*star_num*/) {
    UpdateCoin(coin_num);
}

void UIBaseWindow::SetIcon() {
    if (!Icon_ && WndCom) Icon_ = WndCom->GetChild("icon");
    const int n = UIServices::Background();
    if (n < 0 || bgComIndex == n) return;
    toolkit::UIPackage::AddPackage("UI/bgcom_" + std::to_string(n));
    if (bgComIndex >= 0) {
        const std::string old = "bgcom_" + std::to_string(bgComIndex);
        if (toolkit::UIPackage::IsLoaded(old)) toolkit::UIPackage::RemovePackage("UI/" + old);
    }
    bgComIndex = n;
    bgComName = "bgcom_" + std::to_string(n);
    if (Icon_) Icon_->SetIcon("ui://" + bgComName + "/" + bgComName);
}

void UIBaseWindow::close(toolkit::EventContext* /*ev*/) {
    Transition* t = hasEffect_ && ran >= 0 && ran < 2 ? close_act[ran] : nullptr;
    if (t && WndCom && !WndCom->isDisposed()) {
        // A second close during the transition is ignored, so FinishClose runs once for it.
        if (t->playing()) return;
        // An opening still running would fight the close over the same properties.
        for (Transition* s : show_act)
            if (s && s->playing()) s->Stop(false, false);
        // The callback holds the lock while the window moves out, and gives it up before the
        // window is taken down.
        auto lock = UIUtils::LockTouch();
        t->Play([this, lock]() mutable {
            lock.reset();
            FinishClose();
        });
        return;
    }
    // Without a closing transition the window goes at once.
    FinishClose();
}

void UIBaseWindow::FinishClose() {
    if (WndCom && !WndCom->isDisposed()) {
        if (UIRoot::inst())
            UIRoot::inst()->RemoveChild(this);
        else
            WndCom->Dispose();
    }
    WndCom.reset();
    // These point into the component's tree and must not outlive it.
    close_panel = close_btn = Icon_ = CoinBtn_ = nullptr;
    show_act = close_act = {};
    // Kept last, after the members are cleared, so nothing here touches the window once its
    // instance is dropped.
    DropInstance();
}

bool UIBaseWindow::OnBack() {
    // A window with neither closing control does not use the back key.
    if (!close_btn && !close_panel) return false;
    Close();
    return true;
}

void UIBaseWindow::Close() {
    SoundManager::PlayClip(kButtonSound);
    close(nullptr);
}

void UIBaseWindow::Hide() {
    // The component stays built, so Show can bring it back.
    if (WndCom) WndCom->SetVisible(false);
}

void UIBaseWindow::Show() {
    // The language may have changed while the window was hidden.
    InitLanguage();
    // A window already visible does not play its opening again.
    if (WndCom && !WndCom->visible()) ShowEffect();
    if (UIRoot::inst()) UIRoot::inst()->SwitchTop(this);
    // Labels that show later (praise, tips at alpha 0) are drawn ahead in spare frames.
    toolkit::TextWarmer::Warm(WndCom);
}

bool UIBaseWindow::Visible() const {
    return WndCom && !WndCom->isDisposed() && WndCom->visible();
}

void UIBaseWindow::BindTimedSlot(const char* slot, std::function<bool()> exist,
                                 std::function<void(int, float)> update) {
    MainScript::SetTimedWindow(slot, std::move(exist), std::move(update));
}

engine::Vec2 UIBaseWindow::GoldPos(toolkit::GComponent* wnd) const {
    toolkit::GObject* btn = CoinBtn();
    if (!btn) return AppParam::offxy;
    toolkit::GObject* icon = btn->asCom() ? btn->asCom()->GetChild("icon") : nullptr;
    const toolkit::GObject* o = icon ? icon : btn;
    // Without `wnd` the centre is returned without offxy; in coordinates of `wnd` offxy is added.
    // An icon of 40 × 40 is measured at its point (20, 20).
    if (!wnd) return o->TransformPoint({o->width() / 2, o->height() / 2}, nullptr);
    const engine::Vec2 p = o->TransformPoint({o->width() / 2, o->height() / 2}, wnd);
    return {p.x + AppParam::offxy.x, p.y + AppParam::offxy.y};
}

}  // namespace pebblix
