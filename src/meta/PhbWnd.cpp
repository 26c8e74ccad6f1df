/*
 * Shows one page of a leaderboard and loads it again when the tab or the language changes or a
 * login answers. Reload asks the platform SDK for scores, Fill turns the answer into rows and asks
 * for the players' names, and Names writes those over the ids shown at first. The score and name
 * answers arrive through callbacks, so each carries a life token and the request number from
 * loading_, and an answer to an older request is dropped. Names matches rows_ to the list's
 * children by index, so both must be filled in the same order.
 */
#include "meta/PhbWnd.h"

#include <algorithm>

#include "data/Localization.h"
#include "engine/log.h"
#include "platform/UserSDKMgr.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "ui/LocalizedText.h"

namespace pebblix {

namespace {
constexpr int kShownRows = 6;  // rows that fit the list; the page is cut around the player
}

void PhbWnd::Open(int tab) {
    PhbWnd* w = Instance();
    if (!w->Wnd()) return;
    w->Show();
    // Selecting the tab that is already selected changes nothing and would load nothing, so that
    // case calls Reload itself.
    if (w->tab_ && w->tab_->selectedIndex() != tab)
        w->tab_->SetSelectedIndex(tab);  // reloads through onChanged
    else
        w->Reload();
}

void PhbWnd::OnCreate() {
    auto* w = Wnd();
    ExitBtn_ = w->GetChildByPath("dipanel._ExitBtn");
    if (ExitBtn_) ExitBtn_->onClick.Add([this] { Close(); });
    // Its help page does not exist in this game: a button that would do nothing is not shown.
    TipsBtn_ = w->GetChildByPath("dipanel._TipsBtn");
    if (TipsBtn_) TipsBtn_->SetVisible(false);
    signIn_ = w->GetChildByPath("dipanel.signInBtn");
    state_ = w->GetChildByPath("dipanel.state");
    if (auto* l = w->GetChildByPath("dipanel.list")) list_ = l->asList();
    tab_ = w->GetController("tab");
    if (tab_) tab_->onChanged.Add([this] { Reload(); });
    LifeToken alive = Life();
    // The login may answer after the window is gone, so the callback holds a life token instead of
    // this. It ignores the result flag, because Reload reads the sign-in state from the SDK
    // itself.
    if (signIn_)
        signIn_->onClick.Add([alive] {
            if (UserSDK* sdk = UserSDKMgr::Sdk())
                sdk->Login_Zhudong([alive](bool) {
                    if (!alive.expired() && Exist()) Instance()->Reload();
                });
        });
    if (!list_ || !tab_) engine::Log::Error("PhbWnd: the component lacks its list or tab controller");
    RefreshTexts();
}

void PhbWnd::ChangeLge() {
    RefreshTexts();
    Reload();
}

void PhbWnd::RefreshTexts() {
    auto* w = Wnd();
    if (!w) return;
    SetMText(w->GetChildByPath("dipanel.title.title"), "LABEL_LEADERBOARD");
    SetMText(w->GetChildByPath("dipanel.tab0.title"), "LABEL_LEVEL_BOARD");
    SetMText(w->GetChildByPath("dipanel.tab1.title"), "LABEL_BLOCKS_BOARD");
    SetMText(signIn_, "LABEL_SIGN_IN");
}

int PhbWnd::Tab() const {
    return tab_ ? tab_->selectedIndex() : kLevelTab;
}

// While signed out, the state text shows whatever `empty` says; signed in with rows hides both the
// text and the button.
void PhbWnd::ShowState(bool signedIn, bool empty) {
    if (signIn_) signIn_->SetVisible(!signedIn);
    if (!state_) return;
    state_->SetVisible(!signedIn || empty);
    SetMText(state_, signedIn ? "LABEL_NO_SCORES" : "LABEL_SIGNED_OUT");
}

void PhbWnd::Reload() {
    UserSDK* sdk = UserSDKMgr::Sdk();
    rows_.clear();
    if (list_) list_->RemoveChildrenToPool();
    // The number rises before the sign-in check, so even a reload that ends signed out makes
    // answers still under way stale.
    const int request = ++loading_;
    const int tab = Tab();
    const std::string& board = tab == kBlocksTab ? BlocksBoard : LevelBoard;
    if (!sdk || !sdk->HasServices() || !sdk->Status()) {
        ShowState(false, true);
        return;
    }
    if (state_) state_->SetVisible(false);
    if (signIn_) signIn_->SetVisible(false);
    LifeToken alive = Life();
    sdk->LoadScores(board, PHB_START::PlayerCentered, PHB_TIME_SPAN::AllTime,
                    [this, alive, request, tab](const PhbPage* page) {
                        // The token is tested first: loading_ belongs to this window and may be
                        // read only while it lives.
                        if (alive.expired() || request != loading_) return;
                        Fill(page, tab);
                    });
}

void PhbWnd::Fill(const PhbPage* page, int /*tab*/) {
    rows_.clear();
    if (list_) list_->RemoveChildrenToPool();
    ownId_.clear();
    // A null page is shown like an empty one, with the signed-in text.
    if (!page) {
        ShowState(true, true);
        return;
    }
    if (page->own) ownId_ = page->own->userId;
    // The rows around the player that fit.
    const int n = static_cast<int>(page->entries.size());
    // A player who is not on the page leaves this at 0, so the cut starts at the top.
    int mine = 0;
    for (int i = 0; i < n; ++i)
        if (page->entries[i].userId == ownId_) mine = i;
    // With 20 entries and the player at index 10 this gives min(7, 14) = 7, rows 7 to 12. At index
    // 19 it gives 14, so the last six show; with 4 entries n - kShownRows is -2 and the outer max
    // lifts it to 0.
    const int begin = std::max(0, std::min(mine - kShownRows / 2, n - kShownRows));
    for (int i = begin; i < n && i < begin + kShownRows; ++i) rows_.push_back(page->entries[i]);
    ShowState(true, rows_.empty());
    std::vector<std::string> ids;
    for (const PhbEntry& e : rows_) {
        ids.push_back(e.userId);
        if (!list_) continue;
        toolkit::GObject* item = list_->AddItemFromPool();
        auto* row = item ? item->asCom() : nullptr;
        if (!row) continue;
        if (auto* me = row->GetController("me")) me->SetSelectedIndex(e.userId == ownId_ ? 1 : 0);
        if (auto* r = row->GetChild("rank")) r->SetText(std::to_string(e.rank));
        if (auto* v = row->GetChild("value")) v->SetText(std::to_string(e.value));
        if (auto* nm = row->GetChild("name")) {
            if (e.userId == ownId_)
                SetMText(nm, "LABEL_YOU");
            else
                nm->SetText(e.userId);
        }
    }
    // The number is read, not raised: the names belong to the page just filled, and the next
    // Reload makes both stale.
    const int request = loading_;
    LifeToken alive = Life();
    if (UserSDK* sdk = UserSDKMgr::Sdk())
        sdk->LoadUsers(ids, [this, alive, request](const std::vector<sdk::PlayerProfile>& users) {
            if (!alive.expired() && request == loading_) Names(users);
        });
}

void PhbWnd::Names(const std::vector<sdk::PlayerProfile>& users) {
    if (!list_) return;
    for (int i = 0; i < list_->numChildren() && i < static_cast<int>(rows_.size()); ++i) {
        // The player's own row keeps its "you" label instead of the profile name.
        if (rows_[i].userId == ownId_) continue;
        auto* row = list_->GetChildAt(i)->asCom();
        for (const sdk::PlayerProfile& u : users)
            if (row && u.id == rows_[i].userId && !u.name.empty())
                if (auto* nm = row->GetChild("name")) nm->SetText(u.name);
    }
}

}  // namespace pebblix
