/*
 * Lets the operator pair library tools with turret stations, for the whole turret or for one
 * station at a time. The dialogs work on copies: a choice changes only the dialog's own values,
 * and the turret is written after OK, so Cancel leaves it untouched. Station numbers are 0-based
 * inside the code and 1-based on screen and in the tool library, while tool 0 stands for an empty
 * station. The installer at the end hooks both dialogs into the changer's operator callbacks.
 */
#include "control/lathe/ui/dlg_configure_turret.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/frame/setup_dialog_commands.h"
#include "control/lathe/lathe_turret.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/ui/atc_station_dialogs.h"
#include "control/tooling/ui/bmp_atc.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace lathe {
namespace {

constexpr uint32_t kRefreshFrame = 1235;

// The parent must be a QDialog, since the casts in the handlers are unchecked. accept() is
// virtual, so OK runs an override such as the one of CDlgTurretStationTool. The ids 1 and 2 are
// the ones both dialogs name in TranslatedControls.
QHBoxLayout* turret_ok_cancel(QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = ui::make_control<QPushButton>(parent, "OK", 1);
    ok->setDefault(true);
    auto* cancel = ui::make_control<QPushButton>(parent, "Cancel", 2);
    QObject::connect(ok, &QPushButton::clicked, parent, [parent] { static_cast<QDialog*>(parent)->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, parent, [parent] { static_cast<QDialog*>(parent)->reject(); });
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// Rebuilds the list from nothing on each call. The empty item goes in first and becomes current,
// so a selectedTool that is not listed for this station leaves the empty item showing.
void fill_lathe_station_tools(QComboBox* combo, ControlContext* ctx, int station, int selectedTool) {
    combo->clear();
    combo->setIconSize(QSize(kAtcImageWidth, kAtcImageHeight));
    combo->addItem(station_icon(0), "", 0);
    const ToolLibraryAccess& tools = kernel_services().tools;
    // Without a context or a count function the count is 0, so the loop below never reaches the
    // other library calls and only the empty item remains.
    const int count = ctx && tools.count ? ctl_tool_count(ctx) : 0;
    for (int tool = 1; tool <= count; ++tool) {
        // The library's own station (1-based): a tool kept in none is in no list.
        if (!tools.defined(tool) || tools.station(tool) != station + 1) continue;
        // The tool number travels as item data because the row says nothing about it: with tools 3
        // and 7 in this station, row 2 holds tool 7.
        combo->addItem(station_icon(tool), QString::number(tool), tool);
        if (tool == selectedTool) combo->setCurrentIndex(combo->count() - 1);
    }
}

// ---- 181 ------------------------------------------------------------------

CDlgConfigureTurret::CDlgConfigureTurret(ControlContext* ctx, std::vector<int> tools, int current, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), stationTools(std::move(tools)), currentStation(current), ctx_(ctx) {
    // The list is filled before its signal is connected, and the combo box exists before the first
    // row is selected, because SelectStation refills that box.
    setWindowTitle("Configure Turret");
    list_ = new QListWidget(this);
    ui::set_control_id(list_, kStationListId);
    list_->setIconSize(QSize(kAtcImageWidth, kAtcImageHeight));
    for (std::size_t i = 0; i < stationTools.size(); ++i) {
        // Row i is station i, shown as i + 1. The other methods rely on this when they use the row
        // as an index into stationTools.
        auto* item = new QListWidgetItem(station_icon(stationTools[i]), QString::number(i + 1));
        // The station at the tool point, which the turret itself reports.
        if (static_cast<int>(i) == currentStation) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // Lighter than the selection, which may be another row.
            QColor mark = palette().highlight().color();
            mark.setAlpha(70);
            item->setBackground(mark);
        }
        list_->addItem(item);
    }
    combo_ = new QComboBox(this);
    ui::set_control_id(combo_, kToolId);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(list_);
    auto* right = new QVBoxLayout;
    auto* label = new QLabel("Tool In This Station:", this);
    ui::set_control_id(label, 1725);
    right->addWidget(label);
    right->addWidget(combo_);
    right->addStretch(1);
    row->addLayout(right);
    layout->addLayout(row);
    layout->addLayout(turret_ok_cancel(this));
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { SelectStation(r); });
    // activated comes only from the operator's own choice, not from code that refills the box.
    // Changing station therefore cannot write a tool back into stationTools.
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { ChooseTool(index); });
    // With no known station (-1) the first row is selected, but no row is marked as the one at the
    // tool point.
    list_->setCurrentRow(currentStation >= 0 ? currentStation : 0);
    SelectStation(list_->currentRow());
}

// The range test also takes the -1 that the list reports when it has no current row. Selecting
// another row here signals back into this method, and the nested call ends there because the row
// then matches.
void CDlgConfigureTurret::SelectStation(int station) {
    if (station < 0 || station >= static_cast<int>(stationTools.size())) return;
    if (list_->currentRow() != station) list_->setCurrentRow(station);
    fill_lathe_station_tools(combo_, ctx_, station, stationTools[static_cast<std::size_t>(station)]);
}

// Records the choice for the selected row in the dialog's copy and updates that row's icon. The
// empty item carries 0, which clears the station.
void CDlgConfigureTurret::ChooseTool(int index) {
    const int station = list_->currentRow();
    if (station < 0 || station >= static_cast<int>(stationTools.size())) return;
    stationTools[static_cast<std::size_t>(station)] = combo_->itemData(index).toInt();
    list_->item(station)->setIcon(station_icon(stationTools[static_cast<std::size_t>(station)]));
}

// ---- station tool -------------------------------------------------------

CDlgTurretStationTool::CDlgTurretStationTool(ControlContext* ctx, int st, int t, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), station(st), tool(t) {
    setWindowTitle("Select Tool For Station");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString("Station %1").arg(station + 1), this);
    ui::set_control_id(label, 1750);
    layout->addWidget(label);
    combo_ = new QComboBox(this);
    ui::set_control_id(combo_, 1212);
    fill_lathe_station_tools(combo_, ctx, station, tool);
    layout->addWidget(combo_);
    layout->addLayout(turret_ok_cancel(this));
    combo_->setFocus();
}

// The choice is read before the dialog closes, and only on this path, so after Cancel the member
// still holds the tool given to the constructor.
void CDlgTurretStationTool::accept() {
    tool = combo_->currentData().toInt();
    QDialog::accept();
}

// Returns 0 with nothing changed when there is no changer, it has no stations or the operator
// cancels.
int configure_lathe_turret(ControlContext* ctx) {
    CATC* atc = ctl_tool_changer(ctx);
    if (!atc || atc->stationCount <= 0) return 0;
    std::vector<int> tools(static_cast<std::size_t>(atc->stationCount));
    for (int i = 0; i < atc->stationCount; ++i) tools[static_cast<std::size_t>(i)] = atc->GetStationTool(i);
    const int opened = atc->GetCurrentStation();
    // A station outside the turret becomes -1. With 8 stations, 7 is kept while 8 gives -1, which
    // later makes the current tool 0.
    const int current = opened >= 0 && opened < atc->stationCount ? opened : -1;
    CDlgConfigureTurret dialog(ctx, tools, current, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return 0;
    for (int i = 0; i < atc->stationCount; ++i)
        atc->SetStationTool(i, dialog.stationTools[static_cast<std::size_t>(i)]);
    // The turret's station is left as it was: the turret knows it, the
    // operator does not choose it here.
    ctl_set_current_tool(ctx, current >= 0 ? atc->GetStationTool(current) : 0);
    kernel_services().postMainWindow(kRefreshFrame, 0, 0);
    atc->SetConfigVerified(1);
    ctl_refresh_tool_offset(ctx);
    return 1;
}

// Wraps the edition's set-up commands instead of replacing them. The earlier ones are captured by
// value and run first, so the two assignments to the operator are the last to take effect.
void install_turret_configuration() {
    set_turret_configure_window(configure_lathe_turret);
    // The frame's changer commands are installed before its set-up
    // commands: the turret's dialogs take their places from there.
    EditionSetupCommands before = edition_setup_commands();
    set_edition_setup_commands([before](CMainFrame& frame, FrameHost& host) {
        if (before) before(frame, host);
        AtcOperator& op = atc_operator();
        op.configureStations = [](ControlContext* ctx) { return configure_lathe_turret(ctx); };
        // The caller's tool is passed by reference and written only after OK. A return of 0 means
        // it is unchanged.
        op.selectStationTool = [](ControlContext* ctx, int station, int& tool) {
            CDlgTurretStationTool dialog(ctx, station, tool, QApplication::activeWindow());
            if (dialog.exec() != QDialog::Accepted) return 0;
            tool = dialog.tool;
            return 1;
        };
    });
}

}  // namespace lathe
