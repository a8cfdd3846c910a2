#pragma once
// Homing the simulated mill from a test: the Home command opens the
// reference-point dialog, whose Quick Home takes the present place as home
// without running anything.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "ui/controls/control_id.h"

namespace app_test {

// Answers the next modal dialog with the button `id` (within 2000 ms).
inline void click_in_next_dialog(int id) {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, id] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            if (auto* button = ui::find_control_as<QAbstractButton>(dialog, id))
                button->click();
            else
                dialog->reject();
        }
        if (dialog || (*waited += 10) > 2000) timer->deleteLater();
    });
    timer->start(10);
}

inline bool quick_home(CMainFrame& frame) {
    constexpr int kQuickHome = 1011;
    click_in_next_dialog(kQuickHome);
    return frame.OnCommand(ID_HOME);
}

}  // namespace app_test
