// Where the operator finds a message box: over the main window once it
// shows, and in the middle of the screen before (start-up's messages).
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/tests/message_box_reader.h"

namespace {

// The centre of the box the presenter shows, and of the screen it is on.
struct Placed {
    QPoint box, screen;
};

Placed place_of_box(QWidget* mainWindow) {
    QtMessagePresenter presenter(mainWindow);
    Placed placed;
    panels_testing::read_message_box(
        [&] { presenter.show("Error loading tool library.", shell::MB_OK | shell::MB_ICONWARNING, 0); },
        [&](QMessageBox& box) {
            placed.box = box.frameGeometry().center();
            placed.screen = box.screen()->availableGeometry().center();
        });
    return placed;
}

TEST(MessageBoxPlace, BeforeTheMainWindowShowsTheBoxIsInTheMiddleOfTheScreen) {
    QMainWindow window;  // made, not yet shown, as during start-up
    window.setGeometry(0, 0, 1200, 900);
    const Placed placed = place_of_box(&window);
    ASSERT_FALSE(placed.screen.isNull()) << "no box came up";
    EXPECT_LE((placed.box - placed.screen).manhattanLength(), 4) << placed.box.x() << "," << placed.box.y();
}

TEST(MessageBoxPlace, OverAShownMainWindowTheBoxIsInItsMiddle) {
    QMainWindow window;
    window.setGeometry(40, 60, 500, 400);
    window.show();
    const Placed placed = place_of_box(&window);
    ASSERT_FALSE(placed.screen.isNull()) << "no box came up";
    const QPoint middle = window.frameGeometry().center();
    EXPECT_LE((placed.box - middle).manhattanLength(), 4) << placed.box.x() << "," << placed.box.y();
}

}  // namespace
