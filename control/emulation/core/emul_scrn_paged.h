#pragma once
// What the OFFSET and SYSTEM screens share: pages that wrap round, a field
// cursor that runs on into the next or previous page, the setting pages
// with their one changeable value (INPUT UNIT) and their layout.

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class CEmulScrnPaged : public CEmulScrn {
public:
    explicit CEmulScrnPaged(CEmulDoc& doc) : CEmulScrn(doc) {}

    // Page up (1143) and down (1144), wrapping between page 0 and the last.
    void OnPageKey(int keyId) override;
    // Down and right run forward, up and left backward, over the cell ids.
    void OnCursorKey(int keyId) override;

protected:
    void TurnPage(bool forward);
    void SetPage(int page);
    // Setting page p of the current chapter, with its start cell.
    void DrawSettingPage(int page);
    // INPUT on a setting page: only page 0's INPUT UNIT takes the buffer.
    void InputSettingValue();
    // Rows of h / r (at most w / 21), font row / 24, columns fitted.
    void LayoutSettingPage();
    // Columns as wide as their longest text in the grid's font.
    void FitColumns(int rowHeight);
};

}  // namespace emul
