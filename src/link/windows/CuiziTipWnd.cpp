/*
 * Puts localized text on a hammer note and its button, whose click closes the window.
 */
#include "link/windows/CuiziTipWnd.h"

#include "toolkit/GComponent.h"
#include "ui/LocalizedText.h"

namespace pebblix {

void CuiziTipWnd::OnCreate() {
    SetMText(Wnd()->GetChildByPath("dipanel.descLab"), "LABEL_HAMMER_TIP");
    if (auto* ok = Wnd()->GetChildByPath("dipanel.okBtn")) {
        SetMText(ok, "LABEL_PLAY_ON");
        ok->onClick.Add([this] { Close(); });
    }
}

}  // namespace pebblix
