/*
 * Lets the operator record which tool sits in each station and which one is in the spindle, and
 * shows a wait that ends by itself. The dialogs change only their own members; the caller reads
 * these after Accepted and passes them to the changer. Both tool dialogs fill their combo boxes
 * through fill_station_tools, whose item data carries the tool number. In the configuration
 * dialog, choosing a station refills the combo box, and the two check boxes together express the
 * single value currentStation.
 */
#include "control/tooling/ui/atc_station_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/services/common/message_box.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/bmp_atc.h"
#include "control/tooling/ui/station_listbox.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace {

QHBoxLayout* ok_cancel(QWidget* parent, const char* cancelText = "Cancel") {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ui::make_control<QPushButton>(parent, "OK", 1));
    row->addWidget(ui::make_control<QPushButton>(parent, cancelText, 2));
    return row;
}

}  // namespace

QIcon station_icon(int tool) {
    QPixmap pixmap(kAtcImageWidth, kAtcImageHeight);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    CBmpATC::Draw(p, {0, 0}, tool ? ATC_IMG_STATION_TOOL : ATC_IMG_STATION_EMPTY);
    if (tool) draw_tool_number(p, {0, 0}, tool);
    return QIcon(pixmap);
}

// The empty item always has index 0, so an index above 0 means a real tool. If selectedTool is
// undefined or belongs to another station, the empty item stays current.
void fill_station_tools(QComboBox* combo, int station, int selectedTool) {
    combo->clear();
    combo->setIconSize(QSize(kAtcImageWidth, kAtcImageHeight));
    combo->addItem(station_icon(0), "", 0);
    const auto library = app_tool_library();
    for (int tool = 1; library && tool < library->ToolCount(); ++tool) {
        // Stations count from 0 here but from 1 in the library: station 2 lists the tools whose
        // Station is 3. Tool 0, the reference tool, is left out by starting at 1.
        if (!library->IsToolDefined(tool) || library->GetTool(tool).Station != station + 1) continue;
        combo->addItem(station_icon(tool), QString::number(tool), tool);
        if (tool == selectedTool) combo->setCurrentIndex(combo->count() - 1);
    }
}

// ---- 181 -----------------------------------------------------------------------------

CDlgATCCfg::CDlgATCCfg(std::vector<int> tools, int current, bool noColletSensor, QWidget* parent)
    : CDlgBase(kTemplateId, parent),
      stationTools(std::move(tools)),
      currentStation(current + 1),
      noSensor_(noColletSensor) {
    // The initializers have already moved the station to counting from 1, so -1 (none) is now 0;
    // accept turns it back.
    setWindowTitle("Configure ATC");
    list_ = new CStationListbox(this);
    ui::set_control_id(list_, 1382);
    list_->setIconSize(QSize(kAtcImageWidth, kAtcImageHeight));
    for (std::size_t i = 0; i < stationTools.size(); ++i)
        list_->addItem(new QListWidgetItem(station_icon(stationTools[i]), QString::number(i + 1)));
    list_->UpdateItemHeight();
    combo_ = new QComboBox(this);
    ui::set_control_id(combo_, 1385);
    inSpindle_ = new QCheckBox("This Tool is in the Spindle", this);
    ui::set_control_id(inSpindle_, 1383);
    // One check box serves both cases: its label and control id depend on whether the collet has a
    // sensor.
    noTool_ = new QCheckBox(noSensor_ ? "Spindle is &Empty" : "Tool &Plug In Use", this);
    ui::set_control_id(noTool_, noSensor_ ? 1386 : 1384);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(list_);
    auto* right = new QVBoxLayout;
    right->addWidget(combo_);
    right->addWidget(inSpindle_);
    right->addWidget(noTool_);
    if (noSensor_) {
        auto* note = new QLabel("You MUST select this if the spindle is empty.", this);
        ui::set_control_id(note, 4000);
        right->addWidget(note);
    }
    right->addStretch(1);
    row->addLayout(right);
    layout->addLayout(row);
    auto* buttons = ok_cancel(this);
    buttons->insertWidget(0, ui::make_control<QPushButton>(this, "&Help", 1280));
    layout->addLayout(buttons);
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { SelectStation(row); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DeclareInSpindle(); });
    // activated and clicked are emitted for the operator's actions, not for setCurrentIndex or
    // setChecked. The handlers can therefore set these controls without calling one another.
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { ChooseTool(index); });
    QObject::connect(noTool_, &QCheckBox::clicked, this, [this] { DeclareEmpty(); });
    QObject::connect(inSpindle_, &QCheckBox::clicked, this, [this] { DeclareInSpindle(); });
    list_->setCurrentRow(currentStation > 0 ? currentStation - 1 : 0);
    // Called directly as well, so the combo box is filled even if setCurrentRow emitted no signal.
    // With an empty list the row is -1 and the call returns at once.
    SelectStation(list_->currentRow());
    if (currentStation == 0) noTool_->setChecked(true);
    Highlight();
}

int CDlgATCCfg::Selected() const { return list_->currentRow(); }

void CDlgATCCfg::SelectStation(int station) {
    if (station < 0 || station >= static_cast<int>(stationTools.size())) return;
    // Changing the row emits currentRowChanged, which calls this method again; the comparison ends
    // the recursion there.
    if (list_->currentRow() != station) list_->setCurrentRow(station);
    fill_station_tools(combo_, station, stationTools[station]);
    inSpindle_->setChecked(currentStation == station + 1);
    UpdateEnables();
}

// The empty item carries 0, so choosing it clears the station. The enables are renewed because
// only a station with a tool can be declared as in the spindle.
void CDlgATCCfg::ChooseTool(int index) {
    const int station = Selected();
    if (station < 0) return;
    stationTools[station] = combo_->itemData(index).toInt();
    list_->item(station)->setIcon(station_icon(stationTools[station]));
    UpdateEnables();
}

// The box is ticked explicitly, so clicking it while ticked cannot clear it; only declaring a
// station does.
void CDlgATCCfg::DeclareEmpty() {
    currentStation = 0;
    noTool_->setChecked(true);
    inSpindle_->setChecked(false);
    Highlight();
}

// Reached from the check box and from a double click in the list. A station whose combo box shows
// the empty item is refused. The click has already toggled the box by then, so it is set again
// from currentStation.
void CDlgATCCfg::DeclareInSpindle() {
    const int station = Selected();
    if (station < 0 || combo_->currentIndex() <= 0) {
        inSpindle_->setChecked(currentStation == station + 1);
        return;
    }
    currentStation = station + 1;
    noTool_->setChecked(false);
    inSpindle_->setChecked(true);
    Highlight();
}

// Without a changer the collet counts as having no sensor. If the sensor reports COLLET_EMPTY both
// boxes are disabled, as the operator has nothing to declare.
void CDlgATCCfg::UpdateEnables() {
    CATC* atc = ctl_tool_changer(ctl_get_context());
    const int collet = atc ? atc->GetColletState() : COLLET_NO_SENSOR;
    noTool_->setEnabled(collet != COLLET_EMPTY);
    inSpindle_->setEnabled(collet != COLLET_EMPTY && combo_->currentIndex() > 0);
}

void CDlgATCCfg::Highlight() {
    for (int i = 0; i < list_->count(); ++i) {
        QFont font = list_->item(i)->font();
        // Rows count from 0 and currentStation from 1, so with 0 no row is marked.
        font.setBold(i + 1 == currentStation);
        list_->item(i)->setFont(font);
        list_->item(i)->setBackground(i + 1 == currentStation ? palette().highlight() : palette().base());
    }
}

// While the collet holds something, a declared station must be in the list and have a tool: with
// currentStation 3, stationTools[2] must not be 0. A refusal shows a message and leaves the dialog
// open.
void CDlgATCCfg::accept() {
    CATC* atc = ctl_tool_changer(ctl_get_context());
    if (atc && atc->GetColletState() == COLLET_HOLDING) {
        const int count = static_cast<int>(stationTools.size());
        if (currentStation < 0 || currentStation > count) {
            atc_message(IDS_ATC_SELECT_IN_SPINDLE);
            return;
        }
        if (currentStation > 0 && stationTools[currentStation - 1] == 0) {
            atc_message(IDS_ATC_SPINDLE_NOT_EMPTY);
            return;
        }
    }
    // Converted only after the checks, because a refused dialog goes on working with numbers from
    // 1.
    currentStation -= 1;
    QDialog::accept();
}

// ---- 183 -----------------------------------------------------------------------------

CDlgATCStationTool::CDlgATCStationTool(int st, int t, QWidget* parent)
    : CDlgBase(kTemplateId, parent), station(st), tool(t) {
    setWindowTitle("Select Tool For Station");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString("Station %1").arg(station + 1), this);
    ui::set_control_id(label, 1750);
    layout->addWidget(label);
    combo_ = new QComboBox(this);
    ui::set_control_id(combo_, 1212);
    fill_station_tools(combo_, station, tool);
    layout->addWidget(combo_);
    layout->addLayout(ok_cancel(this));
    combo_->setFocus();
}

// The member changes only here, so Cancel leaves the tool passed in. The empty item gives 0.
void CDlgATCStationTool::accept() {
    tool = combo_->currentData().toInt();
    QDialog::accept();
}

// ---- 182 -----------------------------------------------------------------------------

CDlgATCWait::CDlgATCWait(const std::string& text, int kind, QWidget* parent)
    : CDlgBase(kTemplateId, parent), kind_(kind) {
    setWindowTitle("Waiting...");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromStdString(text), this);
    ui::set_control_id(label, 1211);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* stop = ui::make_control<QPushButton>(this, "&Stop Waiting", 2);
    stop->setAutoDefault(false);
    row->addWidget(stop);
    layout->addLayout(row);
}

// Without a changer there is nothing to wait for, so the wait counts as over. Kinds other than 0
// and 1 are never met and end only when the operator closes the dialog.
bool CDlgATCWait::Met() const {
    CATC* atc = ctl_tool_changer(ctl_get_context());
    if (!atc) return true;
    if (kind_ == 0) return atc->IsAirPressureOk() != 0;
    if (kind_ == 1) return atc->IsSpindleTurning() == 0;
    return false;
}

void CDlgATCWait::showEvent(QShowEvent* event) {
    CDlgBase::showEvent(event);
    // Checks every 100 ms. A nonzero timer_ means the timer is already running, so showing the
    // dialog again does not start a second one.
    if (!timer_) timer_ = startTimer(100);
}

void CDlgATCWait::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    // Accepted thus means the condition was met, while every way of stopping by hand ends in
    // Rejected.
    if (Met()) QDialog::accept();
}

// Enter closes with Cancel, like Escape and "Stop Waiting".
void CDlgATCWait::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return reject();
    CDlgBase::keyPressEvent(event);
}
