#pragma once
// Start-up of the package import utility without a window system: the
// product's title and data folder from the program-wide settings, the
// rights check, and the exit code that tells whether a package went in.

#include <functional>
#include <string>
#include <vector>

#include "control/services/folders/system_folders.h"

namespace kitloader {

inline constexpr const char* kImportCaption = "Import Machine Configuration";

// "Skarvel" or "Brennic", with " for Corvane CNC & Fanuc emulator" or
// " for Corvane CNC".
std::string product_title(bool program, bool fanuc);

struct KitloaderEnvironment {
    std::string programFolder;           // with a trailing '/'
    std::vector<std::string> arguments;  // without the program's name
    shell::SystemFolders systemFolders;
    // Shows the import dialog for the descriptor (may be empty) and the data
    // folder; true when an installation ran and did not fail.
    std::function<bool(const std::string& descriptor, const std::string& data_folder)> runDialog;
};

class CKitloaderApp {
public:
    explicit CKitloaderApp(KitloaderEnvironment environment);

    // The whole start-up; false always, as the program ends afterwards.
    bool InitInstance();
    // 1 after a successful installation, else 0: the callers' contract.
    int ExitInstance() const { return installed_ ? 1 : 0; }

    const std::string& title() const { return title_; }
    const std::string& data_folder() const { return data_folder_; }

private:
    KitloaderEnvironment environment_;
    std::string title_;
    std::string data_folder_;
    bool installed_ = false;
};

// The first argument that is not a switch ("-x" or "/x"); empty when none.
std::string descriptor_argument(const std::vector<std::string>& arguments);

}  // namespace kitloader
