// kitloader: installs one machine configuration package.

#include <QApplication>

#include "Kitloader/app/kitloader_app.h"
#include "Kitloader/dialog/kitloader_dlg.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/process/self.h"
#include "platform/profile/text_convert.h"

// Collects the program folder, the arguments, the system folders and a callback that shows the
// import dialog into one environment, runs the application object on it and returns that object's
// exit code. The presenter is a local of main, so it is unregistered before main returns.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::keep_c_text_rules();
    QtMessagePresenter presenter;
    shell::set_message_presenter(&presenter);

    kitloader::KitloaderEnvironment environment;
    environment.programFolder = platform::add_trailing_separator(platform::executable_folder().string());
    for (int i = 1; i < argc; ++i) environment.arguments.emplace_back(argv[i]);
    environment.systemFolders = shell::system_folders(environment.programFolder);
    environment.runDialog = [](const std::string& descriptor, const std::string& data_folder) {
        kitloader::CKitloaderDlg dialog(descriptor, data_folder, kitloader::choose_descriptor_file);
        // The installation runs inside OnInitDialog, so exec only keeps the finished log on
        // screen. A cancelled chooser gives false here and no dialog appears.
        if (!dialog.OnInitDialog()) return false;
        dialog.exec();
        return dialog.installed();
    };

    kitloader::CKitloaderApp app(std::move(environment));
    app.InitInstance();
    const int code = app.ExitInstance();
    shell::set_message_presenter(nullptr);
    return code;
}
