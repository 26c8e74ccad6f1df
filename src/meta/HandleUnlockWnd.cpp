/*
 * Fills the single unlock dialog for a coin or video payment and runs the caller's callback once
 * the payment succeeds. Both entry points go through Setup, which replaces the price, mode and
 * callback left by the last use. The pay button leads to OnOpen, which charges coins at once or
 * waits for the video's result, and both ways end in Succeed.
 */
#include "meta/HandleUnlockWnd.h"

#include <algorithm>
#include <utility>

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "toolkit/GComponent.h"
#include "ui/UIUtils.h"

namespace pebblix {

HandleUnlockWnd* HandleUnlockWnd::Open(const std::string& icon, int coin, int /*lv*/,
                                       std::function<void()> cb) {
    HandleUnlockWnd* w = Instance();
    if (w && w->Wnd()) w->Setup(icon, coin, false, std::move(cb));
    return w;
}

HandleUnlockWnd* HandleUnlockWnd::OpenAds(const std::string& icon, int coin, int /*lv*/,
                                          std::function<void()> cb) {
    HandleUnlockWnd* w = Instance();
    if (w && w->Wnd()) w->Setup(icon, coin, true, std::move(cb));
    return w;
}

void HandleUnlockWnd::Setup(const std::string& icon, int coin, bool video, std::function<void()> cb) {
    auto* w = Wnd();
    // A negative price counts as free: -5 is shown and charged as 0.
    coinNum_ = std::max(coin, 0);
    video_ = video;
    paid_ = false;
    callBack_ = std::move(cb);
    if (auto* o = w->GetChildByPath("dipanel.icon")) o->SetIcon(icon);
    if (auto* o = w->GetChildByPath("dipanel.descLab"))
        o->SetText(video ? std::string(LgeLib::UnlockDescAds.Current())
                         : FormatText(LgeLib::UnlockDesc.Current(),
                                      "[color=#ff0000]" + std::to_string(coinNum_) + "[/color]"));
    if (auto* o = w->GetChildByPath("dipanel.openbtn")) {
        o->SetText(video ? MutilLge::GetValue("LABEL_VIDEO") : std::string(LgeLib::UnlockTips.Current()));
        o->onClick.Set([this] { OnOpen(); });
    }
    Show();
}

void HandleUnlockWnd::Succeed() {
    paid_ = true;
    // The member is emptied before the call, so one Setup runs its callback at most once.
    if (auto cb = std::exchange(callBack_, nullptr)) cb();
    close(nullptr);
}

void HandleUnlockWnd::OnOpen() {
    if (paid_) return;
    if (!video_) {
        if (MyData::Unlock(coinNum_))
            Succeed();
        else
            UIUtils::ShowShop();
        return;
    }
    IMsgRst* has = Msg::Send(MsgID::HasVideo);
    if (!has || !has->B()) return;
    LifeToken alive = Life();
    // The result may arrive after the dialog is gone, so the token must be tested before paid_,
    // which is read through this.
    Msg::Send(MsgID::ShowVideo, [this, alive](bool ok) {
        if (ok && !alive.expired() && !paid_) Succeed();
    });
}

}  // namespace pebblix
