#pragma once
// The set-up dialogs' tests run on a simulated mill: a started controller
// over a small configuration, the MDI lines the dialogs run recorded instead
// of executed, the operator's answers to message boxes scripted, and a
// user App.ini and an application profile of the test's own.

#include <QAbstractButton>
#include <QLineEdit>

#include <string>
#include <vector>

#include "control/kernel/core/geometry.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/run_dialogs/tests/modal_driver.h"
#include "control/panels/setup_dialogs/setup_values.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/testing/recording_presenter.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace setup_testing {

using run_dialogs_testing::when_shown;

class SetupFixture : public control_test::ControllerFixture {
protected:
    // `userIni`: the user App.ini (the display decimals); the application
    // profile starts empty.
    void StartMill(const std::string& built = control_test::kThreeAxisMill, const std::string& userIni = "") {
        Start(built);
        savedTolerance = geo_tolerance();
        geo_set_tolerance(kTolerance);
        set_user_settings_file(userFolder.write("App.ini", userIni).string());
        profilePath = configFolder.write("App.ini", "").string();
        set_setup_profile_file(profilePath);
        kernel_services().runLines = [this](ControlContext*, const std::vector<std::string>& run) {
            lines.insert(lines.end(), run.begin(), run.end());
            return 1;
        };
    }
    void TearDown() override {
        set_user_settings_file("");
        set_setup_profile_file("");
        if (savedTolerance > 0) geo_set_tolerance(savedTolerance);
        ControllerFixture::TearDown();
    }
    // Puts the simulated axes at `x`, `y`, `z` (machine coordinates).
    void PlaceAxes(double x, double y, double z) {
        const double at[4] = {x, y, z, 0};
        ctx->ops->ops_set_positions(ctx, at);
        ctl_update_positions(ctx);
    }

    // The program's tolerance ([Settings] Tolerance, default 0.00005).
    static constexpr double kTolerance = 0.00005;
    double savedTolerance = 0;
    panels_testing::TempFolder userFolder, configFolder;
    std::string profilePath;  // the application profile
    std::vector<std::string> lines;
    shell::testing::RecordingPresenter presenter;
};

inline void type_into(QWidget& dialog, int id, const std::string& text) {
    auto* edit = ui::find_control_as<QLineEdit>(&dialog, id);
    ASSERT_NE(edit, nullptr) << "no field " << id;
    edit->setText(ui::qt_text(text));
}

inline void click(QWidget& dialog, int id) {
    auto* button = ui::find_control_as<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

inline std::string text_of(QWidget& dialog, int id) {
    QWidget* w = ui::find_control(&dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return ui::std_text(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return ui::std_text(button->text());
    return {};
}

}  // namespace setup_testing
