/*
 * Turns taps on a link board into pair checks and shows what the rules decide. OnCreate looks up
 * the layout's parts once. DrawBegin then has to run before play, because it stores the Logic_
 * pointer that the button handlers, star bar and selection read. A tile tap goes through SelectBox
 * to the logic's SelectPair, and an accepted pair comes back through OnLinked, which draws the
 * path, moves the star bar and removes both buttons. The selection lives in board_.A_ and
 * board_.B_, shared by the tap and match code. Delayed steps hold a life token, and several also
 * compare the board's draw generation, so that a step due after a redraw leaves the new board
 * alone.
 */
#include "link/LLLookWnd.h"

#include <algorithm>
#include <cmath>

#include "core/PoolsMgr.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "link/board/LLLBox.h"
#include "link/board/LLLookAction.h"
#include "link/catalogue/ImgMgr.h"
#include "link/view/LLLookViewFx.h"
#include "link/view/ViewParts.h"
#include "link/view/Yindao.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/BezierUtils.h"
#include "ui/Effects.h"
#include "ui/LocalizedText.h"
#include "ui/StarCollent.h"
#include "ui/UIBeizer.h"
#include "ui/UIServices.h"

namespace pebblix {

using engine::Vec2;
using toolkit::EaseType;
using toolkit::GButton;
using toolkit::GComponent;
using toolkit::GObject;
using toolkit::GObjectPtr;
using toolkit::GTween;
using namespace link_view;

namespace {

// Taken off both ends of a level-up star's flight, so the middle of the image, not its top-left
// corner, runs from the clock to the star icon.
constexpr float kLevelStarHalf = 24;
constexpr int kAlarmRepeats = 4;
constexpr float kNoticeSeconds = 2.2f;
constexpr float kShuffleSeconds =
    0.45f;  // a reshuffled tile's flight to its new cell  // a notice stays this long, then fades
constexpr int kTimeTipLv = 3;  // the first level with a running clock
constexpr int kRaisedClockSorting =
    100;  // above the windows, under the adverts  // the alarm clip is played back to back this many times

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Minutes are not folded into hours, so 3725 seconds reads "62:05". A negative time reads "00:00".
std::string Clock(int seconds) {
    seconds = std::max(seconds, 0);
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

}  // namespace

LLLookWnd::~LLLookWnd() {
    Yindao::Stop();
}

void LLLookWnd::OnCreate() {
    GComponent* w = WndCom.get();
    // A missing part is logged and comes back as null rather than stopping the setup. That is why
    // the methods below test these pointers before using them.
    auto com = [w](const char* name) {
        GObject* o = w->GetChild(name);
        if (!o) engine::Log::Error(std::string("GameWnd: no \"") + name + "\"");
        return o;
    };
    auto btn = [&](const char* name) {
        GObject* o = com(name);
        return o ? o->asButton() : nullptr;
    };
    GComponent* boxs = nullptr;
    Root_ = com("root") ? com("root")->asCom() : nullptr;
    if (Root_) {
        Rootbg_ = Root_->GetChild("rootbg");
        if (GObject* o = Root_->GetChild("stars")) Stars_ = o->asCom();
        if (GObject* o = Root_->GetChild("lines")) Lines_ = o->asCom();
        if (GObject* o = Root_->GetChild("boxs")) boxs = o->asCom();
    }
    if (!Root_ || !Rootbg_ || !Stars_ || !Lines_ || !boxs)
        engine::Log::Error("GameWnd: the board parts are missing");
    board_.Bind(boxs);
    // The path drawer gets the address of StarPos_, not its value, because InitStarPos works the
    // position out later and again for each new board.
    paths_.Bind(Lines_, Stars_, w, &StarPos_);
    Model_ = w->GetController("Model");
    yindao_ = w->GetController("yindao");
    if (GObject* o = com("starbar")) StarBar_ = o->asProgress();
    if (StarBar_)
        for (int k = 0; k < 3; ++k) {
            Start_[k] = StarBar_->GetChild("star" + std::to_string(k + 1));
            StartCtl_[k] = Ctl(Start_[k], "button");
        }
    // The third star doubles as the target of the flying stars and as the icon that pulses when
    // the score grows.
    StarIcon_ = Start_[2];
    Title_ = com("title");
    if (GObject* o = com("djs")) Djs_ = o->asCom();
    DjsBg_ = Djs_ ? Djs_->GetChild("bg") : nullptr;
    Light_ = com("light");
    if (Light_) Light_->SetVisible(false);
    tipLab_ = com("tipLab");
    noticeLab_ = com("noticeLab");
    // Looked up without com(), so a layout that has no slide badge logs no error.
    if (Root_) slide_ = Root_->GetChild("slide");
    LevelUp_ = w->GetTransition("LevelUp");
    DJSEff_ = w->GetTransition("djs");
    TipbtnShow_ = w->GetTransition("tipbtnShow");
    PassBtn_ = btn("passBtn");
    RefashBtn_ = btn("refashBtn");
    BomBtn_ = btn("bomBtn");
    TipBtn_ = btn("tipbtn");
    Pause_ = btn("pauseBtn");
    GObject* tipDesc = com("TipDesc");
    GButton* overBtn = btn("YinDaoOverBtn");
    SKIPBtn_ = btn("SKIPBtn");
    if (SKIPBtn_) SetMText(SKIPBtn_, "LABEL_SKIP");

    // Prop presses go to the rules, which answer through OnPropUsed / OnPropRefused.
    if (PassBtn_)
        PassBtn_->onClick.Add([this] {
            // Logic_ is read at the moment of the press. It is null until the first DrawBegin and
            // may point to another board's logic later, so it must not be captured when the
            // handler is added.
            if (Logic_) Logic_->OnChangeImg();
        });
    if (RefashBtn_)
        RefashBtn_->onClick.Add([this] {
            if (Logic_) Logic_->OnRefash();
        });
    if (BomBtn_)
        BomBtn_->onClick.Add([this] {
            if (Logic_) Logic_->OnBom();
        });
    if (TipBtn_)
        TipBtn_->onClick.Add([this] {
            if (Logic_) Logic_->OnTips();
        });
    if (Pause_) Pause_->onClick.Add([this] { OnPause(); });
    if (GObject* help = w->GetChild("wenhaoBtn"))
        help->onClick.Add([this] {
            SoundManager::PlayClip("通用按钮");
            // The clock waits while the player reads; the next tile tapped starts it again.
            if (Logic_) Logic_->Stop();
            UIServices::Open("TipsWnd");
        });
    if (SKIPBtn_) SKIPBtn_->onClick.Add([this] { guide_.OnSkip(); });
    if (Rootbg_) Rootbg_->onClick.Add([this](toolkit::EventContext& e) { MinDisFind(e.position); });
    guide_.Bind(tipDesc, overBtn);
    SetPropLabels();
}

void LLLookWnd::Show() {
    UIBaseWindow::Show();
    SetIcon();
}

void LLLookWnd::Hide() {
    UIBaseWindow::Hide();
    Yindao::Stop();
    // Gives up any touch lock still held, for example by a refused link whose one-second wait has
    // not ended. Otherwise the lock would outlast the visible window.
    touchLock_.reset();
}

// ---- drawing the board ----

LLLBox* LLLookWnd::GetBox(const GObject* button) const {
    return board_.GetBox(button);
}

GButton* LLLookWnd::FindBox(const LLLBox* box) const {
    return board_.FindBox(box);
}

GButton* LLLookWnd::FindBox(int x, int y) const {
    return board_.FindBox(x, y);
}

void LLLookWnd::RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic& logic, int maxWidth, int maxHeight,
                            bool refash) {
    ClearSelect();
    ResetLineTip();
    // A reshuffle keeps the tiles: each flies from where it was to its new cell, so the board never
    // looks empty.
    std::vector<std::pair<LLLBox*, Vec2>> from;
    // Old positions have to be read before RemoveAll and the redraw, while the buttons still stand
    // in their former cells. A tile without a button is left out and simply appears in its new
    // place.
    if (refash)
        for (LLLBox* t : box)
            if (GButton* b = t ? FindBox(t) : nullptr) from.emplace_back(t, b->xy());
    board_.RemoveAll(refash);
    // Holds only during this DrawBegin call. It tells ShowSlide that the board is the same one, so
    // the badge does not swell and no first-time line is shown again.
    refashDraw_ = refash;
    DrawBegin(box, logic, maxWidth, maxHeight);
    refashDraw_ = false;
    for (const auto& [t, at] : from) {
        GButton* b = FindBox(t);
        if (!b) continue;
        // DrawBegin has just run the entrance. Tweens left on the tile are cancelled, and
        // rotation, alpha and scale are put at their resting values, since a cancelled tween could
        // leave them halfway and would fight the flight started below.
        GTween::Kill(b);
        b->SetRotation(0);
        b->SetAlpha(1);
        b->SetScale(1, 1);
        const Vec2 place = board_.CellPos(t->X, t->Y);
        b->SetXY(at);
        b->TweenMove(place, kShuffleSeconds).SetEase(EaseType::QuadInOut);
    }
}

void LLLookWnd::DrawBegin(const std::vector<LLLBox*>& box, LLLookLogic& logic, int w, int h) {
    // Set before anything else because SetTitleText and InitStarPos are called from here and the
    // latter reads the star scores through it. Only the address is kept, so the logic must stay
    // alive as long as this window can use it.
    Logic_ = &logic;
    board_.NewBoard(logic.ModelStr_, w, h);
    ResetLineTip();
    if (Model_ && !Model_->SetSelectedPage(logic.ModelStr_))
        engine::Log::Warn("GameWnd: no layout for board \"" + logic.ModelStr_ + "\"");

    const bool guide = logic.isGuide;
    if (yindao_) yindao_->SetSelectedIndex(guide ? 1 : 0);
    guide_.NewBoard(guide, logic.Step_);
    SetTitleText();
    InitStarPos();

    for (LLLBox* tile : box) {
        if (!tile) continue;
        GButton* b = board_.AddTile(tile);
        // A tile that gets no button ends the loop, so the tiles after it are not drawn either.
        if (!b) break;
        // Set replaces the handler where Add would stack a second one. A button still carrying a
        // handler from an earlier draw would otherwise select twice per tap.
        b->onClick.Set([this, b] { SelectBox(b); });
    }
    Entrance();
    if (!guide) OpenTips(box, logic);
    // Level 0 stands for "no sliding" and hides the badge, which keeps it off the tutorial board.
    ShowSlide(guide ? 0 : logic.Lv(), !refashDraw_);
}

void LLLookWnd::ShowSlide(int lv, bool firstDraw) {
    const std::vector<LLLKAction> dirs = lv > 0 ? LLLookAction::Directions(lv) : std::vector<LLLKAction>{};
    if (slide_) slide_->SetVisible(!dirs.empty());
    if (dirs.empty()) return;
    auto arrow = [](LLLKAction a) {
        switch (a) {
            case LLLKAction::UP:
                return "↑";
            case LLLKAction::DOWN:
                return "↓";
            case LLLKAction::LEFT:
                return "←";
            default:
                return "→";
        }
    };
    if (slide_) {
        // More than one direction means the board takes turns, shown by the round arrow. A single
        // direction shows its own arrow.
        slide_->SetText(dirs.size() > 1 ? "↻" : arrow(dirs[0]));
        if (firstDraw) {
            slide_->SetScale(1, 1);
            slide_->TweenScale({1.35f, 1.35f}, 0.3f).SetEase(EaseType::QuadOut).SetRepeat(3, true);
        }
    }
    if (!firstDraw) return;
    // The first time the player meets a way of sliding, a line says what it does.
    const char* key = dirs.size() > 1               ? "LABEL_SLIDE_TURNS"
                      : dirs[0] == LLLKAction::UP   ? "LABEL_SLIDE_UP"
                      : dirs[0] == LLLKAction::DOWN ? "LABEL_SLIDE_DOWN"
                      : dirs[0] == LLLKAction::LEFT ? "LABEL_SLIDE_LEFT"
                                                    : "LABEL_SLIDE_RIGHT";
    engine::KeyValueStore* store = PrefsCacheMgr::Store();
    // The key includes the label, so each way of sliding is remembered by itself:
    // "SlideTip_LABEL_SLIDE_UP" does not silence the line for sliding down. Without a store the
    // line is not shown at all.
    const std::string seen = std::string("SlideTip_") + key;
    if (!store || store->GetInt(seen, 0) != 0) return;
    store->SetInt(seen, 1);
    store->Save();
    ShowNotice(MutilLge::GetValue(key));
}

void LLLookWnd::OnNoMoves() {
    ShowNotice(MutilLge::GetValue("LABEL_NO_MOVES"));
}

void LLLookWnd::ShowNotice(std::string_view text) {
    if (!noticeLab_) return;
    // Must come first: the previous notice's pending fade would otherwise dim the new text and
    // then hide it. It also makes the empty text work, since nothing is left running on the label
    // when the method returns early.
    GTween::Kill(noticeLab_);
    noticeLab_->SetText(std::string(text));
    noticeLab_->SetVisible(!text.empty());
    if (text.empty()) return;
    noticeLab_->SetAlpha(1);
    noticeLab_->SetScale(0.6f, 0.6f);
    noticeLab_->TweenScale({1, 1}, 0.25f).SetEase(EaseType::BackOut);
    GObject* lab = noticeLab_;
    noticeLab_->TweenFade(0, 0.4f).SetDelay(kNoticeSeconds).OnComplete([lab] { lab->SetVisible(false); });
}

void LLLookWnd::OpenTips(const std::vector<LLLBox*>& box, const LLLookLogic& logic) {
    if (logic.Lv() == kTimeTipLv && !timeTipShown_ && OpenTimeTip) {
        timeTipShown_ = true;
        OpenTimeTip(Djs_);
    }
    bool bomb = false, hammer = false;
    for (const LLLBox* t : box) {
        if (!t) continue;
        bomb = bomb || t->BomTime_ > 0;
        hammer = hammer || t->isCuizi;
    }
    // Kept in the store itself, not the write-behind cache: shown once a device, even after a crash.
    engine::KeyValueStore* store = PrefsCacheMgr::Store();
    // Answers true once per key and writes the mark to the store before the note opens. With no
    // store it answers false, so a note that could not be remembered is not shown.
    auto firstTime = [store](const char* key) {
        if (!store || store->GetInt(key, 0) != 0) return false;
        store->SetInt(key, 1);
        store->Save();
        return true;
    };
    // The order of the tests matters. firstTime comes last because it marks the note as seen;
    // asked earlier, it would use up the note on a board without a bomb or while no opener is set.
    if (bomb && OpenBomTip && firstTime("BomTipWnd")) OpenBomTip();
    if (hammer && OpenCuiziTip && firstTime("CuiziTipWnd")) OpenCuiziTip();
}

void LLLookWnd::Entrance() {
    if (!Root_) return;
    const float half = static_cast<float>(board_.HelfSingleSize());
    // Half a tile is taken off the centre of Root_ because positions are top-left corners. With a
    // width of 600 and a half size of 30, x is 270, and the tile covers 270 to 330.
    board_.Entrance({Root_->width() * 0.5f - half, Root_->height() * 0.5f - half});
}

void LLLookWnd::MoveXY(const std::vector<LLLBox*>& box, bool b) {
    board_.MoveXY(box, b);
}

void LLLookWnd::BeginGame() {
    SetTitleText();
    if (!Logic_ || !StarBar_) return;
    InitStarPos();
    // The full bar is the third star's score. The floor of 1 keeps the range from being empty when
    // that score is zero.
    StarBar_->SetMax(std::max(Logic_->StarScore_[2], 1));
    StarBar_->SetValue(0);
    StarBar_->TweenValue(Logic_->StarNum(), 0.3f);
    for (toolkit::Controller* c : StartCtl_)
        if (c) c->SetSelectedIndex(0);
    // No real time matches -1, so the next SetDjsTime writes the clock text even if the new level
    // starts on the same second as the last one showed.
    Mins_ = Seconds_ = -1;
    SetPropLabels();
}

void LLLookWnd::SetTitleText() {
    if (Title_) Title_->SetText(std::string(LgeLib::Lv.Current()) + std::to_string(ImgMgr::CurLv()));
    guide_.SetTitleText();
}

// Places each star along the bar at its share of the third star's score, then works out where
// flying stars should land. With scores 300, 600 and 1000, a bar 500 wide and stars 40 wide, x
// becomes 130, 280 and 480. Before any logic is set, the stars stand at thirds.
void LLLookWnd::InitStarPos() {
    if (!StarBar_ || !Stars_) return;
    const float w = StarBar_->width();
    const int top = Logic_ ? std::max(Logic_->StarScore_[2], 1) : 1;
    for (int k = 0; k < 3; ++k) {
        if (!Start_[k]) continue;
        const float f = Logic_ ? static_cast<float>(Logic_->StarScore_[k]) / top : (k + 1) / 3.0f;
        Start_[k]->SetXY(w * std::clamp(f, 0.0f, 1.0f) - Start_[k]->width() * 0.5f, Start_[k]->y());
    }
    // Comes after the loop because StarIcon_ is the third star, which the loop has just moved. The
    // result is in the coordinates of Stars_, the parent of the level-up stars.
    if (StarIcon_)
        StarPos_ = StarIcon_->TransformPoint({StarIcon_->width() * 0.5f, StarIcon_->height() * 0.5f}, Stars_);
}

// ---- selection ----

void LLLookWnd::ClearSelect() {
    board_.ClearSelect();
}

// The first tap fills A_, the second fills B_ and tries the pair. Taps on buttons without a tile,
// or no longer on the board, are dropped.
void LLLookWnd::SelectBox(GButton* click) {
    if (!Logic_ || !click || !GetBox(click)) return;
    if (!board_.OnBoard(click)) return;
    if (guide_.IsShowing()) return;  // the tutorial pair is being shown
    const bool guideBoard = guide_.IsGuideBoard();
    if (!guideBoard) Logic_->TouchBox();
    // References, not copies: OnLinked clears the same two fields during SelectPair, and the board
    // view must see what is written here.
    GButton*& A_ = board_.A_;
    GButton*& B_ = board_.B_;
    // Tapping the selected tile again keeps it selected. It must not reach the pair check, where a
    // tile would match its own picture.
    if (!A_ || click == A_) {
        A_ = click;
        board_.Select(click);
        return;
    }
    B_ = click;
    board_.Select(click);
    LLLBox* ta = GetBox(A_);
    LLLBox* tb = GetBox(B_);
    if (ta && tb && ta->ImgIndex_ == tb->ImgIndex_) {
        if (guideBoard) {
            guide_.GuideSelect(A_, B_);
            // Once the tutorial has started showing the pair, both tiles stay selected. If it did
            // not take them, the code falls through as for a mismatch.
            if (guide_.IsShowing()) return;
        } else if (Logic_->SelectPair(ta, tb)) {
            return;  // OnLinked took the pair away
        }
    }
    // A failed pair keeps the newer tile. After tapping X and then Y, X is deselected and Y
    // becomes A_, so the next tap is tried against Y.
    if (A_) board_.Deselect(A_);
    A_ = B_;
    B_ = nullptr;
}

void LLLookWnd::MinDisFind(Vec2 screen) {
    GButton* best = board_.Nearest(screen);
    if (!best) return;
    // The tap landed on the background, not on the button, so the tile's own click sound is played
    // here, or the common one if it has none.
    SoundManager::PlayClip(best->sound().empty() ? "通用按钮" : best->sound());
    SelectBox(best);
}

// ---- paths ----

int LLLookWnd::Link(const std::vector<Point>& points, int& henNum, int& shuNum, bool OnlyLine_, int isGuide,
                    bool isYes, float sp) {
    return paths_.Link(points, henNum, shuNum, OnlyLine_, isGuide, isYes, sp);
}

void LLLookWnd::ResetLineNow(int henNum, int shuNum) {
    paths_.ResetLineNow(henNum, shuNum);
}

// ---- a match ----

void LLLookWnd::OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& path) {
    GButton* ba = FindBox(a);
    GButton* bb = FindBox(b);
    if (Logic_ && Logic_->isGuide) {
        // The tutorial shows its own route and keeps the pair until the board ends.
        guide_.OnLinked(ba, bb);
        // A tile is normally given back along with its button. One without a button has no such
        // route and goes straight to the pool.
        if (!ba) PoolsMgr::Reset(a);
        if (!bb) PoolsMgr::Reset(b);
        return;
    }
    if (!ba) PoolsMgr::Reset(a);
    if (!bb) PoolsMgr::Reset(b);
    int h = 0, s = 0;
    // h and s return the counts of horizontal and vertical pieces used for this path. EffectLine
    // needs them, so the path is drawn first.
    const int n = Link(path, h, s, false, 0, true, 0.5f);
    EffectLine(n, h, s);
    ResetAB(ba, bb);
    // Both buttons have just been taken off the board. Leaving them selected would let the next
    // tap pair with a removed tile.
    board_.A_ = board_.B_ = nullptr;
}

void LLLookWnd::EffectLine(int StarsNum_, int henNum, int shuNum) {
    paths_.EffectLine(StarsNum_, henNum, shuNum, Logic_ ? Logic_->StarNum() : 0,
                      [this](int score) { AddStarBar(score); });
}

void LLLookWnd::AddStarBar(int _num) {
    if (!StarBar_) return;
    // The bar only moves forward here; a score at or below its current target changes nothing.
    if (StarBar_->value() < _num) StarBar_->TweenValue(_num, 0.2f);
    // A pulse already running is left to finish, since stars arriving close together would
    // otherwise keep restarting it from scale 1.
    if (StarIcon_ && !GTween::IsTweening(StarIcon_, toolkit::TweenPropType::Scale)) {
        StarIcon_->SetScale(1, 1);
        StarIcon_->TweenScale({1.2f, 1.2f}, 0.15f).SetEase(EaseType::Linear).SetRepeat(1, true);
    }
    if (StarCollent::inst()) StarCollent::inst()->Play();
}

void LLLookWnd::PlayStar() {
    if (!Logic_ || !StarBar_) return;
    // Uses the value on display, not the tween's target, so a star lights when the bar visibly
    // reaches it. At level 2 the first two stars want page 1 and the third page 0.
    const int level = Logic_->StarsFor(static_cast<int>(std::lround(StarBar_->displayedValue())));
    for (int k = 0; k < 3; ++k) {
        toolkit::Controller* c = StartCtl_[k];
        if (!c) continue;
        const int want = level >= k + 1 ? 1 : 0;
        if (c->selectedIndex() == want) continue;
        c->SetSelectedIndex(want);
        if (want == 1 && Start_[k]) {
            // The burst plays only when a star turns on, not on each call. The y is negated
            // because UI coordinates grow downwards.
            const Vec2 r = Start_[k]->LocalToRoot({Start_[k]->width() * 0.5f, Start_[k]->height() * 0.5f});
            PoolExt::GetSmailStar({r.x, -r.y}, 1, 1);
        }
    }
}

bool LLLookWnd::ResetBox(GButton* button, bool isEffect, bool isRefash) {
    if (!button) return false;
    // The tutorial drops its reference before the board takes the button away, so it cannot hold
    // on to a removed one.
    guide_.Forget(button);
    return board_.ResetBox(button, isEffect, isRefash);
}

bool LLLookWnd::ResetAB(GButton* a, GButton* b) {
    bool hammer = false;
    for (GButton* x : {a, b}) {
        if (!x) continue;
        PoolExt::PlayBurstAt<BoxBom>(x, {x->width() * 0.5f, x->height() * 0.5f}, 60);
        // ResetBox stands first in the "or" on purpose. With hammer in front, a hammer on the
        // first tile would skip the call and leave the second tile on the board. The burst comes
        // before it, while the button is still in place.
        hammer = ResetBox(x, true, false) || hammer;
    }
    SoundManager::PlayClip("连线星星声音");
    return hammer;
}

void LLLookWnd::OnLinkRefused(LLLBox* /*a*/, LLLBox* /*b*/, const std::vector<Point>& route) {
    if (!route.empty()) {
        int h = 0, s = 0;
        // Only the line is drawn, without stars. Touch stays locked for the second it is on show,
        // so no tap can change the board under it.
        Link(route, h, s, true, 2, false, 0.05f);
        CanTouch(false);
        if (GButton* over = guide_.OverBtn()) over->SetTitle(std::string(LgeLib::PlaysNow.Current()));
        const unsigned gen = board_.DrawGen();
        LifeToken alive = Life();
        GTween::DelayedCall(1.0f).SetTarget(WndCom.get()).OnComplete([this, gen, alive] {
            if (alive.expired()) return;
            // Unlocking comes before the generation test: a redraw in the meantime makes the line
            // clean-up pointless, but touch still has to come back.
            CanTouch(true);
            if (gen != board_.DrawGen()) return;
            paths_.ResetLineNow();
            paths_.ClearGuideMarks();
        });
    }
    SoundManager::PlayClip("连错线");
    Shake();
}

void LLLookWnd::Shake() {
    GComponent* w = WndCom.get();
    // The address of shakeKey_ serves only as an identity for this tween. A second shake during
    // the first would take a displaced position as its base and leave the window off its place.
    if (!w || GTween::IsTweening(static_cast<const void*>(&shakeKey_))) return;
    const Vec2 base = w->xy();
    GTween::Shake(base, 3, 0.5f)
        .SetEase(EaseType::BackInOut)
        .SetTarget(static_cast<const void*>(&shakeKey_))
        .OnUpdate([w](toolkit::GTweener& t) { w->SetXY(t.value().vec2()); })
        .OnComplete([w, base] { w->SetXY(base); });
}

// ---- bombs, hammers, hints ----

void LLLookWnd::Bom(const std::vector<LLLBox*>& removeBox) {
    for (LLLBox* t : removeBox) {
        GButton* b = FindBox(t);
        if (!b) {
            PoolsMgr::Reset(t);
            continue;
        }
        // The qualified name is needed because inside this class plain Bom means this method, not
        // the effect type.
        PoolExt::PlayBurstAt<pebblix::Bom>(b, {b->width() * 0.5f, b->height() * 0.5f}, 80);
        ResetBox(b, true, false);
    }
}

void LLLookWnd::OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop) {
    board_.OnCuizi(removeBox, from, hop);
}

void LLLookWnd::ShowTip(LLLBox* a, LLLBox* b, const std::vector<Point>& path) {
    // An earlier hint is cleared first, so that only one pair and one line are marked at a time.
    ResetLineTip();
    board_.ShowTip(a, b);
    int h = 0, s = 0;
    Link(path, h, s, true, 0, true, 0.5f);
}

void LLLookWnd::ResetLineTip() {
    board_.ClearTip();
    paths_.ResetHintLines();
    if (tipLab_) tipLab_->SetText("");
}

void LLLookWnd::OnIdle(bool autoTip) {
    if (autoTip && tipLab_) tipLab_->SetText(std::string(LgeLib::TipLink.Current()));
    // The button animation plays on every idle call unless it is still running; only the text
    // depends on autoTip.
    if (TipbtnShow_ && !TipbtnShow_->playing()) TipbtnShow_->Play();
}

void LLLookWnd::UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime) {
    board_.UpdateBom(tile, djs, maxTime, bomTime);
}

void LLLookWnd::SetDestroyBomSinge(const LLLBox& tile) {
    board_.SetDestroyBomSinge(tile);
}

void LLLookWnd::SetDestroyBom() {
    board_.SetDestroyBom();
}

// ---- props ----

void LLLookWnd::SetPropLabel(LLKProp prop) {
    GButton* b = prop == LLKProp::Refash ? RefashBtn_
                 : prop == LLKProp::Bom  ? BomBtn_
                 : prop == LLKProp::Tip  ? TipBtn_
                                         : PassBtn_;
    if (!b) return;
    const LLKPropLabel label = LLLookLogic::PropLabel(prop);
    b->SetTitle(label.title);
    SetPage(b, "have", label.have);
}

void LLLookWnd::SetPropLabels() {
    for (LLKProp p : {LLKProp::Refash, LLKProp::Bom, LLKProp::Tip, LLKProp::ChangeImg}) SetPropLabel(p);
}

void LLLookWnd::OnPropUsed(LLKProp prop, bool shown) {
    // Coins and the prop's label are refreshed even when shown is false. That flag only decides
    // whether the sound plays.
    SetGlobalData(MyData::CoinNum());
    SetPropLabel(prop);
    if (!shown) return;
    switch (prop) {
        case LLKProp::Refash:
            SoundManager::PlayClip("刷新");
            break;
        case LLKProp::Bom:
            SoundManager::PlayClip("炸弹");
            break;
        case LLKProp::Tip:
            SoundManager::PlayClip("提示");
            break;
        case LLKProp::ChangeImg:
            SoundManager::PlayClip("终结");
            break;
    }
}

void LLLookWnd::OnPropRefused(LLKProp /*prop*/) {
    UIUtils::ShowShop();
}

// Holds at most one lock. Repeated calls with false do not add up, so a single call with true
// frees touch again.
void LLLookWnd::CanTouch(bool isCan) {
    if (isCan)
        touchLock_.reset();
    else if (!touchLock_)
        touchLock_ = UIUtils::LockTouch();
}

bool LLLookWnd::OnBack() {
    // On a tutorial board, after the end, or before any logic is set, Back does nothing more than
    // return true.
    if (!Logic_ || Logic_->isGuide || Logic_->Status_ == LLKStatus::End) return true;
    OnPause();
    return true;
}

void LLLookWnd::OnPause() {
    SoundManager::PlayClip("通用按钮");
    if (Logic_) Logic_->Stop();
    if (OpenPause)
        OpenPause();
    else
        engine::Log::Info("GameWnd: no pause window yet; the level resumes at the next touch");
}

// ---- clock and level-up ----

void LLLookWnd::UpdateBar(int curTime, int /*allTime*/) {
    SetDjsTime(curTime, false);
    const bool low = Logic_ && Logic_->IsLowTime();
    if (DjsBg_) DjsBg_->SetColor(low ? toolkit::Color{255, 42, 42, 255} : toolkit::Color{254, 189, 129, 255});
    if (low) {
        // Four alarms in a row as the time runs low; the clock keeps pulsing without them.
        if (!alarmed_) {
            // Reset only once the time is no longer low, so time won back and then run down again
            // sounds the alarm anew.
            alarmed_ = true;
            SoundManager::PlayClip("警报", kAlarmRepeats);
        }
        if (DJSEff_ && !DJSEff_->playing()) {
            if (Light_) Light_->SetVisible(true);
            DJSEff_->Play();
        }
        return;
    }
    alarmed_ = false;
    if (DJSEff_ && DJSEff_->playing()) {
        DJSEff_->Stop(true, false);
        if (Light_) Light_->SetVisible(false);
    }
}

// CurTime_ is in milliseconds and parts of a second are cut off: 65400 gives 65 seconds and the
// text "01:05". A negative time counts as zero.
void LLLookWnd::SetDjsTime(int CurTime_, bool IsCoinTopLayer) {
    // Raised out of the window, not just sorted within it, so the continue window's backdrop does
    // not dim it; back in its place with the next ordinary update.
    if (!IsCoinTopLayer)
        djsRaised_.PutBack();
    else if (Djs_ && !djsRaised_.raised())
        djsRaised_ = toolkit::RaisedObject(Djs_, kRaisedClockSorting);
    const int s = std::max(CurTime_, 0) / 1000;
    const int m = s / 60, sec = s % 60;
    // Skips the text change while the shown second stays the same, as this may be called many
    // times a second. Setting both fields to -1 elsewhere forces a rewrite.
    if (m == Mins_ && sec == Seconds_) return;
    Mins_ = m;
    Seconds_ = sec;
    if (Djs_) Djs_->SetText(Clock(s));
}

Vec2 LLLookWnd::DjsPos() const {
    if (!Djs_) return {};
    return Djs_->LocalToRoot({Djs_->width() * 0.5f, Djs_->height() * 0.5f});
}

// Flies stars from the clock to the star icon and counts the remaining time down as they land. The
// sound and the LevelUp animation play even if there is no clock or star layer to fly between.
void LLLookWnd::ShowLevelUp(int time) {
    if (Lipao* fx = PoolsMgr::Get<Lipao>(); fx && WndCom)
        fx->SetValue({WndCom->x(), 100 - WndCom->y()}, 100, 100);
    SoundManager::PlayClip("跳出LEVEL");
    if (LevelUp_) LevelUp_->Play();
    if (!Stars_ || !Djs_) return;
    const Vec2 djs = Djs_->TransformPoint({Djs_->width() * 0.5f, Djs_->height() * 0.5f}, Stars_);
    const Vec2 start{djs.x - kLevelStarHalf, djs.y - kLevelStarHalf};
    const Vec2 end{StarPos_.x - kLevelStarHalf, StarPos_.y - kLevelStarHalf};
    const int t = std::max(time, 0) / 1000;
    // Below 11 seconds there is one star per second; above that the number grows slowly. 8000 ms
    // gives 8 stars, 60000 ms gives 60 / 10 + 10 = 16.
    const int count = time < 11000 ? t : t / 10 + 10;
    if (StarBar_ && Logic_) StarBar_->TweenValue(Logic_->StarNum(), 1.2f).SetDelay(0.9f);
    if (count <= 0) return;
    // Rounded up so the stars together cover the whole time. For 60 seconds and 16 stars each
    // takes 4, or 64 in all, and the landing code stops the count at zero.
    const int step = (t + count - 1) / count;
    // Shared by all the flights, which end long after this method has returned.
    auto left = std::make_shared<int>(t);
    const float gap = std::min(2.6f / static_cast<float>(count), 0.1f);
    const unsigned gen = board_.DrawGen();
    LifeToken alive = Life();
    for (int i = 0; i < count; ++i) {
        // Whole-number division of i sends the stars off in pairs. With 16 stars and a gap of 0.1,
        // the last pair leaves after 0.7 seconds.
        GTween::DelayedCall(gap * static_cast<float>(i / 2))
            .SetTarget(WndCom.get())
            .OnComplete([this, start, end, step, left, gen, alive] {
                if (alive.expired() || gen != board_.DrawGen() || !Stars_) return;
                GObjectPtr star;
                // Stars parked by earlier flights are used again before a new image is created.
                if (!LevelStar_.empty()) {
                    star = LevelStar_.back();
                    LevelStar_.pop_back();
                } else {
                    star = toolkit::UIPackage::CreateObjectFromURL("ui://Game/level_star1");
                }
                if (!star) return;
                star->SetTouchable(false);
                star->SetVisible(true);
                star->SetXY(start);
                Stars_->AddChild(star);
                const Vec2 mid{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
                // At least 1, so that equal start and end points do not divide by zero.
                const float len = std::max(Dist(start, end), 1.0f);
                const Vec2 dir{(end.x - start.x) / len, (end.y - start.y) / len};
                // The curve bends through a point near the middle, drawn 20 back towards the
                // start. The random part is scaled by dir.y, so steep flights fan out while a
                // level one keeps a single curve.
                const Vec2 control{
                    mid.x - dir.x * 20 - 1,
                    mid.y - dir.y * 20 + static_cast<float>(RandomInt(-100, -39)) * dir.y * 2.3f};
                const auto points = BezierUtils::GetBeizerList(start, control, end, 30);
                GObject* raw = star.get();
                // The landing callback holds the counted pointer, which keeps the image alive
                // while the flight itself works on the raw one.
                UIBeizer::FlySigle(
                    raw, points, 0,
                    [this, star, step, left, alive] {
                        if (alive.expired()) return;
                        star->SetXY(5000, 5000);
                        star->SetVisible(false);
                        LevelStar_.push_back(star);
                        *left = std::max(*left - step, 0);
                        // The clock now shows the countdown rather than the play time, so the next
                        // ordinary update must write its text whatever second it falls on.
                        Mins_ = Seconds_ = -1;
                        if (Djs_) Djs_->SetText(Clock(*left));
                    },
                    0.02f);
            });
    }
}

// ---- the tutorial ----

void LLLookWnd::YinDaoUpdate(int tick) {
    guide_.YinDaoUpdate(tick);
}

}  // namespace pebblix
