#pragma once
// The configuration disk: an archive's files copied onto an empty medium.
// A floppy drive letter stands for a folder set in the settings file
// ([Drives] A, B), where the medium is mounted; a drive whose folder is
// missing is not ready.

#include <string>
#include <vector>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/core/progress.h"

namespace kitwright {

struct DiskTarget {
    std::string root;  // ending in '/'
    char letter = 'A';
    bool removable = false;    // a floppy: "Insert Disk" while not ready
    bool erasable = false;     // its contents may be wiped after asking
    std::string settingsFile;  // where a floppy's folder is set, named when it has none
};

// Whether the contents of `root` may ever be wiped: only a folder in
// `allowed` (the configured mount points, the CD staging folder), and never
// "/", a home folder, or one of `protected_folders` or a folder above one.
bool may_erase_root(const std::string& root, const std::vector<std::string>& allowed,
                    const std::vector<std::string>& protected_folders);

// The floppy drive `letter` of the settings file.
DiskTarget floppy_target(const CKitwrightApp& app, char letter);

// 0 when every file was copied, 1 when the technician skipped the disk,
// E_INVALIDARG for an empty manifest, E_FAIL or E_UNEXPECTED on failure.
long write_config_disk(const CKitwrightApp& app, const std::string& archive, const DiskTarget& target,
                       bool show_progress, Progress& progress);

}  // namespace kitwright

namespace kitwright {

// The archive a regeneration reads: the folder the technician chose (its
// name is the serial number), wherever it lies; empty when it holds no
// "Manifest.ini".
struct ChosenArchive {
    std::string serial_number;
    std::string folder;  // ending in '/'
};
ChosenArchive archive_from_selection(const std::string& folder);

}  // namespace kitwright
