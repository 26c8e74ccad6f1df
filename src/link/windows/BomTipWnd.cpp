/*
 * Fills a note window with its localized text and wires its button to close it; a missing label or
 * button is simply skipped.
 */
#include "link/windows/BomTipWnd.h"

#include "data/LgeLib.h"
#include "link/windows/LevelOutcome.h"
#include "toolkit/GComponent.h"
#include "ui/LocalizedText.h"

namespace pebblix {

void BomTipWnd::OnCreate() {
    if (auto* d = Wnd()->GetChildByPath("dipanel.descLab")) d->SetText(level_windows::Lge(LgeLib::ClickBom));
    if (auto* ok = Wnd()->GetChildByPath("dipanel.okBtn")) {
        SetMText(ok, "LABEL_PLAY_ON");
        ok->onClick.Add([this] { Close(); });
    }
}

}  // namespace pebblix
