#pragma once
// A message box is modal: the test reads it and closes it from the event
// loop the box runs.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace panels_testing {

// Runs `show`, which returns once its box is closed; `read` gets the box
// when it is up, before it is accepted. A box that never came up ends the
// wait after five seconds.
template <class Show, class Read>
void read_message_box(Show show, Read read) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        read(*box);
        box->accept();
    });
    poll.start(10);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    bound.start(5000);
    show();
}

}  // namespace panels_testing
