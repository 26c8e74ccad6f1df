/*
 * Runs the shop window and the confirmation dialog of the test store. OnCreate wires the buttons
 * and starts a timer that keeps the free button in step with the video's readiness. Videos and
 * purchases end in callbacks that may outlive the window, so these carry a life token instead of
 * this, credit MyData in any case and use the window only for pictures and buttons. Closing the
 * shop compares the balance with the one at opening to decide whether to offer free coins.
 * TestStoreWnd keeps one pending answer and empties its field before calling it, so that it cannot
 * run twice.
 */
#include "meta/ShopWnd.h"

#include "core/AppParam.h"
#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "data/LgeLib.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "link/LLLookWnd.h"
#include "meta/ShopMgr.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/BillingData.h"
#include "platform/SDKUtils.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/UIPackage.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {

engine::Vec2 ScreenCentre() {
    auto* root = toolkit::GRoot::inst();
    return root ? engine::Vec2{root->width() / 2, root->height() / 2} : engine::Vec2{320, 568};
}

// Gives the object's middle in the root's coordinates, going through global ones, so it holds
// however deeply the object is nested. Null gives the middle of the screen, which lets callers
// pass a child they did not find.
engine::Vec2 CentreOf(toolkit::GObject* o) {
    if (!o) return ScreenCentre();
    const engine::Vec2 g = o->LocalToGlobal({o->width() / 2, o->height() / 2});
    auto* root = toolkit::GRoot::inst();
    return root ? root->GlobalToLocal(g) : g;
}

bool VideoReady() {
    // A null result means nobody answered the message and counts as not ready.
    IMsgRst* r = Msg::Send(MsgID::HasVideo);
    return r && r->B();
}

void PriceTitle(toolkit::GObject* btn, int sku) {
    if (!btn) return;
    auto* bridge = SDKUtils::inst();
    const std::string price = bridge ? bridge->GetPrice(sku) : std::string();
    // With no price known, the button keeps the text it already has.
    if (!price.empty()) btn->SetText(price);
}

}  // namespace

// Every sku but 6 gets the smaller bundle. The values follow the field order of BundleProps, so
// sku 5 means 1000 coins, 6 bombs, 2 reshuffles, 8 hints and 2 tiles.
ShopWnd::BundleProps ShopWnd::Bundle(int sku) {
    if (sku == 6) return {3500, 12, 8, 16, 4};
    return {1000, 6, 2, 8, 2};
}

ShopWnd::~ShopWnd() {
    // The timer's callback holds a plain this, so it must be stopped before the window is gone.
    // After close the pointer is already empty.
    if (Update_) Update_->Destroy();
}

void ShopWnd::OnCreate() {
    // Taken at opening; close compares the balance with it.
    BeginCoins_ = MyData::CoinNum();
    auto* w = Wnd();
    InitCoin();
    // Already in the shop: the counter only shows the coins.
    if (CoinBtn_) CoinBtn_->onClick.Clear();
    if (auto* r = w->GetChildByPath("dipanel.root")) Root_ = r->asCom();
    // Returning here leaves the timer unset, which is why close and the destructor test Update_
    // first.
    if (!Root_) {
        engine::Log::Error("ShopWnd: no \"root\" in the component; the shop is empty");
        return;
    }
    if (Root_) SelectLanguage(*Root_);
    if (auto* t = w->GetChildByPath("dipanel.ribbon.title")) SetMText(t, "LABEL_SHOP");
    if (auto* d = Root_->GetChildByPath("ads_panel.desc"))
        MTextFormat(d, "LABEL_WATCH_VIDEO", std::to_string(kFreeCoins));

    FreeBtn_ = Root_->GetChildByPath("ads_panel.btn");
    if (FreeBtn_) {
        FreeBtn_->SetText(std::string(LgeLib::Claim.Current()));
        FreeBtn_->onClick.Add([this] { OnFree(); });
    }

    // The index i ties everything together: it is the place in buyBtns_, the argument of OnBuy and
    // later the key Reward uses to find the offer. buyBtns_ therefore needs as many places as
    // kOffers, and the order of both must stay the same.
    for (size_t i = 0; i < kOffers.size(); ++i) {
        const Offer& o = kOffers[i];
        auto* panel = Root_->GetChild(o.panel);
        auto* btn = panel && panel->asCom() ? panel->asCom()->GetChild(o.button) : nullptr;
        buyBtns_[i] = btn;
        if (btn) {
            btn->onClick.Add([this, i] { OnBuy(i); });
            PriceTitle(btn, o.sku);
        }
        // Hidden only after the wiring, so the button keeps its handler and price.
        if (panel) panel->SetVisible(false);
    }
    pack_panel = Root_->GetChild("pack1_panel");
    pack_pane2 = Root_->GetChild("pack2_panel");
    for (const char* lab : {"lab2", "lab3", "lab4"})
        if (auto* o = Root_->GetChild(lab)) o->SetVisible(false);

    if (auto* removeCom = Root_->GetChild("RemoveAdsCom")) {
        if (auto* com = removeCom->asCom()) {
            RemoveAdsBtn_ = com->GetChild("RemoveAdsBtn");
            if (auto* status = com->GetController("status"))
                status->SetSelectedIndex(PrefsCacheMgr::GetInt("REMOVE_ADS", 0) == 1 ? 1 : 0);
            if (com) SelectLanguage(*com);
        }
        if (RemoveAdsBtn_) {
            RemoveAdsBtn_->onClick.Add([this] { OnRemoveAds(); });
            PriceTitle(RemoveAdsBtn_, kRemoveAdsSku);
        }
        removeCom->SetVisible(false);
    }

    // Called once by hand, so the free button is right at once and not only after the first 500
    // ms.
    Refresh();
    Update_ = Vex::Time::TimeMgr::AddInterEvent([this](int, float) { Refresh(); }, kTimerMs);
}

void ShopWnd::Refresh() {
    // A closed window's component goes before the window does; its buttons with it.
    if (!Wnd() || Wnd()->isDisposed()) return;
    if (FreeBtn_) FreeBtn_->SetEnabled(VideoReady());
}

void ShopWnd::OnFree() {
    LifeToken alive = Life();
    // The handler runs when the video ends, perhaps after the shop has closed. The coins are given
    // all the same; only the window handed to the flight is then null.
    IMsgRst* r = Msg::Send(MsgID::ShowVideo, [alive](bool ok) {
        if (!ok) return;
        auto* wnd = !alive.expired() && ShopWnd::Exist() ? ShopWnd::Instance()->Wnd() : nullptr;
        MyData::Give({.coins = kFreeCoins});
        UIUtils::ShowCoin(
            [] {
                // Lands the same amount that was given above. Here it waits for the end of the
                // flight, while Reward calls it straight away.
                MyData::Land(kFreeCoins);
                Msg::AnalyticsLog("GET_COIN", "商店看了视频 :" + std::to_string(kFreeCoins));
            },
            ScreenCentre(), wnd);
    });
    if (!r) engine::Log::Warn("ShopWnd: no ad layer answers ShowVideo");
}

void ShopWnd::OnBuy(size_t offer) {
    // The method is public and takes a plain index, so a value past the table is dropped before it
    // is used.
    if (offer >= kOffers.size()) return;
    auto* billing = BillingData::inst();
    if (!billing) {
        engine::Log::Error("ShopWnd: no product list; purchase not started");
        return;
    }
    LifeToken alive = Life();
    // Captures only the index and the token, so a purchase confirmed after the window closed still
    // reaches Reward.
    billing->Pay(kOffers[offer].sku, [offer, alive](bool ok) {
        if (ok) Reward(offer, alive);
    });
}

void ShopWnd::Reward(size_t offer, LifeToken alive) {
    const Offer& o = kOffers[offer];
    // Null when the shop has gone. From here on the window only serves the pictures, so each use
    // of it or its panel allows for null.
    ShopWnd* self = !alive.expired() && ShopWnd::Exist() ? ShopWnd::Instance() : nullptr;
    toolkit::GComponent* wnd = self ? self->Wnd() : nullptr;
    // A paid purchase is credited at once: quitting while the coin flies must not lose it.
    if (o.coins > 0) {
        // ... and shown at once: the flying coin is only a picture.
        MyData::Give({.coins = o.coins});
        MyData::Land(o.coins);
        Msg::AnalyticsLog("GET_COIN", "商店购买了金币 :" + std::to_string(o.coins));
        UIUtils::ShowCoin([] {}, ScreenCentre(), wnd);
        return;
    }
    // Reached only by offers with 0 coins in the table; their contents come from the sku instead.
    const BundleProps b = Bundle(o.sku);
    Msg::AnalyticsLog("GET_COIN", "商店购买了大礼包:" + std::to_string(o.coins));
    // The whole bundle is the player's at once, on disk in one piece, even if the window closes or the
    // game is killed before the flights land.
    MyData::Give(
        {.coins = b.coins, .bombs = b.bombs, .reshuffles = b.reshuffles, .hints = b.hints, .tiles = b.tiles});
    toolkit::GComponent* panel = nullptr;
    if (self && self->Root_)
        if (auto* p = self->Root_->GetChild(o.panel)) panel = p->asCom();
    const engine::Vec2 end = UIUtils::Pos(wnd);
    static constexpr std::array<const char*, 4> kIcons{"dj_hhtn", "dj_shuaxin", "dj_zhadan", "dj_tis"};
    for (size_t i = 0; i < kIcons.size(); ++i) {
        // Icon i starts from the child "tools" plus i + 1, so kIcons must stay in the order of
        // tools1 to tools4 in the panel. Without a panel or child, CentreOf falls back to the
        // middle of the screen.
        auto* from = panel ? panel->GetChild("tools" + std::to_string(i + 1)) : nullptr;
        if (wnd) UIUtils::ShowCoin([] {}, CentreOf(from), end, wnd, kIcons[i]);
    }
    // Only coins are landed, with the same amount as in Give; the other items have no such step
    // here.
    MyData::Land(b.coins);
    UIUtils::ShowCoin([] {}, CentreOf(panel ? panel->GetChild("jinbi") : nullptr), end, wnd);
}

void ShopWnd::OnRemoveAds() {
    auto* billing = BillingData::inst();
    if (!billing) {
        engine::Log::Error("ShopWnd: no product list; purchase not started");
        return;
    }
    LifeToken alive = Life();
    billing->Pay(kRemoveAdsSku, [alive](bool ok) {
        if (ok) RemoveAdsBought(alive);
    });
}

// Static, so the purchase is recorded even without a window. The flag is set and saved before the
// log and the button, so nothing that follows can come between the payment and the disk.
void ShopWnd::RemoveAdsBought(LifeToken alive) {
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    PrefsCacheMgr::SaveNow();
    Msg::AnalyticsLog("removeAds", "onlyRemoveAds");
    if (!alive.expired() && ShopWnd::Exist())
        if (auto* btn = ShopWnd::Instance()->RemoveAdsBtn_) btn->SetVisible(false);
}

void ShopWnd::close(toolkit::EventContext* ev) {
    // A second call, for instance from another click while closing, must not close the base again
    // or make the offer below twice.
    if (closing_) return;
    closing_ = true;
    if (Update_) Update_->Destroy();
    Update_.reset();
    // Worked out before the base close; after it only this local and static calls are used, so the
    // rest does not depend on the state of a closed window. Just the balances are compared:
    // opening with 200 coins and closing with 200 counts as unchanged, whatever happened in
    // between.
    const bool unchanged = MyData::CoinNum() == BeginCoins_;
    UIBaseWindow::close(ev);
    if (LLLookWnd::Exist()) VexUtilsAds::OnShowBannerBtm();
    // Leaving empty-handed is the moment to offer the free coins.
    if (unchanged && MyData::CanShowFreeCoin())
        if (FreeCoinsWnd* f = FreeCoinsWnd::Instance(); f && f->Wnd()) f->Show();
}

void TestStoreWnd::Ask(const std::string& sku, const std::string& price, std::function<void(bool)> answer) {
    // A new purchase replaces one still asking; the old one counts as cancelled.
    if (Exist()) Instance()->Answer(false);
    // Fetched after the call above, because Answer has just closed the earlier dialog.
    auto* self = Instance();
    self->answer_ = std::move(answer);
    self->Show();
    if (auto* w = self->Wnd())
        if (auto* desc = w->GetChildByPath("dipanel.descLab"))
            MTextFormat(desc, "LABEL_TEST_PURCHASE", sku, price.empty() ? std::string("-") : price);
}

void TestStoreWnd::OnCreate() {
    auto* w = Wnd();
    auto* panel = w->GetChild("dipanel") ? w->GetChild("dipanel")->asCom() : nullptr;
    if (!panel) return;
    if (auto* t = panel->GetChildByPath("ribbon.title")) SetMText(t, "LABEL_SHOP");
    buyBtn_ = panel->GetChild("okBtn");
    if (buyBtn_) {
        SetMText(buyBtn_, "LABEL_BUY");
        buyBtn_->onClick.Add([this] { Answer(true); });
        auto cancel = toolkit::UIPackage::CreateObject("UtilsPkg", "RedBtn");
        if (cancel) {
            cancelBtn_ = panel->AddChild(cancel);
            // Centres both buttons as one group, Cancel on the left. In a panel 600 wide with
            // buttons of 200, total is 420 and left is 90, so Cancel starts at 90 and Buy at 310,
            // ending at 510 with 90 free on the right.
            const float gap = 20;
            const float total = buyBtn_->width() + gap + cancelBtn_->width();
            const float left = (panel->width() - total) / 2;
            cancelBtn_->SetXY(left, buyBtn_->y());
            buyBtn_->SetX(left + cancelBtn_->width() + gap);
            SetMText(cancelBtn_, "LABEL_CANCEL");
            cancelBtn_->onClick.Add([this] { Answer(false); });
        }
    }
}

void TestStoreWnd::Answer(bool buy) {
    // The field is emptied before the call and before close, which would otherwise find the answer
    // still pending and cancel a purchase just confirmed. The explicit null matters because a
    // moved-from std::function need not be empty.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(buy);
    close(nullptr);
}

void TestStoreWnd::close(toolkit::EventContext* ev) {
    // The close button and the backdrop cancel.
    if (answer_) {
        // The same move and clear as in Answer, so a nested call made by the callback finds
        // nothing left to answer.
        auto answer = std::move(answer_);
        answer_ = nullptr;
        answer(false);
    }
    UIBaseWindow::close(ev);
}

}  // namespace pebblix
