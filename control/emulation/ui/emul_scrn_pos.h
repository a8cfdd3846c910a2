#pragma once
// The POSITION screen (screen 0): absolute or relative coordinates in large
// digits, or all four kinds at once, with the actual feed, the part count,
// the run time and the cycle time in the info and key-in lines. It takes
// no keyed-in data; its operation soft keys are shown and do nothing.

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class CEmulScrnPos : public CEmulScrn {
public:
    explicit CEmulScrnPos(CEmulDoc& doc);

    void DrawBody(bool toFirst) override;
    void FormatInfoLine() override;
    void FormatKeyInLine() override;
    void DrawSoftKeys() override;
    void Activate() override;
    void Layout() override;
    void ShowPositions() override;
    void Update(ControlContext* ctx) override;
    void OnSoftKey(int index) override;

private:
    void FormatStatusLine(PaneControl line, const char* label0, const char* value1, const char* label2,
                          const char* value3);
    void UpdateTimes(ControlContext* ctx);
    void SetTextIfChanged(EmulGrid& grid, int row, int col, const std::string& text);
};

}  // namespace emul
