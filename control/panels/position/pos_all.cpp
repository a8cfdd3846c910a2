/*
 * Shows the axis positions in a grid with a title row, one row per axis and a column per kind of
 * position, and hosts that table in a docking bar. Texts come in through SetAxisRow or ApplyRows
 * and are kept in the grid's cells. When UWM_POSITIONS_TEXT arrives, the cells are read back into
 * a block of fixed slots and sent to the screen that asked. Each resize fits columns, rows and
 * font again.
 */
#include "control/panels/position/pos_all.h"

#include <QEvent>
#include <QFontMetricsF>
#include <algorithm>
#include <cstring>

#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

const char* const kTitles[kPosColumns] = {"Absolute", "Relative", "Machine", "Dist to go"};
const ColorRef kCellBack = rgb(247, 243, 233);
const ColorRef kColumnColours[kPosColumns] = {rgb(128, 0, 0), rgb(60, 60, 60), rgb(60, 60, 60), rgb(0, 100, 100)};

}  // namespace

// The axis count is held between 1 and kPosAxes, so the grid has at least one axis row and no more
// than a PositionsBlock has room for.
CWndPosAll::CWndPosAll(int axisCount, QWidget* parent)
    : QWidget(parent), grid_(new CVSFlexGrid(this)), axisCount_(std::clamp(axisCount, 1, kPosAxes)) {
    grid_->setProperty("controlId", IDC_POSITIONS_GRID);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    grid_->setFont(fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitGrid();
    resize(360, 24 * (axisCount_ + 1));
}

void CWndPosAll::InitGrid() {
    grid_->SetRows(axisCount_ + 1);
    grid_->SetCols(kPosColumns);
    grid_->SetBool88(true);
    grid_->SetLong12(kPosColumns);
    for (int c = 0; c < kPosColumns; ++c) grid_->SetColAlignment(c, GRID_ALIGN_RIGHT_CENTER);
    for (int r = 1; r <= axisCount_; ++r) {
        for (int c = 0; c < kPosColumns; ++c) {
            // The colour calls take no position and act on the selected cell, so each cell is
            // selected first.
            grid_->Select(r, c);
            grid_->SetCellBackColor(kCellBack);
            grid_->SetCellForeColor(kColumnColours[c]);
        }
    }
    shell::INIFile ini;
    const bool translate = ini.SetSection("DlgPositionsAll");
    for (int c = 0; c < kPosColumns; ++c) {
        std::string title = kTitles[c];
        if (translate) ini.Translate(title);
        grid_->SetTextMatrix(0, c, title);
    }
    FitGrid();
}

void CWndPosAll::FitGrid() {
    grid_->setGeometry(rect());
    const long width = grid_->GetClientWidth();
    const long height = grid_->GetClientHeight();
    const long cols = grid_->GetCols();
    const long rows = grid_->GetRows();
    if (cols <= 0 || rows <= 0) return;
    const double colWidth = static_cast<double>(width) / cols;
    const double rowHeight = static_cast<double>(height) / rows;
    if (colWidth <= 0 || rowHeight <= 0) return;
    // Widths are cut to whole pixels. A client width of 362 gives 90.5 per column: three columns
    // of 90, and 362 - 270 = 92 for the last.
    for (long c = 0; c + 1 < cols; ++c) grid_->SetColWidth(c, static_cast<long>(colWidth));
    // The last column takes what is left: never wider than the bar shows.
    grid_->SetColWidth(cols - 1, width - (cols - 1) * static_cast<long>(colWidth));
    for (long r = 0; r < rows; ++r) grid_->SetRowHeight(r, static_cast<long>(rowHeight));
    // The grid's font follows its row height, and a cell's twelve characters
    // must fit across its column: measured with the font itself, less the
    // cell's margins, so that a narrow bar never cuts the last column.
    constexpr double kMinPoints = 6.0, kPointStep = 0.5, kCellMargins = 8.0;
    const QString widest(kGridCellChars + 1, QLatin1Char('0'));
    QFont font = grid_->font();
    double points = std::max(kMinPoints, rowHeight * 0.45);
    // A row height of 24 starts at 10.8 points and goes down in half points until the sample fits.
    // If nothing fits, the loop leaves at 5.8 and the final max raises that to 6, so very narrow
    // columns may still cut text.
    for (; points > kMinPoints; points -= kPointStep) {
        font.setPointSizeF(points);
        if (QFontMetricsF(font).horizontalAdvance(widest) <= colWidth - kCellMargins) break;
    }
    grid_->SetFontSize(static_cast<float>(std::max(kMinPoints, points)));
}

void CWndPosAll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitGrid();
}

void CWndPosAll::SetAxisRow(int axis, const std::array<std::string, kPosColumns>& texts) {
    // An axis the table does not show is ignored. Row 0 holds the titles, so axis 0 goes to row 1.
    if (axis < 0 || axis >= axisCount_) return;
    for (int c = 0; c < kPosColumns; ++c) grid_->SetTextMatrix(axis + 1, c, texts[c].substr(0, kGridCellChars));
}

void CWndPosAll::ApplyRows(const TableUpdate& rows) {
    for (const TableRowUpdate& row : rows) SetAxisRow(row.axis, row.cells);
}

PositionsBlock CWndPosAll::PositionsTextBlock() const {
    // The block starts zeroed, so a text shorter than its slot is followed by zero bytes. Slots
    // run row by row: row 2, column 1 is slot 1 * kPosColumns + 1. The cut to kGridCellChars keeps
    // a long text out of the next slot, provided that limit stays below kPosSlot.
    PositionsBlock block{};
    for (long r = 1; r < grid_->GetRows() && r <= kPosAxes; ++r) {
        for (int c = 0; c < kPosColumns; ++c) {
            const std::string text = grid_->GetTextMatrix(r, c).substr(0, kGridCellChars);
            std::memcpy(&block[static_cast<std::size_t>(((r - 1) * kPosColumns + c) * kPosSlot)], text.data(),
                        text.size());
        }
    }
    return block;
}

int CWndPosAll::OnPositionsText(QObject* emulationScreen) {
    if (!emulationScreen) return 0;
    const PositionsBlock block = PositionsTextBlock();
    // The message carries a pointer to this local block, valid only until the method returns, so a
    // receiver that needs the texts longer must copy them.
    ui::send_window_message(emulationScreen, ui::UWM_POSITIONS_TEXT, 0, reinterpret_cast<ui::LParam>(block.data()),
                            this);
    return 0;
}

bool CWndPosAll::event(QEvent* event) {
    if (auto* m = ui::WindowMessage::from(event); m && m->message() == ui::UWM_POSITIONS_TEXT) {
        // The frame asks on behalf of the emulated control that just opened;
        // its screen is named as the source of the message.
        m->setResult(OnPositionsText(m->source()));
        return true;
    }
    return QWidget::event(event);
}

int CPosBar::CreateInFrame(int axisCount) {
    auto* table = new CWndPosAll(axisCount);
    if (!CreateBar(table, BAR_ALL_POSITIONS, 1)) {
        // The table was created without a parent, so nothing else would delete it when the bar
        // cannot be made.
        delete table;
        return 0;
    }
    table_ = table;
    SetCaption("Actual Position");
    return 1;
}
