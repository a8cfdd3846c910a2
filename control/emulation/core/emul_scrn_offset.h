#pragma once
// The OFFSET screen (screen 2): tool offset registers 1..32, the setting
// pages (of which INPUT UNIT can be changed) and the work coordinates 00
// (EXT, the G92 offset) and 01..06 (G54..G59). Values are written straight
// into the controller context, in inches; the screen keeps no copy.

#include <string>

#include "control/emulation/core/emul_scrn_paged.h"

namespace emul {

class CEmulScrnOffset : public CEmulScrnPaged {
public:
    enum Chapter { CHAPTER_TOOL = 0, CHAPTER_SETTING = 1, CHAPTER_WORK = 2 };

    explicit CEmulScrnOffset(CEmulDoc& doc);

    void DrawBody(bool toFirst) override;
    void FormatInfoLine() override;
    void FormatKeyInLine() override;
    void DrawSoftKeys() override;
    void Activate() override;
    void Layout() override;
    void ShowPositions() override;
    void OnSoftKey(int index) override;
    void OnInput() override;
    void OnEditKey(int keyId) override;
    void OnNumberSearch() override;
    virtual void OnPlusInput();

    // Read: the register's value in display units and its text. Write: the
    // value (display units) stored in inches, the stored value's text, and
    // the context's changed-offsets flag. False for a register the machine
    // lacks.
    bool FormatToolOffset(std::string& text, double& value, int reg, bool read);
    // The same for coordinate 0 (the G92 offset) or 1..6 (the work offset
    // table); a write sets no flag.
    bool FormatWorkOffset(std::string& text, double& value, int coord, int axis, bool read);

private:
    void DrawToolPage(int page, bool toFirst);
    void DrawWorkPage(int page, bool toFirst);
    void DrawWorkBlock(int coord, int row, int col);
    // INPUT (add false) and +INPUT (add true) on the selected value.
    void StoreValue(bool add);
    bool WriteSelected(double value, bool add);
    void PublishWorkOffsets();
    void SetLevel(int level);
    void SetChapter(int chapter);
    void TurnToPage(int page);
};

}  // namespace emul
