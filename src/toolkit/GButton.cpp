/*
 * Keeps a button's selected and pressed state and turns it into a page of its "button" controller.
 * Touch handlers, clicks and the related controller change the flags, then UpdateState picks the
 * page from them. A related controller links buttons into a group: selecting one switches the
 * controller's page, and the page change sets the flag of each bound button. ConstructFromChildren
 * has to run before pages can follow the state.
 */
#include "toolkit/GButton.h"

#include "toolkit/UIConfig.h"

namespace pebblix::toolkit {

GButton::GButton() {
    SetOpaque(true);
}

GButton::~GButton() {
    // The controller holds a plain pointer to this button, which must not outlive it.
    if (related_) related_->RemoveClient(this);
}

void GButton::ConstructFromChildren() {
    title_ = GetChild("title");
    icon_ = GetChild("icon");
    buttonController_ = GetController("button");
    UpdateState();
}

std::string GButton::title() const {
    return title_ ? title_->text() : std::string();
}

void GButton::SetTitle(const std::string& title) {
    // Looked up again in case the child was added after ConstructFromChildren; the getter uses
    // just the stored pointer.
    if (!title_) title_ = GetChild("title");
    if (title_) title_->SetText(title);
}

std::string GButton::icon() const {
    return icon_ ? icon_->icon() : std::string();
}

void GButton::SetIcon(const std::string& url) {
    if (!icon_) icon_ = GetChild("icon");
    if (icon_) icon_->SetIcon(url);
}

Color GButton::titleColor() const {
    return title_ ? title_->color() : Color{};
}

void GButton::SetTitleColor(Color c) {
    if (title_) title_->SetColor(c);
}

void GButton::SetMode(ButtonMode m) {
    mode_ = m;
}

void GButton::SetSelected(bool s) {
    if (s == selected_) return;
    selected_ = s;
    UpdateState();
    // The flag is set first, so a callback from the page change finds it already right.
    // Deselecting leaves the controller's page alone.
    if (related_ && s && related_->selectedPage() != relatedPage_) related_->SetSelectedPage(relatedPage_);
}

void GButton::SetRelatedController(Controller* c, std::string page) {
    if (related_) related_->RemoveClient(this);
    related_ = c;
    // Must be stored before SetSelected below, which compares and may switch to this page.
    relatedPage_ = std::move(page);
    if (related_) {
        related_->AddClient(this);
        SetSelected(related_->selectedPage() == relatedPage_);
    }
}

void GButton::OnControllerChanged(Controller& c) {
    if (&c != related_) return;
    // Sets the flag directly, not through SetSelected, so the page change is not sent back to the
    // controller. onChanged is not called either.
    selected_ = c.selectedPage() == relatedPage_;
    UpdateState();
}

void GButton::OnControllerDestroyed(Controller& c) {
    if (&c == related_) related_ = nullptr;
}

void GButton::SetEnabled(bool e) {
    // With a "disabled" page the button shows its own disabled look, so only touch is switched off
    // and GObject::SetEnabled is skipped.
    if (buttonController_ && buttonController_->HasPage("disabled")) {
        SetTouchable(e);
        UpdateState();
        return;
    }
    GObject::SetEnabled(e);
    UpdateState();
}

// Needs a non-null buttonController_. With pages "0" to "3", "selected" and fallback 3 pick page
// "3"; a page with another kind of name is never taken by position. A fallback of -1 allows the
// name alone.
bool GButton::SelectPage(const char* name, int fallbackIndex) {
    int i = buttonController_->GetPageIndex(name);
    if (i < 0 && fallbackIndex >= 0 && fallbackIndex < buttonController_->pageCount()) {
        // Pages named by number follow the order up, down, over, selected.
        const std::string& n = buttonController_->GetPageName(fallbackIndex);
        if (n.empty() || (n[0] >= '0' && n[0] <= '9')) i = fallbackIndex;
    }
    if (i < 0) return false;
    buttonController_->SetSelectedIndex(i);
    return true;
}

void GButton::UpdateState() {
    SetDisplayScale(down_ ? downScale_ : 1);
    if (!buttonController_) return;
    if (!touchable() && buttonController_->HasPage("disabled")) {
        if (!(selected_ && SelectPage("selectedDisabled", -1))) SelectPage("disabled", -1);
        return;
    }
    if (selected_) {
        // Without a selected page, a selected button keeps its pressed look.
        if (!SelectPage("selected", 3) && !SelectPage("down", 1)) SelectPage("up", 0);
    } else if (down_) {
        if (!SelectPage("down", 1)) SelectPage("up", 0);
    } else {
        SelectPage("up", 0);
    }
}

void GButton::HandleTouchBegin(EventContext&) {
    pressed_ = down_ = true;
    UpdateState();
}

void GButton::HandleTouchMove(EventContext& ctx) {
    if (!pressed_) return;
    if (ctx.dragging) {
        // The press became a scroll or a drag: no longer a press of this button.
        pressed_ = false;
        if (down_) {
            down_ = false;
            UpdateState();
        }
        return;
    }
    const Vec2 p = GlobalToLocal(ctx.position);
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < width() && p.y < height();
    // pressed_ stays true outside the rectangle, so sliding back in shows the button down again.
    if (inside != down_) {
        down_ = inside;
        UpdateState();
    }
}

void GButton::HandleTouchEnd(EventContext&) {
    pressed_ = down_ = false;
    UpdateState();
}

void GButton::HandleClick(EventContext&) {
    if (!sound_.empty())
        PlaySound(sound_, soundVolume_);
    else
        PlaySound(UIConfig::buttonSound, UIConfig::buttonSoundVolume);
    if (!changeStateOnClick_) return;
    // A radio button that is already selected stays so, and onChanged is not called.
    if (mode_ == ButtonMode::Check || (mode_ == ButtonMode::Radio && !selected_)) {
        SetSelected(mode_ == ButtonMode::Radio ? true : !selected_);
        EventContext c;
        c.sender = c.initiator = this;
        onChanged.Call(c);
    }
}

void GButton::FireClick() {
    // A listener may drop the last reference to the button; this one holds it until the call ends.
    auto keep = weak_from_this().lock();
    EventContext ctx;
    ctx.sender = ctx.initiator = this;
    ctx.position = LocalToGlobal({width() / 2, height() / 2});
    // State changes before onClick runs, so its listeners read the new `selected`.
    HandleClick(ctx);
    onClick.Call(ctx);
}

}  // namespace pebblix::toolkit
