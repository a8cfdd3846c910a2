/*
 * Copies an archive's files to a disk folder after making sure that the folder is present and
 * empty, or may be emptied. The manifest decides what is copied; the medium is prepared next, then
 * the complete list is built, and only then does copying start. Erasing depends on the erasable
 * flag, which floppy_target derives from may_erase_root, so a target filled in elsewhere must get
 * its flag from the same check. Folder strings are joined to names directly and must therefore end
 * in a separator.
 */
#include "Kitwright/core/config_disk.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Kitwright/common/file_copy.h"
#include "Kitwright/common/file_utils.h"
#include "Kitwright/package/package_manifest.h"
#include "control/services/common/message_box.h"
#include "platform/dynlib/library_name.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
constexpr long kInvalidArg = platform::com::E_INVALIDARG;
constexpr long kUnexpected = platform::com::E_UNEXPECTED;
constexpr long kFailed = platform::com::E_FAIL;

constexpr const char* kEmptyManifest = "Archive Manifest Missing or Empty (No Files to copy)";
constexpr const char* kInsertDisk = "Insert Disk into Drive %c";
constexpr const char* kNotEmpty =
    "The disk is not empty.\nThis will replace the contents of the disk.\nAre you sure you want to do this?";
constexpr const char* kEraseFailed = "Error deleting all files from the Configuration Disk..\nPlease try another Disk!";
constexpr const char* kOtherDisk =
    "Remove Disk and insert another.\n\nSelect Cancel to skip creating Configuration Disk.";
constexpr const char* kInsertValid = "Please insert a valid Disk in the Drive";
// A drive letter stands for a folder (the floppy's mount point) only once
// the settings name one: without it no disk could ever be found.
constexpr const char* kNoDriveFolder =
    "No folder is set for Drive %c.\nName the folder the disk is mounted on as %c= in the [Drives] section of %s.";
constexpr const char* kNotErasable =
    "The folder '%s' is not a configured disk drive.\nIts contents will not be erased.";

// Brings a path to one form, so that two spellings of a folder compare equal. If links cannot be
// resolved, the plain absolute path is used. A trailing slash leaves an empty file name, so
// "/mnt/a/" is cut to "/mnt/a", while "/" stays as it is.
fs::path normal(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path), error);
    fs::path cleaned = (error ? fs::absolute(path) : absolute).lexically_normal();
    if (cleaned.has_filename() == false && cleaned != cleaned.root_path()) cleaned = cleaned.parent_path();
    return cleaned;
}

std::vector<std::string> home_folders() {
    std::vector<std::string> homes;
    // HOME can be unset or point elsewhere, so the folder from the user database is guarded as
    // well.
    if (const char* home = std::getenv("HOME")) homes.emplace_back(home);
    if (const passwd* user = ::getpwuid(::getuid())) homes.emplace_back(user->pw_dir);
    return homes;
}

bool root_ready(const DiskTarget& target) { return platform::directory_exists(target.root); }

// The medium prepared for writing: 0 ready, 1 skipped, kFailed failed.
long prepare_medium(const DiskTarget& target, Progress& progress) {
    // Without a folder no disk can ever become ready, and the loop below would ask for one again
    // and again.
    if (target.removable && target.root.empty()) {
        const std::string letter(1, target.letter);
        shell::show_message(platform::format_message(kNoDriveFolder, {letter, letter, target.settingsFile}),
                            shell::MB_OK | shell::MB_ICONERROR);
        return kFailed;
    }
    // Every pass examines the medium afresh, because the user may have changed the disk while a
    // question was open.
    for (;;) {
        if (target.removable && !root_ready(target)) {
            const std::string text = platform::format_message(kInsertDisk, {std::string(1, target.letter)});
            if (shell::show_message(text, shell::MB_OKCANCEL) != shell::IDOK) return kFailed;
            continue;
        }
        if (root_ready(target) && path_has_entries(target.root + "*")) {
            // Checked before the question, so nobody is asked to confirm an erasure that will not
            // be done.
            if (!target.erasable) {
                shell::show_message(platform::format_message(kNotErasable, {target.root}),
                                    shell::MB_OK | shell::MB_ICONERROR);
                return kFailed;
            }
            if (shell::show_message(kNotEmpty, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) ==
                shell::IDYES) {
                progress.Update(25, "Erasing contents of Configuration Disk...");
                // Looks again after deleting, because a successful return alone does not prove
                // that the folder is empty. An ordinary folder is gone itself by now;
                // create_parent_folders makes it again before the first copy.
                if (!delete_tree(target.root) || path_has_entries(target.root + "*")) {
                    shell::show_message(kEraseFailed, shell::MB_OK | shell::MB_ICONERROR);
                    return kFailed;
                }
                return 0;
            }
            // Declining to erase and then cancelling is a deliberate skip, hence 1 instead of a
            // failure. OK starts another pass with whatever disk is there then.
            if (shell::show_message(kOtherDisk, shell::MB_OKCANCEL) != shell::IDOK) return 1;
            continue;
        }
        // A removable target that is not ready was normally handled at the top of the loop, so
        // this mainly serves fixed folders that do not exist.
        if (!root_ready(target)) {
            if (shell::show_message(kInsertValid, shell::MB_OKCANCEL) != shell::IDOK) return kFailed;
            continue;
        }
        return 0;
    }
}

// One planned copy. The list is filled completely before the first copy, so a bad manifest entry
// is found before any file is written.
struct DiskFile {
    std::string name;    // relative, as on the disk
    std::string source;  // full path
    std::string text;    // progress text, or empty
};

}  // namespace

bool may_erase_root(const std::string& root, const std::vector<std::string>& allowed,
                    const std::vector<std::string>& protected_folders) {
    if (root.empty()) return false;
    const fs::path target = normal(root);
    if (target == target.root_path()) return false;
    bool listed = false;
    // Being listed is required but not enough; the guarded folders are tested afterwards and can
    // still refuse.
    for (const std::string& folder : allowed) listed = listed || (!folder.empty() && normal(folder) == target);
    if (!listed) return false;
    std::vector<std::string> guarded = protected_folders;
    const std::vector<std::string> homes = home_folders();
    guarded.insert(guarded.end(), homes.begin(), homes.end());
    for (const std::string& folder : guarded) {
        // Refuses a target that is a guarded folder or lies above one: with a home of /home/ann,
        // both /home/ann and /home are refused, but /home/ann/disk is not.
        if (!folder.empty() && platform::path_within_folder(normal(folder), target)) return false;
    }
    return true;
}

DiskTarget floppy_target(const CKitwrightApp& app, char letter) {
    DiskTarget target;
    target.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    target.root = app.FloppyMountPoint(target.letter);
    target.removable = true;
    // The configured folder is its own allowed list, so here the decision rests on it being set,
    // not being "/", and not being or containing a protected or home folder.
    target.erasable = may_erase_root(target.root, {target.root}, app.ProtectedFolders());
    target.settingsFile = app.Settings().GetPath();
    return target;
}

long write_config_disk(const CKitwrightApp& app, const std::string& archive, const DiskTarget& target,
                       bool show_progress, Progress& progress) {
    progress.Start("Preparing to write Configuration Disk...");
    // The archive path must end in a separator, since names are appended to it directly.
    const std::string manifest = archive + "Manifest.ini";
    const platform::ProfileFile files(manifest.c_str());
    const int count = files.GetInt("Files", "Count", 0);
    // A missing manifest gives the default 0 and ends here too, before the disk is looked at or
    // erased.
    if (count <= 0) {
        progress.Close();
        shell::show_message(kEmptyManifest, shell::MB_OK | shell::MB_ICONERROR);
        return kInvalidArg;
    }
    if (show_progress) progress.ShowNow();
    try {
        if (const long prepared = prepare_medium(target, progress); prepared != 0) {
            progress.Close();
            return prepared;
        }
        std::vector<DiskFile> list;
        // Entries are numbered from zero: a Count of 3 reads File0 to File2 with Desc0 to Desc2.
        // One empty name rejects the whole manifest.
        for (int i = 0; i < count; ++i) {
            const std::string name = files.GetString("Files", ("File" + std::to_string(i)).c_str(), "");
            if (name.empty()) {
                progress.Close();
                shell::show_message("Invalid Manifest Files Entry", shell::MB_OK | shell::MB_ICONERROR);
                return kFailed;
            }
            const std::string desc = files.GetString("Files", ("Desc" + std::to_string(i)).c_str(), "");
            const std::string relative = platform::from_windows_path(name);
            list.push_back({relative, archive + relative,
                            desc.empty() ? "" : platform::format_message("Copying %s to Config Disk...", {desc})});
        }
        // These files are optional and come from the program folder. They are added last, so they
        // replace an archive file of the same name on the disk.
        for (const char* component : {"Patchlet.dll", "MivoCfg.dll"}) {
            const std::string name = platform::library_file_name(component);
            if (platform::regular_file_exists(app.ProgramFolder() + name))
                list.push_back({name, app.ProgramFolder() + name, "Copying Component Update to Config Disk..."});
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The share counts the file about to be copied: with four files the bar shows 25, 50,
            // 75 and 100, and the last value appears before the last copy is done.
            progress.Update(static_cast<int>((i + 1) * 100 / list.size()), list[i].text);
            const std::string destination = target.root + list[i].name;
            if (!create_parent_folders(destination) || !copy_file_verified(list[i].source, destination)) {
                int error = 0;
                // Passing 0 marks a failure, so the system error is reported and returned; the two
                // codes for an absent device or medium add a hint about the disk.
                report_last_error(0, &error);
                if (error == ENODEV || error == ENOMEDIUM)
                    shell::show_message("Make sure you insert a valid Disk in the Drive and Try Again!");
                progress.Close();
                return kFailed;
            }
        }
        // The date goes into the archive's own manifest, and only when every copy has succeeded.
        write_manifest_disk_date(manifest, std::chrono::system_clock::now());
    } catch (const std::exception&) {
        progress.Close();
        shell::show_message("Unexpected Exception!\n\nPlease try again.", shell::MB_OK | shell::MB_ICONERROR);
        return kUnexpected;
    }
    progress.Close();
    return 0;
}

}  // namespace kitwright

namespace kitwright {

ChosenArchive archive_from_selection(const std::string& folder) {
    const std::string path = platform::add_trailing_separator(platform::from_windows_path(folder));
    if (!platform::find_path_nocase(path + "Manifest.ini")) return {};
    // The path ends in a separator, so its parent is the chosen folder itself: "/archives/1234/"
    // gives "1234".
    const std::string name = std::filesystem::path(path).parent_path().filename().string();
    return {name, path};
}

}  // namespace kitwright
