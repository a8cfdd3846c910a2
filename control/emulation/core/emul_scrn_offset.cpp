/*
 * Shows tool offsets, setting pages and work offsets in a grid and writes typed values back into
 * the controller context. Cell ids tie drawing to input: a drawn value's cell carries its register
 * number, or a number built from coordinate and axis, and WriteSelected decodes that id to find
 * what to change. FormatToolOffset and FormatWorkOffset serve both reading and writing, so unit
 * conversion happens there. Chapter, level, page and key-in buffer live in the document, and the
 * drawing methods read them from it.
 */
#include "control/emulation/core/emul_scrn_offset.h"

#include <cstdio>
#include <cstdlib>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_formats.h"
#include "control/emulation/core/emul_offset_ids.h"
#include "control/emulation/core/emul_setting_pages.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/expression.h"

namespace emul {
namespace {

const char* const kAxisLetters[4] = {"X", "Y", "Z", "A"};
const char* const kCoordNames[kWorkCoordinates] = {"(EXT)", "(G54)", "(G55)", "(G56)", "(G57)", "(G58)", "(G59)"};

std::string three_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

// A decimal integer as NO.SRH takes it: exactly "0" or a number other than 0.
bool search_number(const std::string& text, int& number) {
    if (text == "0") {
        number = 0;
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol also returns 0 for text without digits, so a result of 0 is refused here: "007" gives
    // 7 but "00" fails. The range test also catches the limit values strtol returns on overflow
    // and keeps the cast to int exact.
    if (text.empty() || *end != '\0' || value == 0 || value < -100000 || value > 100000) return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace

// Title keys are built from screen, chapter and page: 213 is screen 2, chapter 1, page 3.
CEmulScrnOffset::CEmulScrnOffset(CEmulDoc& doc) : CEmulScrnPaged(doc) {
    for (int page = 0; page <= kSettingLastPage; ++page)
        m_titles[210 + page] = std::string("SETTING (") + setting_page_name(page) + ")";
    for (int page = 0; page < 2; ++page) m_titles[220 + page] = "WORK COORDINATES";
}

// On a read, value is an output; on a write it is the input and stays as passed. The text is made
// from the stored number in both cases, so after a write it shows what was kept, not what was
// typed. Register 0 is refused even though the array has that index, since id 0 stands for a cell
// without a value.
bool CEmulScrnOffset::FormatToolOffset(std::string& text, double& value, int reg, bool read) {
    ControlContext* ctx = m_pDoc.m_pContext;
    if (!ctx || reg < 1 || reg >= static_cast<int>(ctx->toolOffsets.size())) return false;
    if (read) {
        // Storage is in inches: with metric on, a stored 0.5 reads as 12.7.
        value = ctx->toolOffsets[reg] * (Metric() ? kMmPerInch : 1.0);
    } else {
        ctx->toolOffsets[reg] = stored_screen_value(value, true, Metric());
        ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 1);
    }
    text = format_screen_value(ctx->toolOffsets[reg], true, Metric());
    return true;
}

bool CEmulScrnOffset::FormatWorkOffset(std::string& text, double& value, int coord, int axis, bool read) {
    ControlContext* ctx = m_pDoc.m_pContext;
    if (!ctx || axis < 0 || axis >= m_nAxes || coord < 0 || coord >= kWorkCoordinates) return false;
    // Coordinate 0 lives outside the table, so the table's size does not limit it.
    if (coord > 0 && coord >= static_cast<int>(ctx->workOffsets.size())) return false;
    // The reference may only be taken after both range tests, as it indexes the arrays directly.
    double& stored = coord == 0 ? ctx->g92Offset[axis] : ctx->workOffsets[coord][axis];
    if (read)
        value = stored * (Metric() ? kMmPerInch : 1.0);
    else
        stored = stored_screen_value(value, true, Metric());
    text = format_screen_value(stored, true, Metric());
    return true;
}

// The flag decides where the cursor lands on tool and work pages: true selects the first field,
// false the last, so a backward page turn enters at the end. Setting pages choose their own start
// cell either way.
void CEmulScrnOffset::DrawBody(bool toFirst) {
    CEmulScrn::DrawBody(toFirst);
    if (!m_pDataGrid) return;
    m_pDataGrid->SetSelectionColours(ColourOf(4), ColourOf(0));
    switch (GetChapter()) {
    case CHAPTER_TOOL: DrawToolPage(GetPage(), toFirst); break;
    case CHAPTER_SETTING: DrawSettingPage(GetPage()); break;
    case CHAPTER_WORK: DrawWorkPage(GetPage(), toFirst); break;
    default: break;
    }
}

void CEmulScrnOffset::DrawToolPage(int page, bool toFirst) {
    EmulGrid& grid = *m_pDataGrid;
    grid.SetRows(7);
    grid.SetCols(4);
    for (int col = 0; col < 4; ++col) {
        grid.SetColAlignment(col, ALIGN_CENTRE);
        grid.SetText(0, col, col % 2 ? "DATA" : "NO.");
        grid.SetCellFore(0, col, ColourOf(2));
        grid.SetText(6, col, "ACTUAL POSITION (RELATIVE)");
        grid.SetCellFore(6, col, ColourOf(2));
    }
    grid.SetMergeCells(true);
    grid.SetMergeRow(6, true);
    for (int row = 1; row <= 4; ++row)
        for (int half = 0; half < 2; ++half) {
            // Registers run down the left half and then the right: on page 0, row 2 holds 2 on the
            // left and 6 on the right.
            const int reg = kToolOffsetsPerPage * page + row + 4 * half;
            grid.SetText(row, 2 * half, three_digits(reg));
            std::string text;
            double value = 0;
            // A register the context lacks still shows its number, but gets no data text and no
            // id.
            if (!FormatToolOffset(text, value, reg, true)) continue;
            grid.SetText(row, 2 * half + 1, text);
            grid.SetCellId(row, 2 * half + 1, reg);
        }
    if (toFirst)
        grid.Select(1, 1, 1, 1);
    else
        grid.Select(4, 3, 4, 3);
}

void CEmulScrnOffset::DrawWorkPage(int page, bool toFirst) {
    EmulGrid& grid = *m_pDataGrid;
    grid.SetRows(9);
    grid.SetCols(6);
    const int alignments[3] = {ALIGN_RIGHT, ALIGN_CENTRE, ALIGN_LEFT};
    for (int col = 0; col < 6; ++col) {
        grid.SetColAlignment(col, alignments[col % 3]);
        grid.SetCellFore(0, col, ColourOf(2));
    }
    grid.SetText(0, 0, "NO.");
    grid.SetText(0, 3, "NO.");
    grid.SetText(0, 2, "DATA");
    grid.SetText(0, 5, "DATA");
    // Blocks A, B, C, D: rows 1..4 and 5..8 of the left, then the right half.
    const int first = page * kCoordinatesPerPage;
    // Block 1 starts at row 5, column 0 and block 2 at row 1, column 3. The second test ends the
    // last page early: coordinates 4 to 6 fill three blocks.
    for (int block = 0; block < kCoordinatesPerPage && first + block < kWorkCoordinates; ++block)
        DrawWorkBlock(first + block, 1 + 4 * (block % 2), 3 * (block / 2));
    // The last field differs by page. Page 0 ends in block D, whose rows begin at 5, so three axes
    // end at row 7; the other page ends in block C, which begins at row 1, so they end at row 3.
    const int axes = m_nAxes;
    if (toFirst)
        grid.Select(1, 2, 1, 2);
    else if (page == 0)
        grid.Select(axes + 4, 5, axes + 4, 5);
    else
        grid.Select(axes, 5, axes, 5);
}

void CEmulScrnOffset::DrawWorkBlock(int coord, int row, int col) {
    EmulGrid& grid = *m_pDataGrid;
    // Cuts three digits to two: 3 becomes "003" and then "03".
    grid.SetText(row, col, three_digits(coord).substr(1));
    grid.SetText(row + 1, col, kCoordNames[coord]);
    // A block has four rows and there are four axis letters, so further axes are not drawn.
    for (int axis = 0; axis < m_nAxes && axis < 4; ++axis) {
        grid.SetText(row + axis, col + 1, kAxisLetters[axis]);
        std::string text;
        double value = 0;
        if (!FormatWorkOffset(text, value, coord, axis, true)) continue;
        grid.SetText(row + axis, col + 2, text);
        // The id depends on the axis count, so it must be decoded with the same m_nAxes, as
        // WriteSelected does.
        grid.SetCellId(row + axis, col + 2, work_offset_id(coord, axis, m_nAxes));
    }
}

void CEmulScrnOffset::FormatInfoLine() {
    CEmulScrn::FormatInfoLine();
    if (!m_pView) return;
    EmulGrid& info = m_pView->Grid(CTRL_INFO);
    info.SetRows(1);
    info.SetCols(m_nAxes);
    info.SetFont(10, true);
    for (int col = 0; col < m_nAxes; ++col) {
        info.SetColAlignment(col, ALIGN_CENTRE);
        info.SetCellFore(0, col, ColourOf(1));
    }
}

void CEmulScrnOffset::FormatKeyInLine() {
    CEmulScrn::FormatKeyInLine();
    DrawKeyInLine();
}

void CEmulScrnOffset::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    // A null entry leaves what the base class drew on that key, while an empty string blanks it;
    // both use up a column.
    auto labels = [&](std::initializer_list<const char*> texts) {
        int col = 1;
        for (const char* text : texts) {
            if (text) keys.SetText(0, col, text);
            ++col;
        }
    };
    if (level == 0) {
        labels({"OFFSET", "SETING", "W.SHFT", ""});
        // Blanked because OnSoftKey does not open level 1 from the setting chapter.
        if (chapter == CHAPTER_SETTING) keys.SetText(0, 5, "");
        keys.Select(0, chapter + 1, 0, chapter + 1);
    } else if (level == 1 && chapter == CHAPTER_TOOL) {
        labels({"NO.SRH", "MEASUR", "INP.C.", "+INPUT", "INPUT", ">"});
    } else if (level == 1 && chapter == CHAPTER_WORK) {
        labels({"NO.SRH", nullptr, nullptr, "+INPUT", "INPUT"});
    } else if (level == 2 && chapter == CHAPTER_TOOL) {
        labels({"DELETE", "READ", "PUNCH"});
    }
}

// The order matters: ShowPositions writes into the info grid that FormatInfoLine has sized, and
// Layout needs the rows and columns that DrawBody has set.
void CEmulScrnOffset::Activate() {
    DrawTitle();
    DrawBody(true);
    ShowGraphics();
    FormatInfoLine();
    FormatKeyInLine();
    DrawModeLine();
    DrawSoftKeys();
    ShowPositions();
    Layout();
}

void CEmulScrnOffset::Layout() {
    CEmulScrn::Layout();
    if (!m_pDataGrid) return;
    const int chapter = GetChapter();
    if (chapter == CHAPTER_SETTING) {
        LayoutSettingPage();
        return;
    }
    EmulGrid& grid = *m_pDataGrid;
    const int w = grid.ClientWidth(), h = grid.ClientHeight(), c = grid.Cols(), r = grid.Rows();
    // These tests also protect the divisions below, where rowHeight is a divisor.
    if (c <= 0 || r <= 0 || w / c <= 0 || h / r <= 0) return;
    const int rowHeight = h / r;
    for (int row = 0; row < r; ++row) grid.SetRowHeight(row, rowHeight);
    for (int col = 0; col < c; ++col) grid.SetColWidth(col, w / c);
    // The number of row heights the width must hold for the font to follow the height: 4 + 12 + 0
    // = 16 for tools, 6 + 12 + 2 = 20 for work. A tool page 480 wide with rows of 40 has 12 < 16,
    // so its font is 480 / 16 / 24 = 1.25 instead of 40 / 24 = 1.67.
    const int l = c + 12 + chapter;
    const double font = w / rowHeight < l ? (static_cast<double>(w) / l) / 24.0 : rowHeight / 24.0;
    grid.SetFont(static_cast<float>(font), false);
}

void CEmulScrnOffset::ShowPositions() {
    if (GetChapter() != CHAPTER_TOOL || !m_pView) return;
    EmulGrid& info = m_pView->Grid(CTRL_INFO);
    for (int axis = 0; axis < m_nAxes && axis < 4; ++axis) {
        // The texts shown here are entries 4..7 of the document's array, one for each drawn axis.
        std::string text = m_pDoc.m_positionTexts[4 + axis];
        if (text.size() > 1) text[1] = ' ';
        // Cells whose text is unchanged are not written again.
        if (info.Text(0, axis) != text) info.SetText(0, axis, text);
    }
}

// The level is stored before Activate because DrawSoftKeys reads it back; SetChapter keeps the
// same order.
void CEmulScrnOffset::SetLevel(int level) {
    m_pDoc.m_nSoftKeyLevel = level;
    Activate();
}

void CEmulScrnOffset::SetChapter(int chapter) {
    m_pDoc.m_nChapter[GetScreen()] = chapter;
    Activate();
}

void CEmulScrnOffset::OnSoftKey(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        if (index >= 1 && index <= 3) SetChapter(index - 1);
        if (index == 5 && chapter != CHAPTER_SETTING) SetLevel(1);
        return;
    }
    // Key 0 leads straight back to level 0, even from level 2, while key 6 steps between levels 1
    // and 2.
    if (index == 0) {
        SetLevel(0);
        return;
    }
    if (level == 1) {
        if (index == 1) OnNumberSearch();
        if (index == 4) OnPlusInput();
        if (index == 5) OnInput();
        if (index == 6 && chapter == CHAPTER_TOOL) SetLevel(2);
    } else if (level == 2 && index == 6) {
        SetLevel(1);
    }
}

void CEmulScrnOffset::OnInput() {
    if (GetChapter() == CHAPTER_SETTING)
        InputSettingValue();
    else
        StoreValue(false);
}

void CEmulScrnOffset::OnPlusInput() {
    if (GetChapter() != CHAPTER_SETTING) StoreValue(true);
}

// An empty buffer or a selected cell with id 0 makes the key do nothing. The buffer is cleared
// only once the value has been written, so a failed write does not clear it.
void CEmulScrnOffset::StoreValue(bool add) {
    if (m_pDoc.m_strKeyIn.empty() || !m_pDataGrid || GetSelectedCellId(*m_pDataGrid) == 0) return;
    int error = 0;
    const double typed = evaluate_expression(m_pDoc.m_strKeyIn, error);
    if (error) {
        ShowError(1);
        return;
    }
    if (WriteSelected(typed, add)) ClearKeyIn();
}

// Callers must have checked m_pDataGrid. Adding is done in display units: with metric on, a stored
// 0.5 inch is read as 12.7, a typed 1 makes 13.7, and the write turns that back into inches. The
// read therefore has to come before the sum, and if it fails nothing is written.
bool CEmulScrnOffset::WriteSelected(double value, bool add) {
    EmulGrid& grid = *m_pDataGrid;
    int row = 0, col = 0, row2 = 0, col2 = 0;
    grid.GetSelection(row, col, row2, col2);
    const int id = grid.CellId(row, col);
    std::string text;
    double stored = 0;
    bool written = false;
    if (GetChapter() == CHAPTER_TOOL) {
        if (add && !FormatToolOffset(text, stored, id, true)) return false;
        value += add ? stored : 0.0;
        written = FormatToolOffset(text, value, id, false);
    } else {
        const int coord = work_offset_coord(id, m_nAxes), axis = work_offset_axis(id, m_nAxes);
        if (add && !FormatWorkOffset(text, stored, coord, axis, true)) return false;
        value += add ? stored : 0.0;
        written = FormatWorkOffset(text, value, coord, axis, false);
        if (written) PublishWorkOffsets();
    }
    // The cell is updated in place from the stored value, so no page redraw is needed.
    if (written) grid.SetText(row, col, text);
    return written;
}

// Sets the already active system again after its table has changed. With no control attached, the
// new value is in the context alone.
void CEmulScrnOffset::PublishWorkOffsets() {
    CControl* control = m_pDoc.Host().Control();
    if (control && m_pDoc.m_pContext) control->SetActiveCoordSystem(m_pDoc.m_pContext->activeSystem.load());
}

// DELETE works in two steps: with text in the buffer it only clears that text, and with an empty
// buffer it writes 0 to the selected offset.
void CEmulScrnOffset::OnEditKey(int keyId) {
    if (keyId != kKeyDelete || GetChapter() == CHAPTER_SETTING || !m_pDataGrid) return;
    if (!m_pDoc.m_strKeyIn.empty()) {
        ClearKeyIn();
        return;
    }
    if (GetSelectedCellId(*m_pDataGrid) != 0) WriteSelected(0.0, false);
}

// Steps forward only and relies on the wrap: from page 3 of 0..3 to page 1 it goes 3, 0, 1. The
// turn limit ends the loop when the wanted page does not exist.
void CEmulScrnOffset::TurnToPage(int page) {
    for (int turns = 0; GetPage() != page && turns <= GetLastPage(); ++turns) TurnPage(true);
}

void CEmulScrnOffset::OnNumberSearch() {
    if (!m_pDataGrid) return;
    int number = 0;
    if (!search_number(m_pDoc.m_strKeyIn, number)) return;
    const int chapter = GetChapter();
    if (chapter == CHAPTER_TOOL && number >= 1 && number <= kToolOffsetRegisters) {
        TurnToPage(tool_offset_page(number));
        if (SelectCellById(*m_pDataGrid, number)) ClearKeyIn();
    } else if (chapter == CHAPTER_WORK && number >= 0 && number < kWorkCoordinates) {
        // Read before the page turns, because redrawing moves the selection. The axis is carried
        // over: with the cursor on Y of G54, a search for 3 lands on Y of G56.
        const int selected = GetSelectedCellId(*m_pDataGrid);
        const int axis = selected > 0 ? work_offset_axis(selected, m_nAxes) : 0;
        TurnToPage(work_coord_page(number));
        if (SelectCellById(*m_pDataGrid, work_offset_id(number, axis, m_nAxes))) ClearKeyIn();
    }
}

}  // namespace emul
