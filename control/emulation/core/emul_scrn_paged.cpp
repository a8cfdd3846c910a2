/*
 * Moves a cursor through the fields and pages of a grid and takes the one input the setting pages
 * accept. When the cursor finds no further field it turns the page, and the direction goes on to
 * DrawBody, so that the derived screen can place the cursor at the matching end. Page numbers are
 * kept in the document.
 */
#include "control/emulation/core/emul_scrn_paged.h"

#include <algorithm>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_setting_pages.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/control.h"

namespace emul {
namespace {

// The grid's units per point of a character's width (twips, about 0.6 em).
constexpr int kTwipsPerCharPoint = 12;

}  // namespace

// Each chapter of a screen has its own slot, so it keeps its page while another is shown: screen
// 2, chapter 1 uses slot 21.
void CEmulScrnPaged::SetPage(int page) { m_pDoc.m_nPage[GetScreen() * 10 + GetChapter()] = page; }

void CEmulScrnPaged::TurnPage(bool forward) {
    const int last = GetLastPage();
    const int page = GetPage();
    SetPage(forward ? (page >= last ? 0 : page + 1) : (page <= 0 ? last : page - 1));
    DrawTitle();
    DrawBody(forward);
    // Pages differ in rows and columns, so sizes are worked out again after each draw.
    Layout();
}

void CEmulScrnPaged::OnPageKey(int keyId) {
    if (keyId == kKeyPageUp) TurnPage(false);
    if (keyId == kKeyPageDown) TurnPage(true);
}

void CEmulScrnPaged::OnCursorKey(int keyId) {
    if (!m_pDataGrid) return;
    const bool forward = keyId == kKeyCursorDown || keyId == kKeyCursorRight;
    // Without this test any other key would count as a backward move.
    if (!forward && keyId != kKeyCursorUp && keyId != kKeyCursorLeft) return;
    int row = 0, col = 0;
    if (FindNextCell(*m_pDataGrid, row, col, forward))
        m_pDataGrid->Select(row, col, row, col);
    else
        TurnPage(forward);
}

void CEmulScrnPaged::DrawSettingPage(int page) {
    if (!m_pDataGrid) return;
    SettingPageSource source;
    source.metric = Metric();
    source.axes = m_nAxes;
    source.programPath = m_pDoc.m_paths.progPath;
    source.label = ColourOf(2);
    source.value = ColourOf(1);
    draw_setting_page(*m_pDataGrid, page, source);
}

void CEmulScrnPaged::InputSettingValue() {
    if (m_pDoc.m_strKeyIn.empty() || !m_pDataGrid) return;
    // Ids start afresh on each setting page, so the page has to be checked along with the id.
    if (GetPage() != 0 || GetSelectedCellId(*m_pDataGrid) != kInputUnitId) return;
    const int unit = parse_input_unit(m_pDoc.m_strKeyIn);
    if (unit < 0) {
        ShowError(1);
        return;
    }
    const bool inch = unit == 1;
    // The typed number and the context flag run opposite ways: 1 means inch and sets metric to 0.
    if (ControlContext* ctx = m_pDoc.m_pContext) ctx->metric = inch ? 0 : 1;
    if (CControl* control = m_pDoc.Host().Control()) control->SetMetricMode(inch, true);
    WriteSelectedCellInt(*m_pDataGrid, unit);
    ClearKeyIn();
}

void CEmulScrnPaged::LayoutSettingPage() {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int w = grid.ClientWidth(), h = grid.ClientHeight(), rows = grid.Rows();
    if (rows <= 0 || grid.Cols() <= 0 || w <= 0 || h / rows <= 0) return;
    int rowHeight = h / rows;
    // With 9 rows in 450 by 420, the height of 50 gives 420 / 50 = 8 < 21, so rows shrink to 420 /
    // 21 = 20.
    if (w / rowHeight < 21) rowHeight = w / 21;
    if (rowHeight <= 0) return;
    for (int row = 0; row < rows; ++row) grid.SetRowHeight(row, rowHeight);
    grid.SetFont(static_cast<float>(rowHeight) / 24.0f, false);
    FitColumns(rowHeight);
}

void CEmulScrnPaged::FitColumns(int rowHeight) {
    EmulGrid& grid = *m_pDataGrid;
    // Rows lower than 24 still count as one point, or the columns would have no width. At row
    // height 48 a longest text of 10 gives (10 + 2) * 2 * 12 = 288, two characters being spare.
    const int points = std::max(1, rowHeight / 24);
    for (int col = 0; col < grid.Cols(); ++col) {
        std::size_t longest = 0;
        for (int row = 0; row < grid.Rows(); ++row) longest = std::max(longest, grid.Text(row, col).size());
        grid.SetColWidth(col, static_cast<int>(longest + 2) * points * kTwipsPerCharPoint);
    }
}

}  // namespace emul
