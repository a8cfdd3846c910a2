/*
 * Keeps a modal dialog open until the spindle drive's fault is gone. A timer polls the link for a
 * fault that clears by itself, and the reset button runs the link's reset under a progress window;
 * both call accept() on success, so an accepted dialog means the fault cleared. The free function
 * at the end brings the dialog to the user-interface thread and hands the result back to the
 * calling thread.
 */
#include "control/tooling/ui/reset_spindle_fault_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <string>

#include "control/panels/progress/progress_status.h"
#include "control/tooling/atc_texts.h"
#include "ui/controls/control_id.h"

CDlgResetSpindleFault::CDlgResetSpindleFault(SpindleFaultLink link, QWidget* parent)
    : CDlgBase(kTemplateId, parent), link_(std::move(link)) {
    setWindowTitle("Reset Spindle Fault");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The spindle drive reports a fault.", this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* reset = new QPushButton("&Reset Fault...", this);
    ui::set_control_id(reset, kResetButtonId);
    auto* cancel = new QPushButton("Cancel", this);
    ui::set_control_id(cancel, 2);
    row->addWidget(reset);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(reset, &QPushButton::clicked, this, [this] { ResetFault(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    timer_ = startTimer(kPollMs);
}

CDlgResetSpindleFault::~CDlgResetSpindleFault() {
    if (timer_) killTimer(timer_);
}

void CDlgResetSpindleFault::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    // Without a faultActive function the poll never closes the dialog.
    if (link_.faultActive && !link_.faultActive()) accept();
}

bool CDlgResetSpindleFault::ResetFault() {
    if (!link_.resetFault) return false;
    const std::string text = atc_text(IDS_WAIT_FAULT_RESET);
    ProgressStatus progress;
    progress_begin(text.c_str(), &progress, nullptr);
    progress.cancelAllowed = 1;
    progress_show_now(&progress);
    // The link calls this while it waits. Each call updates the progress window first and then
    // returns false once the operator has cancelled, which asks the link to stop waiting.
    const bool cleared = link_.resetFault([&progress](int percent) {
        progress_update(&progress, percent);
        return !progress.cancelled;
    });
    // The progress window ends on success and failure alike, before the dialog closes. After a
    // failure the dialog stays open for another attempt.
    progress_end(&progress);
    if (cleared) accept();
    return cleared;
}

bool show_reset_spindle_fault(const SpindleFaultLink& link) {
    auto show = [&link] {
        CDlgResetSpindleFault dialog(link, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    // On the user-interface thread the dialog must run directly, because a blocking queued call to
    // one's own thread deadlocks.
    if (!qApp || QThread::currentThread() == qApp->thread()) return show();
    bool accepted = false;
    // The caller is blocked until the lambda has run, so capturing its local variables by
    // reference is valid.
    QMetaObject::invokeMethod(
        qApp, [&] { accepted = show(); }, Qt::BlockingQueuedConnection);
    return accepted;
}
