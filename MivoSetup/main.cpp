// mivoconfig: the machine configuration utility.

#include <QApplication>
#include <QGuiApplication>

#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/sheet/configure_sheet.h"
#include "MivoSetup/sheet/resource_pictures.h"
#include "control/frame/machine_chooser_dialog.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/process/self.h"
#include "platform/profile/text_convert.h"
#include "ui/controls/label_mnemonics.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Has to follow the QApplication constructor, which on Unix adopts the user's locale; the
    // settings code parses and prints numbers with strtod and snprintf, whose decimal point
    // depends on it.
    platform::keep_c_text_rules();
    ui::install_label_mnemonics(application);
    QtMessagePresenter presenter;
    // The presenter is a local registered by address, so it is unregistered again before main
    // returns.
    shell::set_message_presenter(&presenter);
    QtMachineChooser chooser;

    setup::SetupEnvironment environment;
    environment.programFolder = platform::add_trailing_separator(platform::executable_folder().string());
    for (int i = 1; i < argc; ++i) environment.arguments.emplace_back(argv[i]);
    // Needs the program folder set above.
    environment.systemFolders = shell::system_folders(environment.programFolder);
    environment.chooser = &chooser;
    environment.bothMouseButtonsDown = [] {
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        return (buttons & Qt::LeftButton) && (buttons & Qt::RightButton);
    };
    setup::ResourcePictures pictures;
    // The pictures are captured by reference, so they are declared before the app and outlive it.
    environment.runSheet = [&pictures](setup::CTARKSetupApp& app, int startPage) {
        pictures.Load(app);
        setup::CConfigureSheet sheet(app, setup::CTARKSetupApp::kAppName, startPage);
        sheet.DoModal();
    };

    setup::CTARKSetupApp app(std::move(environment));
    // The exit code comes from ExitInstance, which is called however start-up ended.
    app.InitInstance();
    const int code = app.ExitInstance();
    shell::set_message_presenter(nullptr);
    return code;
}
