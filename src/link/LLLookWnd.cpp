#include "link/LLLookWnd.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/PoolsMgr.h"
#include "data/LgeLib.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "link/GameCtrl.h"
#include "link/ImgMgr.h"
#include "link/LLLBox.h"
#include "link/LLLookViewFx.h"
#include "link/Yindao.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/BezierUtils.h"
#include "ui/Effects.h"
#include "ui/LocalizedText.h"
#include "ui/StarCollent.h"
#include "ui/UIBeizer.h"

namespace pebblix {

using engine::Vec2;
using toolkit::EaseType;
using toolkit::GButton;
using toolkit::GComponent;
using toolkit::GObject;
using toolkit::GObjectPtr;
using toolkit::GTween;

namespace {

constexpr const char* kPkg = "Game";
constexpr float kPieceEnd = 12;  // the line art's round ends sit this far inside
constexpr float kCardSize = 96;  // the size the tile looks are drawn at
constexpr float kLevelStarHalf = 24;

const std::unordered_map<std::string_view, int>& SizeDic() {
    static const std::unordered_map<std::string_view, int> dic = {
        {"5-5", 92},  {"5-6", 92},  {"5-8", 90},  {"5-10", 75}, {"6-8", 75},  {"6-9", 75}, {"7-10", 75},
        {"6-10", 75}, {"6-11", 62}, {"6-12", 62}, {"7-7", 75},  {"7-8", 80},  {"7-9", 75}, {"9-12", 60},
        {"7-11", 65}, {"7-12", 60}, {"8-9", 65},  {"8-11", 64}, {"8-12", 62}, {"9-9", 62}, {"9-13", 60},
    };
    return dic;
}

float RandomRange(float a, float b) {
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(a, b) : a;
}

int RandomInt(int a, int b) {
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(a, b) : a;
}

toolkit::Controller* Ctl(GObject* o, std::string_view name) {
    return o && o->asCom() ? o->asCom()->GetController(name) : nullptr;
}

void SetPage(GObject* o, std::string_view name, int index) {
    if (toolkit::Controller* c = Ctl(o, name);
        c && index >= 0 && index < c->pageCount() && c->selectedIndex() != index)
        c->SetSelectedIndex(index);
}

GObject* Face(GObject* button) {
    return button && button->asCom() ? button->asCom()->GetChild("face") : nullptr;
}

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string Clock(int seconds) {
    seconds = std::max(seconds, 0);
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

float Dist(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

int LLLookWnd::SizeFor(std::string_view model) {
    const auto& dic = SizeDic();
    const auto it = dic.find(model);
    return it == dic.end() ? 60 : it->second;
}

LLLookWnd::~LLLookWnd() {
    Yindao::Stop();
    // Stars in flight belong to their pool; they must not land on a window that is gone.
    for (Star* s : StarsComs_) PoolsMgr::Reset(s);
    StarsComs_.clear();
}

void LLLookWnd::OnCreate() {
    GComponent* w = WndCom.get();
    auto com = [w](const char* name) {
        GObject* o = w->GetChild(name);
        if (!o) engine::Log::Error(std::string("GameWnd: no \"") + name + "\"");
        return o;
    };
    auto btn = [&](const char* name) {
        GObject* o = com(name);
        return o ? o->asButton() : nullptr;
    };
    Root_ = com("root") ? com("root")->asCom() : nullptr;
    if (Root_) {
        Rootbg_ = Root_->GetChild("rootbg");
        if (GObject* o = Root_->GetChild("stars")) Stars_ = o->asCom();
        if (GObject* o = Root_->GetChild("lines")) Lines_ = o->asCom();
        if (GObject* o = Root_->GetChild("boxs")) Boxs_ = o->asCom();
    }
    if (!Root_ || !Rootbg_ || !Stars_ || !Lines_ || !Boxs_)
        engine::Log::Error("GameWnd: the board parts are missing");
    Model_ = w->GetController("Model");
    yindao_ = w->GetController("yindao");
    if (GObject* o = com("starbar")) StarBar_ = o->asProgress();
    if (StarBar_)
        for (int k = 0; k < 3; ++k) {
            Start_[k] = StarBar_->GetChild("star" + std::to_string(k + 1));
            StartCtl_[k] = Ctl(Start_[k], "button");
        }
    StarIcon_ = Start_[2];
    Title_ = com("title");
    if (GObject* o = com("djs")) Djs_ = o->asCom();
    DjsBg_ = Djs_ ? Djs_->GetChild("bg") : nullptr;
    Light_ = com("light");
    if (Light_) Light_->SetVisible(false);
    tipLab_ = com("tipLab");
    LevelUp_ = w->GetTransition("LevelUp");
    DJSEff_ = w->GetTransition("djs");
    TipbtnShow_ = w->GetTransition("tipbtnShow");
    PassBtn_ = btn("passBtn");
    RefashBtn_ = btn("refashBtn");
    BomBtn_ = btn("bomBtn");
    TipBtn_ = btn("tipbtn");
    Pause_ = btn("pauseBtn");
    TipDesc_ = com("TipDesc");
    YinDaoOverBtn_ = btn("YinDaoOverBtn");
    SKIPBtn_ = btn("SKIPBtn");
    if (SKIPBtn_) SetMText(SKIPBtn_, "LABEL_SKIP");

    // Prop presses go to the rules, which answer through OnPropUsed / OnPropRefused.
    if (PassBtn_)
        PassBtn_->onClick.Add([this] {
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
        help->onClick.Add([] {
            SoundManager::PlayClip("通用按钮");
            if (OpenHelp)
                OpenHelp();
            else
                engine::Log::Info("GameWnd: no help window yet");
        });
    if (SKIPBtn_)
        SKIPBtn_->onClick.Add([this] {
            SoundManager::PlayClip("通用按钮");
            if (!Logic_ || !IsGuideBoard()) return;
            Logic_->SkipGuide();
            YinDaoDispose(true);
        });
    if (Rootbg_) Rootbg_->onClick.Add([this](toolkit::EventContext& e) { MinDisFind(e.position); });
    if (YinDaoOverBtn_) YinDaoOverBtn_->SetAlpha(0);
    SetPropLabels();
}

void LLLookWnd::Show() {
    UIBaseWindow::Show();
    SetIcon();
}

void LLLookWnd::Hide() {
    UIBaseWindow::Hide();
    Yindao::Stop();
    touchLock_.reset();
}

// ---- drawing the board ----

Vec2 LLLookWnd::CellPos(int x, int y) const {
    const float step = static_cast<float>(SingleSize_ + DiffPx_);
    return {DiffBPx_ + (x - 1) * step, DiffBPx_ + (y - 1) * step};
}

Vec2 LLLookWnd::PointPos(int x, int y) const {
    const Vec2 c = CellPos(x, y);
    const float h = static_cast<float>(HelfSingleSize_);
    // Around the board the path runs a quarter tile closer to it than the ring cells' centres.
    const float ox = x <= 0 ? 1.5f * h : x >= Width_ + 1 ? 0.5f * h : h;
    const float oy = y <= 0 ? 1.5f * h : y >= Height_ + 1 ? 0.5f * h : h;
    return {c.x + ox, c.y + oy};
}

LLLBox* LLLookWnd::GetBox(const GObject* button) const {
    if (!button) return nullptr;
    const auto* p = std::any_cast<LLLBox*>(&button->data());
    return p ? *p : nullptr;
}

GButton* LLLookWnd::FindBox(const LLLBox* box) const {
    if (!box) return nullptr;
    for (GButton* b : BoxComs_)
        if (GetBox(b) == box) return b;
    return nullptr;
}

GButton* LLLookWnd::FindBox(int x, int y) const {
    for (GButton* b : BoxComs_)
        if (const LLLBox* t = GetBox(b); t && t->X == x && t->Y == y) return b;
    return nullptr;
}

GButton* LLLookWnd::TakeBoxButton() {
    if (!LastComs_.empty()) {
        GButton* b = LastComs_.back();
        LastComs_.pop_back();
        b->SetVisible(true);
        b->SetTouchable(true);
        return b;
    }
    GObjectPtr o = toolkit::UIPackage::CreateObject(kPkg, "LLLBox");
    if (!o || !o->asButton() || !Boxs_) {
        engine::Log::Error("GameWnd: cannot make a tile button \"LLLBox\"");
        return nullptr;
    }
    allBoxes_.push_back(o);
    Boxs_->AddChild(o);
    return o->asButton();
}

void LLLookWnd::LastReset(GButton* button) {
    if (!button) return;
    button->SetXY(50000, 50000);
    button->SetScale(1, 1);
    button->SetVisible(false);
    if (std::find(LastComs_.begin(), LastComs_.end(), button) == LastComs_.end()) LastComs_.push_back(button);
}

void LLLookWnd::PlaceButton(GButton* button, const LLLBox& tile) {
    const float s = static_cast<float>(SingleSize_);
    button->SetPivot(0.5f, 0.5f, false);
    button->SetSize(s, s);
    if (GObject* face = Face(button)) face->SetScale(s / kCardSize, s / kCardSize);
    button->SetXY(CellPos(tile.X, tile.Y));
    SetPage(button, "bomStatus", tile._maxtime > 0 && tile.BomTime_ > 0 ? 1 : 0);
    SetPage(button, "isCuizi", tile.isCuizi ? 1 : 0);
    SetPage(button, "tip", 0);
    if (GObject* face = Face(button); face && face->asCom()) {
        if (GObject* title = face->asCom()->GetChild("title")) title->SetText("");
        if (GObject* bar = face->asCom()->GetChild("bar"); bar && bar->asProgress()) {
            bar->asProgress()->SetMax(std::max(tile._maxtime, 1));
            bar->asProgress()->SetValue(std::max(tile.BomTime_, 0));
        }
    }
}

void LLLookWnd::RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic& logic, int maxWidth, int maxHeight,
                            bool refash) {
    ClearSelect();
    ResetLineTip();
    for (auto it = BoxComs_.rbegin(); it != BoxComs_.rend();) {
        GButton* b = *it;
        ++it;
        ResetBox(b, false, refash);
    }
    BoxComs_.clear();
    DrawBegin(box, logic, maxWidth, maxHeight);
}

void LLLookWnd::DrawBegin(const std::vector<LLLBox*>& box, LLLookLogic& logic, int w, int h) {
    ++drawGen_;
    Logic_ = &logic;
    Width_ = w;
    Height_ = h;
    ResetLineTip();
    if (Model_ && !Model_->SetSelectedPage(logic.ModelStr_))
        engine::Log::Warn("GameWnd: no layout for board \"" + logic.ModelStr_ + "\"");
    SingleSize_ = SizeFor(logic.ModelStr_);
    HelfSingleSize_ = SingleSize_ / 2;

    const bool guide = logic.isGuide;
    guideStep_ = guide ? logic.Step_ : 0;
    guideA_ = guideB_ = nullptr;
    if (yindao_) yindao_->SetSelectedIndex(guide ? 1 : 0);
    if (!guide) {
        Yindao::Stop();
        ClearGuideMarks();
    }
    if (YinDaoOverBtn_) {
        YinDaoOverBtn_->SetAlpha(0);
        YinDaoOverBtn_->onClick.Clear();
    }
    yindaotime = 1.5f;
    SetTitleText();
    InitStarPos();

    for (LLLBox* tile : box) {
        if (!tile) continue;
        GButton* b = TakeBoxButton();
        if (!b) break;
        b->SetData(tile);
        b->onClick.Set([this, b] { SelectBox(b); });
        Deselect(b);
        PlaceButton(b, *tile);
        b->SetIcon("");
        if (GObject* face = Face(b); face && face->asCom())
            if (GObject* icon = face->asCom()->GetChild("icon"))
                icon->SetIcon("ui://Game/" + tile->ImgName());
        Boxs_->AddChild(b);  // drawing order = list order
        BoxComs_.push_back(b);
    }
    Entrance();
}

void LLLookWnd::Entrance() {
    if (!Root_) return;
    const Vec2 centre{Root_->width() * 0.5f - HelfSingleSize_, Root_->height() * 0.5f - HelfSingleSize_};
    const int kind = RandomInt(0, 3);
    for (GButton* b : BoxComs_) {
        GTween::Kill(b);
        b->SetRotation(0);
        b->SetAlpha(1);
        b->SetScale(1, 1);
        if (kind == 0) {
            b->SetScale(0, 0);
            b->SetAlpha(0);
            const float t = RandomRange(0.3f, 1.0f);
            b->TweenScale({1, 1}, t).SetDelay(0.1f);
            b->TweenFade(1, t).SetDelay(0.1f);
        } else if (kind == 1) {
            b->SetScale(0, 0);
            const float t = RandomRange(0.2f, 1.2f);
            const float d = RandomRange(0.2f, 0.5f);
            b->TweenScale({1, 1}, t).SetDelay(d).SetEase(EaseType::BackOut);
            if (RandomInt(0, 50) > 40) {
                b->SetRotation(static_cast<float>(RandomInt(-90, 90)));
                b->TweenRotate(0, t).SetDelay(d);
            }
        } else {
            const Vec2 place = b->xy();
            b->SetXY(centre);
            b->TweenMove(place, 0.6f).SetDelay(0.2f);
        }
    }
}

void LLLookWnd::MoveXY(const std::vector<LLLBox*>& box, bool b) {
    if (!b) return;
    for (LLLBox* t : box) {
        GButton* button = FindBox(t);
        if (!button) continue;
        GTween::Kill(button, toolkit::TweenPropType::Position, true);
        button->TweenMove(CellPos(t->X, t->Y), kShiftTime).SetDelay(kShiftDelay);
    }
}

void LLLookWnd::BeginGame() {
    SetTitleText();
    if (!Logic_ || !StarBar_) return;
    InitStarPos();
    StarBar_->SetMax(std::max(Logic_->StarScore_[2], 1));
    StarBar_->SetValue(0);
    StarBar_->TweenValue(Logic_->StarNum(), 0.3f);
    for (toolkit::Controller* c : StartCtl_)
        if (c) c->SetSelectedIndex(0);
    Mins_ = Seconds_ = -1;
    SetPropLabels();
}

void LLLookWnd::SetTitleText() {
    if (Title_) Title_->SetText(std::string(LgeLib::Lv.Current()) + std::to_string(ImgMgr::CurLv()));
    if (!TipDesc_ || !IsGuideBoard()) return;
    if (guideStep_ == 3)
        TipDesc_->SetText(FormatText(LgeLib::YinDaoTip3.Current(), "[color=#ff0000]3[/color]"));
    else
        TipDesc_->SetText(std::string(LgeLib::YinDaoTip.Current()));
}

void LLLookWnd::InitStarPos() {
    if (!StarBar_ || !Stars_) return;
    const float w = StarBar_->width();
    const int top = Logic_ ? std::max(Logic_->StarScore_[2], 1) : 1;
    for (int k = 0; k < 3; ++k) {
        if (!Start_[k]) continue;
        const float f = Logic_ ? static_cast<float>(Logic_->StarScore_[k]) / top : (k + 1) / 3.0f;
        Start_[k]->SetXY(w * std::clamp(f, 0.0f, 1.0f) - Start_[k]->width() * 0.5f, Start_[k]->y());
    }
    if (StarIcon_)
        StarPos_ = StarIcon_->TransformPoint({StarIcon_->width() * 0.5f, StarIcon_->height() * 0.5f}, Stars_);
}

bool LLLookWnd::IsGuideBoard() const {
    return Logic_ && Logic_->isGuide && guideStep_ >= 1 && guideStep_ <= 3;
}

// ---- selection ----

void LLLookWnd::Select(GButton* b) {
    if (b) b->SetSelected(true);
}

void LLLookWnd::Deselect(GButton* b) {
    if (b) b->SetSelected(false);
}

void LLLookWnd::ClearSelect() {
    Deselect(A_);
    Deselect(B_);
    A_ = B_ = nullptr;
}

void LLLookWnd::SelectBox(GButton* click) {
    if (!Logic_ || !click || !GetBox(click)) return;
    if (std::find(BoxComs_.begin(), BoxComs_.end(), click) == BoxComs_.end()) return;
    if (guideA_) return;  // the tutorial pair is being shown
    if (!IsGuideBoard()) Logic_->TouchBox();
    if (!A_ || click == A_) {
        A_ = click;
        Select(click);
        return;
    }
    B_ = click;
    Select(click);
    LLLBox* ta = GetBox(A_);
    LLLBox* tb = GetBox(B_);
    if (ta && tb && ta->ImgIndex_ == tb->ImgIndex_) {
        if (IsGuideBoard()) {
            GuideSelect(A_, B_);
            if (guideA_) return;
        } else if (Logic_->SelectPair(ta, tb)) {
            return;  // OnLinked took the pair away
        }
    }
    if (A_) Deselect(A_);
    A_ = B_;
    B_ = nullptr;
}

void LLLookWnd::MinDisFind(Vec2 screen) {
    if (!Boxs_) return;
    const Vec2 p = Boxs_->GlobalToLocal(screen);
    GButton* best = nullptr;
    float bestD = 0;
    for (GButton* b : BoxComs_) {
        if (b == A_ || b->selected() || !b->touchable()) continue;
        const float d = Dist(p, {b->x() + HelfSingleSize_, b->y() + HelfSingleSize_});
        if (!best || d < bestD) {
            best = b;
            bestD = d;
        }
    }
    if (!best) return;
    SoundManager::PlayClip(best->sound().empty() ? "通用按钮" : best->sound());
    SelectBox(best);
}

// ---- paths ----

LLLookWnd::Piece* LLLookWnd::NewPiece(bool shu, int model) {
    auto& parked = shu ? LastShuLine_ : LastHengLine_;
    Piece* p = nullptr;
    if (!parked.empty()) {
        p = parked.back();
        parked.pop_back();
    } else {
        GObjectPtr o = toolkit::UIPackage::CreateObject(kPkg, shu ? "shu" : "heng");
        if (!o || !Lines_) return nullptr;
        o->SetTouchable(false);
        auto piece = std::make_unique<Piece>();
        piece->obj = o;
        piece->shu = shu;
        p = piece.get();
        pieces_.push_back(std::move(piece));
    }
    p->model = model;
    SetPage(p->obj.get(), "model", model);
    p->obj->SetVisible(true);
    p->obj->SetAlpha(1);
    p->obj->SetRotation(0);
    Lines_->AddChildAt(p->obj, 0);
    (shu ? LineShuComs_ : LineHengComs_).push_back(p);
    return p;
}

void LLLookWnd::LayPiece(Piece& p) {
    GObject* o = p.obj.get();
    if (p.shu) {
        const float y0 = std::min(p.from.y, p.to.y), y1 = std::max(p.from.y, p.to.y);
        o->SetXY(p.from.x - kPieceEnd, y0 - kPieceEnd);
        o->SetSize(2 * kPieceEnd, y1 - y0 + 2 * kPieceEnd);
    } else {
        const float x0 = std::min(p.from.x, p.to.x), x1 = std::max(p.from.x, p.to.x);
        o->SetXY(x0 - kPieceEnd, p.from.y - kPieceEnd);
        o->SetSize(x1 - x0 + 2 * kPieceEnd, 2 * kPieceEnd);
    }
}

void LLLookWnd::ParkPiece(Piece& p) {
    GTween::Kill(p.obj.get());
    p.obj->SetXY(50000, 50000);
    p.obj->SetRotation(0);
    p.obj->SetVisible(false);
    auto& parked = p.shu ? LastShuLine_ : LastHengLine_;
    if (std::find(parked.begin(), parked.end(), &p) == parked.end()) parked.push_back(&p);
}

int LLLookWnd::Link(const std::vector<Point>& points, int& henNum, int& shuNum, bool _OnlyLine, int isGuide,
                    bool isYes, float sp) {
    SavePoint_.clear();
    henNum = shuNum = 0;
    if (points.size() < 2 || !Lines_ || !Stars_) return 0;
    Piece* cur = nullptr;
    bool curShu = false;
    int turn = 0;
    int animated = 0;
    const unsigned gen = drawGen_;
    std::weak_ptr<int> alive = alive_;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Point& a = points[k];
        const Point& b = points[k + 1];
        const bool shu = a.X == b.X;
        const Vec2 pa = PointPos(a.X, a.Y);
        const Vec2 pb = PointPos(b.X, b.Y);
        const bool fresh = k == 0 || shu != curShu;
        if (fresh) {
            const int model = isGuide != 0 ? isGuide : (_OnlyLine ? 0 : 1);
            cur = NewPiece(shu, model);
            if (!cur) return 0;
            curShu = shu;
            (shu ? shuNum : henNum) += 1;
            if (k > 0) ++turn;
            cur->from = cur->to = pa;
            LayPiece(*cur);
            if (isGuide == 0) {
                cur->obj->SetAlpha(0);
                cur->obj->TweenFade(1, 0.2f);
            } else {
                cur->obj->SetVisible(false);
            }
        }
        SavePoint_.push_back(pa);
        if (isGuide == 0) {
            // The piece reaches the next point itself, so the line always meets the tile centres.
            cur->to = pb;
            LayPiece(*cur);
            continue;
        }
        Piece* piece = cur;
        const bool atTurn = fresh && k > 0;
        const int turnNo = turn;
        const int status = std::clamp(isGuide - 1, 0, 1);
        GTween::To(0.0f, 1.0f, sp)
            .SetDelay(sp * static_cast<float>(animated++))
            .SetEase(EaseType::Linear)
            .SetTarget(piece->obj.get())
            .OnStart([this, piece, fresh, atTurn, turnNo, status, pa, isYes, gen, alive](toolkit::GTweener&) {
                if (alive.expired() || gen != drawGen_) return;
                if (fresh) piece->obj->SetVisible(true);
                if (!atTurn) return;
                GObjectPtr q = toolkit::UIPackage::CreateObject(kPkg, "Quan");
                if (!q) return;
                q->SetPivot(0.5f, 0.5f, true);
                q->SetXY(pa);
                SetPage(q.get(), "status", status);
                q->SetText(std::to_string(turnNo));
                Stars_->AddChild(q);
                quans_.push_back(q.get());
                YinYesNo_.push_back(q);
                if (quans_.size() >= 2)
                    PlaceMark(isYes, quans_[quans_.size() - 2]->xy(), quans_.back()->xy());
            })
            .OnUpdate([this, piece, pa, pb](toolkit::GTweener& t) {
                const float f = t.value().x;
                piece->to = {pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f};
                LayPiece(*piece);
            });
    }
    if (_OnlyLine) return 0;
    const Point& last = points.back();
    std::vector<Vec2> at = SavePoint_;
    at.push_back(PointPos(last.X, last.Y));
    int placed = 0;
    for (Vec2 p : at) {
        Star* s = Star::GetStar();
        if (!s || !s->Com_) continue;
        s->Com_->SetPivot(0.5f, 0.5f, true);
        s->Com_->SetXY(p);
        s->Com_->SetRotation(0);
        Stars_->AddChild(s->Com_);
        StarsComs_.push_back(s);
        ++placed;
    }
    return placed;
}

void LLLookWnd::PlaceMark(bool isYes, Vec2 a, Vec2 b) {
    GObjectPtr m = toolkit::UIPackage::CreateObject(kPkg, isYes ? "YES" : "NO");
    if (!m || !Stars_) return;
    m->SetPivot(0.5f, 0.5f, true);
    m->SetXY((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    Stars_->AddChildAt(m, 0);
    YinYesNo_.push_back(m);
}

void LLLookWnd::ClearGuideMarks() {
    for (GObjectPtr& m : YinYesNo_) m->Dispose();
    YinYesNo_.clear();
    quans_.clear();
}

void LLLookWnd::ResetLineNow(int henNum, int shuNum) {
    auto park = [this](std::vector<Piece*>& shown, int n) {
        const size_t count = n < 0 ? shown.size() : std::min(shown.size(), static_cast<size_t>(n));
        for (size_t i = 0; i < count; ++i) ParkPiece(*shown[i]);
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(count));
    };
    park(LineHengComs_, henNum);
    park(LineShuComs_, shuNum);
}

std::vector<GObject*> LLLookWnd::ShownLines() const {
    std::vector<GObject*> out;
    for (Piece* p : LineHengComs_) out.push_back(p->obj.get());
    for (Piece* p : LineShuComs_) out.push_back(p->obj.get());
    return out;
}

int LLLookWnd::LineModel(const GObject* piece) const {
    for (const auto& p : pieces_)
        if (p->obj.get() == piece) return p->model;
    return -1;
}

// ---- a match ----

void LLLookWnd::OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& path) {
    GButton* ba = FindBox(a);
    GButton* bb = FindBox(b);
    if (Logic_ && Logic_->isGuide) {
        // The tutorial shows its own route and keeps the pair until the board ends.
        guideA_ = ba;
        guideB_ = bb;
        if (!ba) PoolsMgr::Reset(a);
        if (!bb) PoolsMgr::Reset(b);
        return;
    }
    if (!ba) PoolsMgr::Reset(a);
    if (!bb) PoolsMgr::Reset(b);
    int h = 0, s = 0;
    const int n = Link(path, h, s, false, 0, true, 0.5f);
    EffectLine(n, h, s);
    ResetAB(ba, bb);
    A_ = B_ = nullptr;
}

void LLLookWnd::EffectLine(int _StarsNum, int henNum, int shuNum) {
    // The stars and pieces of this match: the last ones placed.
    const size_t n = std::min(StarsComs_.size(), static_cast<size_t>(std::max(_StarsNum, 0)));
    std::vector<Star*> stars(StarsComs_.end() - static_cast<std::ptrdiff_t>(n), StarsComs_.end());
    auto tail = [](const std::vector<Piece*>& v, int k) {
        const size_t c = std::min(v.size(), static_cast<size_t>(std::max(k, 0)));
        return std::vector<Piece*>(v.end() - static_cast<std::ptrdiff_t>(c), v.end());
    };
    std::vector<Piece*> lines = tail(LineHengComs_, henNum);
    for (Piece* p : tail(LineShuComs_, shuNum)) lines.push_back(p);
    const int base = (Logic_ ? Logic_->StarNum() : 0) - static_cast<int>(n);
    const unsigned gen = drawGen_;
    std::weak_ptr<int> alive = alive_;
    GTween::DelayedCall(kStarDelay)
        .SetTarget(WndCom.get())
        .OnComplete([this, stars, lines, base, gen, alive] {
            if (alive.expired()) return;
            const float span =
                std::max((toolkit::GRoot::inst() ? toolkit::GRoot::inst()->width() : 640.0f) - 150, 1.0f);
            auto score = std::make_shared<int>(base);
            for (Star* s : stars) {
                auto it = std::find(StarsComs_.begin(), StarsComs_.end(), s);
                if (it == StarsComs_.end()) continue;  // already gone (a redraw)
                StarsComs_.erase(it);
                GObject* c = s->Com_.get();
                if (!c) {
                    PoolsMgr::Reset(s);
                    continue;
                }
                const Vec2 from = c->xy();
                const float t = std::clamp(Dist(from, StarPos_) / span * 0.75f, 0.3f, 1.05f);
                const float angle = std::atan2(StarPos_.y - from.y, StarPos_.x - from.x) * 57.29578f + 90;
                c->TweenRotate(angle, 0.25f).SetEase(EaseType::Linear);
                c->TweenMove(StarPos_, t).SetEase(EaseType::BackIn).OnComplete([this, s, score, gen, alive] {
                    PoolsMgr::Reset(s);
                    if (alive.expired() || gen != drawGen_) return;
                    ++*score;
                    AddStarBar(*score);
                });
            }
            for (Piece* p : lines) {
                auto drop = [this, p](std::vector<Piece*>& v) {
                    auto it = std::find(v.begin(), v.end(), p);
                    if (it == v.end()) return;
                    v.erase(it);
                    ParkPiece(*p);
                };
                drop(p->shu ? LineShuComs_ : LineHengComs_);
            }
        });
}

void LLLookWnd::AddStarBar(int _num) {
    if (!StarBar_) return;
    if (StarBar_->value() < _num) StarBar_->TweenValue(_num, 0.2f);
    if (StarIcon_ && !GTween::IsTweening(StarIcon_, toolkit::TweenPropType::Scale)) {
        StarIcon_->SetScale(1, 1);
        StarIcon_->TweenScale({1.2f, 1.2f}, 0.15f).SetEase(EaseType::Linear).SetRepeat(1, true);
    }
    if (StarCollent::inst) StarCollent::inst->Play();
}

void LLLookWnd::PlayStar() {
    if (!Logic_ || !StarBar_) return;
    const int level = Logic_->StarsFor(static_cast<int>(std::lround(StarBar_->displayedValue())));
    for (int k = 0; k < 3; ++k) {
        toolkit::Controller* c = StartCtl_[k];
        if (!c) continue;
        const int want = level >= k + 1 ? 1 : 0;
        if (c->selectedIndex() == want) continue;
        c->SetSelectedIndex(want);
        if (want == 1 && Start_[k]) {
            const Vec2 r = Start_[k]->LocalToRoot({Start_[k]->width() * 0.5f, Start_[k]->height() * 0.5f});
            PoolExt::GetSmailStar({r.x, -r.y}, 1, 1);
        }
    }
}

bool LLLookWnd::ResetBox(GButton* button, bool isEffect, bool isRefash) {
    if (!button) return false;
    GTween::Kill(button);
    Deselect(button);
    std::erase(BoxComs_, button);
    if (button == A_) A_ = nullptr;
    if (button == B_) B_ = nullptr;
    if (button == TipA_) TipA_ = nullptr;
    if (button == TipB_) TipB_ = nullptr;
    if (button == guideA_) guideA_ = nullptr;
    if (button == guideB_) guideB_ = nullptr;
    button->SetRotation(0);
    button->SetAlpha(1);
    button->onClick.Clear();
    LLLBox* tile = GetBox(button);
    const bool hammer = tile && tile->isCuizi;
    button->SetData({});
    if (tile && !isRefash) PoolsMgr::Reset(tile);
    if (!isEffect) {
        LastReset(button);
        return hammer;
    }
    button->SetTouchable(false);
    button->TweenScale({0, 0}, 0.3f).SetEase(EaseType::BackIn).OnComplete([this, button] {
        LastReset(button);
    });
    return hammer;
}

bool LLLookWnd::ResetAB(GButton* a, GButton* b) {
    bool hammer = false;
    for (GButton* x : {a, b}) {
        if (!x) continue;
        PoolExt::PlayBurstAt<BoxBom>(x, {x->width() * 0.5f, x->height() * 0.5f}, 60);
        hammer = ResetBox(x, true, false) || hammer;
    }
    SoundManager::PlayClip("连线星星声音");
    return hammer;
}

void LLLookWnd::OnLinkRefused(LLLBox* /*a*/, LLLBox* /*b*/, const std::vector<Point>& route) {
    if (!route.empty()) {
        int h = 0, s = 0;
        Link(route, h, s, true, 2, false, 0.05f);
        CanTouch(false);
        if (YinDaoOverBtn_) YinDaoOverBtn_->SetTitle(std::string(LgeLib::PlaysNow.Current()));
        const unsigned gen = drawGen_;
        std::weak_ptr<int> alive = alive_;
        GTween::DelayedCall(1.0f).SetTarget(WndCom.get()).OnComplete([this, gen, alive] {
            if (alive.expired()) return;
            CanTouch(true);
            if (gen != drawGen_) return;
            ResetLineNow();
            ClearGuideMarks();
        });
    }
    SoundManager::PlayClip("连错线");
    Shake();
}

void LLLookWnd::Shake() {
    GComponent* w = WndCom.get();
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
        PoolExt::PlayBurstAt<pebblix::Bom>(b, {b->width() * 0.5f, b->height() * 0.5f}, 80);
        ResetBox(b, true, false);
    }
}

void LLLookWnd::OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop) {
    if (!Boxs_) {
        for (LLLBox* t : removeBox) PoolsMgr::Reset(t);
        return;
    }
    const Vec2 start = Boxs_->LocalToRoot(PointPos(from.X, from.Y));
    const float strike = Cuizi::kGrow + Cuizi::kFlight + 0.25f;  // 1.05 s a hammer
    const float wait = strike * static_cast<float>(std::max(hop, 0));
    for (LLLBox* t : removeBox) {
        GButton* b = FindBox(t);
        if (!b) {
            PoolsMgr::Reset(t);
            continue;
        }
        // Off the board at once; it stays in sight until the hammer strikes.
        std::erase(BoxComs_, b);
        Deselect(b);
        if (b == A_) A_ = nullptr;
        if (b == TipA_) TipA_ = nullptr;
        if (b == TipB_) TipB_ = nullptr;
        b->SetTouchable(false);
        b->onClick.Clear();
        b->SetData({});
        PoolsMgr::Reset(t);
        GTween::DelayedCall(wait).SetTarget(b).OnComplete([b, start] {
            if (Cuizi* fx = PoolsMgr::Get<Cuizi>())
                fx->SetValue(b->LocalToRoot({b->width() * 0.5f, b->height() * 0.5f}), start);
        });
        GTween::DelayedCall(wait + strike).SetTarget(b).OnComplete([this, b] {
            PoolExt::PlayBurstAt<pebblix::Bom>(b, {b->width() * 0.5f, b->height() * 0.5f}, 80);
            SoundManager::PlayClip("炸弹");
            b->TweenScale({0, 0}, 0.3f).SetEase(EaseType::BackIn).OnComplete([this, b] { LastReset(b); });
        });
    }
}

void LLLookWnd::ShowTip(LLLBox* a, LLLBox* b, const std::vector<Point>& path) {
    ResetLineTip();
    TipA_ = FindBox(a);
    TipB_ = FindBox(b);
    int h = 0, s = 0;
    Link(path, h, s, true, 0, true, 0.5f);
    for (GButton* x : {TipA_, TipB_}) {
        if (!x) continue;
        SetPage(x, "tip", 1);
        GTween::Kill(x, toolkit::TweenPropType::Scale, true);
        x->TweenScale({0.6f, 0.6f}, 0.25f).SetEase(EaseType::Linear).SetRepeat(-1, true);
    }
}

void LLLookWnd::ResetLineTip() {
    for (GButton* x : {TipA_, TipB_}) {
        if (!x) continue;
        GTween::Kill(x, toolkit::TweenPropType::Scale, false);
        x->SetScale(1, 1);
        SetPage(x, "tip", 0);
    }
    TipA_ = TipB_ = nullptr;
    auto park = [this](std::vector<Piece*>& shown) {
        std::erase_if(shown, [this](Piece* p) {
            if (p->model != 0) return false;
            ParkPiece(*p);
            return true;
        });
    };
    park(LineHengComs_);
    park(LineShuComs_);
    if (tipLab_) tipLab_->SetText("");
}

void LLLookWnd::OnIdle(bool autoTip) {
    if (autoTip && tipLab_) tipLab_->SetText(std::string(LgeLib::TipLink.Current()));
    if (TipbtnShow_ && !TipbtnShow_->playing()) TipbtnShow_->Play();
}

void LLLookWnd::UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime) {
    GButton* b = FindBox(&tile);
    GObject* face = Face(b);
    if (!face || !face->asCom()) return;
    SetPage(b, "bomStatus", 1);
    if (djs >= 0)
        if (GObject* title = face->asCom()->GetChild("title")) title->SetText(std::to_string(djs));
    if (GObject* bar = face->asCom()->GetChild("bar"); bar && bar->asProgress()) {
        bar->asProgress()->SetMax(std::max(maxTime, 1));
        bar->asProgress()->SetValue(std::max(bomTime, 0));
    }
}

void LLLookWnd::SetDestroyBomSinge(const LLLBox& tile) {
    SetPage(FindBox(&tile), "bomStatus", 0);
}

void LLLookWnd::SetDestroyBom() {
    for (GButton* b : BoxComs_) SetPage(b, "bomStatus", 0);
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

void LLLookWnd::CanTouch(bool isCan) {
    if (isCan)
        touchLock_.reset();
    else if (!touchLock_)
        touchLock_ = UIUtils::LockTouch();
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

bool LLLookWnd::UpdateBar(int curTime, int /*allTime*/) {
    SetDjsTime(curTime, false);
    const bool low = Logic_ && Logic_->IsLowTime();
    if (DjsBg_) DjsBg_->SetColor(low ? toolkit::Color{255, 42, 42, 255} : toolkit::Color{254, 189, 129, 255});
    if (low) {
        if (DJSEff_ && !DJSEff_->playing()) {
            if (Light_) Light_->SetVisible(true);
            DJSEff_->Play();
            SoundManager::PlayClip("警报");
        }
    } else if (DJSEff_ && DJSEff_->playing()) {
        DJSEff_->Stop(true, false);
        if (Light_) Light_->SetVisible(false);
    }
    return false;
}

void LLLookWnd::SetDjsTime(int _CurTime, bool IsCoinTopLayer) {
    if (Djs_) Djs_->SetSortingOrder(IsCoinTopLayer ? 100 : 0);
    const int s = std::max(_CurTime, 0) / 1000;
    const int m = s / 60, sec = s % 60;
    if (m == Mins_ && sec == Seconds_) return;
    Mins_ = m;
    Seconds_ = sec;
    if (Djs_) Djs_->SetText(Clock(s));
}

Vec2 LLLookWnd::DjsPos() const {
    if (!Djs_) return {};
    return Djs_->LocalToRoot({Djs_->width() * 0.5f, Djs_->height() * 0.5f});
}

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
    const int count = time < 11000 ? t : t / 10 + 10;
    if (StarBar_ && Logic_) StarBar_->TweenValue(Logic_->StarNum(), 1.2f).SetDelay(0.9f);
    if (count <= 0) return;
    const int step = (t + count - 1) / count;
    auto left = std::make_shared<int>(t);
    const float gap = std::min(2.6f / static_cast<float>(count), 0.1f);
    const unsigned gen = drawGen_;
    std::weak_ptr<int> alive = alive_;
    for (int i = 0; i < count; ++i) {
        GTween::DelayedCall(gap * static_cast<float>(i / 2))
            .SetTarget(WndCom.get())
            .OnComplete([this, start, end, step, left, gen, alive] {
                if (alive.expired() || gen != drawGen_ || !Stars_) return;
                GObjectPtr star;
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
                const float len = std::max(Dist(start, end), 1.0f);
                const Vec2 dir{(end.x - start.x) / len, (end.y - start.y) / len};
                const Vec2 control{
                    mid.x - dir.x * 20 - 1,
                    mid.y - dir.y * 20 + static_cast<float>(RandomInt(-100, -39)) * dir.y * 2.3f};
                const auto points = BezierUtils::GetBeizerList(start, control, end, 30);
                GObject* raw = star.get();
                UIBeizer::FlySigle(
                    raw, points, 0,
                    [this, star, step, left, alive] {
                        if (alive.expired()) return;
                        star->SetXY(5000, 5000);
                        star->SetVisible(false);
                        LevelStar_.push_back(star);
                        *left = std::max(*left - step, 0);
                        Mins_ = Seconds_ = -1;
                        if (Djs_) Djs_->SetText(Clock(*left));
                    },
                    0.02f);
            });
    }
}

// ---- the tutorial ----

Vec2 LLLookWnd::ButtonCenter(const GObject* b, const GObject* space) const {
    if (!b) return {};
    return b->TransformPoint({b->width() * 0.5f, b->height() * 0.5f}, space);
}

void LLLookWnd::YinDaoUpdate(int tick) {
    if (!IsGuideBoard()) return;
    const float dt = static_cast<float>(std::max(tick, 0)) / 1000.0f;
    const bool touching = toolkit::GRoot::inst() && toolkit::GRoot::inst()->isTouchDown();
    yindaotime -= dt;
    if (touching) {
        yindaotime = 1.5f;
        Yindao::Stop();
    }
    yindaotime -= dt;
    if (yindaotime >= 0 || Yindao::Touching() || touching || guideA_ || UIUtils::TouchLockCount() > 0) return;
    if (BoxComs_.size() < 3) return;
    SetTitleText();
    GButton* second = BoxComs_[1];
    GButton* third = BoxComs_[2];
    const bool secondOn = second == A_ || second == B_;
    const bool thirdOn = third == A_ || third == B_;
    if (secondOn && thirdOn) {
        yindaotime = 2;
        return;
    }
    GButton* target = secondOn ? third : second;
    Yindao::OnTouch(ButtonCenter(target, nullptr), nullptr, true);
}

void LLLookWnd::GuideSelect(GButton* a, GButton* b) {
    const int step = guideStep_;
    if (!Logic_->GuideLink(GetBox(a), GetBox(b))) return;  // not this board's pair: an ordinary tap
    Yindao::Stop();
    const std::vector<Point> path = Logic_->LastPath();
    if (!guideA_) guideA_ = a;
    if (!guideB_) guideB_ = b;
    const unsigned gen = drawGen_;
    std::weak_ptr<int> alive = alive_;
    auto later = [this, gen, alive](float delay, std::function<void()> fn) {
        GTween::DelayedCall(delay).SetTarget(WndCom.get()).OnComplete([this, gen, alive, fn] {
            if (alive.expired()) return;
            // A board drawn meanwhile makes the rest stale, but the touches this step took must
            // come back, or the game takes no tap again.
            if (gen != drawGen_) return CanTouch(true);
            fn();
        });
    };
    int h = 0, s = 0;
    if (step == 1 || step == 2) {
        Link(path, h, s, true, 1, true, 0.5f);
        CanTouch(false);
        if (step == 1 && path.size() >= 3) {
            const Vec2 p0 = PointPos(path[0].X, path[0].Y);
            const Vec2 p2 = PointPos(path[2].X, path[2].Y);
            later(1.0f, [this, p0, p2] { PlaceMark(true, p0, p2); });
        }
        later(step == 1 ? 1.5f : 2.7f, [this] {
            CanTouch(true);
            YinDaoDispose(true);
        });
        return;
    }
    Shake();
    Link(path, h, s, true, 2, false, 0.5f);
    CanTouch(false);
    if (YinDaoOverBtn_) {
        YinDaoOverBtn_->SetTitle(std::string(LgeLib::PlaysNow.Current()));
        YinDaoOverBtn_->SetAlpha(0);
        YinDaoOverBtn_->TweenFade(1, 1.0f).SetDelay(3.0f).OnComplete([this, gen, alive] {
            if (alive.expired()) return;
            CanTouch(true);
            if (gen != drawGen_) return;
            ClearSelect();
            YinDaoOverBtn_->onClick.Set([this] {
                SoundManager::PlayClip("通用按钮");
                YinDaoDispose(true);
            });
        });
    } else {
        later(3.0f, [this] {
            CanTouch(true);
            YinDaoDispose(true);
        });
    }
}

void LLLookWnd::YinDaoDispose(bool next) {
    ResetLineNow();
    ClearGuideMarks();
    Yindao::Stop();
    if (!next) return;
    GButton* a = guideA_;
    GButton* b = guideB_;
    guideA_ = guideB_ = nullptr;
    if (a || b) ResetAB(a, b);
    ClearSelect();
    if (YinDaoOverBtn_) {
        GTween::Kill(YinDaoOverBtn_);
        YinDaoOverBtn_->SetAlpha(0);
        YinDaoOverBtn_->onClick.Clear();
    }
    CanTouch(true);
    GameCtrl::inst()->ReStart();
}

}  // namespace pebblix
