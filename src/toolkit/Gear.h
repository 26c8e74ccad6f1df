#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Controller.h"
#include "toolkit/Ease.h"
#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

class GObject;

enum class GearType : uint8_t { Display, XY, Size, Look, Color, Text, Icon };
inline constexpr int kGearTypeCount = 7;

// Binds one property of an object to the pages of a controller. Pages without a value of their own
// use the object's value at the time the gear was made. While a page is shown, code that changes the
// property changes that page's value.
class GearBase : public ControllerClient {
  public:
    GearBase(GObject* owner, GearType type) : owner_(owner), type_(type) {}
    ~GearBase() override;

    GearType type() const { return type_; }
    GObject* owner() const { return owner_; }
    Controller* controller() const { return controller_; }
    void SetController(Controller* c);

    // Page changes animate (xy, size, look, colour).
    bool tween = false;
    EaseType ease = EaseType::QuadOut;
    float duration = 0.3f;
    float delay = 0;

    // Takes the owner's current value as the value of pages without their own.
    virtual void CaptureDefault() = 0;
    // Sets the value of a page from its text form; false when the text does not parse.
    virtual bool SetPageValue(int page, std::string_view text) = 0;
    // Applies the value of the selected page.
    virtual void Apply() = 0;
    // Records the owner's current value for the selected page.
    virtual void UpdateState() = 0;

    void OnControllerChanged(Controller&) override { Apply(); }
    void OnControllerDestroyed(Controller&) override { controller_ = nullptr; }

  protected:
    int page() const;
    void KillTween();
    static bool& LockFlag(GObject* o);
    GObject* owner_;
    GearType type_;
    Controller* controller_ = nullptr;
};

// Visible only on the listed pages.
class GearDisplay final : public GearBase {
  public:
    explicit GearDisplay(GObject* owner) : GearBase(owner, GearType::Display) {}
    void CaptureDefault() override {}
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override {}
    bool shown() const { return shown_; }
    void AddPage(int page);

  private:
    std::vector<int> pages_;
    bool shown_ = true;
};

template <class T>
class GearValues : public GearBase {
  public:
    using GearBase::GearBase;

  protected:
    const T& ValueFor(int page) const {
        return page >= 0 && page < static_cast<int>(values_.size()) && values_[page] ? *values_[page]
                                                                                     : default_;
    }
    void Store(int page, const T& v) {
        if (page < 0) return;
        if (page >= static_cast<int>(values_.size())) values_.resize(page + 1);
        values_[page] = v;
    }
    T default_{};
    std::vector<std::optional<T>> values_;
};

class GearXY final : public GearValues<Vec2> {
  public:
    explicit GearXY(GObject* owner) : GearValues(owner, GearType::XY) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override;
};

class GearSize final : public GearValues<Vec2> {
  public:
    explicit GearSize(GObject* owner) : GearValues(owner, GearType::Size) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override;
};

struct LookValue {
    float alpha = 1, rotation = 0;
    bool grayed = false, touchable = true;
};

// Alpha, rotation, grey and touchability. Each page value names only what it changes, as
// "alpha=0.5,grayed=true"; SetLookField sets one field.
class GearLook final : public GearValues<LookValue> {
  public:
    explicit GearLook(GObject* owner) : GearValues(owner, GearType::Look) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    bool SetLookField(int page, std::string_view field, std::string_view value);
    void Apply() override;
    void UpdateState() override;
};

class GearColor final : public GearValues<Color> {
  public:
    explicit GearColor(GObject* owner) : GearValues(owner, GearType::Color) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override;
};

class GearText final : public GearValues<std::string> {
  public:
    explicit GearText(GObject* owner) : GearValues(owner, GearType::Text) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override;
};

class GearIcon final : public GearValues<std::string> {
  public:
    explicit GearIcon(GObject* owner) : GearValues(owner, GearType::Icon) {}
    void CaptureDefault() override;
    bool SetPageValue(int page, std::string_view text) override;
    void Apply() override;
    void UpdateState() override;
};

}  // namespace pebblix::toolkit
