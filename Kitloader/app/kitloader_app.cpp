/*
 * Works out the title from the settings, the data folder from the title, checks the rights to that
 * folder and then runs the import dialog. InitInstance returns false on every path, so the outcome
 * is found only in installed_, which the exit code is made from.
 */
#include "Kitloader/app/kitloader_app.h"

#include "Kitwright/common/admin_rights.h"
#include "control/services/folders/user_folders.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace kitloader {
namespace {

constexpr const char* kRightsText =
    "To successfully complete this task, you should run the application with elevated privileges.\n"
    " Please close the application, right-click the application icon and choose \"Run as Administrator.\"";

}  // namespace

std::string product_title(bool program, bool fanuc) {
    return std::string(program ? "Skarvel" : "Brennic") +
           (fanuc ? " for Corvane CNC & Fanuc emulator" : " for Corvane CNC");
}

// An existing "/home/a.mci" is returned, while the same path without a file counts as a switch and
// is skipped.
std::string descriptor_argument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] == '-' || argument[0] == '/') {
            // "/x" is a switch only when it is no absolute path of a file.
            if (argument.size() > 1 && argument[0] == '/' && platform::file_exists(argument)) return argument;
            continue;
        }
        return argument;
    }
    return {};
}

CKitloaderApp::CKitloaderApp(KitloaderEnvironment environment) : environment_(std::move(environment)) {}

bool CKitloaderApp::InitInstance() {
    const platform::ProfileFile settings(
        platform::resolve_path_nocase(environment_.programFolder + "Mivo.INI").string());
    const bool program = settings.GetInt("General", "Program", 0) != 0;
    const bool fanuc = settings.GetInt("General", "Fanuc", 0) != 0;
    const bool all_users = settings.GetInt("General", "AllUsers", 0) != 0;
    title_ = product_title(program, fanuc);
    data_folder_ = shell::get_data_folder(title_, all_users, environment_.systemFolders);
    // Without a folder from the system, a relative one named after the title is used, such as
    // "Brennic for Corvane CNC/", so the rights check has a path to test.
    if (data_folder_.empty()) data_folder_ = title_ + "/";

    // The rights that matter here are those to write the data folder, so it
    // is named before the check.
    if (!kitwright::check_admin_rights(kImportCaption, kRightsText, true, {data_folder_})) return false;

    // With no dialog function set, installed_ stays false and the exit code is 0.
    if (environment_.runDialog) {
        installed_ = environment_.runDialog(descriptor_argument(environment_.arguments), data_folder_);
    }
    return false;
}

}  // namespace kitloader
