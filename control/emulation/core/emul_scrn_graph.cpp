/*
 * Runs the graphic pages: a parameter form, path pages that share the data area with the verify
 * view, and a solid page. Soft keys go through OnSoftKey to Change, which stores chapter and level
 * in the document and redraws everything through Activate. The drawing parameters live in the
 * document's m_graph; ShowGraphics pushes them into the view and the profile, while Layout and
 * RunVerifySetup take the view's scale back. Starting and stopping is done by sending panel keys
 * to the document, not by driving the run directly. On the lathe the parameter and solid pages are
 * replaced by the path page.
 */
#include "control/emulation/core/emul_scrn_graph.h"

#include <cmath>
#include <cstdio>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_graph_geometry.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/emulation/core/emul_main_window.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/expression.h"
#include "platform/profile/profile_file.h"

namespace emul {
namespace {

// Must equal the id that DrawPages gives the AXIS cell, since OnInput and OnEditKey use it to pick
// whole-number handling.
constexpr int kAxisId = 1;
constexpr int kParamRows = 11, kParamCols = 6;
// Indexed by the axis number from the AXIS field. ShowAxisPicture checks against kGraphMaxAxis
// first, so that limit may not grow beyond 3 without new names here.
const char* const kPlaneNames[4] = {"XY", "XZ", "YZ", "XYZ"};

}  // namespace

CEmulScrnGraph::CEmulScrnGraph(CEmulDoc& doc) : CEmulScrn(doc) {
    // The index is screen x 100 + chapter x 10 + page: 620 is screen 6, chapter 2 (CHAPTER_SCALE),
    // page 0. The base constructor must already have made m_titles long enough, as these
    // assignments do not grow it.
    m_titles[600] = "GRAPHIC PATH (PARAMETER)";
    m_titles[610] = "GRAPHIC PATH (EXECUTION)";
    m_titles[620] = "GRAPHIC PATH (SCALE)";
    m_titles[630] = "GRAPHIC PATH (POSITION)";
    m_titles[640] = " SOLID GRAPHIC";
    m_pMain = m_pView ? m_pView->MainWindow() : nullptr;
    // The lathe draws no parameter page and no solid: it opens on the path.
    int& chapter = m_pDoc.m_nChapter[SCREEN_GRAPH];
    // The chapter is remembered in the document and outlives the screen, so a stored parameter or
    // solid chapter has to be corrected here before the first Activate.
    if (is_lathe_emulation() && (chapter == CHAPTER_PARAM || chapter == CHAPTER_SOLID)) chapter = CHAPTER_EXEC;
}

CEmulScrnGraph::~CEmulScrnGraph() {
    if (m_pMain) m_pMain->ReturnBarsToDocks();
}

// True only for a run that is not a verify run. Start, Hold and Erase use it to send cycle stop
// instead of their usual action; without a context it is false.
bool CEmulScrnGraph::RealRunActive() const {
    const ControlContext* ctx = m_pDoc.m_pContext;
    return ctx && ctx->HasRunFlags(RUN_RUNNING) && !ctx->HasRunFlags(RUN_VERIFY);
}

void CEmulScrnGraph::DrawBody(bool toFirst) {
    CEmulScrn::DrawBody(toFirst);
    DrawPages();
}

// Shapes and fills the data grid for the current chapter. The parameter page gets a fixed 11 x 6
// form with four input cells; the path pages get rows that depend on the axis count. The solid
// page leaves the grid as the base drew it.
void CEmulScrnGraph::DrawPages() {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int chapter = GetChapter();
    if (chapter == CHAPTER_SOLID) return;
    grid.SetMergeCells(true);
    if (chapter == CHAPTER_PARAM) {
        grid.SetRows(kParamRows);
        grid.SetCols(kParamCols);
        for (int row = 0; row < kParamRows; ++row) grid.SetMergeRow(row, true);
        grid.SetForeColour(ColourOf(2));
        grid.SetSelectionColours(ColourOf(4), ColourOf(0));
        // The same text goes into each column so that the merged row can show it as one line; the
        // labels below are doubled in columns 0 and 1 for the same reason.
        for (int col = 0; col < kParamCols; ++col) grid.SetText(1, col, "(XY=0, XZ=1, YZ=2, XYZ=3)");
        const std::pair<int, const char*> labels[] = {
            {0, "AXIS"}, {2, "ANGLE"}, {3, "  ROTATION"}, {4, "  TILTING"}, {5, "SCALE"}};
        for (const auto& [row, text] : labels) {
            grid.SetText(row, 0, text);
            grid.SetText(row, 1, text);
        }
        grid.SetText(0, 2, "P=");
        grid.SetText(3, 2, "A=");
        grid.SetText(4, 2, "A=");
        grid.SetText(5, 2, "K=");
        for (int row = 0; row < kParamRows; ++row)
            for (int col : {1, 3, 5}) grid.SetCellFore(row, col, ColourOf(1));
        grid.SetColAlignment(2, ALIGN_CENTRE);
        grid.SetColAlignment(4, ALIGN_CENTRE);
        // Fills the input cells from the document before the ids are set and the AXIS cell is
        // selected.
        ExchangeParameters(false);
        // These ids mark the input fields: OnInput and OnEditKey ignore a cell with id 0, and the
        // page keys jump to ids 1 and 4, the first and last field.
        grid.SetCellId(0, 3, 1);
        grid.SetCellId(3, 3, 2);
        grid.SetCellId(4, 3, 3);
        grid.SetCellId(5, 3, 4);
        grid.Select(0, 3, 0, 3);
        return;
    }
    // One row per axis, then the plane name in row m_nAxes and the scale in row m_nAxes + 2. With
    // 3 axes that is positions in rows 0 to 2, the name in row 3 and the scale in row 5.
    grid.SetRows(m_nAxes + 3);
    grid.SetCols(3);
    for (int row = 0; row < m_nAxes + 3; ++row) grid.SetMergeRow(row, true);
    for (int col = 0; col < 3; ++col) grid.SetColAlignment(col, ALIGN_CENTRE);
    ShowAxisPicture();
}

// The plane's picture stands for the drawing plane; here its name.
void CEmulScrnGraph::ShowAxisPicture() {
    const int chapter = GetChapter();
    if (!m_pDataGrid || chapter < CHAPTER_EXEC || chapter > CHAPTER_POS) return;
    const int axis = m_pDoc.m_graph.axis;
    // An axis number outside the table shows as a blank instead of indexing past the names.
    const char* name = axis >= 0 && axis <= kGraphMaxAxis ? kPlaneNames[axis] : " ";
    if (is_lathe_emulation()) name = "ZX";  // the turning view's one plane
    for (int col = 0; col < 3; ++col) m_pDataGrid->SetText(m_nAxes, col, name);
}

// Reading takes all four cells, not just the edited one, and then moves the cursor, so callers
// must write the selected cell before they call this.
void CEmulScrnGraph::ExchangeParameters(bool read) {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    GraphSettings& g = m_pDoc.m_graph;
    if (read) {
        double k = g.scale / kGraphScaleUnit;
        ReadCellInt(grid, 0, 3, g.axis);
        ReadCellValue(grid, 3, 3, g.rotation, false);
        ReadCellValue(grid, 4, 3, g.tilting, false);
        // The cell holds the factor K while the document holds K times kGraphScaleUnit. The scale
        // is replaced only when the cell could be read.
        if (ReadCellValue(grid, 5, 3, k, false)) g.scale = k * kGraphScaleUnit;
        OnCursorKey(kKeyCursorDown);
        return;
    }
    WriteCellInt(grid, 0, 3, g.axis);
    WriteCellValue(grid, 3, 3, g.rotation, false, 2);
    WriteCellValue(grid, 4, 3, g.tilting, false, 2);
    WriteCellValue(grid, 5, 3, g.scale / kGraphScaleUnit, false, 2);
}

void CEmulScrnGraph::WriteScaleRow() {
    // The scale row exists only after DrawPages has given the grid its path page rows.
    if (!m_pDataGrid || m_pDataGrid->Rows() < m_nAxes + 3) return;
    for (int col = 0; col < 3; ++col)
        WriteCellValue(*m_pDataGrid, m_nAxes + 2, col, m_pDoc.m_graph.scale / kGraphScaleUnit, false, 2);
}

void CEmulScrnGraph::WriteColours() {
    const std::string& profile = m_pDoc.m_paths.profile;
    if (profile.empty()) return;
    platform::ProfileFile file(profile.c_str());
    const char* section = "EmulVerifyCLine";
    file.WriteInt(section, "ToolColor", kGraphToolColor);
    file.WriteInt(section, "LinearColor", kGraphLinearColor);
    file.WriteInt(section, "RapidColor", kGraphRapidColor);
    file.WriteInt(section, "StockColor", kGraphStockColor);
    file.WriteInt(section, "BkColor", static_cast<long>(ColourOf(0)));
}

// Configures the verify view for the chapter and shows its bar, or hides the bar on the parameter
// page. The mill passes its settings through the profile: they are set on the view, saved, and
// loaded again.
void CEmulScrnGraph::ShowGraphics() {
    if (is_lathe_emulation()) {
        // The turning verification, black and at full speed; none of the
        // mill's centre-line view settings.
        const bool shown = GetChapter() != CHAPTER_PARAM;
        if (shown && lathe_emulation().darkenTurnVerify) lathe_emulation().darkenTurnVerify();
        if (m_pMain) m_pMain->ShowVerifyBar(shown);
        return;
    }
    if (!m_pMain) return;
    const int chapter = GetChapter();
    if (chapter == CHAPTER_PARAM) {
        m_pMain->ShowVerifyBar(false);
        return;
    }
    VerifyGeometry view = m_pMain->ViewGeometry();
    // The player type is 1 for the solid and 2 for the paths only while the settings are saved.
    // The main window's own value is put back before the load.
    const int remembered = view.playerType;
    view.playerType = chapter == CHAPTER_SOLID ? 1 : 2;
    if (chapter != CHAPTER_SOLID) {
        const GraphSettings& g = m_pDoc.m_graph;
        const ViewAngles angles = graph_view_angles(g.axis, g.rotation, g.tilting);
        view.theta = angles.rotation;
        view.phi = angles.tilt;
        view.scale = g.scale;
        // The solid page skips this block, so it keeps the view's angles and scale and has no
        // scale row to write.
        WriteScaleRow();
    }
    m_pMain->SetViewGeometry(view);
    m_pDoc.SerializeGraphSettings(true);
    ExchangeVerifySettings(true);
    // Must stay between the save and the load: the colours go straight into the profile, and the
    // load that follows is what can bring them to the view.
    WriteColours();
    view.playerType = remembered;
    m_pMain->SetViewGeometry(view);
    ExchangeVerifySettings(false);
    m_pMain->ShowVerifyBar(true);
}

void CEmulScrnGraph::ExchangeVerifySettings(bool save) {
    if (!m_pMain) return;
    if (save)
        m_pMain->SaveEmulVerifySections();
    else
        m_pMain->LoadEmulVerifySections();
}

void CEmulScrnGraph::FormatKeyInLine() {
    CEmulScrn::FormatKeyInLine();
    // The base draws the line closed; the parameter page takes input at once, so its prompt is
    // opened again.
    if (GetChapter() == CHAPTER_PARAM) DrawKeyInLine();
}

void CEmulScrnGraph::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    // Writes from column 1 on; column 0 is left as the base drew it, and key 0 leads back to level
    // 0 in OnSoftKey.
    auto labels = [&keys](std::initializer_list<const char*> texts) {
        int col = 1;
        for (const char* text : texts) keys.SetText(0, col++, text);
    };
    if (level == 0 && chapter == CHAPTER_SOLID) {
        keys.SetText(0, 1, "3DVIEW");
        keys.SetText(0, 5, "");
        keys.SetText(0, 6, ">");
        keys.Select(0, 1, 0, 1);
    } else if (level == 0) {
        labels({"PARAM", "EXEC", "SCALE", "POS"});
        keys.SetText(0, 6, ">");
        // Key 5 opens level 1 only on the EXEC and SCALE pages, so its label is cleared on the
        // other two.
        if (chapter == CHAPTER_PARAM || chapter == CHAPTER_POS) keys.SetText(0, 5, "");
        // Columns follow the chapter order: CHAPTER_SCALE is 2, so column 3 is selected. OnSoftKey
        // relies on the same order when it turns key 3 into chapter 2.
        keys.Select(0, chapter + 1, 0, chapter + 1);
    } else if (level == 1 && chapter == CHAPTER_EXEC) {
        labels({"EXEC", "START", "STOP", "RESET", "DELETE"});
    } else if (level == 1 && chapter == CHAPTER_SCALE) {
        // The pan keys' pictures, as arrows.
        labels({"EXEC", "<-", "->", "UP", "DOWN"});
    }
}

void CEmulScrnGraph::Activate() {
    // Twice: the second pass lays out what the first one showed.
    for (int pass = 0; pass < 2; ++pass) {
        DrawTitle();
        // Has to precede ShowGraphics and Layout: it creates the rows that WriteScaleRow checks
        // for and that Layout sizes.
        DrawBody(true);
        ShowGraphics();
        FormatInfoLine();
        FormatKeyInLine();
        DrawModeLine();
        DrawSoftKeys();
        ShowPositions();
        Layout();
    }
}

// Computes where a pane control lies in the main window's coordinates: the controls are stacked
// within the pane, then shifted by the pane's own position. Needs both the pane and the main
// window; Layout's check of m_pMain covers both, as it is only obtained through m_pView.
PaneRect CEmulScrnGraph::ControlRect(PaneControl control) const {
    StackInput in;
    for (int c = 0; c < CTRL_COUNT; ++c) in.initial[c] = m_pView->InitialRect(static_cast<PaneControl>(c));
    in.width = m_pView->Width();
    in.height = m_pView->Height();
    in.initialHeight = m_pView->InitialHeight();
    in.screen = GetScreen();
    in.mode = GetMode();
    in.chapter = GetChapter();
    PaneRect rect = stack_pane_controls(in)[control];
    const PaneRect pane = m_pMain->ScreenPaneRect();
    rect.x += pane.x;
    rect.y += pane.y;
    return rect;
}

void CEmulScrnGraph::Layout() {
    if (!m_pMain || !m_pMain->EmulationFrameOpen()) return;
    CEmulScrn::Layout();
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int w = grid.ClientWidth(), h = grid.ClientHeight();
    const int chapter = GetChapter();
    if (chapter == CHAPTER_PARAM) {
        const int c = w / kParamCols;
        // Even columns get half a share and odd ones one and a half: with w = 420, c is 70 and the
        // widths alternate 35 and 105, which again add up to 420.
        for (int col = 0; col < kParamCols; ++col) grid.SetColWidth(col, col % 2 ? c / 2 + c : c / 2);
        int rowHeight = h / kParamRows - 4;
        // Limits the row height to 1/21 of the width so the text fits across. With w = 420 and h =
        // 330 the height starts at 330 / 11 - 4 = 26; 420 / 26 gives 16, so it drops to 420 / 21 =
        // 20.
        if (rowHeight > 0 && w / rowHeight < 21) rowHeight = w / 21;
        if (rowHeight <= 0) return;
        for (int row = 0; row < kParamRows; ++row) grid.SetRowHeight(row, rowHeight);
        grid.SetFont(static_cast<float>(rowHeight / 24.0), false);
        return;
    }
    const PaneRect data = ControlRect(CTRL_DATA);
    if (chapter == CHAPTER_SOLID) {
        if (!is_lathe_emulation()) m_pMain->Place(PART_VERIFY_BAR, data);
        return;
    }
    const GraphPageLayout page = graph_page_layout(w, h, m_nAxes, m_pMain->PixelsPerInchY());
    if (page.pictureColumn > 0) {
        grid.SetColWidth(0, page.sideColumn);
        grid.SetColWidth(1, page.pictureColumn);
        grid.SetColWidth(2, page.sideColumn);
    }
    for (int row = 0; row < m_nAxes + 3; ++row) grid.SetRowHeight(row, page.rows[row]);
    if (page.font > 0) grid.SetFont(static_cast<float>(page.font), false);
    const PaneRect keyIn = ControlRect(CTRL_KEYIN);
    // The view starts at the key-in line's left edge and takes the width the data grid leaves
    // over: a 600 wide line and a 200 wide grid give a 400 wide view.
    m_pMain->Place(PART_VERIFY_BAR, {keyIn.x, data.y, keyIn.width - data.width, data.height});
    if (is_lathe_emulation()) return;  // the turning view keeps no scale
    // Taken back after placing the bar, so the document and the scale row show the scale the view
    // really has.
    m_pDoc.m_graph.scale = m_pMain->ViewGeometry().scale;
    WriteScaleRow();
}

// Fills the axis rows of the EXEC page: the document's position texts during a verify run,
// otherwise fixed zeros in the current unit.
void CEmulScrnGraph::ShowPositions() {
    if (GetChapter() != CHAPTER_EXEC || !m_pDataGrid || m_pDataGrid->Rows() < m_nAxes) return;
    EmulGrid& grid = *m_pDataGrid;
    const ControlContext* ctx = m_pDoc.m_pContext;
    if (ctx && ctx->HasRunFlags(RUN_VERIFY)) {
        for (int axis = 0; axis < m_nAxes; ++axis) {
            std::string text = m_pDoc.m_positionTexts[axis];
            // Blanks the character after the first one in a local copy; the document's text stays
            // as it is.
            if (text.size() > 1) text[1] = ' ';
            for (int col = 0; col < 3; ++col)
                if (grid.Text(axis, col) != text) grid.SetText(axis, col, text);
        }
        return;
    }
    const char* zero = Metric() ? "   0.000 mm" : "  0.0000 in";
    const char* letters[3] = {"X", "Y", "Z"};
    if (is_lathe_emulation()) letters[0] = "Z", letters[1] = "X";
    // The third row is written only with more than two axes; on a two-axis lathe just Z and X
    // appear.
    for (int axis = 0; axis < 3 && (axis < 2 || m_nAxes > 2); ++axis)
        for (int col = 0; col < 3; ++col) grid.SetText(axis, col, std::string(letters[axis]) + zero);
}

// The single way to switch page or soft key level. Both are stored before Activate, because the
// redraw picks its content by them.
void CEmulScrnGraph::Change(int chapter, int level) {
    if (is_lathe_emulation() && (chapter == CHAPTER_PARAM || chapter == CHAPTER_SOLID)) chapter = CHAPTER_EXEC;
    m_pDoc.m_nChapter[GetScreen()] = chapter;
    m_pDoc.m_nSoftKeyLevel = level;
    Activate();
}

void CEmulScrnGraph::OnSoftKey(int index) {
    const int level = GetSoftKeyLevel(), chapter = GetChapter();
    if (level == 0) {
        if (chapter == CHAPTER_SOLID) {
            if (index == 6) Change(CHAPTER_PARAM, 0);
            return;
        }
        // Keys 1 to 4 map to chapters 0 to 3. Each test below looks at a different key, so one
        // press causes at most one change.
        if (index >= 1 && index <= 4) Change(index - 1, 0);
        if (index == 5 && (chapter == CHAPTER_EXEC || chapter == CHAPTER_SCALE)) Change(chapter, 1);
        if (index == 6) Change(CHAPTER_SOLID, 0);
        return;
    }
    if (index == 0) {
        Change(chapter, 0);
        return;
    }
    if (chapter == CHAPTER_EXEC) {
        switch (index) {
        case 1: SetupAndStart(); break;
        case 2: Start(); break;
        case 3: Hold(); break;
        case 4: Stop(); break;
        case 5: Erase(); break;
        default: break;
        }
    } else if (chapter == CHAPTER_SCALE) {
        if (index == 1) Change(CHAPTER_EXEC, 0);
        // The turning view is not shifted from here.
        if (index >= 2 && index <= 5 && !is_lathe_emulation()) PanView(index - 1);
    }
}

void CEmulScrnGraph::OnPageKey(int keyId) {
    if (GetChapter() != CHAPTER_PARAM || !m_pDataGrid) return;
    if (keyId == kKeyPageUp) SelectCellById(*m_pDataGrid, 1);
    if (keyId == kKeyPageDown) SelectCellById(*m_pDataGrid, 4);
}

void CEmulScrnGraph::OnCursorKey(int keyId) {
    if (GetChapter() != CHAPTER_PARAM || !m_pDataGrid) return;
    const bool forward = keyId == kKeyCursorDown || keyId == kKeyCursorRight;
    if (!forward && keyId != kKeyCursorUp && keyId != kKeyCursorLeft) return;
    int row = 0, col = 0;
    if (FindNextCell(*m_pDataGrid, row, col, forward)) m_pDataGrid->Select(row, col, row, col);
}

void CEmulScrnGraph::OnKeyIn(char c) {
    // At level 1 the letters M and P zoom out and in and never reach the key-in line; at level 0
    // they are typed normally.
    if (GetSoftKeyLevel() == 1 && (c == 'M' || c == 'P')) {
        // Swallowed on the lathe: its turning view has no zoom here.
        if (!is_lathe_emulation()) ZoomBy(c == 'M' ? kGraphZoomOut : kGraphZoomIn);
        return;
    }
    CEmulScrn::OnKeyIn(c);
}

// Evaluates the key-in as an expression and stores it in the selected field. On an error the
// key-in text and the field are both left alone.
void CEmulScrnGraph::OnInput() {
    if (GetChapter() != CHAPTER_PARAM || m_pDoc.m_strKeyIn.empty() || !m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int id = GetSelectedCellId(grid);
    if (id == 0) return;
    int error = 0;
    const double value = evaluate_expression(m_pDoc.m_strKeyIn, error);
    if (id == kAxisId) {
        // Truncates towards zero before the range check: 2.9 becomes 2, and -0.5 becomes 0 and is
        // accepted. Checking as a double keeps a huge value from reaching the int conversion.
        const double axis = std::trunc(value);
        if (error || axis < 0 || axis > kGraphMaxAxis) {
            ShowError(1);
            return;
        }
        WriteSelectedCellInt(grid, static_cast<int>(axis));
    } else {
        if (error) {
            ShowError(1);
            return;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        WriteSelectedCellText(grid, text);
    }
    ExchangeParameters(true);
    ClearKeyIn();
}

void CEmulScrnGraph::OnEditKey(int keyId) {
    // Resets the selected field to zero, but only while nothing is typed in the key-in line.
    if (keyId != kKeyDelete || GetChapter() != CHAPTER_PARAM || !m_pDoc.m_strKeyIn.empty() || !m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int id = GetSelectedCellId(grid);
    if (id == 0) return;
    if (id == kAxisId)
        WriteSelectedCellInt(grid, 0);
    else
        WriteSelectedCellText(grid, "0.00");
    ExchangeParameters(true);
}

void CEmulScrnGraph::RunVerifySetup() {
    if (!m_pMain) return;
    m_pMain->SizeVerifyView();
    m_pMain->RunVerifySetup();
    // Must come before ShowGraphics, which writes the document's scale into the view and would
    // otherwise undo the scale that the setup left there.
    m_pDoc.m_graph.scale = m_pMain->ViewGeometry().scale;
    ShowGraphics();
}

void CEmulScrnGraph::Key(int keyId) { m_pDoc.OnPanelKey(keyId, 0); }

void CEmulScrnGraph::SetupAndStart() {
    RunVerifySetup();
    Start();
}

void CEmulScrnGraph::Start() { Key(RealRunActive() ? kKeyCycleStop : kKeyCycleStart); }

void CEmulScrnGraph::Hold() { Key(RealRunActive() ? kKeyCycleStop : kKeyCyclePause); }

void CEmulScrnGraph::Stop() {
    Key(kKeyCycleStop);
    // Returns to block 0 after the stop, with the move forced.
    SetCurrentBlock(0, true);
}

// A real run is stopped and its stock not reset; otherwise the stock is reset. The view is set up
// anew in both cases.
void CEmulScrnGraph::Erase() {
    if (RealRunActive())
        Key(kKeyCycleStop);
    else if (m_pMain)
        m_pMain->ResetStock();
    RunVerifySetup();
}

void CEmulScrnGraph::PanView(int direction) {
    // The range check guards the step table, which is indexed by direction - 1: direction 1 takes
    // the first entry and moves the origin by -kGraphPanStep in its first coordinate.
    if (!m_pMain || direction < 1 || direction > 4) return;
    VerifyGeometry view = m_pMain->ViewGeometry();
    const double step[4][2] = {{-kGraphPanStep, 0}, {kGraphPanStep, 0}, {0, kGraphPanStep}, {0, -kGraphPanStep}};
    view.origin[0] += step[direction - 1][0];
    view.origin[1] += step[direction - 1][1];
    m_pMain->SetViewGeometry(view);
    m_pMain->RequestReplay();
}

void CEmulScrnGraph::ZoomBy(double factor) {
    // The factor multiplies the stored scale, so repeated presses add up; ShowGraphics then
    // carries the result to the view and the scale row.
    m_pDoc.m_graph.scale *= factor;
    ShowGraphics();
}

}  // namespace emul
