#pragma once
// The package build: the descriptor work file from its template, the
// lead-screw compensation files, and the archive folder of the serial
// number with its manifest, followed by a disk or an install CD.

#include <string>
#include <vector>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/core/progress.h"

namespace kitwright {

struct CopyFileInfo {
    std::string source;  // relative to the platform folder
    std::string target;  // relative to the archive folder
    std::string desc;    // empty for none
};

enum class BuildMode { kConfigDisk = 0, kInstallCd = 1, kArchiveOnly = 2 };

// "_Machine.MCI" in the platform folder from the program folder's template
// (version 0x300 only) with the serial number and model; false after the message.
bool create_machine_mci(CKitwrightApp& app);
// "LSAxis%d.LEC" of `folder` as "_LS%d.000" of the platform folder; false
// after the message at the first copy that fails.
bool copy_leadscrew_files(CKitwrightApp& app, const std::string& folder);

// The package's files (steps of the file list, duplicates dropped); throws
// BuildError after its message when an option's library or file is missing.
std::vector<CopyFileInfo> build_file_list(CKitwrightApp& app, Progress& progress);

class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the medium of a finished archive: 0 done, 1 skipped, negative failure.
using MediumWriter = std::function<long(BuildMode mode, const std::string& archive, char drive)>;

// The disk page's Next: true when the done page may follow.
bool build_package(CKitwrightApp& app, BuildMode mode, char drive, Progress& progress, const MediumWriter& writer);

}  // namespace kitwright
