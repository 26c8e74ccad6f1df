#pragma once
#include <string>
#include <vector>

#include "platform/UserSDK.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
class GList;
}  // namespace toolkit

// The leaderboards: the page of the link game's level board or of the block game's best around the
// player, or a sign-in button while nobody is signed in.
class PhbWnd final : public UIBase<PhbWnd> {
  public:
    static constexpr int kLevelTab = 0;
    static constexpr int kBlocksTab = 1;
    // The two board ids (configuration).
    static inline std::string LevelBoard, BlocksBoard;

    PhbWnd() : UIBase("PhbWnd") {}
    std::string PkgName() const override { return "OtherSystem"; }

    static void Open(int tab = kLevelTab);
    void ChangeLge() override;
    // Loads the page of the current tab again.
    void Reload();
    int Tab() const;

    toolkit::GObject* ExitBtn() const { return ExitBtn_; }
    toolkit::GObject* SignInBtn() const { return signIn_; }
    toolkit::GList* List() const { return list_; }
    const std::vector<PhbEntry>& Rows() const { return rows_; }

  protected:
    void OnCreate() override;

  private:
    void Fill(const PhbPage* page, int tab);
    void Names(const std::vector<sdk::PlayerProfile>& users);
    void RefreshTexts();
    void ShowState(bool signedIn, bool empty);

    toolkit::GObject* ExitBtn_ = nullptr;
    toolkit::GObject* TipsBtn_ = nullptr;
    toolkit::GObject* signIn_ = nullptr;
    toolkit::GObject* state_ = nullptr;
    toolkit::GList* list_ = nullptr;
    toolkit::Controller* tab_ = nullptr;
    std::vector<PhbEntry> rows_;
    std::string ownId_;
    int loading_ = 0;  // the request whose answer counts
};

}  // namespace pebblix
