/*
 * Holds the emulated screen as a set of grids, an editor and a row of soft keys, and is the
 * surface on which the document's current screen draws. The constructor makes and formats the
 * controls before it registers the pane with the document; the destructor undoes the registration
 * before the widgets go. Window messages enter through event(), which turns them into document
 * calls, and a resize takes the same way: the pane sends itself a message that makes the current
 * screen lay itself out again. The colour scheme is loaded at the start and saved only when the
 * pane is destroyed.
 */
#include "control/emulation/ui/emul_view_scrn.h"

#include <QFrame>
#include <QTimer>
#include <ctime>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_key_faces.h"
#include "control/emulation/core/emul_message_screen.h"
#include "control/emulation/core/emul_settings.h"
#include "control/emulation/ui/emul_grid_adapter.h"
#include "control/emulation/ui/emul_prog.h"
#include "control/emulation/ui/emul_qt_main_window.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "platform/time/clock.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace emul {
namespace {

// Indexed by PaneControl, so the order must match that enum. The 0 is the editor's slot and is
// never read: the constructor deals with the editor before it looks up an id.
constexpr std::array<int, CTRL_COUNT> kControlIds{CEmulViewScrn::IDC_TITLE,    0,
                                                  CEmulViewScrn::IDC_DATA,     CEmulViewScrn::IDC_INFO,
                                                  CEmulViewScrn::IDC_KEYIN,    CEmulViewScrn::IDC_STATUS,
                                                  CEmulViewScrn::IDC_SOFTKEYS, CEmulViewScrn::IDC_FRAME};

QRect to_qrect(const PaneRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The soft keys sit in the frame control under the soft-key line, in its
// seven columns: the narrow return and continue keys at the ends.
QRect soft_key_place(int index) {
    // At 15 twips per pixel `narrow` is 26; a frame 426 wide then gives `wide` (426 - 52) / 5 =
    // 74, and index 3 starts at 26 + 2 * 74 = 174, plus the 2-pixel margin.
    const PaneRect frame = screen_dialog_rects()[CTRL_FRAME];
    const int narrow = 400 / kTwipsPerPixel, wide = (frame.width - 2 * narrow) / 5;
    const int x = index == 0 ? 0 : index == 6 ? frame.width - narrow : narrow + (index - 1) * wide;
    const int w = index == 0 || index == 6 ? narrow : wide;
    return QRect(x + 2, frame.y + 1, w - 4, frame.height - 2);
}

}  // namespace

CEmulViewScrn::CEmulViewScrn(CEmulDoc& doc, ScreenPaneWiring wiring, QWidget* parent)
    : CEmulView(doc, QSize(kScreenPaneWidth, kScreenPaneHeight), parent), wiring_(std::move(wiring)) {
    for (int c = 0; c < CTRL_COUNT; ++c) {
        const QRect place = to_qrect(screen_dialog_rects()[c]);
        if (c == CTRL_EDITOR) {
            // The program editor's place; its screens give it a height.
            editor_ = new CEmulProg(this);
            editor_->setEnabled(false);
            editor_->setGeometry(place);
            continue;
        }
        if (c == CTRL_FRAME) {
            frame_ = new QFrame(this);
            frame_->setProperty("controlId", kControlIds[c]);
            frame_->setGeometry(place);
            continue;
        }
        auto* grid = new CVSFlexGrid(this);
        grid->Create("EmulGrid" + std::to_string(kControlIds[c]), place, this, kControlIds[c]);
        grid->setFrameShape(QFrame::NoFrame);
        controls_[c] = grid;
        // The editor and frame slots stay null, which Grid() relies on. The adapters refer to the
        // grids, and as members they are destroyed before Qt deletes the child widgets.
        grids_[c] = std::make_unique<EmulGridAdapter>(*grid);
    }
    for (int i = 0; i < 7; ++i) AddKey(1001 + i, soft_key_place(i))->raise();
    // Needed before FormatGrids(), whose last step colours the grids by this number.
    m_nColorScheme = load_colour_scheme(doc.m_paths.iniFile);
    FormatGrids();
    // Only now are the grids and the editor all in place, so a screen drawing through the pane
    // finds what it asks for.
    doc.SetScreenView(this);
    // The run machinery records how the run ended, and puts the caret of a
    // failed run in the program editor, after it has told the screen.
    runScreen_ = std::make_unique<ScopedEmulationScreen>(
        doc, [this] { QTimer::singleShot(0, this, [this] { GetDocument().OnRunEnded(); }); });
}

CEmulViewScrn::~CEmulViewScrn() {
    // Detaches the run machinery first, so that no status text or run end reaches the document
    // while its screen is being taken down.
    runScreen_.reset();
    // The screen object draws into this pane: it goes before the pane.
    GetDocument().m_pScreen.reset();
    GetDocument().SetScreenView(nullptr);
    save_colour_scheme(m_nColorScheme, GetDocument().m_paths.iniFile);
}

EmulGrid& CEmulViewScrn::Grid(PaneControl control) {
    // A reference cannot be null, so the editor and the frame, which have no adapter, answer with
    // the data grid; a number outside the array makes at() throw.
    if (!grids_.at(control)) return *grids_[CTRL_DATA];
    return *grids_[control];
}

CVSFlexGrid* CEmulViewScrn::GridControl(PaneControl control) const { return controls_.at(control); }

Colour CEmulViewScrn::ScreenColour(int number) const { return colour_scheme(m_nColorScheme).screen.at(number); }

PaneRect CEmulViewScrn::InitialRect(PaneControl control) const { return screen_dialog_rects().at(control); }

void CEmulViewScrn::Place(PaneControl control, const PaneRect& rect) {
    QWidget* widget = control == CTRL_EDITOR ? editor_ : control == CTRL_FRAME ? frame_ : controls_[control];
    if (widget) widget->setGeometry(to_qrect(rect));
}

EmulWordEditor* CEmulViewScrn::ProgramEditor() { return editor_; }

int CEmulViewScrn::InitialHeight() const { return kScreenPaneHeight; }

void CEmulViewScrn::HideMainBars() {
    if (wiring_.hideMainBars) wiring_.hideMainBars();
}

void CEmulViewScrn::HideVerifyAndLogo() {
    if (wiring_.hideVerifyAndLogo) wiring_.hideVerifyAndLogo();
}

EmulMainWindow* CEmulViewScrn::MainWindow() {
    if (!mainWindow_) mainWindow_ = std::make_unique<QtEmulMainWindow>(this, GetDocument());
    return mainWindow_.get();
}

std::string CEmulViewScrn::LocalTimeText() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Five past nine gives "09: 05: 00", ten characters and the terminator, which the buffer holds
    // with room to spare.
    std::strftime(text, sizeof text, "%H: %M: %S", &local);
    return text;
}

uint64_t CEmulViewScrn::NowMs() const { return platform::now_ms(); }

// The pane's first update: one-row lines, their columns and fonts.
void CEmulViewScrn::FormatGrids() {
    const std::array<std::pair<PaneControl, std::vector<int>>, 3> lines{{
        {CTRL_TITLE, {ALIGN_LEFT, ALIGN_RIGHT, ALIGN_RIGHT}},
        {CTRL_STATUS, {ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_RIGHT}},
        {CTRL_SOFTKEYS, std::vector<int>(7, ALIGN_CENTRE)},
    }};
    for (const auto& [control, alignments] : lines) {
        EmulGrid& grid = *grids_[control];
        grid.SetRows(1);
        grid.SetCols(static_cast<int>(alignments.size()));
        grid.SetFont(10, true);
        for (std::size_t col = 0; col < alignments.size(); ++col)
            grid.SetColAlignment(static_cast<int>(col), alignments[col]);
    }
    grids_[CTRL_STATUS]->SetText(0, 4, "ALM");
    grids_[CTRL_STATUS]->SetMergeRow(0, true);
    for (PaneControl line : {CTRL_TITLE, CTRL_STATUS, CTRL_INFO, CTRL_KEYIN}) {
        EmulGrid& grid = *grids_[line];
        // The info and key-in lines are not in the table above and may still be empty; row 0 must
        // exist before its height is set.
        if (grid.Rows() == 0) grid.SetRows(1);
        if (grid.Cols() == 0) grid.SetCols(1);
        grid.SetRowHeight(0, grid.ClientHeight());
    }
    grids_[CTRL_SOFTKEYS]->SetRowHeight(0, grids_[CTRL_SOFTKEYS]->ClientHeight() - 60);
    // Comes last because it colours cells in the columns created above.
    ColourGrids();
}

void CEmulViewScrn::ApplyColorScheme(int scheme) {
    // A value other than 1, such as 2 or -1, selects scheme 0.
    m_nColorScheme = scheme == 1 ? 1 : 0;
    ColourGrids();
    if (CEmulScrn* screen = GetDocument().Screen()) {
        screen->Activate();
        screen->Layout();
    }
}

void CEmulViewScrn::ColourGrids() {
    const ColourScheme& s = colour_scheme(m_nColorScheme);
    SetBackground(QColor(111, 130, 149));
    auto backs = [&](PaneControl control) {
        EmulGrid& grid = *grids_[control];
        grid.SetBackColour(s.back0);
        return &grid;
    };
    EmulGrid* title = backs(CTRL_TITLE);
    title->SetForeColour(s.screen[4]);
    title->SetSelectionColours(s.screen[0], s.screen[4]);
    title->SetCellFore(0, 0, s.screen[3]);
    for (PaneControl control : {CTRL_DATA, CTRL_INFO, CTRL_KEYIN}) backs(control);
    EmulGrid* status = backs(CTRL_STATUS);
    status->SetSelectionColours(s.screen[0], s.screen[4]);
    for (int col = 0; col <= 3; ++col) status->SetCellFore(0, col, s.screen[4]);
    // Column 4 holds the "ALM" text that FormatGrids() writes, so the two places must change
    // together.
    status->SetCellFore(0, 4, s.screen[5]);
    status->SetCellFore(0, 5, s.screen[1]);
    EmulGrid* keys = backs(CTRL_SOFTKEYS);
    keys->SetCellFore(0, 5, s.screen[3]);
    keys->SetCellFore(0, 6, s.screen[2]);
    // Nothing may show a selection until a screen places the field cursor.
    for (PaneControl control : {CTRL_STATUS, CTRL_SOFTKEYS, CTRL_INFO, CTRL_KEYIN})
        grids_[control]->Select(-1, -1, -1, -1);
    editor_->SetColours(s.screen[0], s.screen[1], s.screen[4], s.screen[0]);
    QPalette p = frame_->palette();
    p.setColor(QPalette::Window, QColor(111, 130, 149));
    frame_->setPalette(p);
    // The palette alone would not fill the frame: Qt paints a child's window colour by itself only
    // with this set.
    frame_->setAutoFillBackground(true);
}

void CEmulViewScrn::resizeEvent(QResizeEvent* event) {
    CEmulView::resizeEvent(event);
    ui::send_window_message(this, ui::UWM_PLACE_BAR, 0, 0, this);
}

void CEmulViewScrn::IdleRefresh(QObject* source, unsigned wParam, long lParam) {
    CEmulDoc& doc = GetDocument();
    // A false answer from the document also keeps the refresh from the operator panel, so its
    // lamps stay as they are.
    if (!doc.OnIdleRefresh()) return;
    if (QObject* panel = wiring_.panel ? wiring_.panel() : nullptr)
        ui::send_window_message(panel, ui::UWM_IDLE_REFRESH, wParam, lParam, source);
}

bool CEmulViewScrn::event(QEvent* e) {
    auto* m = ui::WindowMessage::from(e);
    if (!m) return CEmulView::event(e);
    CEmulDoc& doc = GetDocument();
    switch (m->message()) {
    case ui::UWM_IDLE_REFRESH:
        IdleRefresh(m->source(), static_cast<unsigned>(m->wParam()), static_cast<long>(m->lParam()));
        break;
    case ui::UWM_RUN_FINISHED:
        // Without a current screen the run's end is dropped, yet the message still counts as
        // handled.
        if (doc.Screen()) doc.OnRunFinished();
        break;
    // Texts travel as a pointer in lParam, so the sender must keep them alive until the handler
    // returns.
    case ui::UWM_POSITIONS_TEXT: doc.OnPositionsText(reinterpret_cast<const char*>(m->lParam())); break;
    case ui::UWM_EMUL_STATUS_TEXT:
        if (m->lParam()) doc.OnStatusText(static_cast<int>(m->wParam()), reinterpret_cast<const char*>(m->lParam()));
        break;
    case ui::UWM_PLACE_BAR:
        if (CEmulScrn* screen = doc.Screen()) screen->Layout();
        break;
    // Other messages go to the base class with their result untouched; the ones handled above
    // answer 0.
    default: return CEmulView::event(e);
    }
    m->setResult(0);
    return true;
}

}  // namespace emul
