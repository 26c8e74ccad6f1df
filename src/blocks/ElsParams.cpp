#include "blocks/ElsParams.h"

#include <climits>

#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/store.h"

namespace pebblix {

namespace {
int ReadScore(const char* key) {
    const int v = PrefsCacheMgr::GetInt(key, 0);
    if (v < 0) {
        engine::Log::Warn(std::string("blocks: stored ") + key + " " + std::to_string(v) +
                          " is negative; 0 used");
        return 0;
    }
    return v;
}

// Scores go straight to the store: the cache would keep the value for up to a second.
void WriteScore(const char* key, int v) {
    if (auto* store = PrefsCacheMgr::Store()) store->SetInt(key, v);
}
}  // namespace

ElsParams::ElsParams() {
    MaxScore_ = ReadScore(kMaxScoreKey);
    AssignScore(ReadScore(kScoreKey));
}

void ElsParams::AssignScore(int value) {
    const int old = score;
    score = value;
    if (value < MaxScore_) return;
    if (old < MaxScore_) Msg::Send(MsgID::ElsBest, 0);
    MaxScore_ = value;
    WriteScore(kMaxScoreKey, MaxScore_);
    Msg::Send(MsgID::ReportScore, PhbId, static_cast<int64_t>(MaxScore_));
    Msg::Send(MsgID::CompareScore, MaxScore_);
}

void ElsParams::SetScore(int v) {
    // A score can only grow in play; keep it from wrapping on absurd input.
    const long long next = static_cast<long long>(score) + v;
    AssignScore(next > INT_MAX ? INT_MAX : next < 0 ? 0 : static_cast<int>(next));
    WriteScore(kScoreKey, score);
}

void ElsParams::Reset() {
    AssignScore(0);
    SetScore(0);
}

}  // namespace pebblix
