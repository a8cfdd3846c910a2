/*
 * Builds the package of one serial number: it prepares the descriptor and lead-screw work files in
 * the platform folder, gathers the files to ship, copies them to an archive folder and hands that
 * folder to the medium writer. The descriptor must exist before the build, because the file list
 * is written into it and it is then copied as one of those files. The manifest comes last. Missing
 * option files travel as BuildError, whose message has been shown by the time it is thrown, and a
 * failed archive is deleted again.
 */
#include "Kitwright/core/package_build.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Kitwright/common/file_copy.h"
#include "Kitwright/common/file_utils.h"
#include "Kitwright/package/package_manifest.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoArchiveFolder =
    "Unable to create the archive directory ('%s').\nGo back and select a valid Archive Directory.";
constexpr const char* kPurgeQuestion =
    "An archive folder exists for this serial number.\nTo continue, it must be deleted.\nAre you sure you want to do "
    "this?";
constexpr const char* kPurgeFailed =
    "Error deleting all files in Archive Directory.\nThis Archive Directory may end up with files not used for the "
    "current installation.";
constexpr const char* kMissingDll = "Error - Missing Option DLL '%s'";
constexpr const char* kMissingFile = "Error - Missing Option File '%s'";
constexpr const char* kBuildFailed = "Error Creating Configuration Disk.";
constexpr const char* kArchiveNotDeleted =
    "Error deleting the Archive directory.\nThis serial number may be reported to be in use in the future.";
constexpr const char* kCriticalCopy = "A critical error occurred while copying the package files.\nPlease try again.";

void tell_build(const std::string& text) { shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR); }

std::string build_format(const char* format, std::initializer_list<std::string_view> args) {
    return platform::format_message(format, args);
}

// The value as it appears in messages: 768 becomes "0x300". The buffer has room for the prefix,
// the 16 digits of a 64-bit value and the final zero.
std::string hex(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// A path in one spelling: absolute, without "//", "." or "..".
// The platform folder keeps the spelling of the program folder it was given,
// while the option manager hands back names it has rebuilt; only the
// normalised forms of the two can be compared.
std::string normalised(const std::string& path) {
    // The error-code overload does not throw on a file system error; the path is then normalised
    // as it was given.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

// The part of `path` below `folder`, when it lies there (compared without
// case). A name that begins with the folder but leads out of it through ".."
// does not lie below it, and the part returned never holds "..": it becomes
// a file name inside the archive folder.
bool below(const std::string& path, const std::string& folder, std::string* rest) {
    if (path.empty()) return false;
    const std::string file = normalised(path);
    const std::string base = platform::add_trailing_separator(normalised(folder));
    // The trailing separator in base keeps "/work2/a" from counting as below "/work". The size
    // test also turns away the folder itself, which would leave an empty rest.
    if (file.size() <= base.size() || !platform::equals_nocase(std::string_view(file).substr(0, base.size()), base))
        return false;
    *rest = file.substr(base.size());
    return true;
}

// Folds "not located" and "located but not a regular file" into one empty answer, so that callers
// test a single case.
std::string existing_or_empty(const std::string& path) {
    return !path.empty() && platform::regular_file_exists(path) ? path : std::string();
}

bool is_made_available(const CKitwrightApp& app, const std::string& name) {
    return std::any_of(app.made_available.begin(), app.made_available.end(),
                       [&](const std::string& offered) { return platform::equals_nocase(offered, name); });
}

// Keeps the first entry for each target and drops later ones, compared without case. Sources are
// not compared: the same work file may go out under two names. Since the first entry stays, its
// description stays with it.
void drop_duplicates(std::vector<CopyFileInfo>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string target = list[i].target;
        list.erase(
            std::remove_if(list.begin() + static_cast<long>(i) + 1, list.end(),
                           [&](const CopyFileInfo& entry) { return platform::equals_nocase(entry.target, target); }),
            list.end());
    }
}

// Records in the descriptor which files to copy and which options the package holds. Option1 takes
// one numbered action per file, Option2 describes the platform, and the installed options follow
// from Option3 on. This must run before the copying starts, or the archived descriptor would lack
// these entries.
void write_descriptor_actions(CKitwrightApp& app, const std::vector<CopyFileInfo>& list) {
    const platform::ProfileFile mci((app.platform_folder + "_Machine.MCI").c_str());
    for (std::size_t j = 0; j < list.size(); ++j) {
        const std::string key = "Action" + std::to_string(j);
        mci.WriteString("Option1", key.c_str(), ("COPY_SN," + list[j].target).c_str());
    }
    mivocfg::IMivoOptionMgr& manager = app.Manager();
    std::shared_ptr<platform::com::IUnknown> found;
    manager.FindOption(manager_platform(manager), &found);
    // The manager hands back a plain IUnknown, so the option interface has to be queried; a
    // platform that was not found ends here too.
    const OptionPtr platform_option = platform::com::query<mivocfg::IMivoOptionObj>(found);
    if (!platform_option) throw std::runtime_error("the platform's own option is missing");
    mci.WriteString("Option2", "Name", friendly_name(*platform_option).c_str());
    mci.WriteString("Option2", "Desc", help_text(*platform_option).c_str());
    int n = 3;
    for (int i = 0, count = option_count(manager); i < count; ++i) {
        const OptionPtr option = option_at(manager, i);
        // The platform's option already has its place in Option2. Options that are merely made
        // available get no section, though their files are among the actions above. The number n
        // rises only for options written, so the sections have no gaps.
        if (!installed(*option) || in_group(*option, "Platform")) continue;
        const std::string section = "Option" + std::to_string(n++);
        mci.WriteString(section.c_str(), "Name", friendly_name(*option).c_str());
        mci.WriteString(section.c_str(), "Desc", help_text(*option).c_str());
    }
}

// Steps 5 to 8; false after the message of a failure (or a BuildError).
bool build_archive(CKitwrightApp& app, const std::string& archive, Progress& progress) {
    progress.Update(0, "Building list of files to copy...");
    const std::vector<CopyFileInfo> list = build_file_list(app, progress);
    write_descriptor_actions(app, list);

    ManifestContent manifest;
    manifest.serial_number = app.serial_number;
    manifest.platform = manager_platform(app.Manager());
    manifest.created = std::chrono::system_clock::now();
    const std::string manifest_path = archive + "Manifest.ini";
    for (std::size_t j = 0; j < list.size(); ++j) {
        const CopyFileInfo& entry = list[j];
        if (!entry.desc.empty()) progress.Update(-1, build_format("Copying %s to Archive...", {entry.desc}));
        // Integer percentage of files begun: with 8 files the first shows 100 / 8 = 12 and the
        // last 800 / 8 = 100.
        progress.Update(static_cast<int>((j + 1) * 100 / list.size()));
        // Targets are stored with backslashes, so they are turned into local paths before use;
        // "Options\KitSimCtl.mop" also needs its subfolder created first.
        const std::string target = archive + platform::from_windows_path(entry.target);
        if (!create_parent_folders(target) || !copy_file_verified(app.platform_folder + entry.source, target)) {
            report_last_error(0);
            return false;
        }
        manifest.files.push_back({entry.target, entry.desc});
    }
    // The manifest is written whole once every file is in; a count without
    // its files would send a later disk to a half archive.
    if (!write_manifest(manifest_path, manifest)) {
        tell_build("Unable to write " + manifest_path + ".");
        return false;
    }
    return true;
}

}  // namespace

// Makes a fresh descriptor from the template, replacing an earlier one, so actions and sections of
// a previous build do not linger. The template's version is checked before the work file is
// touched.
bool create_machine_mci(CKitwrightApp& app) {
    const std::string template_path = app.ProgramFolder() + app.GetDefaultMciName();
    const std::string target = app.platform_folder + "_Machine.MCI";
    const platform::ProfileFile source(template_path.c_str());
    const std::string version_text = source.GetString("MCI", "Version", "0");
    // Base 0 accepts both "0x300" and "768". A missing file or key yields the default "0", and
    // text that is no number also gives 0, so all of them end in the first message below.
    const long version = std::strtol(version_text.c_str(), nullptr, 0);
    if (version == 0) {
        tell_build("The package descriptor template '" + template_path + "' is missing or not recognised.");
        return false;
    }
    if (version != 0x300) {
        tell_build("The package descriptor template has version " + hex(version) + "; version " + hex(0x300) +
                   " is required.\nUnable to continue.");
        return false;
    }
    // A read-only work file left from an earlier run would refuse to be overwritten.
    clear_read_only(target);
    if (!copy_file_verified(template_path, target)) {
        tell_build("Unable to copy the package descriptor template '" + template_path + "'.");
        return false;
    }
    // Should the copy take over a read-only attribute from the template, the two settings below
    // could not be written.
    clear_read_only(target);
    const platform::ProfileFile mci(target.c_str());
    mci.WriteString("Settings", "SN", app.serial_number.c_str());
    mci.WriteString("Settings", "Model", app.model.c_str());
    return true;
}

// Brings the three axis files in under work names, for example "LSAxis0.LEC" as "_LS0.000";
// build_file_list later gives them their first names back in the archive. The file name is
// appended directly, so the folder must end in a separator. Files copied before a failure stay and
// are overwritten on the next try.
bool copy_leadscrew_files(CKitwrightApp& app, const std::string& folder) {
    for (int axis = 0; axis < 3; ++axis) {
        const std::string source = platform::from_windows_path(folder) + "LSAxis" + std::to_string(axis) + ".LEC";
        const std::string target = app.platform_folder + "_LS" + std::to_string(axis) + ".000";
        clear_read_only(target);
        if (!copy_file_verified(source, target)) {
            tell_build("Copying the lead-screw compensation file '" + source +
                       "' failed.\nThe files may lie in another folder: choose it and try again.");
            return false;
        }
    }
    return true;
}

// An archive-relative name as the manifest and the descriptor store it:
// subfolders with backslashes ("Options\\KitSimCtl.mop"), whatever the
// separator of the platform folder it came from.
std::string archive_name(std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

std::vector<CopyFileInfo> build_file_list(CKitwrightApp& app, Progress& progress) {
    std::vector<CopyFileInfo> list;
    const std::string& w = app.platform_folder;
    if (app.HasInstalledOptionInGroup("LSComp")) {
        for (int i = 0; i < 3; ++i) {
            // Only the first file of a set carries a description, so the progress text changes
            // once per set and stands while the others are copied.
            list.push_back({"_LS" + std::to_string(i) + ".000", "LSAxis" + std::to_string(i) + ".LEC",
                            i == 0 ? "Laser Comp Files" : ""});
        }
        progress.Update(5);
    }
    list.push_back({"_Machine.MCI", app.GetMciName(), "Machine Configuration Files"});
    list.push_back({"_Machine.mcf", app.GetMcfName(), ""});
    // The same configuration file is shipped twice, the second time with ".Fact" appended. Both
    // survive drop_duplicates because their targets differ.
    list.push_back({"_Machine.mcf", app.GetMcfName() + ".Fact", ""});
    progress.Update(10);

    mivocfg::IMivoOptionMgr& manager = app.Manager();
    bool first_option_file = true;
    const int count = option_count(manager);
    for (int j = 0; j < count; ++j) {
        const OptionPtr option = option_at(manager, j);
        // An option that is only offered must bring its files along too, since it may be installed
        // later on the target machine.
        if (!installed(*option) && !is_made_available(app, name_of(*option))) continue;
        std::string rest;
        // An option file outside the platform folder has no archive-relative name, so the build
        // stops.
        if (!below(option_file_name(*option), w, &rest))
            throw std::runtime_error("option file " + option_file_name(*option) + " lies outside " + w);
        list.push_back({rest, archive_name(rest), first_option_file ? "Machine Option Files" : ""});
        first_option_file = false;
        if (const std::string dll = option_dll(*option); !dll.empty()) {
            const std::string path = existing_or_empty(locate_option_file(manager, dll + ".DLL"));
            if (path.empty()) {
                tell_build(build_format(kMissingDll, {dll + ".DLL"}));
                throw BuildError("missing option library");
            }
            // Unlike the other files, a library found outside the platform folder is no error; it
            // is simply left out of the package.
            if (below(path, w, &rest)) list.push_back({rest, archive_name(rest), ""});
        }
        for (int k = 0, files = option_files_count(*option); k < files; ++k) {
            const std::string file = option_file_at(*option, k);
            const std::string path = existing_or_empty(locate_option_file(manager, file));
            // A file not found gives an empty path, which below() refuses, so missing files and
            // files outside the platform folder end in the same message.
            if (!below(path, w, &rest)) {
                tell_build(build_format(kMissingFile, {file}));
                throw BuildError("missing option file");
            }
            list.push_back({rest, archive_name(rest), ""});
        }
        // Options fill the range from 10 to 100: with 30 of them, the fifteenth gives 15 * 90 / 30
        // + 10 = 55.
        progress.Update((j + 1) * 90 / count + 10);
    }
    // Options may share a library or file, and each target should be copied and listed once.
    drop_duplicates(list);
    return list;
}

// Runs the whole build and reports its own failures; false means the wizard stays where it is.
// Declining the purge returns before anything has been changed.
bool build_package(CKitwrightApp& app, BuildMode mode, char drive, Progress& progress, const MediumWriter& writer) {
    const std::string folder = app.archive_root + app.serial_number;
    const std::string archive = folder + "/";
    progress.Start("Preparing...");
    if (is_folder(folder)) {
        // The second button, No, is the default, so a hasty Enter does not delete an archive.
        if (shell::show_message(kPurgeQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) !=
            shell::IDYES) {
            progress.Close();
            return false;
        }
        progress.Update(25, "Purging old Archive Directory...");
        // A purge that fails only warns: the build goes on into the folder, where old files may
        // remain beside the new ones.
        if (!delete_tree(folder)) tell_build(kPurgeFailed);
    }
    if (!create_folder(folder)) {
        tell_build(build_format(kNoArchiveFolder, {folder}));
        progress.Close();
        return false;
    }

    // Kept apart from ok because a medium can fail after the archive is complete, and the two
    // cases are cleaned up differently.
    bool archived = false;
    bool ok = false;
    try {
        archived = build_archive(app, archive, progress);
        progress.Close();
        ok = archived;
        // Zero (done) and 1 (skipped) both count as success; only a negative result fails the
        // build.
        if (archived && mode != BuildMode::kArchiveOnly) ok = writer(mode, archive, drive) >= 0;
    } catch (const BuildError&) {
        // Must stand before the general handler, since BuildError derives from std::exception and
        // its reason has already been shown.
        ok = false;
    } catch (const std::exception&) {
        tell_build(kCriticalCopy);
        ok = false;
    }
    // Reached also when an exception jumped over the Close above. On the normal path this is the
    // second call, so a Progress must bear being closed twice.
    progress.Close();
    if (!ok) {
        tell_build(kBuildFailed);
        // Only an unfinished archive is removed, as its folder would make the serial number look
        // used. A complete one is kept when just the medium failed.
        if (!archived && !delete_tree(folder)) tell_build(kArchiveNotDeleted);
    }
    return ok;
}

}  // namespace kitwright
