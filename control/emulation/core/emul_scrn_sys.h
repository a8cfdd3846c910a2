#pragma once
// The SYSTEM screen (screen 4): the parameter pages, which are the OFFSET
// screen's setting pages under other titles; only INPUT UNIT changes.

#include "control/emulation/core/emul_scrn_paged.h"

namespace emul {

class CEmulScrnSys : public CEmulScrnPaged {
public:
    explicit CEmulScrnSys(CEmulDoc& doc);

    void DrawBody(bool toFirst) override;
    void FormatKeyInLine() override;
    void DrawSoftKeys() override;
    void Activate() override;
    void Layout() override;
    void OnSoftKey(int index) override;
    void OnInput() override;
};

}  // namespace emul
