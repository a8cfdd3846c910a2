// The controller start-up windows: the error prompt's three answers, the
// details box and the start-up picture.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "control/panels/frame/dib_button.h"
#include "control/panels/frame/dlg_ctl_details.h"
#include "control/panels/frame/dlg_ctl_init.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/panels/frame/frame_ids.h"
#include "control/panels/frame/frame_utils.h"
#include "ui/controls/control_id.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// Runs `dialog` modally while `act` works on it once it is up.
template <class Act>
int run_with(QDialog& dialog, Act act) {
    // A zero timer fires only from a running event loop, so the call queued here waits until
    // exec() has started the dialog's own loop. `act` has to end the dialog, because exec() does
    // not return before that.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    return dialog.exec();
}

TEST(ControllerInitPrompt, EachButtonEndsTheDialogWithItsIdAndEscapeMeansExit) {
    struct Case {
        int button;
        // The value exec() must return once the button has been clicked.
        int expected;
    } cases[] = {{CDlgCtlInit::kRetry, 4}, {CDlgCtlInit::kSimulate, 3}, {CDlgCtlInit::kExit, 2}};
    for (const Case& c : cases) {
        // Each case gets a new dialog, so a result left by the previous click cannot pass for this
        // one.
        CDlgCtlInit dialog;
        const int result =
            run_with(dialog, [&](QDialog& d) { ui::find_control_as<QPushButton>(&d, c.button)->click(); });
        EXPECT_EQ(result, c.expected);
    }
    CDlgCtlInit dialog;
    // Escape must give 2, the same result as the Exit button; QDialog's own handling of Escape
    // would give 0 (Rejected).
    EXPECT_EQ(run_with(dialog, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), 2);
}

TEST(ControllerInitPrompt, RetryIsTheDefaultAndTheTextsAreTheSystemsOwn) {
    CDlgCtlInit dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Error Initializing Control");
    EXPECT_TRUE(ui::find_control_as<QPushButton>(&dialog, CDlgCtlInit::kRetry)->isDefault());
    EXPECT_EQ(ui::find_control_as<QPushButton>(&dialog, CDlgCtlInit::kSimulate)->text(), "&Simulate");
    EXPECT_NE(ui::find_control(&dialog, CDlgCtlInit::kTextControlId), nullptr);
    // No button has been clicked or focused by the test, so Return has to reach the default
    // button, and 4 is the result of Retry.
    EXPECT_EQ(run_with(dialog, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }), 4);
}

TEST(ControllerDetails, ShowsTheTextLineByLineReadOnly) {
    CDlgCtlDetails dialog;
    dialog.SetDetails("Simulation Control\r\nAxes: 3\r\nATC: Disabled\r\nDiag: none");
    dialog.show();
    QPlainTextEdit* box = dialog.TextBox();
    EXPECT_EQ(box->document()->blockCount(), 4);
    EXPECT_EQ(box->toPlainText().split('\n').at(1), "Axes: 3");
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), "Details");
    EXPECT_EQ(run_with(dialog, [](QDialog& d) { ui::find_control_as<QPushButton>(&d, 1)->click(); }),
              QDialog::Accepted);
}

TEST(StartupPicture, TakesItsEditionsPictureAndItsSize) {
    // The two pictures differ in size, so the size of the window alone tells which one it took.
    ui::register_bitmap(panels::IDB_SPLASH_MOTION, QImage(60, 46, QImage::Format_RGB888));
    ui::register_bitmap(panels::IDB_SPLASH_BASE, QImage(50, 40, QImage::Format_RGB888));
    // The edition is set before the window is built, and the size is read straight after
    // construction, so the picture has to be chosen by then.
    set_motion_edition(1);
    {
        CDlgCtlSplash splash;
        EXPECT_EQ(splash.size(), QSize(60, 46));
        EXPECT_FALSE(splash.Picture()->isEnabled());
        EXPECT_EQ(ui::control_id(splash.Picture()), CDlgCtlSplash::kPictureControlId);
    }
    set_motion_edition(0);
    {
        CDlgCtlSplash splash;
        EXPECT_EQ(splash.size(), QSize(50, 40));
    }
    // Without its picture the window keeps its own size and is still shown.
    ui::unregister_bitmaps();
    // The edition is still 0 here; only the registered pictures are gone, so the window falls back
    // to 400 by 300.
    CDlgCtlSplash splash;
    EXPECT_FALSE(splash.Picture()->Image().IsLoaded());
    EXPECT_EQ(splash.size(), QSize(400, 300));
    splash.ShowNow();
    EXPECT_TRUE(splash.isVisible());
}

}  // namespace
