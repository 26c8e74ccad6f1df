/*
 * Shows a note while lifting the timer it speaks of above the other windows, and puts that timer
 * back on closing, on destruction and before another is raised.
 */
#include "link/windows/TimeTipWnd.h"

#include "toolkit/GComponent.h"
#include "ui/LocalizedText.h"

namespace pebblix {

TimeTipWnd::~TimeTipWnd() {
    PutBack();
}

void TimeTipWnd::OnCreate() {
    SetMText(Wnd()->GetChildByPath("dipanel.descLab"), "LABEL_TIME_TIP");
    if (auto* ok = Wnd()->GetChildByPath("dipanel.okBtn")) {
        SetMText(ok, "LABEL_PLAY_ON");
        ok->onClick.Add([this] { Close(); });
    }
}

void TimeTipWnd::Show(toolkit::GObject* com) {
    PutBack();
    UIBaseWindow::Show();
    if (!com) return;
    // Held weakly, so Com() gives null once the timer is gone.
    Com_ = com->weak_from_this();
    raised_ = toolkit::RaisedObject(com, kTopSorting);
}

void TimeTipWnd::PutBack() {
    raised_.PutBack();
    Com_.reset();
}

void TimeTipWnd::close(toolkit::EventContext* ev) {
    PutBack();
    UIBaseWindow::close(ev);
}

}  // namespace pebblix
