/*
 * Shows feed, spindle speed, errors and gauges, fed by notifications that may run on another
 * thread. A notification stores its values in one pending record under a lock, then PostPending
 * queues a call unless one already waits. ShowPendingRefresh takes the record on the
 * user-interface thread and touches the widgets. Attach or CreateBar must supply the context
 * first, since feed and spindle notifications are dropped without one. Refreshes are also skipped
 * while the strip is hidden.
 */
#include "control/panels/status_strip/machine_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <algorithm>

#include "control/kernel/machine/control_status.h"
#include "control/panels/buttons/indicators.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/status_strip/error_indicator.h"
#include "control/panels/status_strip/machine_errors.h"
#include "control/services/language/translate.h"
#include "platform/time/clock.h"

namespace {

QLabel* caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

CDXNGauge* gauge(int id, QWidget* parent) {
    auto* g = new CDXNGauge(parent);
    g->setProperty("controlId", id);
    // Positions are percentages, matching the controller's readings.
    g->SetRange(100);
    g->setMinimumWidth(40);
    return g;
}

CCustomLabel* value_label(int id, QWidget* parent) {
    auto* label = new CCustomLabel(parent);
    label->SubclassDlgItem(id, CLS_SUNKEN | CLS_WINDOW_BACK | CLS_CENTER);
    label->setMinimumWidth(56);
    return label;
}

}  // namespace

CDlgMachineStatus::CDlgMachineStatus(QWidget* parent) : CBarDialog(IDD_MACHINE_STATUS, parent), CInfoDisplay(0xFFFF) {
    BuildControls();
}

CDlgMachineStatus::~CDlgMachineStatus() {
    // The observer manager is not owned and must outlive the strip. Removing the display stops it
    // from calling a destroyed object; the pointer is null when the strip was only attached.
    if (observers_) observers_->RemoveDisplay(this);
}

void CDlgMachineStatus::BuildControls() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    indicator_ = new CErrorIndicator(this);
    // Wide enough for the report prompt it shows once the state is known.
    register_machine_status_strings();
    const QString prompt = QString::fromStdString(shell::load_res_string(IDS_PRESS_FOR_REPORT));
    // A prompt 130 pixels wide gives 146; one of 90 gives the floor of 120. Fixing this now keeps
    // the row from shifting when the text changes from "Errors".
    indicator_->setMinimumWidth(std::max(120, indicator_->fontMetrics().horizontalAdvance(prompt) + 16));
    feed_ = value_label(1297, this);
    spindle_ = value_label(1296, this);
    spindleLoad_ = gauge(1293, this);
    airPressure_ = gauge(1295, this);
    queue_ = gauge(1292, this);
    row->addWidget(indicator_);
    row->addWidget(caption("FR", this));
    row->addWidget(feed_);
    row->addWidget(caption("SS", this));
    row->addWidget(spindle_);
    row->addWidget(caption("SL", this));
    row->addWidget(spindleLoad_);
    row->addWidget(caption("AP", this));
    row->addWidget(airPressure_);
    row->addWidget(caption("QS", this));
    row->addWidget(queue_);
    setFixedHeight(28);
}

int CDlgMachineStatus::CreateBar(ControlContext* ctx, CInfoManager* observers) {
    Create(BAR_BOTTOM);
    ctx_ = ctx;
    if (ctx && ctl_live_status(ctx).axisCount > 0) {
        const ControlLiveStatus status = ctl_live_status(ctx);
        char letters[5] = {};
        // The array starts zeroed and has a fifth element, so the string is terminated even with
        // four axes. With three, the indicator keeps its own fourth letter.
        for (int a = 0; a < status.axisCount && a < 4; ++a) letters[a] = status.axisIds[a];
        indicator_->SetAxisLetters(letters);
    }
    observers_ = observers;
    // Registration comes last, when the context and the axis letters are already in place for the
    // first notification.
    if (observers_) observers_->AddDisplay(ctx, this);
    return 1;
}

int CDlgMachineStatus::Attach(ControlContext* ctx, int mode) {
    ctx_ = ctx;
    mode_ = mode;
    return 1;
}

int CDlgMachineStatus::Detach(ControlContext*, int) { return 1; }

void CDlgMachineStatus::Post(std::function<void()> work) {
    // The strip is the call's context object, so the work runs on the strip's thread and is
    // dropped if the strip is destroyed first.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// The texts are made and stored under the pending lock, so the one left
// pending is the one made last, whichever notification made it.
void CDlgMachineStatus::OnFeedChanged(double feed, int rapid) {
    // The atomic is read once, so the null test and the later use see the same pointer.
    ControlContext* ctx = ctx_;
    if (!ctx) return;
    {
        std::lock_guard guard(pendingLock_);
        pending_.texts.feed = model_.FeedText(ctx, feed, rapid);
    }
    PostPending();
}

void CDlgMachineStatus::OnSpindleChanged(double speed) {
    ControlContext* ctx = ctx_;
    if (!ctx) return;
    {
        std::lock_guard guard(pendingLock_);
        pending_.texts.spindle = model_.SpindleText(ctx, speed);
    }
    PostPending();
}

void CDlgMachineStatus::OnRefresh(ControlContext* ctx) {
    if (!visible_ || !ctx) return;
    // Readings, flags and time are collected before the lock is taken, which keeps the
    // user-interface thread's wait short.
    const ControllerReadings readings = ctl_controller_readings(ctx);
    const uint32_t flags = machine_error_flags(ctx, readings);
    const uint32_t now = platform::tick_count();
    {
        std::lock_guard guard(pendingLock_);
        const auto refresh = model_.OnRefresh(ctx);
        // The model returns a text just when an override changed. An empty result must not erase a
        // text that a notification left pending.
        if (refresh.feed) pending_.texts.feed = refresh.feed;
        if (refresh.spindle) pending_.texts.spindle = refresh.spindle;
        pending_.flags = flags;
        pending_.now = now;
        pending_.readings = readings;
        pending_.kind = ctl_live_status(ctx).kind;
    }
    PostPending();
}

// Every cycle refreshes the strip: one call per cycle would pile up behind a
// busy user-interface thread without end, so a call is posted only when none
// waits, and it shows the latest values.
void CDlgMachineStatus::PostPending() {
    // The exchange returns the old value, so of several callers just the one that turned false
    // into true posts. The values must be stored before this call.
    if (!refreshPosted_.exchange(true)) Post([this] { ShowPendingRefresh(); });
}

void CDlgMachineStatus::ShowPendingRefresh() {
    PendingRefresh shown;
    {
        std::lock_guard guard(pendingLock_);
        // Clearing the flag in the same locked section as the copy loses no update: whatever is
        // stored afterwards finds false and posts again. Cleared after the lock was released, it
        // could hide an update stored in between.
        refreshPosted_.store(false);
        shown = pending_;
        // Emptied fields mean nothing new, so the widgets they belong to are left alone next time.
        pending_ = {};
    }
    if (shown.texts.feed) feed_->setText(QString::fromStdString(*shown.texts.feed));
    if (shown.texts.spindle) spindle_->setText(QString::fromStdString(*shown.texts.spindle));
    // The time is that of the refresh, not of this call, so a delay here does not shift the
    // blinking.
    if (shown.flags) indicator_->ShowFlags(*shown.flags, shown.now);
    if (shown.readings) ShowGauges(*shown.readings, shown.kind);
}

// A gauge without a reading (all of them in the simulation) stays as it is.
void CDlgMachineStatus::ShowGauges(const ControllerReadings& readings, uint8_t kind) {
    // A negative value means no reading; zero is a true reading and empties the gauge.
    if (readings.queuePercent >= 0) queue_->SetPos(readings.queuePercent);
    if (readings.spindleLoadPercent >= 0) spindleLoad_->SetPos(readings.spindleLoadPercent);
    if (readings.airPressurePercent >= 0) airPressure_->SetPos(readings.airPressurePercent);
    if (kind != KIND_NEXTMOVE) return;
    spindleLoad_->SetColors(readings.spindleOverload ? Qt::red : Qt::green);
    airPressure_->SetColors(readings.airPressureGood ? Qt::green : Qt::red);
}

QString CDlgMachineStatus::FeedText() const { return feed_->text(); }
QString CDlgMachineStatus::SpindleText() const { return spindle_->text(); }

void CDlgMachineStatus::showEvent(QShowEvent* event) {
    visible_ = true;
    CBarDialog::showEvent(event);
}

void CDlgMachineStatus::hideEvent(QHideEvent* event) {
    visible_ = false;
    CBarDialog::hideEvent(event);
}
