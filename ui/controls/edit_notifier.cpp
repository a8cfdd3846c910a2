/*
 * Forwards text changes and focus losses of line edits to one sink, using a signal connection for
 * the first and an event filter for the second. Fields without a control id are skipped.
 */
#include "ui/controls/edit_notifier.h"

#include <QEvent>
#include <QLineEdit>
#include <QVariant>

#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace ui {
namespace {
constexpr const char* kWatchedProperty = "editNotifierWatched";
}

EditNotifier::EditNotifier(QWidget* owner, Sink sink) : QObject(owner), owner_(owner), sink_(std::move(sink)) {}

void EditNotifier::watchAll() {
    for (QLineEdit* edit : owner_->findChildren<QLineEdit*>()) watch(edit);
}

void EditNotifier::watch(QLineEdit* edit) {
    if (edit == nullptr || control_id(edit) == kNoControlId) return;
    // The mark prevents a second connection, which would report each change twice when watchAll
    // runs again.
    if (edit->property(kWatchedProperty).toBool()) return;
    edit->setProperty(kWatchedProperty, true);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { sink_(EN_CHANGE, control_id(edit)); });
    edit->installEventFilter(this);
}

bool EditNotifier::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) sink_(EN_KILLFOCUS, control_id(watched));
    // Returning false lets the field process the event itself.
    return false;
}

}  // namespace ui
