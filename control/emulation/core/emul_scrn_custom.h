#pragma once
// The CUSTOM screen (screen 3): the CRT is hidden and the main window's
// position bar, machine information bar and verify view with the
// emulation's verify toolbar (the logo window on more than 3 axes) are laid
// over its place. Nothing is drawn, refreshed or edited on the CRT.

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class EmulMainWindow;

class CEmulScrnCustom : public CEmulScrn {
public:
    explicit CEmulScrnCustom(CEmulDoc& doc);
    ~CEmulScrnCustom() override;

    void DrawTitle() override {}
    void DrawBody(bool) override {}
    void ShowGraphics() override;
    void FormatInfoLine() override {}
    void FormatKeyInLine() override {}
    void DrawModeLine() override {}
    void DrawSoftKeys() override {}
    void Activate() override;
    void DrawKeyInLine() override {}
    void DropExecutedBlocks(int) override {}
    void DrawModalCodes() override {}
    void Layout() override;
    void ShowPositions() override {}
    void Update(ControlContext*) override {}
    void OnReset() override {}
    void OnSoftKey(int) override {}
    void OnPageKey(int) override {}
    void OnCursorKey(int) override {}
    void OnInput() override {}
    void OnEditKey(int) override {}
    void OnNumberSearch() override {}

private:
    bool WithVerifyView() const { return m_nAxes <= 3; }
    EmulMainWindow* m_pMain = nullptr;
};

}  // namespace emul
