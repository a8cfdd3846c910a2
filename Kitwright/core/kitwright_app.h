#pragma once
// The package wizard's application state, shared by its pages, and its
// start-up without a window system: the settings file, the archive root,
// the option manager and the machine platforms.

#include <functional>
#include <string>
#include <vector>

#include "Kitwright/option/option_access.h"
#include "platform/profile/profile_file.h"

namespace kitwright {

inline constexpr const char* kCaption = "MCI Creation Utility";
inline constexpr const char* kOptionManagerClass = "MivoCfg.MivoOptionMgr";

struct Platform {
    std::string folder;  // "+..." of the program folder, ending in '/'
    std::string name;
    std::string friendly_name;
    std::string model;
};

struct KitwrightEnvironment {
    std::string programFolder;   // where the platforms and "Default.MCI" lie, ending in '/'
    std::string userDataFolder;  // for the settings file when the program folder cannot be written
    // Makes the option manager; the configuration server's by default.
    std::function<platform::com::HRESULT(OptionMgrPtr*)> createManager;
};

class CKitwrightApp {
public:
    explicit CKitwrightApp(KitwrightEnvironment environment);

    // Steps 1 to 6 of the start-up: false when the program must end
    // without running the wizard (the reason was shown).
    bool Start();
    // The last step: the archive root is written back when the wizard ran.
    void Finish(bool wizard_ran);

    void ArchiveRootSetting(bool save);
    void FindPlatforms();
    // A fresh option manager loading the platform's "_Machine.mcf" work file.
    platform::com::HRESULT SelectPlatform(const std::string& folder);

    std::string GetDefaultMciName() const;
    std::string GetMciName() const;
    std::string GetMcfName() const;
    // An option of `group` is installed, or offered on the target machine.
    bool HasOptionInGroup(const std::string& group);
    bool HasInstalledOptionInGroup(const std::string& group);
    static bool IsInstallImage(const std::string& folder);
    // The folder a floppy letter stands for ([Drives] A or B), else empty.
    std::string FloppyMountPoint(char letter) const;
    // Everything a disk may never wipe: the program and data folders.
    std::vector<std::string> ProtectedFolders() const;

    const platform::ProfileFile& Settings() const { return settings_; }
    const std::string& ProgramFolder() const { return env_.programFolder; }
    mivocfg::IMivoOptionMgr& Manager() const { return kitoption::must(manager_); }
    const OptionMgrPtr& ManagerPtr() const { return manager_; }
    const std::vector<Platform>& Platforms() const { return platforms_; }

    std::string serial_number;
    std::string model;
    std::string archive_root;  // ending in '/'
    std::string platform_folder;
    std::vector<std::string> made_available;
    int last_page = -1;
    bool generate_more = false;

private:
    platform::com::HRESULT CreateManager();
    std::string PlatformSection() const;

    KitwrightEnvironment env_;
    platform::ProfileFile settings_;
    OptionMgrPtr manager_;
    std::vector<Platform> platforms_;
};

// The settings file: "Kitwright.INI" beside the program when that folder may
// be written, else in the user's data folder.
std::string settings_file_path(const std::string& program_folder, const std::string& user_data_folder);

}  // namespace kitwright
