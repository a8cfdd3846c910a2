/*
 * Gets the operator's answer for a turret that is not homed and hands it back as a
 * TurretHomeChoice. The ask function runs the modal dialog on the application's thread, whichever
 * thread calls it. Each button closes the dialog with its own result code, which Choice then maps
 * to the answer. The install function registers this prompt and the two operate windows with the
 * turret code.
 */
#include "control/lathe/ui/dlg_turret_set_home.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <cstdio>

#include "control/lathe/ui/dlg_operate_sc_turret.h"
#include "control/lathe/ui/dlg_operate_turret.h"
#include "ui/controls/control_id.h"

namespace lathe {

CDlgTurretSetHome::CDlgTurretSetHome(int station, QWidget* parent) : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Set Turret Home Position");
    auto* grid = new QGridLayout(this);
    // Puts a button and its explanation in one grid row and returns both, so that a caller can
    // hide the pair together.
    auto add = [&](int row, int buttonId, const QString& button, int textId, const char* text) {
        auto* push = new QPushButton(button, this);
        ui::set_control_id(push, buttonId);
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        ui::set_control_id(label, textId);
        grid->addWidget(push, row, 0);
        grid->addWidget(label, row, 1);
        return std::pair{push, label};
    };
    auto [home, homeText] =
        add(0, 1, "Move Turret &Home", kHomeTextId, "Index the turret to its home position and stop there.");
    char back[96];
    // The text before the number takes 45 characters and a 32-bit int at most 11, so with the
    // closing zero 57 of the 96 bytes are used at most.
    std::snprintf(back, sizeof back, "&Move Turret Home, then Move Back to Station %d", station);
    auto [again, againText] = add(1, kHomeThenStationId, back, kHomeThenStationTextId,
                                  "Index the turret home, then back to the station it stood at, with its tool.");
    auto [cancel, cancelText] =
        add(2, 2, "&Cancel", kCancelTextId, "Leave the turret where it is; the program does not start.");
    (void)homeText, (void)cancelText;
    // Without a known station there is nowhere to go back to.
    again->setVisible(station > 0);
    againText->setVisible(station > 0);
    home->setDefault(true);
    connect(home, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The code 1333 differs from Qt's Accepted (1) and Rejected (0), so Choice can tell the three
    // buttons apart.
    connect(again, &QPushButton::clicked, this, [this] { done(kHomeThenStationId); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closing the window or pressing Escape rejects the dialog, so both fall to the default and count
// as Cancel.
TurretHomeChoice CDlgTurretSetHome::Choice() const {
    switch (result()) {
    case QDialog::Accepted: return TurretHomeChoice::Home;
    case kHomeThenStationId: return TurretHomeChoice::HomeThenStation;
    default: return TurretHomeChoice::Cancel;
    }
}

TurretHomeChoice ask_turret_home(int station) {
    auto show = [station] {
        CDlgTurretSetHome dialog(station, QApplication::activeWindow());
        dialog.exec();
        return dialog.Choice();
    };
    if (!qApp) return TurretHomeChoice::Cancel;
    // A blocking queued call to the caller's own thread would deadlock, so this thread shows the
    // dialog directly.
    if (QThread::currentThread() == qApp->thread()) return show();
    TurretHomeChoice choice = TurretHomeChoice::Cancel;
    // Capturing locals by reference works because the caller is blocked until the lambda has
    // finished. The application's thread must not be waiting for the caller meanwhile.
    QMetaObject::invokeMethod(
        qApp, [&] { choice = show(); }, Qt::BlockingQueuedConnection);
    return choice;
}

void install_turret_home_dialog() {
    set_turret_home_prompt(ask_turret_home);
    set_turret_operate_window(show_operate_turret);
    set_sc_turret_operate_window(show_operate_sc_turret);
}

}  // namespace lathe
