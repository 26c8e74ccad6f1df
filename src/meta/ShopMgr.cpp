/*
 * Answers the messages about coins, prices and opening the free windows. InitMgr binds one handler
 * to each message id; amounts come in as MsgInt payloads read by IntOf, and answers go back as
 * MsgRst objects. The balance lives in MyData and is changed here through SetCoin, which takes a
 * signed difference and not a new total.
 */
#include "meta/ShopMgr.h"

#include <algorithm>

#include "core/Msg.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "meta/FreeGiftWnd.h"
#include "meta/ShopWnd.h"
#include "platform/AdsCtrl.h"
#include "platform/BillingData.h"
#include "platform/SDKUtils.h"
#include "ui/UIUtils.h"

namespace pebblix::Moonpail {

namespace {
// The cast gives null both for a missing message and for one of another type, so both end as a
// logged 0.
int IntOf(IMsg* m, const char* what) {
    if (auto* v = dynamic_cast<MsgInt*>(m)) return v->Value_;
    engine::Log::Error(std::string("ShopMgr: ") + what + " without an amount; taken as 0");
    return 0;
}
}  // namespace

ShopMgr::ShopMgr() = default;

ShopMgr::~ShopMgr() = default;

int ShopMgr::FreeGetCoins() {
    // No videos pay 75 and three pay 75 + 15 = 90; a negative count is taken as 0.
    return 75 + 5 * std::max(AdsCtrl::OnlineShowVideoNum_, 0);
}

void ShopMgr::OpenFreeCoinsWnd() {
    if (FreeCoinsWnd* w = FreeCoinsWnd::Instance(); w && w->Wnd()) w->Show();
}

void ShopMgr::OpenFreeGiftWnd() {
    if (FreeGiftWnd* w = FreeGiftWnd::Instance(); w && w->Wnd()) w->Show();
}

void ShopMgr::InitMgr() {
    billing_ = std::make_unique<BillingData>(BillingData::configured);

    Bind(MsgID::OpenShop, [](IMsg*) {
        OpenFreeCoinsWnd();
        return MsgRstInt::One();
    });
    Bind(MsgID::OpendShop, [](IMsg*) { return MsgRstBool::Get(ShopWnd::Exist() || FreeCoinsWnd::Exist()); });
    Bind(MsgID::GetCoin, [](IMsg*) { return MsgRstInt::Get(MyData::CoinNum()); });
    Bind(MsgID::UseCoin, [](IMsg* m) {
        const int amount = IntOf(m, "UseCoin");
        // A negative spend would be a gift in disguise.
        if (amount < 0) {
            engine::Log::Error("ShopMgr: UseCoin of a negative amount refused: " + std::to_string(amount));
            return MsgRstInt::Zero();
        }
        // Checked before the change, so a spend cannot take the balance below zero: with 50 coins,
        // 80 is refused and nothing changes, while 50 is allowed and leaves 0.
        if (MyData::CoinNum() < amount) return MsgRstInt::Zero();
        // SetCoin refreshes every coin label (RefashCoin) and feeds the tasks.
        MyData::SetCoin(-amount);
        return MsgRstInt::One();
    });
    Bind(MsgID::InCome, [](IMsg* m) {
        const int amount = IntOf(m, "InCome");
        if (amount < 0) {
            engine::Log::Error("ShopMgr: InCome of a negative amount ignored: " + std::to_string(amount));
            // The answer is One here too, so the sender cannot tell an ignored amount from a
            // credited one.
            return MsgRstInt::One();
        }
        MyData::SetCoin(amount);
        MyData::SaveNow();  // a credit is on disk before anyone sees it
        return MsgRstInt::One();
    });
    Bind(MsgID::GetPrice, [](IMsg* m) {
        const int index = IntOf(m, "GetPrice");
        auto* bridge = SDKUtils::inst();
        // Without a native bridge the price is an empty string, which PriceTitle in the shop
        // treats as no price.
        return MsgRstStr::Get(bridge ? bridge->GetPrice(index) : std::string());
    });
    Bind(MsgID::OpenFreeCoins, [](IMsg*) {
        OpenFreeCoinsWnd();
        return MsgRstInt::One();
    });
    Bind(MsgID::OpenFreeGift, [](IMsg*) {
        OpenFreeGiftWnd();
        return MsgRstInt::One();
    });
}

}  // namespace pebblix::Moonpail
