/*
 * Holds the board's cells and answers where a piece fits, which lines are full and which move to
 * hint at. The constructor publishes the panel in UI_, fills Datas_ with pooled cells and then
 * applies the saved board; the static queries go through UI_ and return null, zero or false
 * without one. Fits and SingleData walk a piece's steps over the cells, and AllConfirm repeats
 * that walk from each cell to feed the hints kept in Tips_. SaveData and LoadData turn cells into
 * integer codes and back.
 */
#include "blocks/ElsPanelUI.h"

#include <cmath>
#include <string>

#include "blocks/ElsGroupUI.h"
#include "blocks/ElsUnitUI.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "engine/log.h"
#include "engine/store.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"

namespace pebblix {

namespace {
bool In(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (s == v) return true;
    return false;
}

// A stored cell code the board can show: a known state (free, filled, disabled, reserved) and colour.
bool ValidCode(int code) {
    // The low byte is the state plus one, the next byte the colour: 258 is 1 * 256 + 2, so colour
    // 1 and state 1. A low byte of 0 decodes to state -1 and is refused.
    if (code <= 0 || code >= (ElsParams::ColorMax_ << 8)) return false;
    const int state = ElsGroupBase::GetPoolType(code);
    return state == 0 || state == 1 || state == 4 || state == 5;
}
}  // namespace

ElsPanelUI::ElsPanelUI(toolkit::GComponent* r, engine::Vec2 offset) : Root_(r), PanelOffset_(offset) {
    UI_ = this;
    Init();
}

ElsPanelUI::~ElsPanelUI() {
    for (auto& col : Datas_)
        for (ElsUnitUI*& c : col) {
            PoolsMgr::Reset(c);
            c = nullptr;
        }
    // A newer panel may already have taken UI_ over; it must not lose it to the old one's
    // destructor.
    if (UI_ == this) UI_ = nullptr;
}

engine::Vec2 ElsPanelUI::CellPos(int x, int y) const {
    const float d = static_cast<float>(ElsParams::Dis_);
    return engine::Vec2{d * x, d * y} + PanelOffset_ + FixOffset_;
}

// Null outside the board. The piece walks rely on this to stop at the edges.
ElsUnitUI* ElsPanelUI::Cell(int x, int y) const {
    if (x < 0 || x >= W || y < 0 || y >= H) return nullptr;
    return Datas_[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void ElsPanelUI::Init() {
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            auto* c = PoolsMgr::Get<ElsUnitUI>();
            c->SetValue(0, x, y, Root_, CellPos(x, y), 0);
            c->PreStatus_ = ElsStatus::NONE;
            c->SetStatus(ElsStatus::NONE);
            c->Ready2Fill_ = false;
            Datas_[static_cast<size_t>(x)][static_cast<size_t>(y)] = c;
        }
    // Comes after the loop because saved codes are applied to existing cells; whatever the save
    // does not mention stays free.
    LoadData();
    Time_ = NOUSE_TIME();
}

engine::Vec2 ElsPanelUI::CenterBlock() const {
    const ElsUnitUI* c = Cell(5, 5);
    return c ? c->GlobalXY() : engine::Vec2{};
}

ElsPanelUI::Grid* ElsPanelUI::GetBG() {
    return UI_ ? &UI_->Datas_ : nullptr;
}

ElsUnitUI* ElsPanelUI::GetMinDis(engine::Vec2 pos) {
    return UI_ ? UI_->GetMinDis_(pos) : nullptr;
}

ElsUnitUI* ElsPanelUI::GetMinDis_(engine::Vec2 pos) const {
    ElsUnitUI* best = nullptr;
    float bestDis = 0;
    for (const auto& col : Datas_)
        for (ElsUnitUI* c : col) {
            if (!c->CanPush()) continue;
            const engine::Vec2 d = c->xy() - pos;
            const float dis = std::sqrt(d.x * d.x + d.y * d.y);
            // Strictly nearer wins, so on a tie the cell scanned first stays: the lower x, then
            // the lower y.
            if (!best || dis < bestDis) {
                best = c;
                bestDis = dis;
            }
        }
    return best && bestDis <= kSnapDistance ? best : nullptr;
}

int ElsPanelUI::GetBomBlock(std::vector<ElsUnitUI*>& NeedClearAllData_) {
    return UI_ ? UI_->GetBomBlock_(NeedClearAllData_) : 0;
}

// Collects the cells of full columns (pass 0), then of full rows (pass 1). The list is appended
// to, not emptied, so the caller passes it empty. Using i and j for either axis needs a square
// board.
int ElsPanelUI::GetBomBlock_(std::vector<ElsUnitUI*>& list) const {
    auto full = [](const ElsUnitUI* c) {
        return c->Status() == ElsStatus::FILL || c->Status() == ElsStatus::HIGHLIGHT;
    };
    auto take = [&list](ElsUnitUI* c) {
        for (const ElsUnitUI* o : list)
            if (o == c) return false;
        list.push_back(c);
        return true;
    };
    int lines = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < W; ++i) {
            bool all = true;
            for (int j = 0; j < H && all; ++j) all = full(pass == 0 ? Cell(i, j) : Cell(j, i));
            if (!all) continue;
            bool added = false;
            for (int j = 0; j < H; ++j) added = take(pass == 0 ? Cell(i, j) : Cell(j, i)) || added;
            // A line counts only if it brings a new cell. On a ten by ten board a full column and
            // a full row share one cell: 19 cells, 2 lines. With the whole board full the columns
            // take everything and the rows add nothing, so the result is 10, not 20.
            if (added) ++lines;
        }
    return lines;
}

// The first step is applied to the unit's cell as well. From (3, 4), the steps (0, 0), (1, 0), (0,
// 1) test (3, 4), (4, 4) and (4, 5). An empty table does not fit.
bool ElsPanelUI::Fits(StepTable steps, const ElsUnitUI* unit) {
    if (!UI_ || !unit || steps.empty()) return false;
    int x = unit->X_, y = unit->Y_;
    for (const ElsStep& s : steps) {
        x += s.dx;
        y += s.dy;
        const ElsUnitUI* c = UI_->Cell(x, y);
        if (!c || !c->CanPush()) return false;
    }
    return true;
}

// The same walk as Fits, but it hands out the covered cells in step order. On failure the list is
// emptied, so a partial cover is not left behind.
bool ElsPanelUI::SingleData(StepTable steps, const ElsUnitUI* unit, std::vector<ElsUnitUI*>& out) const {
    out.clear();
    if (!unit || steps.empty()) return false;
    int x = unit->X_, y = unit->Y_;
    for (const ElsStep& s : steps) {
        x += s.dx;
        y += s.dy;
        ElsUnitUI* c = Cell(x, y);
        if (!c || !c->CanPush()) {
            out.clear();
            return false;
        }
        out.push_back(c);
    }
    return true;
}

// Counts the anchors where the piece fits and returns the cells of the last fit in scan order, the
// one with the highest x and then the highest y.
std::vector<ElsUnitUI*> ElsPanelUI::AllConfirm(StepTable steps, int& ConfirmNum_) {
    ConfirmNum_ = 0;
    allConfirm2.clear();
    for (const auto& col : Datas_)
        for (ElsUnitUI* c : col)
            if (SingleData(steps, c, allConfirm1)) {
                ++ConfirmNum_;
                // The swap keeps this fit while the next tries overwrite allConfirm1; SingleData
                // empties that list first, so the older fit it receives does no harm.
                allConfirm2.swap(allConfirm1);
            }
    return allConfirm2;
}

void ElsPanelUI::OnlyOnce(const ElsGroupUI* group) {
    if (!group) return;
    int n = 0;
    std::vector<ElsUnitUI*> cells = AllConfirm(group->Offset(), n);
    // The hint appears only if a single place is left; with more, the existing hints stay as they
    // are.
    if (n == 1) SetTips(&cells);
}

void ElsPanelUI::SetTips(const std::vector<ElsUnitUI*>* u) {
    // This empties Tips_, so the argument must not point to Tips_ itself. A null argument just
    // removes the hints.
    ClearAllTip();
    if (u) Tips_ = *u;
    for (ElsUnitUI* c : Tips_) c->SetTips(Tips::TIPS);
}

void ElsPanelUI::ClearAllTip() {
    for (const auto& col : Datas_)
        for (ElsUnitUI* c : col)
            if (c->GetTips() != Tips::NONE) c->SetTips(Tips::NONE);
    Tips_.clear();
}

void ElsPanelUI::SetTip(bool isClear) {
    for (ElsUnitUI* c : Tips_) c->SetTips(isClear ? Tips::NONE : Tips::TIPS);
    if (isClear) Tips_.clear();
}

// Each call takes 16 off the wait. With 32 left, two calls reach 0 and still return; the third
// goes below zero and searches. In the tutorial the old hint is dropped and the wait is skipped.
void ElsPanelUI::TimeUpdate(std::span<ElsGroupUI* const> Groupa_, bool isGuide) {
    Time_ -= 16;
    if (isGuide) SetTip(true);
    if (Time_ >= 0 && !isGuide) return;
    Time_ = NOUSE_TIME();
    if (HasTip()) return;
    // Just the first three views are tried, so a piece in slot 3 gets no hint; views already
    // released are passed over. The first piece that fits anywhere wins.
    for (size_t i = 0; i < 3 && i < Groupa_.size(); ++i) {
        const ElsGroupUI* g = Groupa_[i];
        if (!g || g->Release()) continue;
        int n = 0;
        std::vector<ElsUnitUI*> cells = AllConfirm(g->Offset(), n);
        if (n > 0) {
            SetTips(&cells);
            return;
        }
    }
}

void ElsPanelUI::SaveData() {
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) KvData_[x * 10 + y] = Cell(x, y)->GetKey();
    if (auto* store = PrefsCacheMgr::Store())
        store->SetString(kSaveKey, Serialization<int, int>(KvData_).ToJson());
}

void ElsPanelUI::LoadData() {
    auto* store = PrefsCacheMgr::Store();
    if (!store) return;
    const std::string text = store->GetString(kSaveKey);
    if (text.empty()) return;
    auto data = Serialization<int, int>::FromJson(text, "block board");
    if (!data) {
        engine::Log::Warn("blocks: the saved board does not parse; it starts empty");
        return;
    }
    int bad = 0;
    for (const auto& [key, code] : data->ToDictionary()) {
        // Tested before Cell is used, as the pointer it returns is dereferenced below without a
        // null check.
        if (key < 0 || key >= W * H) {
            ++bad;
            continue;
        }
        ElsUnitUI* c = Cell(key / 10, key % 10);
        if (!ValidCode(code)) {
            ++bad;
            c->SetStatus(ElsStatus::NONE, 0);
            continue;
        }
        c->SetStatus(static_cast<ElsStatus>(ElsGroupBase::GetPoolType(code)),
                     ElsGroupBase::GetColorIndex(code));
    }
    if (bad > 0)
        engine::Log::Warn("blocks: " + std::to_string(bad) + " saved board cell(s) unreadable; left empty");
}

void ElsPanelUI::Reset() {
    ++PlayerNum_;
    if (auto* store = PrefsCacheMgr::Store()) store->DeleteKey(kSaveKey);
    KvData_.clear();
    ResetTiles();
}

// Empties the cells but leaves the stored board alone; Reset is the call that deletes it too.
void ElsPanelUI::ResetTiles() {
    for (const auto& col : Datas_)
        for (ElsUnitUI* c : col) {
            // Killed before the cell is cleaned, or the delayed grey-out would strike the new
            // board.
            toolkit::GTween::Kill(static_cast<const void*>(c));  // a pending grey-out
            c->SetNone();
            c->SetTips(Tips::NONE);
            c->SetGrayNow(false);
        }
    Tips_.clear();
}

// Rows 4 and 5 are filled except for a two by two hole at x 4 and 5. Filling it completes both
// rows: 2 lines, 30 points.
void ElsPanelUI::SetGuilde1() {
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            ElsUnitUI* c = Cell(x, y);
            const bool row = In(y, {4, 5}), col = In(x, {4, 5});
            if (row && col)
                c->SetStatus(ElsStatus::NONE, 1);
            else if (row)
                c->SetStatus(ElsStatus::FILL, 0);
            else
                c->SetStatus(ElsStatus::NOUSE);
        }
}

// Columns 4 to 6 are filled around a corner-shaped hole of five cells: (4, 4), (5, 4), (6, 4), (4,
// 5), (4, 6). Filling it completes three columns, worth 60 points.
void ElsPanelUI::SetGuilde2() {
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            ElsUnitUI* c = Cell(x, y);
            const bool hole = (y == 4 && In(x, {4, 5, 6})) || (x == 4 && In(y, {5, 6}));
            if (!In(x, {4, 5, 6}))
                c->SetStatus(ElsStatus::NOUSE);
            else if (hole)
                c->SetStatus(ElsStatus::NONE);
            else
                c->SetStatus(ElsStatus::FILL, 1);
        }
}

// A cross of three columns and three rows with a three by three hole in the middle. Filling it
// completes six lines at once, worth 210 points.
void ElsPanelUI::SetGuilde3() {
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            ElsUnitUI* c = Cell(x, y);
            const bool col = In(x, {4, 5, 6}), row = In(y, {4, 5, 6});
            if (col && row)
                c->SetStatus(ElsStatus::NONE);
            else if (col || row)
                c->SetStatus(ElsStatus::FILL, 3);
            else
                c->SetStatus(ElsStatus::NOUSE, 0);
        }
}

void ElsPanelUI::RefreshSymbols() {
    for (const auto& col : Datas_)
        for (ElsUnitUI* c : col) c->RefreshSymbol();
}

}  // namespace pebblix
