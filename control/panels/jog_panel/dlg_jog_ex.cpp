/*
 * Adds value fields for the three speeds and two one-row grids to the base jog panel, and keeps
 * them in step with it. Each Select override lets the base act first, then reads the resulting
 * state back and recolours or hides the grids to match. The data exchange fills the value fields,
 * and the grid cells copy their text from them. The overrides use the grid pointers unchecked, so
 * they may run only once the constructor has made both grids; calls made from the base constructor
 * still reach the base versions.
 */
#include "control/panels/jog_panel/dlg_jog_ex.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "ui/controls/control_id.h"

namespace {

constexpr int kSpeedValues[] = {IDC_JOG_SLOW_VALUE, IDC_JOG_MEDIUM_VALUE, IDC_JOG_FAST_VALUE};
constexpr ColorRef kGridBack = rgb(247, 243, 233);
constexpr ColorRef kChosenBack = rgb(255, 255, 160);
constexpr int kJogExBackground = 275;
// Shown in the continuous cell of the step grid, lit or not.
constexpr const char* kContinuousChosen = "Cont *";
constexpr const char* kContinuous = "Cont";

// Gives an empty string when the owner has no line edit with this id, so the grid cell is left
// blank.
std::string text_of(const QWidget* owner, int id) {
    const auto* edit = ui::find_control_as<QLineEdit>(owner, id);
    return edit ? edit->text().toStdString() : std::string();
}

}  // namespace

CDlgJogEx::CDlgJogEx(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent, CJogMonitor* monitor)
    : CDlgJog(ctx, profile, parent, monitor, 154) {
    // The picture is drawn for a 1:1 screen only.
    const QScreen* screen = QGuiApplication::primaryScreen();
    SetBackground(screen && screen->devicePixelRatio() == 1.0 ? kJogExBackground : 0);
    for (int i = 0; i < 3; ++i) AddValueField(kSpeedValues[i], Speeds()[i], 7, i);
    auto* stepLabel = new QLabel("Step", this);
    ui::set_control_id(stepLabel, IDC_JOG_STEP_GRID_LABEL);
    Layout()->addWidget(stepLabel, 8, 0, 1, 4);
    stepGrid_ = MakeGrid(IDC_JOG_STEP_GRID, 4, 9);
    auto* speedLabel = new QLabel("Speed", this);
    ui::set_control_id(speedLabel, IDC_JOG_SPEED_GRID_LABEL);
    Layout()->addWidget(speedLabel, 10, 0, 1, 4);
    speedGrid_ = MakeGrid(IDC_JOG_SPEED_GRID, 3, 11);
    stepGrid_->SetTextMatrix(0, 3, kContinuous);
}

CVSFlexGrid* CDlgJogEx::MakeGrid(int id, int columns, int row) {
    auto* grid = new CVSFlexGrid(this);
    ui::set_control_id(grid, id);
    grid->SetRows(1);
    grid->SetCols(columns);
    grid->SetBackColor(kGridBack);
    // Equal columns over the grid's width, texts centred.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < columns; ++c) grid->SetColAlignment(c, GRID_ALIGN_CENTER);
    grid->setFixedHeight(grid->verticalHeader()->defaultSectionSize() + 4);
    Layout()->addWidget(grid, row, 0, 1, 4);
    return grid;
}

// Colouring goes through the selected cell, so each cell is selected in turn. With column 1 of 4,
// cells 0, 2 and 3 get the plain colour, cell 1 the chosen one, and the selection returns to 1. A
// column of -1 clears all the marks.
void CDlgJogEx::MarkColumn(CVSFlexGrid* grid, int column) {
    for (int c = 0; c < grid->GetCols(); ++c) {
        grid->Select(0, c);
        grid->SetCellBackColor(c == column ? kChosenBack : kGridBack);
    }
    if (column >= 0) grid->Select(0, column);
}

std::vector<int> CDlgJogEx::TranslatedControls() const {
    return {IDC_JOG_STYLE_LABEL, IDC_JOG_STEP_GRID_LABEL, IDC_JOG_SPEED_GRID_LABEL};
}

void CDlgJogEx::SelectStepMode(int mode, bool focus) {
    CDlgJog::SelectStepMode(mode, focus);
    // The mode number doubles as the grid column, and is read back because the base decides which
    // mode holds.
    stepColumn_ = StepMode();
    MarkColumn(stepGrid_, stepColumn_);
    stepGrid_->SetTextMatrix(0, 3, stepColumn_ == STEP_CONTINUOUS ? kContinuousChosen : kContinuous);
}

void CDlgJogEx::SelectSpeed(int index) {
    CDlgJog::SelectSpeed(index);
    speedColumn_ = SpeedIndex();
    MarkColumn(speedGrid_, speedColumn_);
}

void CDlgJogEx::SelectJogStyle(int style) {
    CDlgJog::SelectJogStyle(style);
    // Any style but the wheel counts as keypad, including -1 while none is chosen.
    const bool keypad = JogStyle() != JOG_STYLE_WHEEL;
    for (int id : {IDC_JOG_STEP_GRID, IDC_JOG_SPEED_GRID, IDC_JOG_STEP_GRID_LABEL, IDC_JOG_SPEED_GRID_LABEL})
        ui::find_control(this, id)->setVisible(keypad);
}

void CDlgJogEx::DoDataExchange(DataExchange& dx) {
    CDlgJog::DoDataExchange(dx);
    // The fields exchange with a fresh copy, so this step leaves the base's speeds unchanged.
    speedValues_ = Speeds();
    for (int i = 0; i < 3; ++i) DDX_Field(dx, kSpeedValues[i], speedValues_[i]);
    if (dx.saving) return;
    // Must follow both exchanges, since the cells take the fields' formatted text. Column 3 of the
    // step grid belongs to SelectStepMode.
    for (int i = 0; i < 3; ++i) {
        stepGrid_->SetTextMatrix(0, i, text_of(this, kJogStepValues[i]));
        speedGrid_->SetTextMatrix(0, i, text_of(this, kSpeedValues[i]));
    }
}
