#include "control/panels/run_bar/run_progress.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QThread>

#include "control/panels/progress/dlg_status.h"

RunProgress::RunProgress(QObject* parent) : QObject(parent) {}

RunProgress::~RunProgress() { EndHere(); }

bool RunProgress::OnOwnThread() const { return QThread::currentThread() == thread(); }

void RunProgress::Begin(const std::string& text, bool showNow) {
    cancelled_ = false;
    shown_ = false;
    if (OnOwnThread()) {
        BeginHere(text, showNow);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, text, showNow] { BeginHere(text, showNow); }, Qt::QueuedConnection);
}

// From another thread the report is queued: the user-interface thread's
// event loop is already running, so the update must not pump it again.
void RunProgress::Update(int percent) {
    if (OnOwnThread()) {
        UpdateHere(percent, true);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, percent] { UpdateHere(percent, false); }, Qt::QueuedConnection);
}

void RunProgress::End() {
    if (OnOwnThread()) {
        EndHere();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { EndHere(); }, Qt::QueuedConnection);
}

void RunProgress::BeginHere(const std::string& text, bool showNow) {
    EndHere();
    text_ = text;
    progress_begin(text_.c_str(), &status_, nullptr);
    status_.cancelAllowed = 1;
    active_ = true;
    if (!showNow) return;
    progress_show_now(&status_);
    Watch();
}

void RunProgress::UpdateHere(int percent, bool pump) {
    if (!active_) return;
    status_.pumpMessages = pump ? 1 : 0;
    progress_update(&status_, percent);
    Watch();
    if (status_.cancelled || (status_.dialog && status_.dialog->Cancelled())) cancelled_ = true;
}

// Stop is taken at once, not only at the next report: an operation may be
// a while between reports.
void RunProgress::Watch() {
    shown_ = status_.shown != 0;
    if (!status_.dialog || watched_ == status_.dialog) return;
    watched_ = status_.dialog;
    if (QPushButton* stop = status_.dialog->StopButton())
        connect(stop, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void RunProgress::EndHere() {
    if (!active_) return;
    active_ = false;
    watched_ = nullptr;
    progress_end(&status_);
}
