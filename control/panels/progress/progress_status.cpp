/*
 * Decides at each update whether the progress window is due, creates it once, and from then on
 * moves the bar, runs the callback, pumps events and copies a Stop into the caller's record. That
 * record holds all the state between calls, so progress_begin comes first. progress_end must
 * follow, because the owner window stays disabled until then.
 */
#include "control/panels/progress/progress_status.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <new>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/progress/dlg_status.h"
#include "platform/time/clock.h"
#include "ui/text/qt_strings.h"

namespace {

// A modal dialog goes first, then the active window, then the first visible top-level window
// without a parent. With none of these the result is null and the window is centred on the screen.
QWidget* owner_window() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && !top->parentWidget()) return top;
    return nullptr;
}

void centre_on(QWidget* dialog, QWidget* owner) {
    dialog->adjustSize();
    QRect area = owner ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && dialog->screen()) area = dialog->screen()->availableGeometry();
    QRect box = dialog->frameGeometry();
    box.moveCenter(area.center());
    dialog->move(box.topLeft());
}

CDlgStatus* create_dialog(const ProgressStatus& status) {
    QWidget* owner = owner_window();
    // If the allocation fails the operation runs on without a window; shown is already 1, so no
    // later update tries again.
    auto* dialog = new (std::nothrow)
        CDlgStatus(ui::qt_text(status.message ? status.message : ""), status.cancelAllowed != 0, owner);
    if (!dialog) return nullptr;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    centre_on(dialog, owner);
    const std::array<int, 1> translated{CDlgStatus::kStopId};
    translate_dialog(dialog, "DlgStatus", translated);
    if (owner) {
        owner->setEnabled(false);
        dialog->setEnabled(true);  // a child of a disabled window would follow it
        dialog->SetOwner(owner);
    }
    dialog->show();
    // Paints now, since the operation holds this thread and the caller may have turned pumping
    // off.
    dialog->repaint();
    return dialog;
}

bool still_waiting(const ProgressStatus& status, int percent) {
    if (percent > kProgressLatestPercent) return true;
    if (status.showAfterTick == 0) return false;
    // Unsigned subtraction survives the wrap: from 0xFFFFFF00 to 0x2E8 gives 1000.
    const uint32_t elapsed = platform::tick_count() - status.startTick;
    return elapsed < kProgressDelayMs;
}

}  // namespace

void progress_begin(const char* message, ProgressStatus* status, ProgressCallback callback) {
    *status = ProgressStatus{};
    status->startTick = platform::tick_count();
    status->showAfterTick = status->startTick + kProgressDelayMs;
    // A start tick of 0xFFFFFC18 plus 1000 wraps to exactly 0.
    if (status->showAfterTick == 0) status->showAfterTick = 1;  // 0 means "at once"
    status->callback = callback;
    // The pointer is kept, not the text, so the string must live until the window is created.
    status->message = message ? message : "";
    status->pumpMessages = 1;
    status->cancelAllowed = 0;
}

void progress_update(ProgressStatus* status, int percent) {
    if (!status->shown) {
        if (still_waiting(*status, percent)) return;
        status->shown = 1;
        status->dialog = create_dialog(*status);
    }
    if (status->dialog && percent != status->lastPercent) {
        status->lastPercent = percent;
        status->dialog->SetPercent(percent);
    }
    if (status->callback) status->callback(status);
    if (status->pumpMessages) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Read after the pump, which is where a click on Stop gets delivered.
    if (status->dialog && status->dialog->Cancelled()) status->cancelled = 1;
}

void progress_show_now(ProgressStatus* status) {
    status->showAfterTick = 0;
    progress_update(status, 0);
}

void progress_end(ProgressStatus* status) {
    CDlgStatus* dialog = status->dialog;
    if (!dialog) return;
    // Cleared first, so a second progress_end returns at once.
    status->dialog = nullptr;
    if (QWidget* owner = dialog->Owner()) owner->setEnabled(true);
    // Not close(): a dialog closed while shown goes through reject(), which
    // here only records a Stop and keeps the window up.
    dialog->hide();
    dialog->deleteLater();
}
