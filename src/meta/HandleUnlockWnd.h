#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ui/UIBase.h"

namespace pebblix {

// The unlock dialog of the theme window: shows the picture and the price, and takes the payment in
// coins (the shop opens when they do not reach) or a watched rewarded video.
class HandleUnlockWnd final : public UIBase<HandleUnlockWnd> {
  public:
    // A coin unlock of picture `icon` (a "ui://" url) for `coin` coins; `cb` runs once it is paid.
    // `lv` is not used.
    static HandleUnlockWnd* Open(const std::string& icon, int coin, int lv, std::function<void()> cb);
    // The same, paid by watching a rewarded video.
    static HandleUnlockWnd* OpenAds(const std::string& icon, int coin, int lv, std::function<void()> cb);

    HandleUnlockWnd() : UIBase("HandleUnlockWnd") {}
    // The pay button.
    void OnOpen();
    int coinNum() const { return coinNum_; }
    bool isVideo() const { return video_; }

  private:
    void Setup(const std::string& icon, int coin, bool video, std::function<void()> cb);
    void Succeed();

    int coinNum_ = 0;
    bool video_ = false;
    bool paid_ = false;  // a second tap while the dialog closes pays nothing
    std::function<void()> callBack_;
};

}  // namespace pebblix
