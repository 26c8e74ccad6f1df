/*
 * Carries a manager-owned window through repeated open and close cycles, while the object itself
 * outlives each component it builds. Opening builds the component if needed, joins the window
 * root's stack, wires the named children and then runs the open transition and the show step.
 * Closing has two stages: a tap blocks input and starts a short delay, then the close transition
 * plays and its callback disposes the component. Opening again during either stage cancels the
 * close and keeps the component. The child pointers are borrowed from the component, so they are
 * cleared whenever it goes.
 */
#include "ui/UIBaseManaged.h"

#include "core/Msg.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/LocalizedText.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

using toolkit::GComponent;
using toolkit::GObject;

namespace {
// Above anything a window puts on top of its children.
constexpr int kOccludeSorting = 1 << 20;

// The first container wins when both hold the name; a null or repeated second one is skipped.
GObject* ChildOf(GComponent* first, GComponent* second, std::string_view name) {
    GObject* o = first ? first->GetChild(name) : nullptr;
    if (!o && second && second != first) o = second->GetChild(name);
    return o;
}
}  // namespace

// Killing the tweens by target drops a pending delayed close, whose callback captures this object.
// Forget comes last and takes the bare pointer out of the root's stack.
UIBaseManaged::~UIBaseManaged() {
    life_.End();  // the window's own members are gone: nothing that comes back may reach them
    toolkit::GTween::Kill(static_cast<const void*>(this));
    if (Wnd_ && !Wnd_->isDisposed()) Wnd_->Dispose();
    if (UIRoot::inst()) UIRoot::inst()->Forget(this);
}

bool UIBaseManaged::Exist() const {
    return Wnd_ && !Wnd_->isDisposed();
}

// Goes the same way as a tap but without an event, so an override of OnCloseBtn has to accept
// null.
bool UIBaseManaged::OnBack() {
    if (!CloseBtn_) return false;
    OnCloseBtn(nullptr);
    return true;
}

void UIBaseManaged::RefashCoin(int value) {
    if (CoinBtn_) CoinBtn_->SetText(std::to_string(value));
}

// If the package or component cannot be had, this returns before anything is shown; Exist() stays
// false, so the next call tries the build again.
void UIBaseManaged::Open() {
    if (closing()) CancelClose();
    if (!Exist()) {
        Transition_ = UITransition{};
        ForgetChildren();
        const std::string pkg = PkgName();
        if (!toolkit::UIPackage::AddPackage("UI/" + pkg)) return;
        auto com = std::dynamic_pointer_cast<GComponent>(toolkit::UIPackage::CreateObject(pkg, WndName()));
        if (!com) {
            engine::Log::Error("window " + pkg + "/" + WndName() + " cannot be built");
            return;
        }
        Wnd_ = std::move(com);
        Transition_.SetOwner(Wnd_);
        // The root reads Wnd() while adding, so Wnd_ has to be set by now.
        if (UIRoot::inst()) UIRoot::inst()->AddChild(this);
        UIUtils::PlaceFullScreen(Wnd_.get());
        Wnd_->SetBatching(batching());
        InitCoinBtn();
        InitBtmPanel();
        InitOpenTrans();
        InitCloseTrans();
        // Runs once per built component, whereas OnShow() runs on each Open() that gets this far.
        OnOpen();
    }
    Transition_.Show();
    Show();
}

void UIBaseManaged::Show() {
    if (UIRoot::inst()) UIRoot::inst()->SwitchTop(this);
    OnShow();
    // Labels that show later (praise, tips at alpha 0) are drawn ahead in spare frames.
    toolkit::TextWarmer::Warm(Wnd_);
}

bool UIBaseManaged::OnOpen() {
    ChangeLge();
    return true;
}

void UIBaseManaged::InitOpenTrans() {
    Transition_.SetOpen("up_in", "left_in");
}

void UIBaseManaged::InitCloseTrans() {
    Transition_.SetClose("down_out", "right_out");
}

// Without a "_BtmPanel" InitCloseBtn() returns at once, so a "_CloseBtn" lying directly in the
// window stays unwired and OnBack() returns false.
void UIBaseManaged::InitBtmPanel() {
    if (!Wnd_) return;
    GObject* panel = Wnd_->GetChild("_BtmPanel");
    BtmPanel_ = panel ? panel->asCom() : nullptr;
    TitleLab_ = BtmPanel_ ? BtmPanel_->GetChild("title") : nullptr;
    InitCloseBtn();
}

void UIBaseManaged::InitCloseBtn() {
    if (!BtmPanel_) return;
    // The close button and the blank area belong to the bottom panel; a layout may also keep them
    // beside it in the window.
    CloseBtn_ = ChildOf(BtmPanel_, Wnd_.get(), "_CloseBtn");
    if (CloseBtn_) CloseBtn_->onClick.Add([this](toolkit::EventContext& e) { OnCloseBtn(&e); });
    if (!CanCloseForBlank()) return;
    if (GObject* blank = ChildOf(BtmPanel_, Wnd_.get(), "_Blank"))
        blank->onClick.Add([this] { BlankOnClick(); });
}

void UIBaseManaged::BlankOnClick() {
    OnCloseBtn(nullptr);
}

// A further tap during the delay is ignored, because CloseTwen_ is still set.
void UIBaseManaged::OnCloseBtn(toolkit::EventContext* /*ev*/) {
    if (CloseTwen_) return;
    InitOcclude();
    // The target is this object, which is how the destructor and CancelClose() find the call to
    // kill it.
    CloseTwen_ = &toolkit::GTween::DelayedCall(kCloseDelay)
                      .SetTarget(static_cast<const void*>(this))
                      .OnComplete([this] {
                          // Cleared before Close(), since a leftover pointer would keep closing()
                          // true and make later taps return early.
                          CloseTwen_ = nullptr;
                          Close();
                      });
}

void UIBaseManaged::InitCoinBtn() {
    if (!Wnd_) return;
    CoinBtn_ = Wnd_->GetChild("_CoinBtn");
    if (!CoinBtn_) return;
    CoinBtn_->onClick.Add([this] { OpenShop(); });
    // The coin message may go unanswered; the stored balance is then shown instead.
    IMsgRst* coins = Msg::Send(MsgID::GetCoin);
    CoinBtn_->SetText(coins ? coins->S() : std::to_string(MyData::CoinNum()));
    // Coin flights land on the centre of the coin picture.
    GObject* icon = CoinBtn_->asCom() ? CoinBtn_->asCom()->GetChild("icon") : nullptr;
    // Worked out once per build in the window's coordinates: a 40 by 40 icon gives its local point
    // (20, 20), converted to the window. Later layout changes do not update it.
    CoinBtnPos_ = icon
                      ? icon->TransformPoint({icon->width() / 2, icon->height() / 2}, Wnd_.get())
                      : CoinBtn_->TransformPoint({CoinBtn_->width() / 2, CoinBtn_->height() / 2}, Wnd_.get());
}

void UIBaseManaged::Close() {
    if (!Exist() || closing_) return;
    closing_ = true;
    // Close() can be called without a tap, so the blocker is put up here too; after a tap the
    // existing one is reused.
    InitOcclude();
    Transition_.Close([this] {
        // Cleared first, so an OnClose() override that opens the window again is not taken for a
        // cancelled close.
        closing_ = false;
        OnClose();
    });
}

// The component is disposed before Wnd_ is reset, because RemoveChild() reaches it through Wnd().
bool UIBaseManaged::OnClose() {
    if (Exist()) {
        if (UIRoot::inst())
            UIRoot::inst()->RemoveChild(this);
        else
            Wnd_->Dispose();
    }
    Wnd_.reset();
    Occlude_.reset();
    ForgetChildren();
    return true;
}

// Reuses the blocker while it is alive. If the package object cannot be created, a plain opaque
// component takes its place.
void UIBaseManaged::InitOcclude() {
    if (!Wnd_) return;
    if (!Occlude_ || Occlude_->isDisposed()) {
        Occlude_ = toolkit::UIPackage::CreateObject("UtilsPkg", "_Occlude");
        if (!Occlude_) {
            auto blocker = std::make_shared<GComponent>();
            blocker->SetOpaque(true);
            Occlude_ = blocker;
        }
        Occlude_->SetName("_Occlude");
        Occlude_->SetSize(kOccludeSize, kOccludeSize);
        Occlude_->SetSortingOrder(kOccludeSorting);
    }
    // Centred on the window, so it covers the screen wherever the window has moved.
    Occlude_->SetXY((Wnd_->width() - kOccludeSize) / 2, (Wnd_->height() - kOccludeSize) / 2);
    // For a 1080 by 1920 window the blocker sits at (-4460, -4040) and reaches to (5540, 5960).
    Wnd_->AddChild(Occlude_);
}

void UIBaseManaged::SetTitle(std::string_view v) {
    if (TitleLab_) SetMText(TitleLab_, v);
}

void UIBaseManaged::OpenShop() {
    Msg::Send(MsgID::OpenShop);
}

// Handles both stages: the kill ends a pending delay, along with other tweens targeting this
// object, and the block below ends a running transition.
void UIBaseManaged::CancelClose() {
    // Opened again while closing: the window stays.
    toolkit::GTween::Kill(static_cast<const void*>(this));
    CloseTwen_ = nullptr;
    if (closing_) {
        closing_ = false;
        // Left to finish, the transition would call OnClose() and dispose the window that is being
        // reopened.
        if (toolkit::Transition* t = Transition_.closing(); t && t->playing()) t->Stop(false, false);
    }
    // The blocker has to go as well, or the reopened window would get no taps.
    if (Occlude_) Occlude_->Dispose();
    Occlude_.reset();
}

// The component owns these objects; kept past its disposal, the pointers would dangle.
void UIBaseManaged::ForgetChildren() {
    CoinBtn_ = nullptr;
    CloseBtn_ = nullptr;
    BtmPanel_ = nullptr;
    TitleLab_ = nullptr;
}

}  // namespace pebblix
