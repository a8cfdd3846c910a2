/*
 * Shows a timed spindle warm-up and turns its end into a result. The runner binds the link to the
 * current spindle's device and runs the dialog modally; a one-second timer then calls Tick, which
 * either closes the window or updates the bar and the remaining time. The model is shared with the
 * caller: it supplies the start time and the required time, and on acceptance receives the answer
 * of the pause box.
 */
#include "control/backends/nextmove/ui/spindle_warmup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/time/clock.h"
#include "ui/controls/control_id.h"

CDlg45KWarmup::CDlg45KWarmup(nextmove::WarmupWindowModel& model, WarmupLink link, QWidget* parent)
    : CDlgBase(kTemplateId, parent), model_(model), link_(std::move(link)) {
    setWindowTitle("Warming Spindle...");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("High Speed Spindle is being Warmed...", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ui::set_control_id(title, 1350);
    layout->addWidget(title);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, static_cast<int>(model.requiredMs));
    ui::set_control_id(bar_, 1347);
    layout->addWidget(bar_);
    remaining_ = new QLabel(this);
    ui::set_control_id(remaining_, 1348);
    layout->addWidget(remaining_);
    pauseBox_ = new QCheckBox("Prompt after warmup complete (before resuming)", this);
    pauseBox_->setChecked(model.pauseBoxTicked);
    pauseBox_->setVisible(model.showPauseBox);
    layout->addWidget(pauseBox_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    if (model.allowClose) {
        auto* go = new QPushButton("Continue Now", this);
        ui::set_control_id(go, 1);
        connect(go, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(go);
    }
    auto* stop = new QPushButton("Stop Warmup and Abort", this);
    ui::set_control_id(stop, 2);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(stop);
    layout->addLayout(row);
    // Fills in the time without waiting a second. Tick may already accept or reject here, and
    // done() reads the pause box, so this must follow the creation of the widgets.
    Tick();
    timer_ = startTimer(kTickMs);
}

CDlg45KWarmup::~CDlg45KWarmup() {
    if (timer_) killTimer(timer_);
}

int CDlg45KWarmup::Progress() const {
    // A start tick in the past credits earlier warming: 470000 ms ago with 600000 required reads
    // 470000. The difference is unsigned, so the start must not lie ahead of the clock; the cap
    // keeps the bar within its range.
    const uint64_t elapsed = platform::now_ms() - model_.startTick;
    return static_cast<int>(std::min<uint64_t>(elapsed, model_.requiredMs));
}

QString CDlg45KWarmup::RemainingText() const { return remaining_->text(); }

void CDlg45KWarmup::Tick() {
    // The order matters: a stopped run or a spindle that is off rejects even when the warm bit is
    // set. Elapsed time alone does not close the window; at zero time left it stays open until the
    // device reports warm.
    if (link_.runStopped && link_.runStopped()) return reject();
    if (link_.spindleOn && !link_.spindleOn()) return reject();
    if (link_.warmed && link_.warmed()) return accept();
    const int elapsed = Progress();
    bar_->setValue(elapsed);
    const int64_t left = static_cast<int64_t>(model_.requiredMs) - elapsed;
    remaining_->setText(QString::fromStdString(nextmove::warmup_remaining_text(left)));
}

void CDlg45KWarmup::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    Tick();
}

void CDlg45KWarmup::done(int result) {
    // Written before the base class ends the dialog, so the caller finds it set when exec()
    // returns. A hidden box counts as no even if ticked, and a rejected warm-up leaves the field
    // as it was.
    if (result == QDialog::Accepted) model_.pauseAfter = model_.showPauseBox && pauseBox_->isChecked();
    CDlgBase::done(result);
}

int run_spindle_warmup_window(nextmove::WarmupWindowModel& model) {
    nextmove::CXT45KSpindle* spindle = nextmove::CXT45KSpindle::Current();
    if (!spindle || !spindle->owner) return 0;
    nextmove::CNM* device = spindle->owner;
    WarmupLink link;
    link.spindleOn = [device] { return device->IsOutputOn(0); };
    link.warmed = [device] { return device->IsStatusBitSet(nextmove::CXT45KSpindle::BIT_WARMED); };
    link.runStopped = [device] {
        // Asked on the warm-up's timer while a run may go on: the live
        // snapshot reads only the record's atomics.
        const ControlLiveStatus live = ctl_live_status(device->Context());
        // A stop code counts only while a program runs; one without a run does not close the
        // window.
        return live.HasRunFlags(RUN_RUNNING) && live.stopCode != 0;
    };
    CDlg45KWarmup dialog(model, link, QApplication::activeWindow());
    // 0 stands for an aborted warm-up and also for the early return without a spindle.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
