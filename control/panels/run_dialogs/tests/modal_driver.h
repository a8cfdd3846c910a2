#pragma once
// Acts on a modal dialog from inside its own event loop: polls for the first
// dialog of type T that comes up, runs the action on it once, and rejects
// it if it is still open after a bound, so a failed test never hangs.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace run_dialogs_testing {

template <class T>
void when_shown(std::function<void(T&)> act, int boundMs = 5000) {
    struct State {
        QPointer<T> dialog;
        bool acted = false;
        int elapsed = 0;
    };
    auto state = std::make_shared<State>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, state, boundMs] {
        state->elapsed += 10;
        if (!state->acted) {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                state->acted = true;
                state->dialog = dialog;
                act(*dialog);
            }
        }
        const bool closed = state->acted && (state->dialog.isNull() || !state->dialog->isVisible());
        if (!closed && state->elapsed < boundMs) return;
        if (!closed && !state->dialog.isNull()) state->dialog->reject();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace run_dialogs_testing
