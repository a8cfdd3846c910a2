/*
 * Shows the shared setting pages as chapter 0 of another screen and passes input on to the paged
 * base class. Drawing, soft keys and input each test the chapter themselves, so in any other
 * chapter the body gets no page and INPUT does nothing.
 */
#include "control/emulation/core/emul_scrn_sys.h"

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_setting_pages.h"

namespace emul {

CEmulScrnSys::CEmulScrnSys(CEmulDoc& doc) : CEmulScrnPaged(doc) {
    for (int page = 0; page <= kSettingLastPage; ++page)
        m_titles[400 + page] = std::string("PARAMETER (") + setting_page_name(page) + ")";
}

void CEmulScrnSys::DrawBody(bool toFirst) {
    CEmulScrn::DrawBody(toFirst);
    if (!m_pDataGrid) return;
    m_pDataGrid->SetSelectionColours(ColourOf(4), ColourOf(0));
    if (GetChapter() == 0) DrawSettingPage(GetPage());
}

void CEmulScrnSys::FormatKeyInLine() {
    CEmulScrn::FormatKeyInLine();
    DrawKeyInLine();
}

void CEmulScrnSys::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView || GetSoftKeyLevel() != 0 || GetChapter() != 0) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const char* labels[4] = {"PARAM.", "DIAGN.", "PMC", "SYSTEM"};
    for (int col = 1; col <= 4; ++col) keys.SetText(0, col, labels[col - 1]);
    keys.Select(0, 1, 0, 1);
}

// Layout must follow DrawBody, since column widths are fitted to the texts already in the grid.
void CEmulScrnSys::Activate() {
    DrawTitle();
    DrawBody(true);
    ShowGraphics();
    FormatInfoLine();
    FormatKeyInLine();
    DrawModeLine();
    DrawSoftKeys();
    Layout();
}

void CEmulScrnSys::Layout() {
    CEmulScrn::Layout();
    LayoutSettingPage();
}

// DIAGN., PMC, SYSTEM and (OPRT) have no pages of their own here.
void CEmulScrnSys::OnSoftKey(int index) {
    // The first key returns to chapter 0 and repaints, even when that chapter is already showing.
    if (GetSoftKeyLevel() != 0 || index != 1) return;
    m_pDoc.m_nChapter[GetScreen()] = 0;
    Activate();
}

void CEmulScrnSys::OnInput() {
    if (GetChapter() == 0) InputSettingValue();
}

}  // namespace emul
