#pragma once
// The base of the emulated control's CRT screens. Exactly one screen object
// exists at a time; everything that must outlive it lives in the document.
// The 32 virtual operations keep their slot order, which the screens of
// both editions override. A screen draws only through the screen pane's
// grids (EmulScreenPane); without a pane (headless) it keeps the key-in
// line's text itself, so the key rules hold without a window.

#include <array>
#include <string>
#include <vector>

#include "control/emulation/core/emul_grid.h"
#include "control/emulation/core/emul_screen_pane.h"

struct ControlContext;

namespace emul {

class CEmulDoc;

class CEmulScrn {
public:
    explicit CEmulScrn(CEmulDoc& doc);
    virtual ~CEmulScrn();

    virtual void DrawTitle();
    virtual void DrawBody(bool toFirst);
    virtual void ShowGraphics();
    virtual void FormatInfoLine();
    // Formats the key-in line without the prompt: the line is closed.
    virtual void FormatKeyInLine();
    virtual void DrawModeLine();
    virtual void DrawSoftKeys();
    virtual void Activate();
    // "> " + buffer + "_" ("^_" while SHIFT is on): the line is open.
    virtual void DrawKeyInLine();
    virtual bool SetCurrentBlock(int line, bool force);
    virtual bool ShowBlocks(int /*first*/, int /*current*/) { return true; }
    virtual void DropExecutedBlocks(int /*count*/) {}
    virtual void DrawModalCodes() {}
    virtual void Layout();
    virtual void ShowPositions() {}
    virtual void Update(ControlContext* ctx);
    virtual void OnReset();
    virtual void OnSoftKey(int /*index*/) {}
    virtual void OnPageKey(int /*keyId*/) {}
    virtual void OnCursorKey(int /*keyId*/) {}
    virtual void OnKeyIn(char c);
    virtual void OnCancel();
    virtual void OnInput() {}
    virtual void OnEditKey(int /*keyId*/) {}
    virtual void OnNumberSearch() {}
    virtual int GetMode() const;
    virtual int GetScreen() const;
    virtual int GetChapter() const;
    virtual int GetPage() const;
    virtual int GetLastPage() const;
    virtual int GetSoftKeyLevel() const;

    // The key-in line shows the prompt.
    bool IsKeyInOpen() const;
    const std::string& KeyInLine() const { return keyInLine_; }
    void ClearKeyIn();
    void ShowError(int type);

    // Cells: values in the screen's formats, ids and the field cursor.
    bool ReadCellValue(EmulGrid& grid, int row, int col, double& value, bool length) const;
    bool ReadCellInt(EmulGrid& grid, int row, int col, int& value) const;
    bool WriteCellValue(EmulGrid& grid, int row, int col, double value, bool length, int decimals = -1);
    bool WriteCellInt(EmulGrid& grid, int row, int col, int value);
    bool WriteSelectedCellValue(EmulGrid& grid, double value, bool length);
    bool WriteSelectedCellInt(EmulGrid& grid, int value);
    bool WriteSelectedCellText(EmulGrid& grid, const std::string& text);
    bool FindNextCell(EmulGrid& grid, int& row, int& col, bool forward) const;
    int GetSelectedCellId(EmulGrid& grid) const;
    bool SelectCellById(EmulGrid& grid, int id);
    void UpdateModalCodes(int block);
    // Key-in "O" and digits 1..9999; else 0.
    int ParseProgramNumber() const;

    const std::string& Title(int screen, int chapter, int page) const;
    const std::string& ProgramTitle(int mode, int chapter) const;

protected:
    // The screen colour of the pane's scheme (black without a pane).
    Colour ColourOf(int number) const;
    bool Metric() const;

    CEmulDoc& m_pDoc;
    EmulScreenPane* m_pView = nullptr;
    EmulGrid* m_pDataGrid = nullptr;
    int m_nAxes = 3;
    long m_nLastSecond = -1;
    long m_nLastHalfSecond = -1;
    std::array<std::string, 7> m_modeNames;
    std::vector<std::string> m_titles;
    std::vector<std::string> m_progTitles;
    int m_cachedInt = -1;
    std::array<double, 4> m_cachedReals{-1.0, -1.0, -1.0, -1.0};

private:
    void UpdateClockAndBlink();
    void UpdateRunState(ControlContext* ctx);
    void UpdateAlarmCell();
    void UpdateReferenceText(ControlContext* ctx);
    void UpdateProgramTitle();
    void SetCellForeIfChanged(EmulGrid& grid, int row, int col, Colour colour);
    void SetCellBackIfChanged(EmulGrid& grid, int row, int col, Colour colour);

    std::string keyInLine_;
};

}  // namespace emul
