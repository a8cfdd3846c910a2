/*
 * Builds the product's folder paths and fills the user's folders from the master copy. Deployment
 * compares two time stamps, one in the program folder for the installation and one in the user's
 * data folder for the last copy, and copies when the user's is missing, older or in the future.
 * The user's stamp is written last, so a run that returned early with an error is not taken for a
 * finished one. Problems are shown to the user as numbered messages.
 */
#include "control/services/folders/user_folders.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "control/services/common/message_box.h"
#include "control/services/folders/folder_walk.h"
#include "platform/log/safe_format.h"
#include "control/services/common/wall_clock.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

constexpr const char* kCompanyFolder = "Corvane/";
constexpr const char* kStampFile = "Install.dat";

// The values are the numbers shown to the user, so changing one changes what a reported error
// means.
enum DeployError {
    kStampMissing = 1,
    kMasterMissing = 2,
    kDocumentsNotCreated = 3,
    kDataNotCreated = 4,
    kStampNotWritten = 5,
    kCommonFoldersMissing = 6,
    kDocumentsParentNotCreated = 13,
    kDataParentNotCreated = 14,
};

// The result ends in a slash, which deploy_user_data counts on when it derives the parent. An
// empty result means the message has already been shown.
std::string product_folder(const std::string& system_folder, const std::string& title, const char* message) {
    if (system_folder.empty()) {
        show_message(message, MB_OK | MB_ICONERROR);
        return {};
    }
    return platform::add_trailing_separator(system_folder) + kCompanyFolder + title + "/";
}

// Shows the number padded to four digits, 13 as "0013", and returns -1 so that callers can report
// and leave in one statement.
int report(DeployError error) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", static_cast<int>(error));
    show_message(platform::format_message("Error #%s. Failure to initialize the application.\nThis is usually "
                                          "caused by installation problems.\nPlease reinstall the software.",
                                          {number}),
                 MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return -1;
}

// Windows wildcard match without case; "*.*" matches every name.
void report_not_created(const fs::path& folder, int error) {
    show_message(platform::format_message("Cannot create %s.\nError #%d", {folder.string(), std::to_string(error)}),
                 MB_OK | MB_ICONERROR);
}

// Creates one folder level; the errno value of a failure, 0 on success.
int make_folder(const fs::path& folder) {
    if (platform::ensure_directory(folder)) return 0;
    // A failure with errno at 0 would read as success to callers, so EIO stands in for it.
    return errno ? errno : EIO;
}

// The whole file is held in memory on its way, and a target of the same name is replaced,
// including one the user has edited.
void copy_file_atomically(const fs::path& from, const fs::path& to) {
    std::string bytes;
    if (!platform::read_file(from, bytes)) return;  // a failed single copy is passed over
    platform::atomic_write_file(to, bytes);
}

std::string stamp_path(const std::string& folder, const char* file_name) {
    return platform::add_trailing_separator(folder) + (file_name ? file_name : kStampFile);
}

}  // namespace

std::string get_documents_folder(const std::string& title, bool all_users, const SystemFolders& system) {
    return product_folder(all_users ? system.common_documents : system.documents, title, "Cannot get Corvane Folder!");
}

std::string get_data_folder(const std::string& title, bool all_users, const SystemFolders& system) {
    return product_folder(all_users ? system.common_app_data : system.app_data, title,
                          "Cannot get Corvane Data Folder!");
}

std::string get_master_folder(const std::string& title, const SystemFolders& system) {
    return product_folder(system.common_files, title, "Cannot get Common Files Folder!");
}

std::time_t read_install_stamp(const std::string& folder, const char* file_name) {
    const std::string text =
        platform::get_private_profile_string("Time", "lTime", "0", stamp_path(folder, file_name), 128);
    const auto value = platform::scan_long(text);
    // Zero means "no usable stamp" for a missing file, text that is no number, and values outside
    // 1 to 2147483647.
    if (!value || *value <= 0 || *value > INT32_MAX) return 0;
    return static_cast<std::time_t>(*value);
}

int write_install_stamp(const std::string& folder, std::time_t time, const char* file_name) {
    const std::string path = stamp_path(folder, file_name);
    // The previous write left the file read-only, so the protection must come off before the
    // values can be stored.
    platform::clear_read_only(path);
    const platform::ProfileFile stamp(path);
    // This number is what read_install_stamp reads back, and it alone decides the result. The text
    // below is for people, and a failure to write it is ignored.
    if (!stamp.WriteInt("Time", "lTime", static_cast<int32_t>(static_cast<uint32_t>(time)))) return 0;
    char text[64];
    std::tm local{};
    std::string readable = "Invalid Value!";
    // strftime returns 0 when the text does not fit, and the placeholder then stays.
    if (localtime_r(&time, &local) && std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local)) readable = text;
    stamp.WriteString("Time", "sTime", readable);
    platform::set_read_only(path);
    return 1;
}

// The last part of source_pattern filters files and folders at this level only; subfolders are
// copied whole because the recursion passes "*.*".
void copy_tree(const std::string& source_pattern, const std::string& destination) {
    const fs::path pattern(source_pattern);
    const fs::path source = pattern.parent_path();
    const std::string names = pattern.filename().string();
    const fs::path target(destination);
    if (const int error = make_folder(target)) report_not_created(target, error);

    std::vector<FolderEntry> entries;
    // The error code is not used: a source that cannot be listed simply yields nothing to copy.
    list_folder(source, names, entries);
    for (const auto& entry : entries) {
        const fs::path to = target / entry.name;
        if (entry.is_folder) {
            if (const int error = make_folder(to)) {
                report_not_created(to, error);
                // Entries later in the listing are not copied, but the callers above continue with
                // theirs.
                return;  // this level stops here
            }
            copy_tree((entry.path / "*.*").string(), to.string());
        } else {
            // A dangling link arrives here as well; reading it fails and it is skipped.
            copy_file_atomically(entry.path, to);
        }
    }
}

// Returns 1 after a copy, 0 when the folders are already up to date and -1 on failure.
int deploy_user_data(const std::string& title, const std::string& program_folder, bool show_success,
                     const SystemFolders& system) {
    // Taken once, so the comparisons and the stamp written at the end use the same moment.
    const std::time_t now = wall_now();
    const std::string documents = get_documents_folder(title, false, system);
    const std::string data = get_data_folder(title, false, system);
    if (documents.empty() || data.empty()) return -1;

    // With either folder missing the stamps are not consulted and the copy goes ahead.
    if (platform::directory_exists(documents) && platform::directory_exists(data)) {
        const std::time_t installed = read_install_stamp(program_folder);
        // Without a believable installation time the two stamps cannot be compared, so this is an
        // error and not a reason to copy.
        if (installed == 0 || installed > now) return report(kStampMissing);
        const std::time_t deployed = read_install_stamp(data);
        // With an installation at 1000 and a last copy at 900 the data is copied again; a last
        // copy at 1000 or later, up to now, is current.
        if (deployed != 0 && deployed <= now && deployed >= installed) return 0;
    }

    const std::string master = get_master_folder(title, system);
    if (master.empty() || !platform::directory_exists(master)) return report(kMasterMissing);

    struct Target {
        const std::string& folder;
        const char* master_part;
        DeployError parent_error, folder_error;
    } targets[] = {
        {documents, "Documents", kDocumentsParentNotCreated, kDocumentsNotCreated},
        {data, "AppData", kDataParentNotCreated, kDataNotCreated},
    };
    for (const auto& t : targets) {
        if (!platform::directory_exists(t.folder)) {
            // The first parent_path removes only the trailing slash, the second the title:
            // ".../Corvane/Title/" gives ".../Corvane". Creating the levels separately lets each
            // failure have its own number.
            const fs::path parent = fs::path(t.folder).parent_path().parent_path();
            if (!platform::create_directory_path(parent)) return report(t.parent_error);
            if (!platform::create_directory_path(t.folder)) return report(t.folder_error);
        }
        const fs::path part = fs::path(master) / t.master_part;
        // A master without this part is accepted, and the user's folder then gets no files from
        // it.
        if (platform::directory_exists(part)) copy_tree((part / "*.*").string(), t.folder);
    }

    // A failure here returns -1 although the files are in place, and a later run judges by
    // whatever stamp it finds.
    if (!write_install_stamp(data, now)) return report(kStampNotWritten);
    if (show_success)
        show_message("The initialization was finished successfully!", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    return 1;
}

// Checks without creating anything. The flag silences only the numbered error; an empty system
// folder still brings up the message from product_folder.
int check_common_folders(const std::string& title, bool show, const SystemFolders& system) {
    const std::string data = get_data_folder(title, true, system);
    const std::string documents = get_documents_folder(title, true, system);
    if (!data.empty() && !documents.empty() && platform::directory_exists(data) &&
        platform::directory_exists(documents))
        return 1;
    if (show) report(kCommonFoldersMissing);
    return 0;
}

}  // namespace shell
