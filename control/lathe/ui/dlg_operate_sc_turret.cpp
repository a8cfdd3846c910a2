/*
 * Shows where the turret stands and moves it one station at a time by running a tool change line
 * on the controller. A step checks the door first, then disables the dialog for the length of the
 * run and reads the station again afterwards. A timer repeats that reading, so moves made
 * elsewhere show up too. The dialog keeps no station of its own: each reading and each step asks
 * the changer.
 */
#include "control/lathe/ui/dlg_operate_sc_turret.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"

namespace lathe {
namespace {

constexpr uint32_t kDoorInterlock = 0x2;
constexpr const char* kDoorOpen = "You cannot operate the turret when the door is open.";

}  // namespace

CDlgOperateSCTurret::CDlgOperateSCTurret(ControlContext* ctx, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx) {
    setWindowTitle("Operate Turret");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Current Station:", this));
    station_ = new QLabel("?", this);
    ui::set_control_id(station_, kStationId);
    QFont font = station_->font();
    font.setPixelSize(kStationFontHeight);
    font.setBold(true);
    station_->setFont(font);
    row->addWidget(station_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, this);
        ui::set_control_id(b, id);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* plus = button(kPlusId, "+");
    QPushButton* minus = button(kMinusId, "-");
    layout->addLayout(buttons);
    auto* done = new QPushButton("&Done", this);
    ui::set_control_id(done, 1);
    layout->addWidget(done);
    connect(plus, &QPushButton::clicked, this, [this] { Step(1); });
    connect(minus, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    timer_ = startTimer(kPollMs);
    // Shows the station at once instead of leaving the question mark until the first timer tick.
    Refresh();
}

CDlgOperateSCTurret::~CDlgOperateSCTurret() {
    // A timer id of 0 means that none was started.
    if (timer_) killTimer(timer_);
}

// Stations wrap round at both ends. With 8 stations, + from index 7 gives (7 + 8 + 1) % 8 = 0, so
// "M6 T-1", and - from index 0 gives (0 + 8 - 1) % 8 = 7, so "M6 T-8". Adding n first keeps the
// remainder from going negative. An unknown station, or a count of 0, leads to station 1.
std::string CDlgOperateSCTurret::StepLine(int current, int count, int direction) {
    const int n = count > 0 ? count : 1;
    const bool known = current >= 0 && current < n;
    const int target = known ? (current + n + (direction > 0 ? 1 : -1)) % n : 0;
    return "M6 T-" + std::to_string(target + 1);
}

// Reads the live status at each call, so a door opened or an override set since the last step
// counts.
bool CDlgOperateSCTurret::DoorBlocks() const {
    if (!ctx_) return false;
    const ControlLiveStatus live = ctl_live_status(ctx_);
    return (live.interlocks & kDoorInterlock) && !(live.state & STATE_INTERLOCK1_OVERRIDE);
}

void CDlgOperateSCTurret::Step(int direction) {
    CATC* changer = ctx_ ? ctx_->toolChanger : nullptr;
    if (!changer) return;
    KernelServices& services = kernel_services();
    if (DoorBlocks()) {
        shell::show_message(services.translate(kDoorOpen), shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    // While disabled, the dialog takes no clicks, so a second step cannot be started during the
    // run.
    setEnabled(false);
    // The run ends before the line comes back: the controller is idle again.
    services.runLines(ctx_, {StepLine(changer->GetCurrentStation(), changer->stationCount, direction)});
    setEnabled(true);
    Refresh();
}

// An index outside the changer's stations is shown as unknown, as is a missing context or changer.
void CDlgOperateSCTurret::Refresh() {
    const CATC* changer = ctx_ ? ctx_->toolChanger : nullptr;
    const int station = changer ? changer->GetCurrentStation() : ATC_STATION_UNKNOWN;
    const bool known = changer && station >= 0 && station < changer->stationCount;
    station_->setText(known ? QString::number(station + 1) : QString("?"));
}

void CDlgOperateSCTurret::timerEvent(QTimerEvent* event) {
    // Timers other than the polling one belong to the base class and are passed on.
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    Refresh();
}

// Qt widgets may be used only on the application's own thread, so a call from another thread, or
// without an application, returns 0 and shows nothing.
int show_operate_sc_turret(ControlContext* ctx) {
    if (!qApp || QThread::currentThread() != qApp->thread()) return 0;
    CDlgOperateSCTurret dialog(ctx, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace lathe
