// kitwright: builds a machine's configuration package for its serial number.
//
//   kitwright [-folder FOLDER]
//
// FOLDER holds the platforms ("+*"), "Default.MCI" and the settings file;
// the program's own folder when not given.

#include <QApplication>
#include <cstring>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/wizard/kitwright_dlg.h"
#include "Kitwright/wizard/media.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/services/common/message_box.h"
#include "control/services/folders/system_folders.h"
#include "platform/files/files.h"
#include "platform/process/self.h"
#include "platform/profile/text_convert.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::keep_c_text_rules();
    QtMessagePresenter presenter;
    // Installed before start-up so that its messages can be shown, and taken out before the
    // presenter on this stack frame is destroyed.
    shell::set_message_presenter(&presenter);

    kitwright::KitwrightEnvironment environment;
    environment.programFolder = platform::add_trailing_separator(platform::executable_folder().string());
    // A "-folder" at the very end has no value and is ignored; when the switch is repeated, the
    // last value wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-folder") == 0 || std::strcmp(argv[i], "/folder") == 0)
            environment.programFolder = platform::add_trailing_separator(platform::from_windows_path(argv[i + 1]));
    }
    // Must follow the loop, since the lookup depends on the final program folder.
    const shell::SystemFolders folders = shell::system_folders(environment.programFolder);
    if (!folders.app_data.empty())
        environment.userDataFolder = platform::add_trailing_separator(folders.app_data) + "Corvane/Kitwright/";

    kitwright::CKitwrightApp app(std::move(environment));
    const bool ran = app.Start();
    if (ran) {
        // The choice comes from the application's settings and must stand before the sheet makes
        // its first burner.
        kitwright::use_cd_bus(kitwright::make_cd_bus(app));
        do {
            // Cleared for each round, so only a request made in this sheet brings another. Each
            // round gets new pages, while app keeps its state.
            app.generate_more = false;
            kitwright::CKitwrightDlg sheet(app);
            sheet.DoModal();
        } while (app.generate_more);
    }
    app.Finish(ran);
    shell::set_message_presenter(nullptr);
    return 0;
}
