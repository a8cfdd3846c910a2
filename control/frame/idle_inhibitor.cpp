/*
 * Turns the wish to keep the computer awake into a logind inhibitor lock. SetHeld records the wish
 * and either drops the descriptor or starts an asynchronous request; the reply handler then goes
 * by the wish as it stands when the answer arrives. A lock can therefore be wanted without being
 * held yet.
 */
#include "control/frame/idle_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/log/logger.h"

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

}  // namespace

IdleInhibitor::IdleInhibitor(QObject* parent) : QObject(parent) {}

void IdleInhibitor::SetHeld(bool on) {
    wanted_ = on;
    if (!on) {
        lock_ = QDBusUnixFileDescriptor();  // closing the descriptor ends the lock
        return;
    }
    // One request at a time: on, off, on before the answer arrives sends a single call, and its
    // reply is kept because wanted_ is true again.
    if (!lock_.isValid() && !pending_) Request();
}

void IdleInhibitor::Request() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        platform::log_message(platform::LOG_WARNING, "No system bus: the computer may sleep while the program runs.");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString("sleep:idle") << QString("Zazi") << QString("An NC program is running") << QString("block");
    pending_ = true;
    // Parented to this object, so destroying the inhibitor also ends the wait.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        pending_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // With pending_ already cleared, the next SetHeld(true) asks again.
        if (reply.isError()) {
            platform::log_message(platform::LOG_WARNING, "The computer may sleep while the program runs: " +
                                                             reply.error().message().toStdString());
            return;
        }
        if (wanted_) lock_ = reply.value();  // a run that already ended lets it go here
    });
}
