#include "meta/ShopMgr.h"

#include <algorithm>

#include "app/Game.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "meta/BillingData.h"
#include "meta/ShopWnd.h"
#include "platform/AdsCtrl.h"
#include "platform/SDKUtils.h"
#include "sdk/DesktopNative.h"
#include "ui/UIUtils.h"

namespace pebblix::Moonpail {

namespace {
int IntOf(IMsg* m, const char* what) {
    if (auto* v = dynamic_cast<MsgInt*>(m)) return v->Value_;
    engine::Log::Error(std::string("ShopMgr: ") + what + " without an amount; taken as 0");
    return 0;
}
}  // namespace

ShopMgr::ShopMgr() {
    inst_ = this;
}

ShopMgr::~ShopMgr() {
    if (inst_ == this) inst_ = nullptr;
}

int ShopMgr::FreeGetCoins() {
    return 75 + 5 * std::max(AdsCtrl::OnlineShowVideoNum_, 0);
}

void ShopMgr::OpenFreeCoinsWnd() {
    if (openFreeCoins)
        openFreeCoins();
    else
        engine::Log::Info("ShopMgr: the free-coins window is not in this build yet");
}

void ShopMgr::OpenFreeGiftWnd() {
    if (openFreeGift)
        openFreeGift();
    else
        engine::Log::Info("ShopMgr: the free-gift window is not in this build yet");
}

void ShopMgr::InitMgr() {
    billing_ = std::make_unique<BillingData>(BillingData::configured);

    Bind(MsgID::OpenShop, [](IMsg*) {
        OpenFreeCoinsWnd();
        return MsgRstInt::One();
    });
    Bind(MsgID::OpendShop,
         [](IMsg*) { return MsgRstBool::Get(ShopWnd::Exist() || (freeCoinsExists && freeCoinsExists())); });
    Bind(MsgID::GetCoin, [](IMsg*) { return MsgRstInt::Get(MyData::CoinNum()); });
    Bind(MsgID::UseCoin, [](IMsg* m) {
        const int amount = IntOf(m, "UseCoin");
        // A negative spend would be a gift in disguise.
        if (amount < 0) {
            engine::Log::Error("ShopMgr: UseCoin of a negative amount refused: " + std::to_string(amount));
            return MsgRstInt::Zero();
        }
        if (MyData::CoinNum() < amount) return MsgRstInt::Zero();
        // SetCoin refreshes every coin label (RefashCoin) and feeds the tasks.
        MyData::SetCoin(-amount);
        return MsgRstInt::One();
    });
    Bind(MsgID::InCome, [](IMsg* m) {
        const int amount = IntOf(m, "InCome");
        if (amount < 0) {
            engine::Log::Error("ShopMgr: InCome of a negative amount ignored: " + std::to_string(amount));
            return MsgRstInt::One();
        }
        MyData::SetCoin(amount);
        MyData::SaveNow();  // a credit is on disk before anyone sees it
        return MsgRstInt::One();
    });
    Bind(MsgID::GetPrice, [](IMsg* m) {
        const int index = IntOf(m, "GetPrice");
        auto* bridge = SDKUtils::inst();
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

namespace pebblix {

void InstallShop(Game& game) {
    sdk::DesktopStoreConfig store;
    if (const auto* list = game.config().Find("store.products"); list && list->is_array()) {
        for (const auto& p : *list) {
            if (!p.is_object() || !p.contains("id") || !p["id"].is_string()) {
                engine::Log::Warn("store.products: an entry without an id skipped");
                continue;
            }
            std::string price =
                p.contains("price") && p["price"].is_string() ? p["price"].get<std::string>() : "";
            store.products.push_back({p["id"].get<std::string>(), std::move(price)});
        }
    }
    store.initOk = game.config().GetBool("store.testInitOk", true);
    store.failPurchases = game.config().GetBool("store.testFail", false);
    store.answerDelay = game.config().GetDouble("store.testAnswerSeconds", 0.2);

    BillingData::configured.clear();
    for (const auto& p : store.products) BillingData::configured.push_back(p.id);

    if (auto* native = game.native()) {
        native->ConfigureStore(std::move(store));
        native->SetConfirm([native](const std::string& sku, const std::string& price) {
            TestStoreWnd::Ask(sku, price, [native](bool buy) { native->AnswerPurchase(buy); });
        });
    }
    UIUtils::ShowShopWnd = [] { ShopWnd::Instance()->Show(); };
}

}  // namespace pebblix
