/*
 * Makes properties of an object follow the pages of a Controller. A page change reaches Apply,
 * which looks up the page's value or the default and writes it to the owner, at once or through a
 * tween. UpdateState goes the other way and stores the owner's present value for the selected
 * page. Gears hold the owner's lock flag while they write, so that their values are not taken for
 * changes to record. Tweens are keyed by the gear, so stopping one leaves the object's other
 * tweens alone.
 */
#include "toolkit/Gear.h"

#include <algorithm>
#include <charconv>

#include "toolkit/GObject.h"
#include "toolkit/GTween.h"

namespace pebblix::toolkit {

namespace {
bool ParseFloat(std::string_view s, float& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // Rejects trailing text: "1.5px" yields 1.5 but stops before the end. out may be written by
    // then, so use it only on success.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParsePair(std::string_view s, Vec2& out) {
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    // The split is at the first comma, so "1,2,3" fails because "2,3" is not a number.
    return ParseFloat(s.substr(0, comma), out.x) && ParseFloat(s.substr(comma + 1), out.y);
}

bool ParseBool(std::string_view s, bool& out) {
    // The comma operator sets out, then returns true to say that the text parsed, whatever its
    // value.
    if (s == "true" || s == "1" || s == "yes") return out = true, true;
    if (s == "false" || s == "0" || s == "no") return out = false, true;
    return false;
}

// Gears run while a page change applies them; the owner must not record those values as new state.
struct Lock {
    explicit Lock(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    // Restores the old value instead of false, so an inner Lock on the same object does not
    // release an outer one.
    ~Lock() { flag_ = old_; }
    bool& flag_;
    bool old_;
};
}  // namespace

GearBase::~GearBase() {
    // The tween's callback holds the owner's raw pointer, so the tween must stop with the gear.
    GTween::Kill(this);
    if (controller_) controller_->RemoveClient(this);
}

void GearBase::SetController(Controller* c) {
    if (c == controller_) return;
    if (controller_) controller_->RemoveClient(this);
    controller_ = c;
    if (controller_) controller_->AddClient(this);
}

int GearBase::page() const {
    // For -1 ValueFor gives the default and Store does nothing.
    return controller_ ? controller_->selectedIndex() : -1;
}

void GearBase::KillTween() {
    // The owner stays where the tween left it, and a new tween starts from there.
    GTween::Kill(this, false);
}

bool& GearBase::LockFlag(GObject* o) {
    return o->gearLocked_;
}

// Display.

bool GearDisplay::SetPageValue(int page, std::string_view) {
    // Being listed is the whole value, so the text is not read.
    AddPage(page);
    return true;
}

void GearDisplay::AddPage(int page) {
    if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
    Apply();
}

void GearDisplay::Apply() {
    // Without a controller the result is true; with one and no listed pages it is false. For pages
    // 0 and 2, selecting 1 gives false.
    shown_ = !controller_ || std::find(pages_.begin(), pages_.end(), page()) != pages_.end();
}

// XY.

void GearXY::CaptureDefault() {
    default_ = owner_->xy();
}

bool GearXY::SetPageValue(int page, std::string_view text) {
    Vec2 v;
    // Bad text leaves the page's earlier value, or its use of the default, as it was.
    if (!ParsePair(text, v)) return false;
    Store(page, v);
    return true;
}

void GearXY::Apply() {
    const Vec2 to = ValueFor(page());
    // Stopped before a new value is applied, or the old tween would go on overwriting it.
    KillTween();
    if (tween && owner_->onStage() && to != owner_->xy()) {
        GTween::To(owner_->xy(), to, duration)
            .SetDelay(delay)
            .SetEase(ease)
            .SetTarget(static_cast<const void*>(this))
            .OnUpdate([o = owner_](GTweener& t) {
                // Updates run in later ticks, after Apply has returned, so each one takes the lock
                // itself.
                Lock lock(LockFlag(o));
                o->SetXY(t.value().vec2());
            });
        return;
    }
    Lock lock(LockFlag(owner_));
    owner_->SetXY(to);
}

void GearXY::UpdateState() {
    // In mid-tween the owner is between values: at x = 37 on the way to 100, storing would replace
    // the page's 100 with 37.
    if (GTween::IsTweening(this)) return;
    Store(page(), owner_->xy());
}

// Size.

void GearSize::CaptureDefault() {
    default_ = owner_->size();
}

bool GearSize::SetPageValue(int page, std::string_view text) {
    Vec2 v;
    if (!ParsePair(text, v)) return false;
    Store(page, v);
    return true;
}

void GearSize::Apply() {
    const Vec2 to = ValueFor(page());
    KillTween();
    if (tween && owner_->onStage() && to != owner_->size()) {
        // Width and height share one tween, so they stay in step and one kill stops both.
        GTween::To(owner_->size(), to, duration)
            .SetDelay(delay)
            .SetEase(ease)
            .SetTarget(static_cast<const void*>(this))
            .OnUpdate([o = owner_](GTweener& t) {
                Lock lock(LockFlag(o));
                o->SetSize(t.value().vec2());
            });
        return;
    }
    Lock lock(LockFlag(owner_));
    owner_->SetSize(to);
}

void GearSize::UpdateState() {
    if (GTween::IsTweening(this)) return;
    Store(page(), owner_->size());
}

// Look.

void GearLook::CaptureDefault() {
    default_ = {owner_->alpha(), owner_->rotation(), owner_->grayed(), owner_->touchable()};
}

bool GearLook::SetLookField(int page, std::string_view field, std::string_view value) {
    // Starts from the page's present value, so "alpha=0.5" followed by "grayed=true" keeps both.
    // Fields not named are copied from the default at this moment, so the default must be captured
    // first.
    LookValue v = ValueFor(page);
    if (field == "alpha") {
        if (!ParseFloat(value, v.alpha)) return false;
    } else if (field == "rotation") {
        if (!ParseFloat(value, v.rotation)) return false;
    } else if (field == "grayed") {
        if (!ParseBool(value, v.grayed)) return false;
    } else if (field == "touchable") {
        if (!ParseBool(value, v.touchable)) return false;
    } else {
        return false;
    }
    Store(page, v);
    return true;
}

bool GearLook::SetPageValue(int page, std::string_view text) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const size_t eq = part.find('=');
        // Fields are stored one by one, so those before a bad part stay set. Names are not
        // trimmed: in "alpha=1, grayed=true" the second name is " grayed" and fails.
        if (eq == std::string_view::npos || !SetLookField(page, part.substr(0, eq), part.substr(eq + 1)))
            return false;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

void GearLook::Apply() {
    const LookValue v = ValueFor(page());
    KillTween();
    {
        // Flags have no halfway values, so they switch at once, even when alpha and rotation still
        // wait for the delay.
        Lock lock(LockFlag(owner_));
        owner_->SetGrayed(v.grayed);
        owner_->SetTouchable(v.touchable);
    }
    if (tween && owner_->onStage() && (v.alpha != owner_->alpha() || v.rotation != owner_->rotation())) {
        // One tween carries alpha in x and rotation in y.
        GTween::To(Vec2{owner_->alpha(), owner_->rotation()}, Vec2{v.alpha, v.rotation}, duration)
            .SetDelay(delay)
            .SetEase(ease)
            .SetTarget(static_cast<const void*>(this))
            .OnUpdate([o = owner_](GTweener& t) {
                Lock lock(LockFlag(o));
                o->SetAlpha(t.value().x);
                o->SetRotation(t.value().y);
            });
        return;
    }
    Lock lock(LockFlag(owner_));
    owner_->SetAlpha(v.alpha);
    owner_->SetRotation(v.rotation);
}

void GearLook::UpdateState() {
    if (GTween::IsTweening(this)) return;
    // Stores all four fields, so a change to one of them also fixes the other three for this page.
    Store(page(), {owner_->alpha(), owner_->rotation(), owner_->grayed(), owner_->touchable()});
}

// Colour.

void GearColor::CaptureDefault() {
    default_ = owner_->color();
}

bool GearColor::SetPageValue(int page, std::string_view text) {
    Color c;
    if (!ParseColor(text, c)) return false;
    Store(page, c);
    return true;
}

void GearColor::Apply() {
    const Color to = ValueFor(page());
    KillTween();
    if (tween && owner_->onStage() && to != owner_->color()) {
        GTween::ToColor(owner_->color(), to, duration)
            .SetDelay(delay)
            .SetEase(ease)
            .SetTarget(static_cast<const void*>(this))
            .OnUpdate([o = owner_](GTweener& t) {
                Lock lock(LockFlag(o));
                // color() rounds and clamps the channels, so an easing that overshoots cannot wrap
                // them.
                o->SetColor(t.value().color());
            });
        return;
    }
    Lock lock(LockFlag(owner_));
    owner_->SetColor(to);
}

void GearColor::UpdateState() {
    if (GTween::IsTweening(this)) return;
    Store(page(), owner_->color());
}

// Text and icon.

void GearText::CaptureDefault() {
    default_ = owner_->text();
}
bool GearText::SetPageValue(int page, std::string_view text) {
    // Takes the text whole, commas included. An empty string counts as a value and does not fall
    // back to the default.
    Store(page, std::string(text));
    return true;
}
void GearText::Apply() {
    Lock lock(LockFlag(owner_));
    owner_->SetText(ValueFor(page()));
}
void GearText::UpdateState() {
    // Text is set in one step, so there is no in-between value to keep out of the page.
    Store(page(), owner_->text());
}

void GearIcon::CaptureDefault() {
    default_ = owner_->icon();
}
bool GearIcon::SetPageValue(int page, std::string_view text) {
    Store(page, std::string(text));
    return true;
}
void GearIcon::Apply() {
    // The lock keeps this write from being recorded as a new icon for the page.
    Lock lock(LockFlag(owner_));
    owner_->SetIcon(ValueFor(page()));
}
void GearIcon::UpdateState() {
    Store(page(), owner_->icon());
}

}  // namespace pebblix::toolkit
