#pragma once
#include <memory>

#include "toolkit/Raise.h"
#include "ui/UIBase.h"

namespace pebblix {

// Level 3's note on the clock: the timer it points at stays above the dimmed backdrop while it is open.
class TimeTipWnd final : public UIBase<TimeTipWnd> {
  public:
    static constexpr int kTopSorting = 100;  // above the windows, under the adverts

    TimeTipWnd() : UIBase("TimeTipWnd") {}
    ~TimeTipWnd() override;
    void Show(toolkit::GObject* com);
    using UIBaseWindow::Show;
    void close(toolkit::EventContext* ev) override;
    toolkit::GObject* Com() const { return Com_.lock().get(); }

  protected:
    void OnCreate() override;

  private:
    void PutBack();
    std::weak_ptr<toolkit::GObject> Com_;  // the game window may go first
    toolkit::RaisedObject raised_;
};

}  // namespace pebblix
