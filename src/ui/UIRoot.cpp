/*
 * Keeps the windows in one list, bottom first, and mirrors that order in a toolkit container. The
 * list holds bare pointers, so a window has to leave it before it is destroyed. Messages and ticks
 * go over a copy of the list, because a window may open or close others while it is being called.
 * The tick first frees retired windows, then handles the back key, the timed windows, the banner
 * report and the idle timer. Singleton windows are dropped through reset functions registered
 * outside the root object.
 */
#include "ui/UIRoot.h"

#include <algorithm>

#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
// A function-local static exists from its first use, so registering depends on neither static
// initialisation order nor a living root.
std::vector<void (*)()>& Singletons() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

UIRoot::UIRoot() = default;

UIRoot::~UIRoot() {
    // Windows going away take themselves out of the stack, so the list is copied first.
    const auto resets = Singletons();
    // Singletons go first, while the stack and the container still exist for them to leave.
    for (auto reset : resets) reset();
    retired_.clear();
    Data_.clear();
    if (UIRoot_) UIRoot_->Dispose();
}

// Instance() registers at each build, so a window opened five times would otherwise be listed five
// times.
void UIRoot::RegisterSingleton(void (*reset)()) {
    auto& all = Singletons();
    if (std::find(all.begin(), all.end(), reset) == all.end()) all.push_back(reset);
}

void UIRoot::InitMgr() {
    UIUtils::ResetTouchLocks();
    UIRoot_ = std::make_shared<toolkit::GComponent>();
    UIRoot_->SetName("UIRoot");
    if (toolkit::GRoot* root = toolkit::GRoot::inst()) {
        UIRoot_->SetSize(root->width(), root->height());
        root->AddChild(UIRoot_);
    } else {
        engine::Log::Error("UIRoot: no UI toolkit root; windows are built but not shown");
    }
    UIRoot_->SetRelations(toolkit::kRelationWidth | toolkit::kRelationHeight);
    UIRoot_->onTouchBegin.Add([this] { OnNoUse(); });
    // Moves and releases count as activity too, so a long drag is not taken for idling.
    UIRoot_->onTouchMove.Add([this] { OnNoUse(); });
    UIRoot_->onTouchEnd.Add([this] { OnNoUse(); });
    Bind(MsgID::RefashCoin, [this](IMsg* m) { return RefashCoin(m); });
    Bind(MsgID::ChangeLge, [this](IMsg* m) { return OnChangeLge(m); });
}

bool UIRoot::Contains(const IUI* ui) const {
    return std::find(Data_.begin(), Data_.end(), ui) != Data_.end();
}

// Erasing before pushing keeps one entry per window; adding a listed window again moves it to the
// top.
void UIRoot::AddChild(IUI* ui) {
    if (!ui) return;
    if (toolkit::GComponent* wnd = ui->Wnd(); wnd && UIRoot_) UIRoot_->AddChild(wnd);
    std::erase(Data_, ui);
    Data_.push_back(ui);
}

void UIRoot::RemoveChild(IUI* ui) {
    if (!ui) return;
    if (toolkit::GComponent* wnd = ui->Wnd()) wnd->Dispose();
    std::erase(Data_, ui);
}

// Compares pointers without calling the window, which lets a window's destructor use it.
void UIRoot::Forget(IUI* ui) {
    std::erase(Data_, ui);
}

void UIRoot::SwitchTop(IUI* ui) {
    if (!ui) return;
    if (toolkit::GComponent* wnd = ui->Wnd(); wnd && !wnd->isDisposed()) {
        wnd->SetVisible(true);
        // Adding it again to its present parent raises it among its siblings without moving it to
        // another container.
        if (toolkit::GComponent* parent = wnd->parent())
            parent->AddChild(wnd);
        else if (UIRoot_)
            UIRoot_->AddChild(wnd);
    }
    std::erase(Data_, ui);
    Data_.push_back(ui);
}

// A null window, or one without IAdsStatus, counts as having no preference.
uint8_t UIRoot::BannerOf(const IUI* ui) {
    const auto* ads = dynamic_cast<const IAdsStatus*>(ui);
    return ads ? ads->CanShowAdsBanner() : IAdsStatus::NoPreference;
}

IUI* UIRoot::GetLasAds() const {
    if (Data_.empty()) return nullptr;
    for (auto it = Data_.rbegin(); it != Data_.rend(); ++it)
        if (BannerOf(*it) != IAdsStatus::NoPreference) return *it;
    return Data_.front();
}

IMsgRst* UIRoot::OnChangeLge(IMsg* /*msg*/) {
    // A window may close or open others while it changes; each is asked only while it is still here.
    const auto windows = Data_;
    // Windows opened during the loop are not in the copy and get no call from it.
    for (IUI* ui : windows)
        if (Contains(ui)) ui->ChangeLge();
    return MsgRstInt::One();
}

// A null message fails the cast as well and ends in the logged branch.
IMsgRst* UIRoot::RefashCoin(IMsg* msg) {
    auto* value = dynamic_cast<MsgInt*>(msg);
    if (!value) {
        engine::Log::Error("UIRoot: RefashCoin without a coin count");
        return MsgRstInt::One();
    }
    const int coins = value->Value_;
    const auto windows = Data_;
    for (IUI* ui : windows)
        if (Contains(ui)) ui->RefashCoin(coins);
    return MsgRstInt::One();
}

// The shared_ptr<void> keeps the deleter it was created with, so a singleton window still disposes
// its component when released.
void UIRoot::Retire(std::shared_ptr<void> object) {
    if (object) retired_.push_back(std::move(object));
}

void UIRoot::OnUpdate(int tick) {
    // Freed at the start of the tick, so a window retired later in this tick lasts until the next
    // one.
    retired_.clear();
    if (engine::App::HasCurrent()) {
        // The manager tick may run more than once a frame; a press is handled once.
        engine::App& app = engine::App::Current();
        if (app.input().backPresses() > 0 && app.time().frameCount() != backFrame_) {
            backFrame_ = app.time().frameCount();
            OnBack();
        }
    }
    const auto windows = Data_;
    for (IUI* ui : windows)
        if (auto* timed = dynamic_cast<ITime*>(ui); timed && Contains(ui)) timed->OnUpdate(tick);

    Time_ += tick;
    // The limit itself does not trigger: with ticks of 20 the fifth gives 100 and the sixth, at
    // 120, reports. The excess is dropped.
    if (Time_ > kAdsReportMs) {
        Time_ = 0;
        if (IUI* top = GetLasAds()) Msg::Send(MsgID::AdsPos, static_cast<int>(BannerOf(top)));
    }

    NoUseTouchTime_ += tick;
    if (NoUseTouchTime_ >= kIdleMs) {
        // Subtracting instead of zeroing sets the repeat: from 30001 the timer falls to 27801 and
        // needs 2200 more. A touch sets it back to 0 and the full wait applies again.
        NoUseTouchTime_ -= kIdleRepeatMs;
        Msg::Send(MsgID::NoClicksForLongTime);
        NoUseEvent_ = true;
    }
}

void UIRoot::OnBack() {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root || !root->touchable()) return;
    if (toolkit::GObject* ad = root->GetChild("AdOverlay"); ad && ad->visible()) return;
    // Copied because the window's OnBack() may change the stack under the iterator.
    const auto windows = Data_;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        toolkit::GComponent* wnd = (*it)->Wnd();
        if (!wnd || wnd->isDisposed() || !wnd->visible()) continue;
        (*it)->OnBack();
        // Stops at the topmost visible window even if its OnBack() returns false; the press is not
        // passed to the one below.
        return;
    }
}

void UIRoot::OnNoUse() {
    NoUseTouchTime_ = 0;
    // stopFinger is called just for the first touch after an idle report; other touches merely
    // restart the timer.
    if (!NoUseEvent_) return;
    NoUseEvent_ = false;
    if (UIServices* s = UIServices::Get(); s && s->stopFinger) s->stopFinger();
}

}  // namespace pebblix
