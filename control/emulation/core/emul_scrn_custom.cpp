/*
 * Lays windows of the main window over the CRT's place while the screen object lives. The
 * constructor loads the verify settings and creates the toolbar, Activate hides the screen pane
 * before showing and placing the bars, and the destructor undoes this in turn. Without a main
 * window the methods here do nothing.
 */
#include "control/emulation/core/emul_scrn_custom.h"

#include "control/emulation/core/emul_custom_layout.h"
#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_main_window.h"

namespace emul {

CEmulScrnCustom::CEmulScrnCustom(CEmulDoc& doc) : CEmulScrn(doc) {
    m_pMain = m_pView ? m_pView->MainWindow() : nullptr;
    if (!m_pMain || !WithVerifyView()) return;
    m_pMain->LoadSaveVerifySettings(0);
    m_pMain->CreateVerifyToolbar();
}

CEmulScrnCustom::~CEmulScrnCustom() {
    if (!m_pMain) return;
    if (WithVerifyView()) {
        m_pMain->LoadSaveVerifySettings(1);
        m_pMain->DestroyVerifyToolbar();
    }
    // The bars floated over the CRT for this screen only; the next screen
    // draws on the CRT again.
    m_pMain->ReturnBarsToDocks();
    m_pMain->ShowScreenPane(true);
}

void CEmulScrnCustom::Activate() {
    if (m_pMain) m_pMain->ShowScreenPane(false);
    ShowGraphics();
    Layout();
}

void CEmulScrnCustom::ShowGraphics() {
    if (!m_pMain) return;
    m_pMain->ShowMainBars();
    if (WithVerifyView())
        m_pMain->ShowVerifyBar(true);
    else
        m_pMain->ShowLogo();
}

void CEmulScrnCustom::Layout() {
    if (!m_pMain) return;
    // The toolbar width counts as 0 when the logo takes the verify view's place, because the
    // constructor made no toolbar then.
    const CustomPlacement placed =
        place_custom_windows(m_pMain->ScreenPaneRect(), m_nAxes, WithVerifyView() ? m_pMain->VerifyToolbarWidth() : 0);
    m_pMain->Place(PART_INFO_BAR, placed.info);
    m_pMain->Place(PART_POSITION_BAR, placed.position);
    // The logo replaces both verify windows, so neither is placed.
    if (placed.logo) {
        m_pMain->Place(PART_LOGO, placed.upper);
        return;
    }
    m_pMain->Place(PART_VERIFY_BAR, placed.upper);
    m_pMain->Place(PART_VERIFY_TOOLBAR, placed.toolbar);
}

}  // namespace emul
