// A player of the real game for the scenario tests: taps objects, wins boards by the board's own
// search, acknowledges the one-time tips and sits out adverts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/MyData.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/BomTipWnd.h"
#include "link/windows/CuiziTipWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/DepositWnd.h"
#include "meta/GoodWnd.h"
#include "meta/MainWnd.h"
#include "meta/UnlockWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GLoader.h"
#include "toolkit/GRoot.h"

namespace pebblix::play {

using test::GameHarness;
using toolkit::GButton;
using toolkit::GObject;

inline constexpr int kStartCoins = 100;

inline GameOptions Phone(std::vector<std::string> settings, bool ads = false) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.settings = std::move(settings);
    if (!ads) o.settings.push_back("ads.demoEnabled=false");
    return o;
}

struct Player {
    explicit Player(GameOptions o) : h(std::move(o)) {}
    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }

    // A finger on the object's centre, on any screen size.
    void TapObject(const GObject* b) {
        const engine::Vec2 screen = b->LocalToGlobal({b->width() * 0.5f, b->height() * 0.5f});
        const engine::Vec2 p = h.game().ScreenToDesign(screen);
        h.Tap(p.x, p.y);
    }
    GObject* ResultChild(const char* path) {
        if (!GameOverWnd::Exist() || !GameOverWnd::Instance()->Wnd()) return nullptr;
        return GameOverWnd::Instance()->Wnd()->GetChildByPath(path);
    }

    // Taps "dipanel.okBtn" of a one-time tip that is open; true when there was one.
    template <class Tip>
    bool AcknowledgeTip(int& seen) {
        if (!Tip::Exist() || !Tip::Instance()->Wnd()) return false;
        GObject* ok = Tip::Instance()->Wnd()->GetChildByPath("dipanel.okBtn");
        if (!ok) return false;
        ++seen;
        TapObject(ok);
        h.Run(0.6);
        return true;
    }

    // The full-screen demo advert on screen, closed by its button once it may be.
    bool AdOnScreen() {
        GObject* ad = toolkit::GRoot::inst() ? toolkit::GRoot::inst()->GetChild("AdOverlay") : nullptr;
        return ad && ad->visible();
    }
    void SitOutAd() {
        for (int i = 0; i < 80 && AdOnScreen(); ++i) {
            GObject* close = toolkit::GRoot::inst()->GetChild("AdOverlay")->asCom()->GetChild("closeBtn");
            if (close && close->visible()) TapObject(close);
            h.Run(0.25);
        }
    }

    // Links pairs found by the board's own search until the board is empty, then waits for the
    // result; false when the board stops offering pairs or no result comes. The one-time tips that
    // cover the board are acknowledged and counted.
    // The rating prompt, when a level end brought it up: "later".
    bool DeclineRating() {
        if (!GoodWnd::Exist() || !GoodWnd::Instance()->Wnd()) return false;
        GObject* close = GoodWnd::Instance()->Wnd()->GetChildByPath("dipanel.close_btn");
        if (!close) return false;
        ++ratingPrompts;
        TapObject(close);
        h.Run(0.6);
        return true;
    }

    bool WinBoard() {
        for (int guard = 0; guard < 400 && !logic().Box_.empty(); ++guard) {
            if (DeclineRating()) continue;
            if (AcknowledgeTip<TimeTipWnd>(timeTips) || AcknowledgeTip<BomTipWnd>(bombTips) ||
                AcknowledgeTip<CuiziTipWnd>(hammerTips))
                continue;
            std::vector<Point> points;
            if (!logic().DrawLine(points) || points.size() < 2) {
                h.Run(0.5);  // a reshuffle may be under way
                continue;
            }
            GButton* a = wnd()->FindBox(points.front().X, points.front().Y);
            GButton* b = wnd()->FindBox(points.back().X, points.back().Y);
            if (!a || !b) return false;
            TapObject(a);
            TapObject(b);
            h.Run(1.4);
        }
        if (!logic().Box_.empty()) return false;
        for (int i = 0; i < 40 && !GameOverWnd::Exist(); ++i) h.Run(0.25);
        if (!GameOverWnd::Exist()) return false;
        h.Run(4.0);  // stars, reward bar and buttons appear
        return GameOverWnd::Instance()->IsWin();
    }

    // Taps the object at `path` in window `w`; false when it is not there.
    bool TapIn(UIBaseWindow* w, const char* path) {
        GObject* o = w && w->Wnd() ? w->Wnd()->GetChildByPath(path) : nullptr;
        if (!o) return false;
        TapObject(o);
        return true;
    }
    // What a window's coin counter shows.
    static std::string CoinText(UIBaseWindow* w) {
        return w && w->CoinBtn() ? w->CoinBtn()->text() : std::string("<no coin button>");
    }

    GameHarness h;
    int ratingPrompts = 0;
    int timeTips = 0, bombTips = 0, hammerTips = 0;
};

}  // namespace pebblix::play
