/*
 * Fills the help window's ribbon and four rows from label keys, on creation and again on each
 * ChangeLge call, which does nothing while there is no layout.
 */
#include "meta/TipsWnd.h"

#include "toolkit/GComponent.h"
#include "ui/LocalizedText.h"

namespace pebblix {

void TipsWnd::OnCreate() {
    ChangeLge();
}

void TipsWnd::ChangeLge() {
    auto* w = Wnd();
    if (!w) return;
    SetMText(w->GetChildByPath("dipanel.ribbon"), "LABEL_HELP");
    SetMText(w->GetChildByPath("dipanel.row1.text"), "LABEL_HELP_LINK");
    SetMText(w->GetChildByPath("dipanel.row2.text"), "LABEL_HELP_TIME");
    SetMText(w->GetChildByPath("dipanel.row3.text"), "LABEL_HELP_BOMB");
    SetMText(w->GetChildByPath("dipanel.row4.text"), "LABEL_HELP_PROPS");
}

}  // namespace pebblix
