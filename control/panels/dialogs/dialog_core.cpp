/*
 * Turns edit notifications and button clicks of a window into command words and passes them to the
 * owner's sink through Report, as it does with WM_COMMAND messages sent to the window. InitDialog
 * wires the controls, loads them and translates them in that order. Silence cuts the path to the
 * owner by clearing the sink, after which reports are dropped.
 */
#include "control/panels/dialogs/dialog_core.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/fields/smart_edit_site.h"
#include "ui/controls/control_id.h"
#include "ui/controls/edit_notifier.h"
#include "ui/messages/message_ids.h"

namespace {
// Names of dynamic properties set on the widgets themselves, so the marks last as long as the
// widget does.
constexpr const char* kOwnCommands = "reportsOwnCommands";
constexpr const char* kClickWired = "dialogClickWired";
}  // namespace

void mark_reports_own_commands(QWidget* control) {
    if (control != nullptr) control->setProperty(kOwnCommands, true);
}

DialogCore::DialogCore(QWidget* window, CSmartEditSite& site, CommandSink sink)
    : QObject(window),
      window_(window),
      site_(site),
      sink_(std::move(sink)),
      notifier_(new ui::EditNotifier(
          window, [this](unsigned code, int id) { Report(ui::make_wparam(static_cast<unsigned>(id), code), 0); })) {}

void DialogCore::Silence() { sink_ = nullptr; }

void DialogCore::Report(ui::WParam command, ui::LParam param) {
    if (sink_) sink_(command, param);
}

void DialogCore::WatchControls() {
    notifier_->watchAll();
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
        const int id = ui::control_id(button);
        // Skipped are buttons without an id, those that report for themselves and those wired by
        // an earlier call. The last check lets WatchControls run again for added controls without
        // doubling the clicks of the old ones.
        if (id == ui::kNoControlId || button->property(kOwnCommands).toBool() ||
            button->property(kClickWired).toBool()) {
            continue;
        }
        button->setProperty(kClickWired, true);
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { Report(ui::make_wparam(static_cast<unsigned>(id), ui::BN_CLICKED), 0); });
    }
}

bool DialogCore::HandleMessage(QEvent* event) {
    ui::WindowMessage* message = ui::WindowMessage::from(event);
    if (message == nullptr) return false;
    switch (message->message()) {
    case ui::UWM_LOAD_SAVE_SETTINGS:
        site_.LoadPrecision(static_cast<int>(message->wParam()));
        message->setResult(0);
        return true;
    // Handled even when the sink has been cleared; Report then does nothing.
    case ui::WM_COMMAND: Report(message->wParam(), message->lParam()); return true;
    default: return false;
    }
}

bool DialogCore::UpdateData(bool save, const std::function<void(DataExchange&)>& exchange) {
    DataExchange dx;
    dx.owner = window_;
    dx.saving = save;
    exchange(dx);
    // Focus moves only after the whole exchange has run, to the control that failed first.
    if (dx.failed && dx.failedControl != nullptr) dx.failedControl->setFocus();
    return !dx.failed;
}

void DialogCore::InitDialog(const std::function<void(DataExchange&)>& exchange, const std::string& section,
                            std::span<const int> controlIds) {
    WatchControls();
    // Loaded before translating, because translate_dialog skips controls whose text is empty at
    // that moment.
    UpdateData(false, exchange);
    Translate(section, controlIds);
}

bool DialogCore::FirstShow() {
    if (shown_) return false;
    shown_ = true;
    return true;
}

void DialogCore::Translate(const std::string& section, std::span<const int> controlIds) {
    // An empty section means that the dialog is not translated.
    if (section.empty()) return;
    translate_dialog(window_, section, controlIds);
}
