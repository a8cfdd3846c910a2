/*
 * Draws the parts the emulated screens have in common and keeps their changing cells current.
 * Activate formats the pane's controls from the document's state; Update then refreshes clock, run
 * state, alarm cell and program title, mostly by comparing with what the grid already shows.
 * Screen, chapter, page, typed text and message live in the document, while this object holds the
 * drawn key-in line and the clock's last phases. Without a pane the drawing is skipped, but
 * document state such as blink and modal codes still advances.
 */
#include "control/emulation/core/emul_scrn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_formats.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/expression.h"
#include "platform/time/clock.h"

namespace emul {
namespace {

// Shared by every screen object: a forced refresh is repeated once more.
bool& previous_force() {
    static bool force = false;
    return force;
}

// Columns of the status line. The run state cell is also the first of the three columns, 1 to 3,
// that a message spreads over.
constexpr int kStatusRunState = 1, kStatusAlarm = 4, kStatusClock = 5;

// Indexed by screen number 0..6; the constructor relies on this order when it fills the titles.
const char* const kScreenNames[7] = {"ACTUAL POSITION", "PROGRAM", "OFFSET", "CUSTOM", "SYSTEM", "MESSAGE", "GRAPH"};

std::string numbered(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// `row` and `col` are overwritten even when the answer is false, so callers must test the result
// before using them.
bool single_cell(const EmulGrid& grid, int& row, int& col) {
    int row2 = 0, col2 = 0;
    grid.GetSelection(row, col, row2, col2);
    return row == row2 && col == col2 && row >= 0 && col >= 0;
}

// A row made anew has the grid's default height, taller than a one-row
// line: it must fill the line again, or the text is cut at the bottom.
void fill_line(EmulGrid& grid) { grid.SetRowHeight(0, grid.ClientHeight()); }

}  // namespace

// The title table has 7 screens x 10 chapters x 10 pages, so screen 2, chapter 1, page 3 is entry
// 213. The program titles have 7 modes x 10 chapters.
CEmulScrn::CEmulScrn(CEmulDoc& doc)
    : m_pDoc(doc),
      m_pView(doc.GetScreenView()),
      m_modeNames{"MEM", "EDIT", "MDI", "HOME", "JOG", "HND", "MPG"},
      m_titles(700),
      m_progTitles(70, "PROGRAM") {
    if (m_pView) m_pDataGrid = &m_pView->Grid(CTRL_DATA);
    // At most four axes are shown, however many the context has.
    if (doc.m_pContext) m_nAxes = std::min(4, static_cast<int>(doc.m_pContext->axisCount.load()));
    for (int i = 0; i < 700; ++i) m_titles[i] = kScreenNames[i / 100];
}

CEmulScrn::~CEmulScrn() = default;

// Chapter and page must each stay within 0..9: a larger one lands in a neighbour's entry, and `at`
// throws only beyond the whole table.
const std::string& CEmulScrn::Title(int screen, int chapter, int page) const {
    return m_titles.at(screen * 100 + chapter * 10 + page);
}
const std::string& CEmulScrn::ProgramTitle(int mode, int chapter) const { return m_progTitles.at(mode * 10 + chapter); }

Colour CEmulScrn::ColourOf(int number) const { return m_pView ? m_pView->ScreenColour(number) : 0; }

bool CEmulScrn::Metric() const { return m_pDoc.m_pContext && m_pDoc.m_pContext->metric.load() != 0; }

// Writes column 0 only; the program and block numbers in columns 1 and 2 belong to
// UpdateProgramTitle.
void CEmulScrn::DrawTitle() {
    if (!m_pView) return;
    const int screen = m_pDoc.m_nScreen;
    const std::string title = screen < 0 || screen > 6 ? std::string() : Title(screen, GetChapter(), GetPage());
    m_pView->Grid(CTRL_TITLE).SetText(0, 0, title);
}

void CEmulScrn::DrawBody(bool /*toFirst*/) {
    m_cachedInt = -1;
    m_cachedReals.fill(-1.0);
    if (!m_pView) return;
    // The data grid pointer is set in the constructor together with the pane, so the check above
    // covers it too.
    EmulGrid& grid = *m_pDataGrid;
    grid.SetRows(0);
    grid.SetCols(0);
    grid.SetFont(10, false);
    grid.SetMergeCells(false);
    grid.SetForeColour(ColourOf(1));
    grid.SetSelectionColours(ColourOf(0), ColourOf(1));
    grid.SetRows(1);
    grid.SetCols(1);
    m_pView->HideMainBars();
}

void CEmulScrn::ShowGraphics() {
    if (m_pView) m_pView->HideVerifyAndLogo();
}

void CEmulScrn::FormatInfoLine() {
    if (!m_pView) return;
    EmulGrid& grid = m_pView->Grid(CTRL_INFO);
    grid.SetRows(0);
    grid.SetCols(0);
    grid.SetFont(10, false);
    grid.SetRows(1);
    grid.SetCols(1);
    // Must follow SetRows, because the row just made has lost the height that fills the line.
    fill_line(grid);
    grid.SetForeColour(ColourOf(2));
    grid.SetSelectionColours(ColourOf(0), ColourOf(2));
}

void CEmulScrn::FormatKeyInLine() {
    // Emptying the drawn text closes key-in: IsKeyInOpen is false and OnKeyIn drops characters
    // until DrawKeyInLine puts the prompt back.
    keyInLine_.clear();
    if (!m_pView) return;
    EmulGrid& grid = m_pView->Grid(CTRL_KEYIN);
    grid.SetRows(0);
    grid.SetCols(0);
    grid.SetRows(1);
    grid.SetCols(1);
    fill_line(grid);
    grid.SetFont(10, true);
    grid.SetColAlignment(0, ALIGN_LEFT);
    grid.SetForeColour(ColourOf(4));
}

// The run state is reset to its idle look here; the next UpdateRunState sees the difference and
// puts back a message, STRT or HOLD.
void CEmulScrn::DrawModeLine() {
    if (!m_pView) return;
    EmulGrid& grid = m_pView->Grid(CTRL_STATUS);
    const int mode = m_pDoc.m_nMode;
    grid.SetText(0, 0, mode < 0 || mode > 6 ? std::string() : m_modeNames[mode]);
    grid.SetText(0, 1, "****");
    grid.SetText(0, 2, "***");
    grid.SetText(0, 3, "***");
}

void CEmulScrn::DrawSoftKeys() {
    if (!m_pView) return;
    EmulGrid& grid = m_pView->Grid(CTRL_SOFTKEYS);
    // Labels are cleared first because a level other than 0 or 2 writes none here, and the old
    // level's would remain.
    for (int col = 0; col < grid.Cols(); ++col) grid.SetText(0, col, "");
    const int level = GetSoftKeyLevel();
    if (level == 2) grid.SetText(0, 6, ">");
    if (level == 0) grid.SetText(0, 5, "(OPRT)");
    // The chapter keys show the current chapter inverted.
    if (level == 0) {
        grid.SetForeColour(ColourOf(2));
        grid.SetSelectionColours(ColourOf(2), ColourOf(0));
    } else {
        grid.SetForeColour(ColourOf(3));
        grid.SetSelectionColours(ColourOf(0), ColourOf(3));
    }
}

// Leaves the key-in line formatted but closed; DrawKeyInLine has to run before typed characters
// are accepted.
void CEmulScrn::Activate() {
    DrawTitle();
    DrawBody(true);
    ShowGraphics();
    FormatInfoLine();
    FormatKeyInLine();
    DrawModeLine();
    DrawSoftKeys();
}

void CEmulScrn::DrawKeyInLine() {
    // The leading ">" and final "_" are what IsKeyInOpen looks for, so they must stay. "X10" with
    // shift on shows as "> X10^_".
    keyInLine_ = "> " + m_pDoc.m_strKeyIn + (m_pDoc.m_bShift ? "^_" : "_");
    if (m_pView) m_pView->Grid(CTRL_KEYIN).SetText(0, 0, keyInLine_);
}

bool CEmulScrn::SetCurrentBlock(int line, bool force) {
    // After a forced call for block 12, a plain call for 12 still refreshes and clears the flag; a
    // third one returns false.
    if (line == m_pDoc.m_nCurrentBlock && !force && !previous_force()) return false;
    m_pDoc.m_nCurrentBlock = line;
    previous_force() = force;
    const bool running = m_pDoc.m_pContext && m_pDoc.m_pContext->HasRunFlags(RUN_RUNNING);
    // Outside a run -1 is passed, which brings back the power-on modal codes whatever the current
    // block is.
    UpdateModalCodes(running ? m_pDoc.m_nCurrentBlock : -1);
    return true;
}

void CEmulScrn::UpdateModalCodes(int block) {
    if (block < 0)
        m_pDoc.m_modalCodes = power_on_modal_codes();
    else
        scan_modal_codes(m_pDoc.GetProgramLine(block + 1), m_pDoc.m_modalCodes);
    DrawModalCodes();
}

// Places the controls first and sizes the columns afterwards, since the widths are taken from the
// grids' client areas as they are after placing.
void CEmulScrn::Layout() {
    if (!m_pView) return;
    StackInput in;
    for (int c = 0; c < CTRL_COUNT; ++c) in.initial[c] = m_pView->InitialRect(static_cast<PaneControl>(c));
    in.width = m_pView->Width();
    in.height = m_pView->Height();
    in.initialHeight = m_pView->InitialHeight();
    in.screen = GetScreen();
    in.mode = GetMode();
    in.chapter = GetChapter();
    const auto placed = stack_pane_controls(in);
    for (int c = 0; c < CTRL_COUNT; ++c) m_pView->Place(static_cast<PaneControl>(c), placed[c]);

    EmulGrid& title = m_pView->Grid(CTRL_TITLE);
    const int tw = title.ClientWidth();
    // The title takes four sixths and the two numbers one sixth each: a width of 600 gives 400,
    // 100 and 100.
    title.SetColWidth(0, 4 * tw / 6);
    title.SetColWidth(1, tw / 6);
    title.SetColWidth(2, tw / 6);
    EmulGrid& status = m_pView->Grid(CTRL_STATUS);
    for (int col = 0; col < 6; ++col) status.SetColWidth(col, status.ClientWidth() / 7);
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const int kw = keys.ClientWidth();
    // The outer two keys have a fixed width and the five between share the rest: 5800 leaves 5000,
    // or 1000 each.
    keys.SetColWidth(0, 400);
    keys.SetColWidth(6, 400);
    for (int col = 1; col <= 5; ++col) keys.SetColWidth(col, (kw - 800) / 5);
    for (PaneControl line : {CTRL_INFO, CTRL_KEYIN}) {
        EmulGrid& grid = m_pView->Grid(line);
        const int cols = grid.Cols();
        // The division sits inside the loop, so a grid without columns never divides by zero.
        for (int col = 0; col < cols; ++col) grid.SetColWidth(col, grid.ClientWidth() / cols);
    }
}

void CEmulScrn::Update(ControlContext* ctx) {
    // Runs first because the run state and alarm cells below use the blink phase it sets, and
    // before the pane check so that blinking goes on without a pane. The helpers after the check
    // use the pane without testing it.
    UpdateClockAndBlink();
    if (!m_pView) return;
    UpdateRunState(ctx);
    UpdateAlarmCell();
    UpdateReferenceText(ctx);
    UpdateProgramTitle();
}

void CEmulScrn::UpdateClockAndBlink() {
    const uint64_t now = m_pView ? m_pView->NowMs() : platform::now_ms();
    const long second = static_cast<long>(now / 1000);
    if (second != m_nLastSecond) {
        m_nLastSecond = second;
        if (m_pView) m_pView->Grid(CTRL_STATUS).SetText(0, kStatusClock, m_pView->LocalTimeText());
    }
    const long half = static_cast<long>(now / 500);
    // The phase flips once per change seen, not once per half second passed: 1499 ms is half 2 and
    // 1500 ms is half 3, but a jump to half 5 also flips just once.
    if (half != m_nLastHalfSecond) {
        m_nLastHalfSecond = half;
        m_pDoc.m_bBlink = !m_pDoc.m_bBlink;
    }
}

void CEmulScrn::UpdateRunState(ControlContext* ctx) {
    EmulGrid& status = m_pView->Grid(CTRL_STATUS);
    const std::string& message = m_pDoc.m_strMessage;
    // A message takes precedence over the run state until it is cleared, hence the early return at
    // the end of this branch.
    if (!message.empty()) {
        if (status.Text(0, kStatusRunState) != message) {
            // The same text goes into all three columns so that merging shows it as one wide cell.
            status.SetMergeCells(true);
            for (int col = 1; col <= 3; ++col) status.SetText(0, col, message);
        }
        // The message flashes: alarm colour, then invisible.
        SetCellForeIfChanged(status, 0, kStatusRunState, ColourOf(m_pDoc.m_bBlink ? 5 : 0));
        return;
    }
    // Paused is looked at only during a run, so a pause flag without the running flag still shows
    // "****".
    const char* state = !ctx || !ctx->HasRunFlags(RUN_RUNNING) ? "****"
                        : ctx->HasRunFlags(RUN_PAUSED)         ? "HOLD"
                                                               : "STRT";
    // This also ends a message: column 1 still holds its text, which differs from the state, so
    // the merge is undone and columns 2 and 3 get their stars back.
    if (status.Text(0, kStatusRunState) != state) {
        status.SetMergeCells(false);
        status.SetText(0, kStatusRunState, state);
        status.SetText(0, 2, "***");
        status.SetText(0, 3, "***");
        SetCellForeIfChanged(status, 0, kStatusRunState, ColourOf(4));
    }
}

void CEmulScrn::UpdateAlarmCell() {
    EmulGrid& status = m_pView->Grid(CTRL_STATUS);
    // Without an alarm both colours are the background, which hides the cell's text. With one,
    // colours 0 and 5 change places at each blink.
    Colour back = ColourOf(0), fore = ColourOf(0);
    if (m_pDoc.m_nAlarmBits) {
        back = ColourOf(m_pDoc.m_bBlink ? 5 : 0);
        fore = ColourOf(m_pDoc.m_bBlink ? 0 : 5);
    }
    SetCellBackIfChanged(status, 0, kStatusAlarm, back);
    SetCellForeIfChanged(status, 0, kStatusAlarm, fore);
}

void CEmulScrn::UpdateReferenceText(ControlContext* ctx) {
    if (GetScreen() != SCREEN_MESSAGE || GetChapter() != 0 || !(m_pDoc.m_nAlarmBits & kAlarmNotReferenced)) return;
    // The plain body made by DrawBody is a single cell, so cell (1, 1) exists only where a screen
    // has built a larger grid.
    if (!m_pDataGrid || m_pDataGrid->Rows() < 2 || m_pDataGrid->Cols() < 2) return;
    const bool running = ctx && ctx->HasRunFlags(RUN_RUNNING);
    const std::string text = running ? "Referencing Machine !" : "Reference Machine !";
    if (m_pDataGrid->Text(1, 1) == text) return;
    m_pDataGrid->SetText(1, 1, text);
    // Reached only when the text has changed, so a steady state does not lay out the pane at each
    // update.
    Layout();
}

void CEmulScrn::UpdateProgramTitle() {
    EmulGrid& title = m_pView->Grid(CTRL_TITLE);
    const std::string program = numbered("O%04d", m_pDoc.m_nProgram);
    // The current block counts from 0 but is shown from 1: block 0 is N0001.
    const std::string block = numbered("N%04d", m_pDoc.m_nCurrentBlock + 1);
    if (title.Text(0, 1) != program) title.SetText(0, 1, program);
    if (title.Text(0, 2) != block) title.SetText(0, 2, block);
}

// Update comes here at every pass, so the colour is set only when it differs.
void CEmulScrn::SetCellForeIfChanged(EmulGrid& grid, int row, int col, Colour colour) {
    if (grid.CellFore(row, col) != colour) grid.SetCellFore(row, col, colour);
}

void CEmulScrn::SetCellBackIfChanged(EmulGrid& grid, int row, int col, Colour colour) {
    if (grid.CellBack(row, col) != colour) grid.SetCellBack(row, col, colour);
}

void CEmulScrn::OnReset() { m_pDoc.m_strMessage.clear(); }

// Changes the document's text only; the new character shows once DrawKeyInLine runs.
void CEmulScrn::OnKeyIn(char c) {
    if (IsKeyInOpen()) m_pDoc.m_strKeyIn += c;
}

void CEmulScrn::OnCancel() {
    m_pDoc.m_strMessage.clear();
    // The message goes in any case, but a character is removed only while key-in is open. The
    // empty test is needed because pop_back on an empty string is undefined.
    if (IsKeyInOpen() && !m_pDoc.m_strKeyIn.empty()) m_pDoc.m_strKeyIn.pop_back();
}

int CEmulScrn::GetMode() const { return m_pDoc.m_nMode; }
int CEmulScrn::GetScreen() const { return m_pDoc.m_nScreen; }
int CEmulScrn::GetChapter() const {
    // Each screen keeps its own chapter, so coming back to a screen finds the one it was left in;
    // a screen number outside 0..6 reads as chapter 0.
    const int screen = m_pDoc.m_nScreen;
    return screen < 0 || screen > 6 ? 0 : m_pDoc.m_nChapter[screen];
}
int CEmulScrn::GetPage() const {
    const int screen = m_pDoc.m_nScreen;
    // Pages are kept per screen and chapter: screen 2, chapter 3 is entry 23.
    return screen < 0 || screen > 6 ? 0 : m_pDoc.m_nPage[screen * 10 + GetChapter()];
}
int CEmulScrn::GetLastPage() const {
    const int screen = m_pDoc.m_nScreen;
    return screen < 0 || screen > 6 ? 0 : m_pDoc.m_nLastPage[screen * 10 + GetChapter()];
}
int CEmulScrn::GetSoftKeyLevel() const { return m_pDoc.m_nSoftKeyLevel; }

bool CEmulScrn::IsKeyInOpen() const {
    return !keyInLine_.empty() && keyInLine_.front() == '>' && keyInLine_.back() == '_';
}

// Also closes the line, as the formatting empties the drawn prompt.
void CEmulScrn::ClearKeyIn() {
    m_pDoc.m_strKeyIn.clear();
    FormatKeyInLine();
}

void CEmulScrn::ShowError(int type) {
    // Only stored here; UpdateRunState shows it at the next update, and OnReset or OnCancel takes
    // it away.
    m_pDoc.m_strMessage = type == 1 ? "INVALID INPUT !" : type == 2 ? "DATA NOT FOUND !" : "ERROR !";
}

bool CEmulScrn::ReadCellValue(EmulGrid& grid, int row, int col, double& value, bool length) const {
    int error = 0;
    // `value` is overwritten even when the text has an error, so it counts only if the result is
    // true.
    value = evaluate_expression(grid.Text(row, col), error);
    if (error) return false;
    if (length && Metric()) value = stored_screen_value(value, true, true);
    return true;
}

bool CEmulScrn::ReadCellInt(EmulGrid& grid, int row, int col, int& value) const {
    // Reading stops at the first character that is no digit: "12A" gives 12, and text without a
    // number gives 0, still with true.
    value = std::atoi(grid.Text(row, col).c_str());
    return true;
}

bool CEmulScrn::WriteCellValue(EmulGrid& grid, int row, int col, double value, bool length, int decimals) {
    grid.SetText(row, col, format_screen_value(value, length, Metric(), decimals));
    return true;
}

bool CEmulScrn::WriteCellInt(EmulGrid& grid, int row, int col, int value) {
    grid.SetText(row, col, std::to_string(value));
    return true;
}

bool CEmulScrn::WriteSelectedCellValue(EmulGrid& grid, double value, bool length) {
    int row = 0, col = 0;
    return single_cell(grid, row, col) && WriteCellValue(grid, row, col, value, length);
}

bool CEmulScrn::WriteSelectedCellInt(EmulGrid& grid, int value) {
    int row = 0, col = 0;
    return single_cell(grid, row, col) && WriteCellInt(grid, row, col, value);
}

bool CEmulScrn::WriteSelectedCellText(EmulGrid& grid, const std::string& text) {
    int row = 0, col = 0;
    if (!single_cell(grid, row, col)) return false;
    int error = 0;
    // The evaluation is only a check: the text is stored as typed, and ReadCellValue evaluates it
    // again when the value is needed.
    evaluate_expression(text, error);
    if (error) return false;
    grid.SetText(row, col, text);
    return true;
}

bool CEmulScrn::FindNextCell(EmulGrid& grid, int& row, int& col, bool forward) const {
    int selRow = 0, selCol = 0;
    if (!single_cell(grid, selRow, selCol)) return false;
    // Neighbours are found by id, not by position: from id 5 forward, the cell with id 6 is taken
    // wherever it lies. Stepping back from id 1 gives 0, the mark of no id, and fails with `row`
    // and `col` untouched.
    const int target = grid.CellId(selRow, selCol) + (forward ? 1 : -1);
    if (target == 0) return false;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            if (grid.CellId(r, c) == target) {
                row = r;
                col = c;
                return true;
            }
    return false;
}

int CEmulScrn::GetSelectedCellId(EmulGrid& grid) const {
    int row = 0, col = 0;
    // 0 stands both for a selection that is not one cell and for a cell with id 0.
    return single_cell(grid, row, col) ? grid.CellId(row, col) : 0;
}

bool CEmulScrn::SelectCellById(EmulGrid& grid, int id) {
    // 0 means no id, so searching for it would select some unnumbered cell.
    if (id == 0) return false;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            if (grid.CellId(r, c) == id) {
                grid.Select(r, c, r, c);
                return true;
            }
    return false;
}

int CEmulScrn::ParseProgramNumber() const {
    const std::string& text = m_pDoc.m_strKeyIn;
    if (text.size() < 2 || text[0] != 'O') return 0;
    long number = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        // The cap keeps a long row of digits from overflowing yet stays above 9999, so such input
        // is still refused. "O0012" gives 12, while "O0" and "O12A" give 0.
        number = std::min(number * 10 + (text[i] - '0'), 100000L);
    }
    return number >= 1 && number <= 9999 ? static_cast<int>(number) : 0;
}

}  // namespace emul
