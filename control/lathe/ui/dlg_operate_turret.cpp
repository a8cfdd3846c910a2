/*
 * Lets the operator jog a turret and home it from a modal dialog. A press buffers one relative
 * move and sets moving_, which a release needs before it sends the stop; a timer keeps the two
 * status labels current in between. Homing is kept out of the modal loop: Home() leaves a request
 * behind, and show_operate_turret() alternates exec() and RunHome() on the same dialog object
 * until it closes without one.
 */
#include "control/lathe/ui/dlg_operate_turret.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/pravo_call.h"
#include "control/tooling/stepper_changer_link.h"
#include "platform/log/logger.h"
#include "PravoAPI/server/pravo_interface.h"
#include "ui/controls/control_id.h"

namespace lathe {

// Without a turret to operate, the rejection is queued with a zero timer instead of called here:
// exec() has not started yet, and the queued call lands inside its loop and ends it.
CDlgOperateTurret::CDlgOperateTurret(ControlContext* ctx, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx) {
    setWindowTitle("Operate Turret");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, this);
        ui::set_control_id(b, id);
        row->addWidget(b);
        return b;
    };
    QPushButton* plus = button(kPlusId, "+");
    QPushButton* minus = button(kMinusId, "-");
    QPushButton* home = button(kHomeId, "Home");
    layout->addLayout(row);
    homed_ = new QLabel("Homed", this);
    ui::set_control_id(homed_, kHomedId);
    sensor_ = new QLabel("Home Sensor", this);
    ui::set_control_id(sensor_, kHomeSensorId);
    layout->addWidget(homed_);
    layout->addWidget(sensor_);
    done_ = new QPushButton("&Done", this);
    ui::set_control_id(done_, 1);
    layout->addWidget(done_);
    connect(plus, &QPushButton::pressed, this, [this] { Press(1); });
    connect(minus, &QPushButton::pressed, this, [this] { Press(-1); });
    connect(plus, &QPushButton::released, this, [this] { Release(); });
    connect(minus, &QPushButton::released, this, [this] { Release(); });
    connect(home, &QPushButton::clicked, this, [this] { Home(); });
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    // Only the card's turret is operated here.
    if (!Turret()) QTimer::singleShot(0, this, &QDialog::reject);
    timer_ = startTimer(kPollMs);
    Refresh();
}

CDlgOperateTurret::~CDlgOperateTurret() {
    if (timer_) killTimer(timer_);
}

// The cast gives null for any other kind of changer as well as for none, so callers test the
// result before using it.
CATCPVTurret* CDlgOperateTurret::Turret() const {
    return ctx_ ? dynamic_cast<CATCPVTurret*>(ctx_->toolChanger) : nullptr;
}

void CDlgOperateTurret::Press(int direction) {
    CATCPVTurret* turret = Turret();
    StepperChangerLink* link = stepper_changer_link();
    if (!turret || !link || moving_) return;  // a second press while moving is ignored
    // A station count of 0 would divide by zero below, so it counts as one station. With 8
    // stations "-" travels -1/8 = -0.125, while "+" travels kPlusTravel whatever the count.
    const int n = turret->stationCount > 0 ? turret->stationCount : 1;
    const double travel = direction > 0 ? kPlusTravel : -1.0 / n;
    try {
        pravo_call(pravo_api(link).bufferATCRelative(link->NextCommandNumber(), travel), "bufferATCRelative");
        // Reached only when the call did not throw: after a failed start the release sends no
        // stop, and the next press may try again.
        moving_ = true;
        turret->SetHomed(false);
    } catch (const PravoCallFailed& failure) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
    }
    Refresh();
}

void CDlgOperateTurret::Release() {
    if (!moving_) return;
    moving_ = false;
    try {
        pravo_call(pravo_api(stepper_changer_link()).stopMotion(0), "stopMotion");
    } catch (const PravoCallFailed& failure) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
    }
}

// Hiding a dialog ends its modal loop: the homing itself runs once the loop
// has returned (show_operate_turret), with the main window usable, and the
// dialog comes back modal after it.
void CDlgOperateTurret::Home() {
    homeAsked_ = true;
    hide();
}

// Reading the request also clears it, so one click on Home gives one homing and the loop in
// show_operate_turret() can end afterwards.
bool CDlgOperateTurret::TakeHomeRequest() {
    const bool asked = homeAsked_;
    homeAsked_ = false;
    return asked;
}

void CDlgOperateTurret::RunHome() {
    turret_locate_home(ctx_, -1);
    done_->setFocus();
    Refresh();
}

void CDlgOperateTurret::Refresh() {
    const CATCPVTurret* turret = Turret();
    homed_->setEnabled(turret && turret->IsHomed());
    sensor_->setEnabled(ctx_ && ctl_input_on(ctx_, kHomeSensorInput));
}

void CDlgOperateTurret::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    Refresh();
}

int show_operate_turret(ControlContext* ctx) {
    if (!qApp || QThread::currentThread() != qApp->thread()) return 0;
    CDlgOperateTurret dialog(ctx, QApplication::activeWindow());
    for (;;) {
        // exec() also returns when Home() has hidden the dialog, so the request is tested before
        // the result is used.
        const int result = dialog.exec();
        if (!dialog.TakeHomeRequest()) return result == QDialog::Accepted ? 1 : 0;
        dialog.RunHome();
    }
}

}  // namespace lathe
