/*
 * Handles leaderboard messages: it reports scores, opens the boards and compares a running score
 * with the players above it. PhbMrg passes comparison work to one PhbRealTime, whose Begin signs
 * in and loads a page, LoadScore picks the next target row, and UpdateScore moves that target up
 * as rows are passed. The data sets form a separate path, from group to board to period, which
 * also carries the score reports. Answers from the SDK arrive later, so callbacks check that their
 * owner still exists before using it.
 */
#include "meta/PhbMrg.h"

#include <algorithm>

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "engine/log.h"
#include "meta/PhbWnd.h"
#include "meta/TipWnd.h"
#include "platform/UserSDKMgr.h"

namespace pebblix {

namespace {

UserSDK* Sdk() {
    return UserSDKMgr::Sdk();
}

void ShowBeyond(int rank) {
    if (TipWnd* tip = TipWnd::inst(); tip && tip->Wnd())
        tip->ShowTip(FormatText(LgeLib::beyond.Current(), std::to_string(rank)));
}

bool Valid(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

// ---- PhbRealTime --------------------------------------------------------------------------------

PhbRealTime::PhbRealTime() : onBeyond(ShowBeyond) {}
PhbRealTime::~PhbRealTime() = default;

void PhbRealTime::Begin(const std::string& id) {
    UserSDK* sdk = Sdk();
    if (!sdk) return;
    // A page still on its way from an earlier start belongs to that start.
    const int gen = ++*generation_;
    // The weak pointer shows whether this object still lives, and the number shows whether this
    // start is the latest. After two calls to Begin the counter is 2, so a page carrying 1 is
    // dropped.
    std::weak_ptr<int> g = generation_;
    LoadScore_ = [this, g, gen](const PhbPage* page) {
        if (auto live = g.lock(); live && *live == gen) LoadScore(page);
    };
    sdk->Login_JinMo([this, g, gen, id](bool ok) {
        auto live = g.lock();
        // The old rows are cleared only past this point, so a failed sign-in leaves the previous
        // page in place.
        if (!ok || !live || *live != gen) return;
        leaderboard.reset();
        Scores_.clear();
        myScore.reset();
        SuperIndex_ = -1;
        myCurScore = 0;
        URL_ = id;
        if (UserSDK* s = Sdk())
            s->LoadScores(id, PHB_START::PlayerCentered, PHB_TIME_SPAN::AllTime, LoadScore_);
    });
}

void PhbRealTime::LoadScore(const PhbPage* page) {
    if (!page) return;
    leaderboard = *page;
    Scores_ = page->entries;
    myScore = page->own;
    // The target must beat both the running score and the stored one, whichever is higher.
    const int64_t t = myScore ? std::max(myCurScore, myScore->value) : myCurScore;
    // Rows are expected best first, so walking up from the bottom finds the nearest one to beat.
    // With rows 900, 700, 500 and a score of 600, the target is index 1.
    for (int i = static_cast<int>(Scores_.size()) - 1; i >= 0; --i)
        if (Scores_[i].value >= t) {
            SuperIndex_ = i;
            break;
        }
}

void PhbRealTime::UpdateScore(int64_t v) {
    myCurScore = v;
    if (SuperIndex_ < 0) return;
    // The scan starts at the best row, so a jump over several rows gives one tip, for the highest
    // passed. With rows 900, 700, 500 and target 1, a score of 750 passes 700 and makes 900 the
    // target. An equal score passes nothing.
    for (int i = 0; i <= SuperIndex_ && Valid(i, Scores_.size()); ++i)
        if (Scores_[i].value < v) {
            // The target moves before the tip is shown, so sending the same score again gives no
            // second tip.
            SuperIndex_ = i - 1;
            if (onBeyond) onBeyond(Scores_[i].rank);
            return;
        }
}

void PhbRealTime::Refash() {
    // A further page is loaded only when no target is left, the player's own row is known and not
    // already first, and a page exists to continue from.
    if (SuperIndex_ != -1 || !myScore || myScore->rank == 1 || !leaderboard) return;
    if (leaderboard->prevToken.empty()) return;
    if (UserSDK* sdk = Sdk()) sdk->LoadMore(leaderboard->prevToken, kMoreRows, LoadScore_);
}

int64_t PhbRealTime::PreScore() const {
    return Valid(SuperIndex_, Scores_.size()) ? Scores_[SuperIndex_].value : 0;
}

int64_t PhbRealTime::Rank() const {
    // The player stands right behind the target: a target ranked 6 gives 7. Without a target the
    // stored rank is used, or 0 if there is none.
    if (Valid(SuperIndex_, Scores_.size())) return Scores_[SuperIndex_].rank + 1;
    return myScore ? myScore->rank : 0;
}

int64_t PhbRealTime::MyRank() const {
    return myScore ? myScore->rank : 0;
}

// ---- the data sets (kept for reporting; their download is off) ---------------------------------

void PhbData::Update(int tick) {
    // The count starts at 0, so the first positive tick requests at once. Later requests wait
    // until more than 60000 ms have been used up.
    Time_ -= tick;
    if (Time_ < 0) RequestNow();
}

void PhbData::RequestNow() {
    // The wait starts again even if Request returned early, so a signed-out player is tried once a
    // period, not on each tick.
    Request();
    ResetTime();
}

void ArcadePhbData::Request() {
    UserSDK* sdk = Sdk();
    if (!sdk || !sdk->Status()) return;
    LifeGuard::Token alive = life_.token();
    sdk->LoadScores(PHBID_, StartType_, TimeSpanType_, [this, alive](const PhbPage* p) {
        if (p && !alive.expired() && (p->status == 1 || p->status == 2)) Fill(*p);
    });
}

void ArcadePhbData::Fill(const PhbPage& page) {
    auto row = [](const PhbEntry& e) {
        BigDataPhbUser u;
        u.UserID_ = e.userId;
        u.Rank_ = e.rank;
        u.Score_ = e.value;
        return u;
    };
    // Cleared first, so a page without an own row does not keep the old one.
    MyData_.reset();
    if (page.own) MyData_ = row(*page.own);
    Datas_.clear();
    UserIds_.clear();
    for (const PhbEntry& e : page.entries) {
        Datas_.push_back(row(e));
        UserIds_.push_back(e.userId);
    }
    UserSDK* sdk = Sdk();
    if (!sdk) return;
    LifeGuard::Token alive = life_.token();
    // Names and pictures come in this second answer and are matched by id, not by position. A row
    // with no matching profile keeps them empty.
    sdk->LoadUsers(UserIds_, [this, alive](const std::vector<sdk::PlayerProfile>& users) {
        if (alive.expired()) return;
        for (BigDataPhbUser& d : Datas_)
            for (const sdk::PlayerProfile& u : users)
                if (u.id == d.UserID_) {
                    d.Name_ = u.name;
                    d.Icon_ = u.image;
                }
        // A consumer stays registered while it returns true; false removes it. It gets null when
        // the player has no row on the board.
        if (Cb_ && !Cb_(TimeSpanType_, MyData_ ? &*MyData_ : nullptr, Datas_)) Cb_ = nullptr;
    });
}

PhbDataGroup::PhbDataGroup(std::string id) : URL_(std::move(id)) {
    for (PHB_TIME_SPAN span : {PHB_TIME_SPAN::Daily, PHB_TIME_SPAN::Weekly, PHB_TIME_SPAN::AllTime})
        Datas_.push_back(std::make_unique<ArcadePhbData>(URL_, PHB_START::TopScores, span));
}

void PhbDataGroup::Update(int tick) {
    for (auto& d : Datas_) d->Update(tick);
}

void PhbDataGroup::ReportScore(int64_t value) {
    if (UserSDK* sdk = Sdk()) sdk->ReportScore(value, URL_);
}

PhbDataMgr::PhbDataMgr(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) PhbGroups_[id] = std::make_unique<PhbDataGroup>(id);
}

void PhbDataMgr::Update(int tick) {
    if (CloseRequest_) return;
    for (auto& [id, g] : PhbGroups_) g->Update(tick);
}

void PhbDataMgr::ReportScore(const std::string& id, int64_t value) {
    auto it = PhbGroups_.find(id);
    // Looked up with find, because indexing the map would add an empty group for an unknown id.
    if (it == PhbGroups_.end()) {
        engine::Log::Warn("PhbMrg: a score for an unknown leaderboard '" + id + "' not reported");
        return;
    }
    it->second->ReportScore(value);
}

// ---- PhbMrg -------------------------------------------------------------------------------------

PhbMrg::PhbMrg() = default;
PhbMrg::~PhbMrg() = default;

void PhbMrg::InitMgr() {
    // The board id is copied here, so it must be set before this call; a later change would not
    // reach the group.
    DataMgr_ = std::make_unique<PhbDataMgr>(std::vector<std::string>{BlocksBoard});
    Bind(MsgID::OpenPhb, [](IMsg*) {
        OpenPhb();
        return MsgRstInt::One();
    });
    Bind(MsgID::OpenSourcePhb, [](IMsg*) {
        OpenSourcePhb();
        return MsgRstInt::One();
    });
    Bind(MsgID::ReportScore, [this](IMsg* m) {
        if (auto* v = dynamic_cast<MsgStringLong*>(m))
            DataMgr_->ReportScore(v->ValueStr_, v->ValueLong_);
        else
            engine::Log::Error("PhbMrg: ReportScore without a board and value");
        return MsgRstInt::One();
    });
    Bind(MsgID::BeginRealTimePhb, [this](IMsg* m) {
        auto* v = dynamic_cast<MsgString*>(m);
        // A message without a string starts the block game's board.
        BeginRealTimeScore(v ? v->Value_ : BlocksBoard);
        return MsgRstInt::One();
    });
    Bind(MsgID::CompareScore, [this](IMsg* m) {
        if (auto* v = dynamic_cast<MsgInt*>(m)) OnCompareScore(v->Value_);
        return MsgRstInt::One();
    });
    Bind(MsgID::GetRank, [this](IMsg*) { return MsgRstLong::Get(GetRank()); });
    Bind(MsgID::GetMyRank, [this](IMsg*) { return MsgRstLong::Get(GetMyRank()); });
    Bind(MsgID::GetPreScore, [this](IMsg*) { return MsgRstLong::Get(GetPreScore()); });
    Bind(MsgID::RefashPhb, [this](IMsg*) -> IMsgRst* {
        OnRefash();
        return nullptr;
    });
}

void PhbMrg::OnUpdate(int tick) {
    if (DataMgr_) DataMgr_->Update(tick);
}

void PhbMrg::BeginRealTimeScore(const std::string& id) {
    // The object is kept between starts; Begin tells them apart by its counter.
    if (!PhbRealTime_) PhbRealTime_ = std::make_unique<PhbRealTime>();
    PhbRealTime_->Begin(id);
}

void PhbMrg::OnCompareScore(int64_t v) {
    if (PhbRealTime_) PhbRealTime_->UpdateScore(v);
}

void PhbMrg::OnRefash() {
    if (PhbRealTime_) PhbRealTime_->Refash();
}

void PhbMrg::OpenPhb() {
    PhbWnd::Open();
}

void PhbMrg::OpenSourcePhb() {
    UserSDK* sdk = Sdk();
    if (!sdk) return;
    sdk->Login_Zhudong([](bool ok) {
        if (ok)
            if (UserSDK* s = Sdk()) s->ShowingLeaderboard();
    });
}

}  // namespace pebblix
