/*
 * Holds the state of a game mode and answers its pause and play messages. Start moves Status_ to
 * PLAYER, Pause to STOP, Play back to PLAYER, and Close to OVER. InitMgr has to run before the two
 * messages arrive here.
 */
#include "blocks/GameCoreBase.h"

#include <string>

#include "core/Msg.h"
#include "engine/log.h"

namespace pebblix {

void GameCoreBase::InitMgr() {
    // The lambda makes a virtual call, so a mode's own override runs.
    Bind(MsgID::Pause, [this](IMsg* m) { return Pause(m); });
    Bind(MsgID::Play, [this](IMsg* m) { return Play(m); });
}

IMsgRst* GameCoreBase::Close(IMsg* /*msg*/) {
    Status_ = GameCoreStatus::OVER;
    return MsgRstInt::One();
}

void GameCoreBase::OnUpdate(int /*tick*/) {
    engine::Log::Error("GameCoreBase: a game mode must tick itself");
}

IMsgRst* GameCoreBase::Over(IMsg* /*msg*/) {
    return MsgRstInt::One();
}

IMsgRst* GameCoreBase::Play(IMsg* /*msg*/) {
    if (Status_ == GameCoreStatus::STOP) Status_ = GameCoreStatus::PLAYER;
    return MsgRstInt::One();
}

IMsgRst* GameCoreBase::Pause(IMsg* /*msg*/) {
    // A second Pause finds STOP and sends no second OpenPauseWnd.
    if (Status_ == GameCoreStatus::PLAYER) {
        Status_ = GameCoreStatus::STOP;
        Msg::Send(MsgID::OpenPauseWnd, Tag());
    }
    return MsgRstInt::One();
}

IMsgRst* GameCoreBase::Restart(IMsg* /*msg*/) {
    static constexpr const char* kModes[] = {"x2模式", "俄罗斯1010", "下落模式"};
    const int tag = Tag();
    // Tag 1 logs "俄罗斯1010"; a tag outside 0 to 2 logs its number.
    Msg::AnalyticsLog("Enter_Game", tag >= 0 && tag < 3 ? kModes[tag] : std::to_string(tag));
    return MsgRstInt::One();
}

IMsgRst* GameCoreBase::Start(IMsg* /*msg*/) {
    Status_ = GameCoreStatus::PLAYER;
    Msg::Send(MsgID::PlayClipSound, "游戏开始（切换后广告消失）");
    return MsgRstInt::One();
}

}  // namespace pebblix
