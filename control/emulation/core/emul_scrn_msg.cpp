/*
 * Shows one of three text lists from the document in a two-column grid and switches between them
 * by soft key. A key press goes from OnSoftKey to Change, which stores the chapter and level in
 * the document and has Activate repaint everything from there. Drawing therefore reads its state
 * back from the document and takes no arguments. Layout has to come last, because it divides the
 * grid by the row and column counts that DrawMessages sets.
 */
#include "control/emulation/core/emul_scrn_msg.h"

#include <algorithm>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_text.h"

namespace emul {

CEmulScrnMsg::CEmulScrnMsg(CEmulDoc& doc) : CEmulScrn(doc) {
    m_titles[500] = "ALARM MESSAGE";
    m_titles[510] = "OPERATOR MESSAGE";
    m_titles[520] = "ALARM HISTORY";
    if (!doc.m_alarms.empty())
        doc.m_nChapter[5] = CHAPTER_ALARM;
    else if (!doc.m_operatorMessages.empty())
        doc.m_nChapter[5] = CHAPTER_MESSAGE;
}

// Any chapter other than alarm or message gets the history, so the returned reference is valid for
// every number.
const std::vector<std::string>& CEmulScrnMsg::List(int chapter) const {
    if (chapter == CHAPTER_ALARM) return m_pDoc.m_alarms;
    if (chapter == CHAPTER_MESSAGE) return m_pDoc.m_operatorMessages;
    return m_pDoc.m_alarmHistory;
}

void CEmulScrnMsg::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        keys.SetText(0, 1, "ALARM");
        keys.SetText(0, 2, "MSG");
        keys.SetText(0, 3, "HISTORY");
        if (chapter != CHAPTER_HISTORY) keys.SetText(0, 5, "");
        // Chapters 0..2 sit on keys 1..3; OnSoftKey undoes the shift with index - 1.
        keys.Select(0, chapter + 1, 0, chapter + 1);
    } else if (level == 1 && chapter == CHAPTER_HISTORY) {
        keys.SetText(0, 1, "CLEAR");
    }
}

void CEmulScrnMsg::Activate() {
    DrawTitle();
    DrawMessages();
    ShowGraphics();
    FormatInfoLine();
    FormatKeyInLine();
    DrawModeLine();
    DrawSoftKeys();
    Layout();
}

void CEmulScrnMsg::DrawMessages() {
    CEmulScrn::DrawBody(true);
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    // Row 0 stays free of messages, hence the extra row and the i + 1 below.
    grid.SetRows(kRowsShown + 1);
    grid.SetCols(2);
    const int chapter = GetChapter();
    // A copy: the lists may change while the rows are written.
    const std::vector<std::string> list = List(chapter);
    grid.SetForeColour(ColourOf(chapter == CHAPTER_ALARM ? 5 : 2));
    for (int i = 0; i < kRowsShown && i < static_cast<int>(list.size()); ++i) {
        // A blank entry is skipped but keeps its place: "A", "", "B" shows as 1. and 3.
        const std::string text = trim_text(list[i]);
        if (text.empty()) continue;
        grid.SetText(i + 1, 0, std::to_string(i + 1) + ".");
        grid.SetText(i + 1, 1, text);
    }
}

void CEmulScrnMsg::Layout() {
    CEmulScrn::Layout();
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int w = grid.ClientWidth(), h = grid.ClientHeight(), c = grid.Cols(), r = grid.Rows();
    if (c <= 0 || r <= 0 || w / c <= 0) return;
    const double rowHeight = static_cast<double>(h) / r;
    if (rowHeight <= 0) return;
    for (int row = 0; row < r; ++row) grid.SetRowHeight(row, static_cast<int>(rowHeight));
    // The font follows the width on narrow grids and the row height otherwise. With rows of 30, a
    // width of 300 gives 10 < 12 and so 300 / 12 / 24 = 1.04, while a width of 600 gives 30 / 24 =
    // 1.25.
    const double font = w / rowHeight < 12 ? (w / 12.0) / 24.0 : rowHeight / 24.0;
    grid.SetFont(static_cast<float>(font), false);
    // Columns fitted: the number column narrow, the text the rest.
    const int numberWidth = std::min(w / 4, static_cast<int>(font * 12 * 4));
    grid.SetColWidth(0, numberWidth);
    grid.SetColWidth(1, w - numberWidth);
}

void CEmulScrnMsg::Change(int chapter, int level) {
    m_pDoc.m_nChapter[GetScreen()] = chapter;
    m_pDoc.m_nSoftKeyLevel = level;
    Activate();
}

void CEmulScrnMsg::OnSoftKey(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        if (index >= 1 && index <= 3) Change(index - 1, 0);
        if (index == 5 && chapter == CHAPTER_HISTORY) Change(chapter, 1);
    } else if (level == 1) {
        if (index == 0) Change(chapter, 0);
        if (index == 1 && chapter == CHAPTER_HISTORY) {
            // The history keeps its fixed number of entries, all blank, and DrawMessages skips
            // blank ones.
            m_pDoc.m_alarmHistory.assign(CEmulDoc::kAlarmHistorySize, std::string());
            Activate();
        }
    }
}

}  // namespace emul
