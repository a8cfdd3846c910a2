// The PROGRAM screen's pages: their layout, the current block's display,
// the modal codes and values, the soft keys.
#include "control/emulation/ui/emul_scrn_prog.h"

#include <cstdio>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_feeds.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_prog_pages.h"
#include "control/emulation/core/emul_word_editor.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

namespace emul {
namespace {

// Shows the program as one of several pages, picked by the mode and by the chapter kept for that
// mode. DrawBody counts the program's lines and lays out the page's cells, SetCurrentBlock fills
// in the lines or words around the current block, and Update keeps the tool, feed and speed values
// fresh. A soft key stores the new chapter or level first and activates the screen afterwards,
// because all drawing reads the stored state. The layouts and the methods that fill them share
// fixed row and column numbers, so both sides have to change together.
constexpr int kLineRows = 11, kCheckLineRows = 4, kModalM = 18;
// The number of the output that has to be on for ACT.S to show anything but zero.
constexpr int kSpindleOutput = 0;

// Values of the CHECK and CURRNT pages: T, F, ACT.F, S, ACT.S.
struct ValueCells {
    // Row and column count from 0, as in the grid.
    int row, col;
};
// The order is that of the slots Update passes to UpdateValue, and the places are those next to
// the labels written by FormatCheckPage: F is slot 1 and goes to row 10, column 1. Moving a label
// means moving its entry here.
constexpr ValueCells kCheckCells[5] = {{9, 1}, {10, 1}, {11, 1}, {10, 3}, {11, 3}};
// Same slot order as the CHECK cells; row 8 of this column is left to the modal M code, which
// DrawModalCodes writes.
constexpr ValueCells kCurrentCells[5] = {{3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}};

// A position display's text as the CHECK page shows it.
std::string check_text(std::string text) {
    // The second character is overwritten, not removed, so the text keeps its length. Texts of one
    // character or none pass unchanged.
    if (text.size() > 1) text[1] = ' ';
    return text;
}

}  // namespace

CEmulScrnProg::CEmulScrnProg(CEmulDoc& doc) : CEmulScrn(doc) {
    // The key is mode * 10 + chapter, which leaves each mode room for the chapters 0 to 9.
    auto title = [this](int mode, int chapter, const char* text) { m_progTitles[mode * 10 + chapter] = text; };
    title(MODE_MEM, 1, "PROGRAM CHECK");
    title(MODE_MEM, 2, "PROGRAM CHECK");
    title(MODE_MEM, 3, "PROGRAM CURRNT");
    title(MODE_MEM, 4, "PROGRAM NEXT");
    title(MODE_EDIT, 1, "PROGRAM DIRECTORY");
    title(MODE_MDI, 1, "PROGRAM ( MDI )");
    // Counts on the mode constants between these two being consecutive. A range that took in
    // MODE_MEM would overwrite the titles its chapters 2 and 3 were given above.
    for (int mode = MODE_MDI; mode <= MODE_MPG; ++mode) {
        title(mode, 2, "PROGRAM CURRNT");
        title(mode, 3, "PROGRAM NEXT");
    }
}

// Each mode remembers its own chapter, so a change of mode comes back to the page last shown
// there. A mode outside 0 to 6 has no entry in the array and reads as chapter 0.
int CEmulScrnProg::GetChapter() const {
    const int mode = m_pDoc.m_nMode;
    return mode < 0 || mode > 6 ? 0 : m_pDoc.m_nProgChapter[mode];
}

// Without a control context nothing counts as running.
bool CEmulScrnProg::Running() const { return m_pDoc.m_pContext && m_pDoc.m_pContext->HasRunFlags(RUN_RUNNING); }

EmulWordEditor* CEmulScrnProg::Editor() const { return m_pView ? m_pView->ProgramEditor() : nullptr; }

// The one place that turns mode and chapter into a page; layout, filling and updating all ask
// here. A chapter outside its mode's table gives Page::None, which is drawn as an empty grid.
CEmulScrnProg::Page CEmulScrnProg::CurrentPage() const {
    const int chapter = GetChapter();
    switch (GetMode()) {
    case MODE_MEM: {
        // Chapters 1 and 2 are the same page; they differ in the title key, the selected soft key
        // and whether absolute or relative positions are shown.
        constexpr Page pages[5] = {Page::Lines, Page::Check, Page::Check, Page::Current, Page::Next};
        return chapter >= 0 && chapter < 5 ? pages[chapter] : Page::None;
    }
    case MODE_EDIT: return chapter == 0 ? Page::EditProgram : chapter == 1 ? Page::Directory : Page::None;
    case MODE_MDI: {
        constexpr Page pages[4] = {Page::Lines, Page::Mdi, Page::Current, Page::Next};
        return chapter >= 0 && chapter < 4 ? pages[chapter] : Page::None;
    }
    default: {
        // Chapter 1 has no page in these modes, and OnSoftKey offers no key that leads to it.
        constexpr Page pages[4] = {Page::Lines, Page::None, Page::Current, Page::Next};
        return chapter >= 0 && chapter < 4 ? pages[chapter] : Page::None;
    }
    }
}

// With false, the page does not count while a program runs; with true, only mode and chapter
// decide.
bool CEmulScrnProg::IsEditProgramPage(bool evenWhileRunning) const {
    return GetMode() == MODE_EDIT && GetChapter() == 0 && (evenWhileRunning || !Running());
}

bool CEmulScrnProg::IsMdiProgramPage(bool evenWhileRunning) const {
    return GetMode() == MODE_MDI && GetChapter() == 1 && (evenWhileRunning || !Running());
}

void CEmulScrnProg::DrawTitle() {
    if (!m_pView) return;
    const int mode = GetMode(), chapter = GetChapter();
    // The limit on the chapter keeps the title keys apart: chapter 10 of mode 1 would give 20,
    // which is chapter 0 of mode 2.
    const bool known = mode >= 0 && mode <= 6 && chapter >= 0 && chapter < 10;
    m_pView->Grid(CTRL_TITLE).SetText(0, 0, known ? ProgramTitle(mode, chapter) : std::string());
}

void CEmulScrnProg::Activate() {
    CEmulScrn::Activate();
    ShowPositions();
    // Comes last because it divides the client area by the grid's row and column counts, which
    // have to be those of the new page.
    Layout();
}

void CEmulScrnProg::DrawBody(bool toFirst) {
    CEmulScrn::DrawBody(toFirst);
    // Has to be counted before the page is formatted: the highlight, the clamping of the current
    // block and the reading of words and lines all rely on m_nLines.
    m_nLines = m_pDoc.CountProgramLines();
    switch (CurrentPage()) {
    case Page::Lines: FormatLinePage(); break;
    case Page::Check: FormatCheckPage(); break;
    case Page::Current: FormatCurrentPage(); break;
    case Page::Next: FormatNextPage(); break;
    case Page::EditProgram:
        // The program stands in the word editor on this page, so the grid is emptied. Layout
        // passes over a grid without rows.
        if (m_pDataGrid) {
            m_pDataGrid->SetRows(0);
            m_pDataGrid->SetCols(0);
        }
        ShowBlocks(m_pDoc.m_nCurrentBlock, 0);
        break;
    case Page::Directory: FormatDirectoryPage(); break;
    case Page::Mdi: FormatMdiPage(); break;
    case Page::None:
        // Clears away the previous page's cells; with no rows left, Layout has nothing to divide
        // by.
        if (m_pDataGrid) {
            m_pDataGrid->SetRows(0);
            m_pDataGrid->SetCols(0);
        }
        break;
    }
}

// Lets neighbouring cells with equal text in a row appear as one. It goes through the rows that
// exist now, so it has to follow SetRows, and the caller has to have checked m_pDataGrid.
void CEmulScrnProg::MergeRows() {
    m_pDataGrid->SetMergeCells(true);
    for (int row = 0; row < m_pDataGrid->Rows(); ++row) m_pDataGrid->SetMergeRow(row, true);
}

// The current block's row is highlighted only in MEM mode with a program.
void CEmulScrnProg::DrawLabels() {
    // Sets the colours alone; the row they apply to is selected later by SetCurrentBlock.
    const bool highlight = GetMode() == MODE_MEM && m_nLines > 0;
    if (highlight)
        m_pDataGrid->SetSelectionColours(ColourOf(4), ColourOf(0));
    else
        m_pDataGrid->SetSelectionColours(ColourOf(0), ColourOf(1));
}

void CEmulScrnProg::FormatLinePage() {
    if (m_pDataGrid) {
        m_pDataGrid->SetRows(kLineRows);
        m_pDataGrid->SetCols(1);
        m_pDataGrid->SetColAlignment(0, ALIGN_LEFT);
        DrawLabels();
    }
    // Forced, because the page is new even if the block number is the same, and its rows still
    // have to be filled.
    SetCurrentBlock(m_pDoc.m_nCurrentBlock, true);
}

// Rows 0 to 3 hold program lines, row 4 the headings, rows 5 to 8 the axes and rows 9 to 11 the
// values, with the modal codes in columns 4 to 6 from row 4 down. There is room for four axes; a
// fifth would land on the T row.
void CEmulScrnProg::FormatCheckPage() {
    if (EmulGrid* grid = m_pDataGrid) {
        grid->SetRows(12);
        grid->SetCols(7);
        MergeRows();
        for (int col = 0; col < 7; ++col) grid->SetColAlignment(col, ALIGN_CENTRE);
        const char* kind = GetChapter() == 1 ? "(ABSOLUTE)" : "(RELATIVE)";
        for (int col = 0; col < 4; ++col) {
            // The same heading goes into two neighbouring cells so that they merge into one wide
            // cell.
            grid->SetText(4, col, col < 2 ? kind : "(DIST TO GO)");
            grid->SetCellFore(4, col, ColourOf(2));
        }
        // The texts with a leading space stand in the value cells until Update writes there. The
        // space makes them differ from the label beside them, otherwise label and value would
        // merge.
        const char* labels[3][4] = {
            {"T", " T", "", ""}, {"F", " F", "S", " S"}, {"ACT.F", " ACT.F", "ACT.S", " ACT.S"}};
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 4; ++col) grid->SetText(9 + r, col, labels[r][col]);
            grid->SetText(9 + r, 4, "M");
            for (int col : {0, 2, 4}) grid->SetCellFore(9 + r, col, ColourOf(2));
        }
        DrawLabels();
    }
    SetCurrentBlock(m_pDoc.m_nCurrentBlock, true);
}

// Columns 1 and 2 take the current block's words, 3 and 4 the modal G codes, 5 and 6 the labels
// with their values.
void CEmulScrnProg::FormatCurrentPage() {
    if (EmulGrid* grid = m_pDataGrid) {
        grid->SetRows(12);
        grid->SetCols(7);
        MergeRows();
        for (int col = 0; col < 7; ++col) grid->SetColAlignment(col, ALIGN_CENTRE);
        for (int col = 1; col <= 6; ++col) {
            grid->SetText(1, col, col <= 2 ? "(CURRNT)" : "(MODAL)");
            grid->SetCellFore(1, col, ColourOf(2));
        }
        const char* labels[6] = {"T", "F", "ACT.F", "S", "ACT.S", "M"};
        // The value texts differ from their labels by a space so that the two cells do not merge.
        // M starts empty, since DrawModalCodes fills it and not Update.
        const char* values[6] = {" T", " F", " ACT.F", " S", " ACT.S", ""};
        for (int r = 0; r < 6; ++r) {
            grid->SetText(3 + r, 5, labels[r]);
            grid->SetCellFore(3 + r, 5, ColourOf(2));
            grid->SetText(3 + r, 6, values[r]);
        }
    }
    SetCurrentBlock(m_pDoc.m_nCurrentBlock, true);
}

void CEmulScrnProg::FormatNextPage() {
    if (EmulGrid* grid = m_pDataGrid) {
        grid->SetRows(12);
        grid->SetCols(7);
        MergeRows();
        for (int col = 0; col < 7; ++col) grid->SetColAlignment(col, ALIGN_CENTRE);
        // Columns 1 and 4 are the first columns that ShowCurrentBlockWords and ShowNextBlockWords
        // write to, each with the column to its right; column 3 stays free as a gap.
        for (int col : {1, 2, 4, 5}) {
            grid->SetText(1, col, col <= 2 ? "(CURRNT)" : "(NEXT)");
            grid->SetCellFore(1, col, ColourOf(2));
        }
    }
    SetCurrentBlock(m_pDoc.m_nCurrentBlock, true);
}

void CEmulScrnProg::FormatDirectoryPage() {
    if (EmulGrid* grid = m_pDataGrid) {
        grid->SetRows(11);
        grid->SetCols(3);
        grid->SetColAlignment(0, ALIGN_LEFT);
        grid->SetColAlignment(1, ALIGN_CENTRE);
        grid->SetColAlignment(2, ALIGN_CENTRE);
        const std::pair<std::pair<int, int>, const char*> labels[4] = {
            {{0, 1}, "PROGRAM (NUM.)"}, {{0, 2}, "MEMORY (CHAR.)"}, {{1, 0}, "USED:"}, {{2, 0}, "FREE:"}};
        for (const auto& [cell, text] : labels) {
            grid->SetText(cell.first, cell.second, text);
            grid->SetCellFore(cell.first, cell.second, ColourOf(2));
        }
    }
    ShowDirectoryPage(0);
    if (m_pDataGrid) {
        m_pDataGrid->Select(0, 0, 0, 0);
        m_pDataGrid->SetSelectionColours(ColourOf(0), ColourOf(2));
    }
}

// The top two rows are left for the G codes, which DrawModalCodes writes in pairs, one above the
// other; the labels start at row 3.
void CEmulScrnProg::FormatMdiPage() {
    if (EmulGrid* grid = m_pDataGrid) {
        grid->SetRows(6);
        grid->SetCols(8);
        MergeRows();
        for (int col = 0; col < 8; ++col) grid->SetColAlignment(col, ALIGN_CENTRE);
        const std::pair<std::pair<int, int>, const char*> labels[8] = {{{4, 0}, "T"}, {{5, 0}, "F"}, {{3, 3}, "H"},
                                                                       {{4, 3}, "M"}, {{5, 3}, "S"}, {{3, 6}, "M"},
                                                                       {{4, 6}, "M"}, {{5, 6}, "M"}};
        for (const auto& [cell, text] : labels) {
            grid->SetText(cell.first, cell.second, text);
            grid->SetCellFore(cell.first, cell.second, ColourOf(2));
        }
        grid->Select(0, 0, 0, 0);
        grid->SetSelectionColours(ColourOf(0), ColourOf(1));
    }
    // Starts at the first block, whereas the EDIT page opens at the document's current block.
    ShowBlocks(0, 0);
    UpdateModalCodes(-1);
}

void CEmulScrnProg::FormatKeyInLine() {
    CEmulScrn::FormatKeyInLine();
    // MEM and EDIT show the key-in line in all their chapters, MDI on its program page alone.
    // Passing true keeps the line there while the blocks run. In the other cases the text is
    // blanked.
    if (GetMode() == MODE_MEM || GetMode() == MODE_EDIT || IsMdiProgramPage(true))
        DrawKeyInLine();
    else if (m_pView)
        m_pView->Grid(CTRL_KEYIN).SetText(0, 0, "");
}

// False means that the base did not take the block, and nothing is redrawn. In EDIT mode the grid
// does not follow the block, so the method stops after the base has done its part.
bool CEmulScrnProg::SetCurrentBlock(int line, bool force) {
    if (!CEmulScrn::SetCurrentBlock(line, force)) return false;
    if (GetMode() == MODE_EDIT) return true;
    const int n = m_nLines;
    // A block past the end becomes the last one and is written back to the document: with 5 lines,
    // block 7 becomes 4. An empty program is left alone, as it has no last line to go to.
    if (line >= n && n != 0) {
        line = n - 1;
        m_pDoc.m_nCurrentBlock = line;
    }
    const Page page = CurrentPage();
    if (page == Page::Lines || page == Page::Check) {
        CacheProgramLines(line == 0 ? 0 : line - 1, page == Page::Check ? kCheckLineRows : kLineRows);
        if (m_pDataGrid) {
            const int row = line == 0 ? 0 : 1;
            m_pDataGrid->Select(row, 0, row, 0);
        }
    } else if (page == Page::Current) {
        ShowCurrentBlockWords(line);
    } else if (page == Page::Next) {
        ShowCurrentBlockWords(line);
        if (line + 1 < n) ShowNextBlockWords(line + 1);
    }
    return true;
}

// The texts are cached in the document even when there is no grid; the grid is then brought into
// line with the cache.
void CEmulScrnProg::CacheProgramLines(int first, int rows) {
    cache_program_lines(m_pDoc.m_blockRowLines, m_pDoc.m_blockRowTexts, first, rows, m_nLines,
                        [this](int line) { return m_pDoc.GetProgramLine(line); });
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    // The text goes into every column so that the merged row reads as one line on the CHECK page.
    // Cells that already hold it are not written again.
    for (int r = 0; r < rows && r < grid.Rows(); ++r)
        for (int col = 0; col < grid.Cols(); ++col)
            if (grid.Text(r, col) != m_pDoc.m_blockRowTexts[r]) grid.SetText(r, col, m_pDoc.m_blockRowTexts[r]);
}

void CEmulScrnProg::WriteBlockWords(int block, int firstColumn) {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    // Both columns are emptied first, so a short block leaves no words of a longer one behind, and
    // a block outside the program leaves them blank.
    for (int row = 3; row <= 10; ++row) {
        grid.SetText(row, firstColumn, "");
        grid.SetText(row, firstColumn + 1, "");
    }
    if (block < 0 || block >= m_nLines) return;
    const BlockWords words = split_block_words(m_pDoc.GetProgramLine(block + 1));
    for (std::size_t i = 0; i < words.gWords.size(); ++i)
        grid.SetText(3 + static_cast<int>(i), firstColumn, words.gWords[i]);
    for (std::size_t i = 0; i < words.otherWords.size(); ++i)
        grid.SetText(3 + static_cast<int>(i), firstColumn + 1, words.otherWords[i]);
}

void CEmulScrnProg::ShowCurrentBlockWords(int block) { WriteBlockWords(block, 1); }
void CEmulScrnProg::ShowNextBlockWords(int block) { WriteBlockWords(block, 4); }

void CEmulScrnProg::DrawModalCodes() {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const auto& codes = m_pDoc.m_modalCodes;
    // Places count from 1 and the array from 0, so g(1) reads codes[0]. The M code is read
    // directly at index kModalM, without that shift.
    auto g = [&](int place) { return format_modal_code("G", codes[place - 1]); };
    switch (CurrentPage()) {
    case Page::Check:
        for (int i = 0; i < 4; ++i) {
            grid.SetText(4 + i, 4, g(1 + i));
            grid.SetText(4 + i, 5, g(5 + i));
            grid.SetText(4 + i, 6, g(9 + i));
        }
        grid.SetText(9, 6, format_modal_code("M", codes[kModalM]));
        break;
    case Page::Current:
        // The first six places go into the right-hand column, 4, and places 7 to 12 into column 3.
        for (int i = 0; i < 6; ++i) {
            grid.SetText(3 + i, 4, g(1 + i));
            grid.SetText(3 + i, 3, g(7 + i));
        }
        grid.SetText(8, 6, format_modal_code("M", codes[kModalM]));
        break;
    case Page::Mdi:
        // Odd places go above even ones: k = 1 puts places 1 and 2 in column 0, k = 6 puts 11 and
        // 12 in column 5. Columns 6 and 7 then take 14 to 17; place 13 is shown on none of the
        // three pages.
        for (int k = 1; k <= 6; ++k) {
            grid.SetText(0, k - 1, g(2 * k - 1));
            grid.SetText(1, k - 1, g(2 * k));
        }
        grid.SetText(0, 6, g(14));
        grid.SetText(1, 6, g(15));
        grid.SetText(0, 7, g(16));
        grid.SetText(1, 7, g(17));
        break;
    default: break;
    }
}

void CEmulScrnProg::ShowPositions() {
    if (!m_pDataGrid || CurrentPage() != Page::Check) return;
    // The position texts lie in groups of four, absolute first, relative second and distance to go
    // fourth. For axis 2 the relative text is at 1 * 4 + 2 = 6 and the distance at 3 * 4 + 2 = 14.
    const int kind = GetChapter() == 1 ? 0 : 1;
    for (int axis = 0; axis < m_nAxes; ++axis) {
        const std::string position = check_text(m_pDoc.m_positionTexts[kind * 4 + axis]);
        // The added space keeps the distance different from the position even when the numbers
        // agree, so that columns 1 and 2 do not merge.
        const std::string distance = check_text(m_pDoc.m_positionTexts[3 * 4 + axis]) + " ";
        for (int col = 0; col < 4; ++col) m_pDataGrid->SetText(5 + axis, col, col < 2 ? position : distance);
    }
}

void CEmulScrnProg::Layout() {
    CEmulScrn::Layout();
    if (m_pDataGrid && m_pDataGrid->Rows() > 0 && m_pDataGrid->Cols() > 0) {
        EmulGrid& grid = *m_pDataGrid;
        const int w = grid.ClientWidth(), h = grid.ClientHeight(), rows = grid.Rows(), cols = grid.Cols();
        int rowHeight = h / rows - 4;
        // Rows are at most a twelfth of the width high, and testing for zero first keeps the
        // division valid. With w = 6000 and h = 4800, 12 rows give 400 - 4 = 396, which stays
        // since 6000 / 396 is 15; 6 rows give 796, where the quotient is 7, so the height becomes
        // 500.
        if (rowHeight <= 0 || w / rowHeight < 12) rowHeight = w / 12;
        for (int row = 0; row < rows; ++row) grid.SetRowHeight(row, rowHeight);
        for (int col = 0; col < cols; ++col) grid.SetColWidth(col, w / cols);
        grid.SetFont(static_cast<float>(rowHeight / 24), false);
        const Page page = CurrentPage();
        // Replaces the equal widths set above, so it has to come after them. Four columns of 3
        // parts and three of 2 make up the 18 parts: with w = 6000 a part is 333, and the columns
        // are 999 and 666 wide.
        if (page == Page::Check)
            for (int col = 0; col < 7; ++col) grid.SetColWidth(col, w / 18 * (col < 4 ? 3 : 2));
        if (page == Page::Directory)
            for (int col = 0; col < 3; ++col) grid.SetColWidth(col, w / 5 * (col == 0 ? 1 : 2));
    }
    // Stands outside the grid's condition because the EDIT page has an empty grid and still needs
    // its editor fitted.
    if (EmulWordEditor* editor = Editor()) {
        if (CurrentPage() == Page::EditProgram) editor->FitFontToRows(11);
        if (CurrentPage() == Page::Mdi) editor->FitFontToRows(6);
    }
}

// Slot 0 is compared with the integer cache, slots 1 to 4 with m_cachedReals[0] to [3]; an
// unchanged value leaves the cell alone. The caller has to make sure that there is a grid.
void CEmulScrnProg::UpdateValue(int slot, double value, const char* format, int row, int col) {
    const bool changed = slot == 0 ? value != m_cachedInt : value != m_cachedReals[slot - 1];
    if (!changed) return;
    if (slot == 0)
        m_cachedInt = static_cast<int>(value);
    else
        m_cachedReals[slot - 1] = value;
    char text[64];
    // The argument's type has to suit the format: slot 0 comes with an integer format, the others
    // with one for doubles.
    if (slot == 0)
        std::snprintf(text, sizeof text, format, static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, format, value);
    m_pDataGrid->SetText(row, col, text);
}

void CEmulScrnProg::Update(ControlContext* ctx) {
    CEmulScrn::Update(ctx);
    if (!ctx || !m_pDataGrid) return;
    const Page page = CurrentPage();
    // The other pages have no cells for these values.
    if (page != Page::Check && page != Page::Current) return;
    const ValueCells* cells = page == Page::Check ? kCheckCells : kCurrentCells;
    const double feed = commanded_feed(ctx);
    const double speed = ctx->spindleSpeed.load();
    // The programmed speed times the override while the spindle output is on, otherwise 0: speed
    // 1000 with an override of 0.8 shows 800.0, while S still shows 1000.0.
    const double actualSpeed = ctl_output_is_on(ctx, kSpindleOutput) ? speed * ctx->spindleOverride.load() : 0;
    UpdateValue(0, ctx->currentTool.load(), "%02d", cells[0].row, cells[0].col);
    UpdateValue(1, feed, "%.2f", cells[1].row, cells[1].col);
    UpdateValue(2, feed_with_override(ctx, feed), "%.2f", cells[2].row, cells[2].col);
    UpdateValue(3, speed, "%.1f", cells[3].row, cells[3].col);
    UpdateValue(4, actualSpeed, "%.1f", cells[4].row, cells[4].col);
}

// ---- soft keys ---------------------------------------------------------

void CEmulScrnProg::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    auto label = [&keys](int key, const char* text) { keys.SetText(0, key, text); };
    const int level = GetSoftKeyLevel(), chapter = GetChapter(), mode = GetMode();
    // Stays 0, the leftmost key, where no chapter matches, as with the ABS and REL keys while
    // chapter 0 or 3 is shown.
    int selected = 0;
    // Has to be tested before the plain MEM branch below, which would match as well and hide the
    // ABS and REL keys.
    if (mode == MODE_MEM && level == 0 && m_bCheckKeys) {
        label(1, "ABS");
        label(2, "REL");
        selected = chapter == 1 ? 1 : chapter == 2 ? 2 : 0;
    } else if (mode == MODE_MEM && level == 0) {
        label(1, "PRGRM");
        label(2, "CHECK");
        label(3, "CURRNT");
        label(4, "NEXT");
        // CHECK is the key for both chapters 1 and 2, so from there on the key number no longer
        // runs one ahead of the chapter.
        constexpr int keyOf[5] = {1, 2, 2, 3, 4};
        selected = chapter >= 0 && chapter < 5 ? keyOf[chapter] : 0;
    } else if (mode == MODE_MEM && level == 1) {
        label(1, "BG-EDT");
        // The same limit on the chapter stands in SoftKeysMem, where the search and rewind keys
        // act; the two have to agree.
        if (chapter <= 2) {
            label(2, "O SRH");
            label(3, "N SRH");
            label(5, "REWIND");
        }
    } else if (mode == MODE_EDIT && level == 0) {
        label(1, "PRGRM");
        label(2, "DIR");
        selected = chapter + 1;
    } else if (mode == MODE_EDIT && level == 1) {
        label(1, "BG-EDT");
        label(2, "O SRH");
        if (chapter == 0) {
            label(3, "SRH \xC2\xBB");
            label(4, "SRH \xC2\xAB");
            label(5, "REWIND");
        }
        label(6, ">");
    } else if (mode == MODE_EDIT && level == 2) {
        if (chapter == 0) label(1, "BG-EDT");
        label(2, "READ");
        label(3, "PUNCH");
        if (chapter == 0) {
            label(4, "DELETE");
            label(5, "EX-EDT");
        }
    } else if (mode == MODE_MDI && level == 0) {
        label(1, "PRGRM");
        label(2, "MDI");
        label(3, "CURRNT");
        label(4, "NEXT");
        selected = chapter + 1;
    } else if (mode == MODE_MDI && level == 1) {
        label(1, "BG-EDT");
        if (chapter == 1) {
            label(3, "SRH \xC2\xBB");
            label(4, "SRH \xC2\xAB");
            label(5, "REWIND");
        }
    } else if (level == 0) {
        label(1, "PRGRM");
        label(3, "CURRNT");
        label(4, "NEXT");
        selected = chapter + 1;
    } else if (level == 1) {
        label(1, "BG-EDT");
    }
    // The selection marks the chapter shown, which only the keys of level 0 stand for; on the
    // other levels it is removed.
    if (level == 0)
        keys.Select(0, selected, 0, selected);
    else
        keys.Select(-1, -1, -1, -1);
}

// Does nothing when the state would stay the same, so pressing the selected key again causes no
// redraw. Chapter and level are kept in the document and outlive this screen object, while the
// choice of the ABS and REL keys belongs to the object.
void CEmulScrnProg::StoreAndActivate(int chapter, int level, bool checkKeys) {
    if (chapter == GetChapter() && level == GetSoftKeyLevel() && checkKeys == m_bCheckKeys) return;
    m_pDoc.m_nProgChapter[GetMode()] = chapter;
    m_pDoc.m_nSoftKeyLevel = level;
    m_bCheckKeys = checkKeys;
    Activate();
}

void CEmulScrnProg::OnSoftKey(int index) {
    const int mode = GetMode();
    // StoreAndActivate uses the mode as an index into m_nProgChapter, so a mode without an entry
    // is turned away here.
    if (mode < 0 || mode > 6) return;
    if (mode == MODE_MEM)
        SoftKeysMem(index);
    else if (mode == MODE_EDIT)
        SoftKeysEdit(index);
    else if (mode == MODE_MDI)
        SoftKeysMdi(index);
    else if (GetSoftKeyLevel() == 0) {
        // Maps key to chapter, the reverse of the selection in DrawSoftKeys: keys 1, 3 and 4 open
        // chapters 0, 2 and 3. Key 2 has no label and is ignored.
        constexpr int chapterOf[5] = {-1, 0, -1, 2, 3};
        if (index >= 1 && index <= 4 && chapterOf[index] >= 0) StoreAndActivate(chapterOf[index], 0, false);
        if (index == 5) StoreAndActivate(GetChapter(), 1, false);
    } else if (GetSoftKeyLevel() == 1 && index == 0) {
        StoreAndActivate(GetChapter(), 0, false);
    }
}

void CEmulScrnProg::SoftKeysMem(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0 && !m_bCheckKeys) {
        // CHECK opens chapter 1, the absolute page, and the last argument brings up the ABS and
        // REL keys along with it; chapter 2 is reached through REL.
        constexpr int chapterOf[5] = {-1, 0, 1, 3, 4};
        if (index >= 1 && index <= 4) StoreAndActivate(chapterOf[index], 0, index == 2);
        if (index == 5) StoreAndActivate(chapter, 1, false);
    } else if (level == 0) {
        // Goes back to the four page keys without leaving the page. Below, ABS and REL have the
        // same numbers as their chapters.
        if (index == 0) StoreAndActivate(chapter, 0, false);
        if (index == 1 || index == 2) StoreAndActivate(index, 0, true);
        // Carries the present key set over to level 1, so that key 0 there comes back to ABS and
        // REL and not to the page keys.
        if (index == 5) StoreAndActivate(chapter, 1, m_bCheckKeys);
    } else if (level == 1) {
        if (index == 0) StoreAndActivate(chapter, 0, m_bCheckKeys);
        if (index == 2 && chapter <= 2) SearchProgram();
        if (index == 5 && chapter <= 2) Rewind();
    }
}

void CEmulScrnProg::SoftKeysEdit(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        if (index == 1 || index == 2) StoreAndActivate(index - 1, 0, false);
        if (index == 5 && (chapter == 0 || chapter == 1)) StoreAndActivate(chapter, 1, false);
        return;
    }
    // Key 0 leads straight back to level 0, from level 2 as well as from level 1.
    if (index == 0) return StoreAndActivate(chapter, 0, false);
    if (level == 1) {
        if (index == 2) SearchProgram();
        if (index == 3 && chapter == 0) SearchWord(true);
        if (index == 4 && chapter == 0) SearchWord(false);
        if (index == 5 && chapter == 0) Rewind();
        // Key 6 switches between levels 1 and 2; the branch below takes it back.
        if (index == 6) StoreAndActivate(chapter, 2, false);
    } else if (level == 2) {
        if (index == 2) ReadProgram();
        if (index == 3) PunchProgram();
        if (index == 4 && chapter == 0) DeleteNamedProgram();
        if (index == 6) StoreAndActivate(chapter, 1, false);
    }
}

void CEmulScrnProg::SoftKeysMdi(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        // Key and chapter differ by one: key 2 opens chapter 1, the page for entering MDI blocks.
        if (index >= 1 && index <= 4) StoreAndActivate(index - 1, 0, false);
        if (index == 5) StoreAndActivate(chapter, 1, false);
    } else if (level == 1) {
        if (index == 0) StoreAndActivate(chapter, 0, false);
        // Search and rewind act on the MDI page alone, the same condition under which DrawSoftKeys
        // labels these keys.
        if (chapter == 1 && index == 3) SearchWord(true);
        if (chapter == 1 && index == 4) SearchWord(false);
        if (chapter == 1 && index == 5) Rewind();
    }
}

}  // namespace emul
