/*
 * Decides at each level end whether to ask for a rating, and handles the player's yes. Offer
 * counts through GoodMgr and shows the window when due; Good opens the store and records it both
 * in memory and in the preferences, which silences this run and later ones.
 */
#include "meta/GoodWnd.h"

#include <string>

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/PrefsCacheMgr.h"
#include "engine/run_scope.h"
#include "link/GameCtrl.h"
#include "platform/SDKUtils.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "ui/LocalizedText.h"

namespace pebblix {

bool GoodMgr::JumpGoodWnd() {
    if (!init) {
        init = true;
        GoodOk = PrefsCacheMgr::GetInt(kKey, 0);
        // The count is per run; the next run reads the stored answer again.
        engine::RunScope::AtEnd([] {
            init = false;
            GoodOk = 0;
            lvAdd = 0;
        });
    }
    ++lvAdd;
    if (GoodOk != 0) return false;
    // The first test is needed although the remainder looks sufficient: at lvAdd 1, (1 - 4) % 3 is
    // also 0 and would ask after the first level. At 5 the remainder is 1, at 7 it is 0 again.
    return lvAdd >= kFirstAsk && (lvAdd - kFirstAsk) % kEvery == 0;
}

void GoodMgr::JumGoodOk() {
    GoodOk = 1;
    PrefsCacheMgr::SetInt(kKey, 1);
}

void GoodWnd::Offer() {
    if (GoodMgr::JumpGoodWnd()) Instance()->Show();
}

void GoodWnd::Good() {
    if (ISDKUtils* sdk = SDKUtils::inst()) sdk->JumpAppStore();
    GoodMgr::JumGoodOk();
    Msg::AnalyticsLog("good", std::to_string(GameCtrl::inst()->GetAllPassNum()));
    // Good is static and may run without an open window; the store visit is recorded by then, and
    // only the delayed close is skipped.
    if (!Exist() || !Instance()->Wnd()) return;
    GoodWnd* self = Instance();
    toolkit::GTween::DelayedCall(kCloseDelay).SetTarget(self->Wnd()).OnComplete([life = self->Life()] {
        if (!life.expired() && Exist()) Instance()->close(nullptr);
    });
}

void GoodWnd::OnCreate() {
    auto* w = Wnd();
    SetMText(w->GetChildByPath("dipanel.ribbon"), "LABEL_RATE_TITLE");
    SetMText(w->GetChildByPath("dipanel.descLab"), "LABEL_RATE_DESC");
    if (auto* o = w->GetChildByPath("dipanel.good_btn")) {
        SetMText(o, "LABEL_RATE_OK");
        o->onClick.Add([] { Good(); });
    }
}

}  // namespace pebblix
