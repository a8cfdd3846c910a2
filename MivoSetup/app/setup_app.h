#pragma once
// The configuration utility's application object: the start-up that ends in
// the configuration sheet (or in a message and the end of the program), the
// settings files of the active configuration, and the restart through the
// outside launcher at exit. Free of windows: the sheet and the chooser come
// from the environment.

#include <memory>
#include <string>
#include <vector>

#include "MivoSetup/app/setup_environment.h"
#include "MivoSetup/app/setup_layers.h"
#include "control/services/cmdline/single_instance.h"
#include "control/services/machine/machine_config_info.h"
#include "control/services/machine/multi_machine_mgr.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/profile/profile_file.h"

namespace setup {

inline constexpr int kWelcomePage = 0;
inline constexpr int kOptionsPage = 2;
inline constexpr int kHelpTopic = 3001;

class CTARKSetupApp {
public:
    explicit CTARKSetupApp(SetupEnvironment environment);
    ~CTARKSetupApp();
    CTARKSetupApp(const CTARKSetupApp&) = delete;
    CTARKSetupApp& operator=(const CTARKSetupApp&) = delete;

    // The start-up sequence; the sheet runs inside it. Always false: the
    // program ends afterwards through ExitInstance.
    bool InitInstance();
    // The restart when a page asked for it. 0.
    int ExitInstance();

    // Where start-up stopped, for the caller's log and the tests.
    enum class Stage { not_started, language, folders, lock, selection, files, sheet };
    Stage Reached() const { return stage_; }
    int StartPage() const { return start_page_; }

    // Services of the pages.
    void SelectSettingsLayers(bool offline) { layers_.SelectSettingsLayers(offline); }
    const SetupLayers& Layers() const { return layers_; }
    std::string FindMachineFile(const std::string& name) const;
    const shell::MachineConfigInfo* MachineInfo() const { return info_.get(); }
    shell::CMultiMachineMgr& Configurations() { return *manager_; }
    const std::string& ProgramFolder() const { return program_folder_; }
    const std::string& DataFolder() const { return data_folder_; }
    const std::string& Title() const { return title_; }
    const std::string& UserIni() const { return user_ini_.GetPath(); }
    const std::string& ConfigIni() const { return config_ini_.GetPath(); }
    const std::string& ToolsIni() const { return tools_ini_; }
    const std::string& MachineMcf() const { return machine_mcf_; }
    void SetMachineMcf(const std::string& path) { machine_mcf_ = path; }
    void SetRestart(bool restart) { restart_ = restart; }
    bool Restart() const { return restart_; }
    static constexpr const char* kAppName = "Mivo Setup";

    // The help book of the active model and topic 3001 in it.
    std::string GetHelpFilePath() const;
    void OnHelp() const;
    void OnHelpIndex() const;

    // The machine selection of start-up; true when a configuration is loaded.
    bool SelectMachineConfiguration();
    // Loads the configuration of `folder`; the new (possibly empty) record
    // replaces the active one.
    bool LoadMachineConfigInfo(const std::string& folder);

    // The loaded resource libraries, in the order their pictures are looked for.
    const std::vector<platform::DynamicLibrary>& ResourceLibraries() const { return resource_libraries_; }
    // Loads `name` from `folder` only; true when loaded.
    bool LoadResourceDll(const std::string& name, const std::string& folder);
    // The model's libraries ([Model] ResourceDLLs and layer B's
    // [ResourceDLLs]), each unless its setting is 0; how many were loaded.
    int LoadResourceDlls();

private:
    bool OpenFolders();
    bool TakeInstanceLock();
    void ReadCommandLine();
    bool PrepareConfigurationFiles();
    bool CheckUserFiles();
    void InstallHelp();
    std::string CommandLineFolder();

    SetupEnvironment env_;
    Stage stage_ = Stage::not_started;
    std::string program_folder_;
    std::string title_;
    std::string data_folder_;
    int all_users_ = 0;
    int start_page_ = kWelcomePage;
    std::string command_file_;
    std::unique_ptr<shell::MachineConfigInfo> info_;
    std::unique_ptr<shell::CMultiMachineMgr> manager_;
    shell::InstanceLock mutex_;
    platform::ProfileFile user_ini_;
    platform::ProfileFile config_ini_;
    SetupLayers layers_;
    std::string tools_ini_;
    std::string machine_mcf_;
    bool restart_ = false;
    std::vector<platform::DynamicLibrary> resource_libraries_;
};

}  // namespace setup
