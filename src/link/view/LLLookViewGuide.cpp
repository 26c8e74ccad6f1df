/*
 * Drives the tutorial boards: points a finger at the pair to tap, shows the linked pair as a
 * route, then restarts the level. NewBoard sets guideStep_, and YinDaoUpdate moves the finger
 * while no pair is linked. GuideSelect locks touches, draws the route and leads to YinDaoDispose,
 * on step 3 through a click on YinDaoOverBtn_ when that button exists. guideA_ doubles as the flag
 * that a route is showing. Delayed steps compare the board's DrawGen, so a step begun on an
 * earlier board does not finish a later one.
 */
#include "link/view/LLLookViewGuide.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/LgeLib.h"
#include "data/SoundManager.h"
#include "link/GameCtrl.h"
#include "link/LLLookLogic.h"
#include "link/LLLookWnd.h"
#include "link/view/LLKBoardView.h"
#include "link/view/LLKPathDrawer.h"
#include "link/view/ViewParts.h"
#include "link/view/Yindao.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix {

using engine::Vec2;
using toolkit::GButton;
using toolkit::GTween;
using namespace link_view;

void LLLookViewGuide::Bind(toolkit::GObject* tipDesc, GButton* overBtn) {
    TipDesc_ = tipDesc;
    YinDaoOverBtn_ = overBtn;
    if (YinDaoOverBtn_) YinDaoOverBtn_->SetAlpha(0);
}

void LLLookViewGuide::NewBoard(bool guide, int step) {
    guideStep_ = guide ? step : 0;
    guideA_ = guideB_ = nullptr;
    if (!guide) {
        Yindao::Stop();
        wnd_.Paths().ClearGuideMarks();
    }
    if (YinDaoOverBtn_) {
        YinDaoOverBtn_->SetAlpha(0);
        // The click handler set on step 3 would otherwise stay active on the next board.
        YinDaoOverBtn_->onClick.Clear();
    }
    yindaotime = 1.5f;
}

bool LLLookViewGuide::IsGuideBoard() const {
    const LLLookLogic* logic = wnd_.Logic();
    return logic && logic->isGuide && guideStep_ >= 1 && guideStep_ <= 3;
}

void LLLookViewGuide::SetTitleText() {
    if (!TipDesc_ || !IsGuideBoard()) return;
    if (guideStep_ == 3)
        TipDesc_->SetText(FormatText(LgeLib::YinDaoTip3.Current(), "[color=#ff0000]3[/color]"));
    else
        TipDesc_->SetText(std::string(LgeLib::YinDaoTip.Current()));
}

// The pair is held as raw pointers, so a button leaving the board must be dropped here before
// ResetAB could use it.
void LLLookViewGuide::Forget(const GButton* b) {
    if (b == guideA_) guideA_ = nullptr;
    if (b == guideB_) guideB_ = nullptr;
}

void LLLookViewGuide::OnLinked(GButton* a, GButton* b) {
    guideA_ = a;
    guideB_ = b;
}

void LLLookViewGuide::YinDaoUpdate(int tick) {
    if (!IsGuideBoard()) return;
    // Milliseconds to seconds, with a negative tick counted as 0: 250 gives 0.25.
    const float dt = static_cast<float>(std::max(tick, 0)) / 1000.0f;
    const bool touching = toolkit::GRoot::inst() && toolkit::GRoot::inst()->isTouchDown();
    yindaotime -= dt;
    if (touching) {
        yindaotime = 1.5f;
        Yindao::Stop();
    }
    yindaotime -= dt;
    // The finger stays away during its own press, a player's touch, a shown route or a touch lock.
    if (yindaotime >= 0 || Yindao::Touching() || touching || guideA_ || UIUtils::TouchLockCount() > 0) return;
    const LLKBoardView& board = wnd_.BoardView();
    const std::vector<GButton*>& boxes = board.BoxComs();
    // The pair to point at is taken from indices 1 and 2, so at least three boxes are needed.
    if (boxes.size() < 3) return;
    SetTitleText();
    GButton* second = boxes[1];
    GButton* third = boxes[2];
    const bool secondOn = second == board.A_ || second == board.B_;
    const bool thirdOn = third == board.A_ || third == board.B_;
    if (secondOn && thirdOn) {
        yindaotime = 2;
        return;
    }
    // With the second box already selected the finger goes to the third; otherwise it goes to the
    // second, even if the third is the selected one.
    GButton* target = secondOn ? third : second;
    Yindao::OnTouch(ButtonCenter(target, nullptr), nullptr, true);
}

void LLLookViewGuide::GuideSelect(GButton* a, GButton* b) {
    LLLookLogic* logic = wnd_.Logic();
    const LLKBoardView& board = wnd_.BoardView();
    LLKPathDrawer& paths = wnd_.Paths();
    const int step = guideStep_;
    if (!logic || !logic->GuideLink(board.GetBox(a), board.GetBox(b)))
        return;  // not this board's pair: an ordinary tap
    Yindao::Stop();
    const std::vector<Point> path = logic->LastPath();
    // OnLinked may already have stored the pair; the tapped buttons only fill what is still empty.
    if (!guideA_) guideA_ = a;
    if (!guideB_) guideB_ = b;
    const unsigned gen = board.DrawGen();
    LifeGuard::Token alive = life_.token();
    auto later = [this, gen, alive](float delay, std::function<void()> fn) {
        GTween::DelayedCall(delay).SetTarget(wnd_.Wnd()).OnComplete([this, gen, alive, fn] {
            if (alive.expired()) return;
            // A board drawn meanwhile makes the rest stale, but the touches this step took must
            // come back, or the game takes no tap again.
            if (gen != wnd_.BoardView().DrawGen()) return wnd_.CanTouch(true);
            fn();
        });
    };
    int h = 0, s = 0;
    if (step == 1 || step == 2) {
        paths.Link(path, h, s, true, 1, true, 0.5f);
        wnd_.CanTouch(false);
        // The mark is placed between path[0] and path[2], so a shorter path gets none.
        if (step == 1 && path.size() >= 3) {
            const Vec2 p0 = board.PointPos(path[0].X, path[0].Y);
            const Vec2 p2 = board.PointPos(path[2].X, path[2].Y);
            later(1.0f, [this, p0, p2] { wnd_.Paths().PlaceMark(true, p0, p2); });
        }
        later(step == 1 ? 1.5f : 2.7f, [this] {
            wnd_.CanTouch(true);
            YinDaoDispose(true);
        });
        return;
    }
    wnd_.Shake();
    paths.Link(path, h, s, true, 2, false, 0.5f);
    wnd_.CanTouch(false);
    if (YinDaoOverBtn_) {
        YinDaoOverBtn_->SetTitle(std::string(LgeLib::PlaysNow.Current()));
        YinDaoOverBtn_->SetAlpha(0);
        // The fade waits 3 s and lasts 1 s, so touches return about 4 s after the route starts.
        // They return even if another board was drawn, while the click handler is set only for the
        // same board.
        YinDaoOverBtn_->TweenFade(1, 1.0f).SetDelay(3.0f).OnComplete([this, gen, alive] {
            if (alive.expired()) return;
            wnd_.CanTouch(true);
            if (gen != wnd_.BoardView().DrawGen()) return;
            wnd_.ClearSelect();
            YinDaoOverBtn_->onClick.Set([this] {
                SoundManager::PlayClip("通用按钮");
                YinDaoDispose(true);
            });
        });
    } else {
        later(3.0f, [this] {
            wnd_.CanTouch(true);
            YinDaoDispose(true);
        });
    }
}

void LLLookViewGuide::YinDaoDispose(bool next) {
    wnd_.Paths().ResetLineNow();
    wnd_.Paths().ClearGuideMarks();
    Yindao::Stop();
    // With next false the lines, marks and finger go, but the kept pair and the level stay as they
    // are.
    if (!next) return;
    GButton* a = guideA_;
    GButton* b = guideB_;
    // Cleared before ResetAB and ReStart, so IsShowing() is already false while they run.
    guideA_ = guideB_ = nullptr;
    if (a || b) wnd_.ResetAB(a, b);
    wnd_.ClearSelect();
    if (YinDaoOverBtn_) {
        // A skip can come while the button's fade is pending; left running, it would raise the
        // alpha again after the line below.
        GTween::Kill(YinDaoOverBtn_);
        YinDaoOverBtn_->SetAlpha(0);
        YinDaoOverBtn_->onClick.Clear();
    }
    // The killed fade can no longer give touches back, so they are restored here.
    wnd_.CanTouch(true);
    GameCtrl::inst()->ReStart();
}

void LLLookViewGuide::OnSkip() {
    SoundManager::PlayClip("通用按钮");
    LLLookLogic* logic = wnd_.Logic();
    if (!logic || !IsGuideBoard()) return;
    // The logic must leave the tutorial before YinDaoDispose restarts the level.
    logic->SkipGuide();
    YinDaoDispose(true);
}

}  // namespace pebblix
