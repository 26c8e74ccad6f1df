/*
 * Follows which leaderboard entry the player has to beat next. After login, Init loads a page
 * centred on the player and Target points SuperIndex_ at the nearest better entry. UpdateScore
 * moves that index up as entries are passed, and at -1 PreScore asks for the page above. Every
 * answer checks the life token before touching the object, which may be gone by then.
 */
#include "platform/Phb.h"

#include <algorithm>

#include "platform/UserSDKMgr.h"

namespace pebblix {

namespace {
UserSDK* Sdk() {
    return UserSDKMgr::Sdk();
}
bool Valid(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}
}  // namespace

// ---- Phb ----------------------------------------------------------------------------------------

Phb::Phb() {
    LifeGuard::Token alive = life_.token();
    if (UserSDK* sdk = Sdk())
        sdk->Login_JinMo([this, alive](bool ok) {
            if (ok && !alive.expired()) Init();
        });
}

Phb::~Phb() = default;

void Phb::Keep(const PhbPage& page) {
    leaderboard = page;
    Scores_ = page.entries;
    myScore = page.own;
}

void Phb::Target(int64_t t) {
    // Scans from the bottom for the first strictly higher value: with 90, 70, 50 and t = 60 it
    // stops at index 1. If none is higher, the index keeps its value.
    for (int i = static_cast<int>(Scores_.size()) - 1; i >= 0; --i)
        if (Scores_[i].value > t) {
            SuperIndex_ = i;
            break;
        }
}

void Phb::Init() {
    UserSDK* sdk = Sdk();
    if (!sdk || LevelBoard.empty()) return;
    LifeGuard::Token alive = life_.token();
    sdk->LoadScores(LevelBoard, PHB_START::PlayerCentered, PHB_TIME_SPAN::AllTime,
                    [this, alive](const PhbPage* p) {
                        if (!p || alive.expired()) return;
                        Keep(*p);
                        if (Scores_.empty() || !myScore) return;
                        Target(myScore->value);
                    });
}

void Phb::PreScore() {
    UserSDK* sdk = Sdk();
    if (!sdk || !leaderboard || leaderboard->prevToken.empty()) return;
    LifeGuard::Token alive = life_.token();
    sdk->LoadMore(leaderboard->prevToken, kMoreRows, [this, alive](const PhbPage* p) {
        if (!p || alive.expired()) return;
        Keep(*p);
        Target(myScore ? std::max(myCurScore, myScore->value) : myCurScore);
    });
}

void Phb::UpdateScore(int64_t score) {
    myCurScore = score;
    // With 90, 70, 50 and index 1, a score of 80 passes the 70 and leaves index 0; 95 passes the
    // 90 and leaves -1.
    for (int i = 0; i <= SuperIndex_ && Valid(i, Scores_.size()); ++i)
        if (Scores_[i].value < score) {
            SuperIndex_ = i - 1;
            if (showBeyond) showBeyond(Scores_[i].rank);
            PbhSync();
            break;
        }
    // Rank 1 has no page above it to load.
    if (SuperIndex_ == -1 && myScore && myScore->rank != 1) PreScore();
    PbhSync();
}

void Phb::PbhSync() {
    if (UserSDK* sdk = Sdk(); sdk && bestLevel && !LevelBoard.empty())
        sdk->ReportScore(bestLevel(), LevelBoard);
}

}  // namespace pebblix
