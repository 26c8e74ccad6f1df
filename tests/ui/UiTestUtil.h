#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/MainScript.h"
#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "harness/GameHarness.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "ui/UIBase.h"
#include "ui/UIBaseManaged.h"

namespace pebblix::test {

// Runs the game until its start-up has built the managers. `mainWindow` is what the end of the splash
// shows; by default nothing, so the splash stays and no game screen joins the windows under test.
inline void StartUp(GameHarness& h, std::function<void()> mainWindow = nullptr) {
    ASSERT_NE(MainScript::inst(), nullptr);
    MainScript::inst()->Steps().showMainWindow = std::move(mainWindow);
    for (int i = 0; i < 60 && !(MainScript::inst() && MainScript::inst()->initialized()); ++i) h.Frames(1);
    ASSERT_TRUE(MainScript::inst() && MainScript::inst()->initialized());
}

// An object's rectangle in root coordinates, for layout checks (overlap, inside a panel).
struct Box {
    float x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Box& o) const {
        return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f;
    }
};

inline Box RootBox(const toolkit::GObject* o) {
    const engine::Vec2 a = o->LocalToRoot({0, 0});
    const engine::Vec2 b = o->LocalToRoot({o->width(), o->height()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Taps the centre of a UI object the way a finger would.
inline void TapObject(GameHarness& h, const toolkit::GObject* o) {
    ASSERT_NE(o, nullptr);
    const engine::Vec2 screen = o->LocalToGlobal({o->width() / 2, o->height() / 2});
    const engine::Vec2 design = h.game().ScreenToDesign(screen);
    h.Tap(design.x, design.y);
}

// Catches what the window root reports on the bus.
class ReportCatcher : public MessagerBase {
  public:
    std::vector<int> ads;
    std::vector<double> idle;  // game time of each idle report

    explicit ReportCatcher(GameHarness& h) : h_(h) {
        Bind(MsgID::AdsPos, [this](IMsg* m) {
            if (auto* v = dynamic_cast<MsgInt*>(m)) ads.push_back(v->Value_);
            return MsgRstInt::One();
        });
        Bind(MsgID::NoClicksForLongTime, [this](IMsg*) {
            idle.push_back(h_.app().time().time());
            return MsgRstInt::One();
        });
    }

  private:
    GameHarness& h_;
};

// Singleton windows on the shipped dialog, with the banner wishes of the real windows they stand for.
template <class Self, uint8_t Banner>
class DialogTestWnd : public UIBase<Self> {
  public:
    DialogTestWnd() : UIBase<Self>("DialogWnd") {}
    std::string PkgName() const override { return "UtilsPkg"; }
    uint8_t CanShowAdsBanner() const override { return Banner; }
    static inline int created = 0;

  protected:
    void OnCreate() override { ++created; }
};
class TestPauseWnd final : public DialogTestWnd<TestPauseWnd, 6> {};
class TestTipWnd final : public DialogTestWnd<TestTipWnd, 255> {};

// A singleton window without "close_panel", so without open and close motion.
class TestPlainWnd final : public UIBase<TestPlainWnd> {
  public:
    TestPlainWnd() : UIBase("PopupWnd") {}
    std::string PkgName() const override { return "UtilsPkg"; }
};

// A manager-owned window on the shipped pop-up.
class TestPopup final : public UIBaseManaged {
  public:
    bool blank = true;
    int closes = 0;
    std::string PkgName() const override { return "UtilsPkg"; }
    std::string WndName() const override { return "PopupWnd"; }
    bool CanCloseForBlank() const override { return blank; }
    bool OnClose() override {
        ++closes;
        return UIBaseManaged::OnClose();
    }
};

inline int CountChildren(const toolkit::GComponent* parent, const toolkit::GObject* child) {
    int n = 0;
    for (const auto& c : parent->children()) n += c.get() == child;
    return n;
}

}  // namespace pebblix::test
