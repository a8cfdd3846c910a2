// The set-up commands of the running program each open their dialog on the
// simulated mill (and the spindle command through the kernel's service).
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/frame/tests/home_support.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/setup_dialogs/setup_values.h"
#include "platform/profile/profile.h"

namespace app_test {
namespace {

using SetupCommandsTest = AppInstallation;

// The class of the next modal dialog, which is then cancelled.
std::shared_ptr<std::string> cancel_next_dialog() {
    // Returns at once and does its work later from a 10 ms timer, so it must be called before the
    // command that opens the dialog. The name and the counter are shared pointers because the
    // timer outlives this call; the caller reads the name after the command returns.
    auto seen = std::make_shared<std::string>();
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            *seen = dialog->metaObject()->className();
            dialog->reject();
        }
        // Stops after the first dialog, or after about two seconds without one (201 ticks of 10
        // ms).
        if (dialog || (*waited += 10) > 2000) timer->deleteLater();
    });
    timer->start(10);
    return seen;
}

// Runs the commands one after another in one program; each dialog is cancelled, so it must leave
// nothing behind for the next.
TEST_F(SetupCommandsTest, EachCommandOpensItsDialog) {
    struct Case {
        unsigned id;
        const char* dialog;
    } cases[] = {
        {32855, "CDlgRefPt"},         {32786, "CDlgGoto"},    {32784, "CDlgSetPosition"}, {32827, "CDlgSetBacklash"},
        {33021, "CDlgSetAxisToZero"}, {32828, "CDlgOffsets"}, {32790, "CDlgSetupCS"},     {32857, "CDlgSoftLimits"},
        {32829, "CDlgSpindle"},       {32865, "CDlgSelTool"},
    };
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto seen = cancel_next_dialog();
        EXPECT_TRUE(frame->OnCommand(c.id));
        // The command returned only after its dialog closed, so the name is already filled in.
        EXPECT_EQ(*seen, c.dialog);
    }
    EXPECT_FALSE(app.Context()->HasRunFlags(RUN_HOMED));  // every dialog was cancelled
    // Homing for real shows that the flag can be set, which gives the check before it its meaning.
    ASSERT_TRUE(quick_home(*frame));
    EXPECT_TRUE(app.Context()->HasRunFlags(RUN_HOMED));
    app.ExitInstance();
}

// Both files hold both kinds of value: each must be read from its own file.
TEST_F(SetupCommandsTest, DecimalsComeFromTheUsersFileAndSetupValuesFromTheProfile) {
    CWVDR32App& app = StartedApp();
    const fs::path user = DataFolder() / "App.ini";
    const fs::path profile = ConfigFolder() / "App.ini";
    // The two files get opposite values for the same keys, so a value read from the wrong file
    // shows: 6 instead of 1 for decimals, 11 instead of 22 for feeds.
    for (const auto& [file, decimals, feed] : {std::tuple{user, "1", "11"}, std::tuple{profile, "6", "22"}}) {
        platform::write_private_profile_string("Defaults", "ValueDispPrec", decimals, file);
        platform::write_private_profile_string("Defaults", "AngleDispPrec", decimals, file);
        platform::write_private_profile_string("Defaults", "GotoFeed", feed, file);
        platform::write_private_profile_string("Defaults", "CSDragResolution", feed, file);
    }
    // Makes the reads below go to the files just written rather than to values cached at start-up.
    platform::profile_cache_clear();
    const DisplayPrecision precision = read_display_precision();
    EXPECT_EQ(precision.value, 1);
    EXPECT_EQ(precision.angle, 1);
    EXPECT_EQ(goto_feed_setting(0), 22);
    EXPECT_EQ(cs_drag_resolution_setting(), 22);
    write_axis_to_zero_choices({2, 3, 0, 0, 0});
    EXPECT_EQ(Setting(profile, "AxisToZero", "PosY"), "3");
    EXPECT_EQ(Setting(user, "AxisToZero", "PosY"), "<none>");
    app.ExitInstance();
}

}  // namespace
}  // namespace app_test
