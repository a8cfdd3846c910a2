#pragma once
// The control program's application object: one for the life of the
// process. It owns the controller, the active machine's description, the
// folders, the preferences and the main frame; it runs the start-up that
// turns an empty process into a main frame bound to a started controller,
// the shut-down that saves state and stops the controller, and the idle
// work; it keeps the worker threads that must end before exit.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/frame/app_environment.h"
#include "control/frame/app_preferences.h"
#include "control/frame/doc_templates.h"
#include "control/frame/frame_host.h"
#include "control/frame/thread_registry.h"
#include "control/services/cmdline/command_line_info.h"
#include "control/services/cmdline/single_instance.h"
#include "control/services/machine/machine_config_info.h"
#include "control/services/security/command_access_table.h"
#include "platform/dynlib/dynamic_library.h"

class ActivationServer;
class AutomationHost;
class AutomationServer;
class AudioOutput;
class CControl;
class CDlgCtlSplash;
class CMainFrame;
class QtMachineChooser;
class QtMessagePresenter;
class QtRunHost;
struct AutosaveUi;
class StopKeyFilter;
class ToolLibraryPort;
namespace emul {
class EmulHost;
struct EmulPaths;
}  // namespace emul

class CWVDR32App : public QObject, public FrameHost {
    Q_OBJECT
public:
    explicit CWVDR32App(AppEnvironment environment);
    ~CWVDR32App() override;
    CWVDR32App(const CWVDR32App&) = delete;
    CWVDR32App& operator=(const CWVDR32App&) = delete;

    // The one application object, or null.
    static CWVDR32App* Current();

    // Application name, window icon; 1 when ready.
    int InitApplication();
    // 1: run; 0: the process ends (ExitInstance still runs).
    int InitInstance();
    int ExitInstance();
    // One idle call; true when more idle calls are wanted.
    bool OnIdle(int count);
    // Runs idle calls from count 0 until no more are wanted.
    void RunIdleCycle();

    int RegisterThreadHandle(ThreadHandle handle);
    // The edition (or program) to start at exit; ends this one.
    void SwitchProgram(const std::string& programName);
    void SetInfoMode(int mode);
    int GetOfflineControllerType() const { return m_nOfflineControllerType; }
    std::string GetConfigFolderPath(std::string& out) const;
    void SetAppFlag(uint32_t bits, bool on);
    int PublishProcessId();
    // Loads a library found beside the program as the resource library.
    int load_resource_dll(const std::string& fileName);

    // FrameHost
    uint32_t AppState() const override { return m_dwState; }
    void SetAppState(uint32_t bits, bool on) override;
    ControlContext* Context() const override;
    int Edition() const override { return m_nProgram; }
    std::string ProfilePath() const override { return m_configIni; }
    bool CommandAllowed(unsigned id) const override;
    bool ELearning() const override { return m_cmdInfo.Elearning != 0; }
    void FrameClosed() override;
    CControl* Controller() const override { return m_pControl.get(); }
    const shell::CommandAccessTable* AccessTable() const override { return &m_accessTable; }
    std::string UserDataFolder() const override { return m_strDataFolder; }
    std::string CommandLineProgram() const override;
    bool HasEmulation() const override { return m_bFanuc != 0; }
    bool IsLathe() const override;
    int RegisterWorkerThread(ThreadHandle handle) override { return RegisterThreadHandle(std::move(handle)); }

    CMainFrame* MainFrame() const;
    CControl* Control() const { return m_pControl.get(); }
    const shell::MachineConfigInfo* MachineInfo() const { return m_pMachineInfo.get(); }
    const std::string& ProgramName() const { return m_strProgramName; }
    const std::string& DataFolder() const { return m_strDataFolder; }
    const std::string& DocumentsFolder() const { return m_strDocumentsFolder; }
    const std::string& UserIni() const { return m_userIni; }
    const std::string& ModelIni() const { return m_modelIni; }
    const std::string& Title() const { return m_strTitle; }
    int ControllerType() const { return m_nControllerType; }
    bool Offline() const { return m_bOffline; }
    const AppPreferences& Preferences() const { return m_prefs; }
    DocumentTemplates& Templates() { return m_docTemplates; }
    bool FrameWasClosed() const { return m_bFrameClosed; }
    // What the emulated control's document is created with: its folders
    // and settings file (made by CreateFanucFolders) and its host over the
    // main frame (app_emulation.cpp). Null without a main frame.
    emul::EmulPaths EmulationPaths() const;
    std::unique_ptr<emul::EmulHost> CreateEmulationHost();

private:
    // Start-up phases (see InitInstance).
    int Abandon();
    bool OpenLanguageAndFolders();
    bool TakeInstanceLock();
    bool ApplyCommandLine();
    void StartServices();
    bool SelectMachine();
    bool SetUpConfiguration();
    bool CreateFanucFolders();
    void ReadGeometrySettings();
    bool CreateMainFrame();
    int StartController(bool offline);
    void FinishStartup();
    void LoadToolLibrary();
    int LoadResourceDlls();
    void InstallHostServices();
    // The help's folders and active machine (app_help.cpp).
    void InstallHelp();
    // The run host's hooks into the application (app_run_host.cpp).
    void WireRunHost(QtRunHost& host);
    // The status-bar messages of an autosave, with the question when asked.
    AutosaveUi AutosaveStatus(bool prompt) const;
    // The program documents: their folders and settings, the frame's
    // commands for them and, from the command line, the first program.
    void InstallProgramDocuments();
    // The preferences the program documents work by (folders, extensions,
    // locking, quick run), at start-up and again after the Preferences sheet.
    void CopyPreferencesToDocuments();
    void OpenCommandLineProgram();
    // Choose Machine, On-Line, Simulation and the help index (app_mode_commands.cpp).
    void InstallModeCommands();
    void OnChooseMachine();
    void ChangeMode(bool simulate);
    PreferenceFiles PreferenceLocations() const;
    // Preferences, About, Tip of the Day, Save a Copy of Current
    // Configuration and the automation server (app_dialog_commands.cpp).
    void InstallDialogCommands();
    // The emulation's switch: commands 33033, 33034, 33038, the frame's
    // factory and the command line's -X Fanuc (app_emulation.cpp).
    void InstallEmulation();
    // The 3D machine window's template opener, and its opening at start in
    // the 3D edition (app_machine3d.cpp).
    void InstallMachine3D();
    void OpenMachine3D();
    // Shut-down: the 3D machine's model lets the controller go before it does.
    void ReleaseMachine3D();
    // The emulation's second 3D pane and what its 3D tool bar drives, from
    // the 3D machine window (null and empty without one).
    QWidget* Machine3DEmulationWindow() const;
    void WireEmulation3DToolBar(emul::Emul3DToolBarWiring& wiring) const;
    void OpenCommandLineEmulator();
    void OnPreferences();
    void OnAbout();
    void ShowTipOfTheDay(bool atStartup);
    void OnSaveConfigCopy();
    void StartAutomationServer();
    int AskControllerInit();
    void ShowSplash();
    void DestroySplash();
    // Shut-down phases (see ExitInstance).
    void StoreQuickHome();
    void ShutDownController();
    // `startWords`: this start's command-line words (restart_command).
    void StartOtherProgram(const std::vector<std::string>& startWords);
    void FrameworkExit();

    AppEnvironment env_;

    std::unique_ptr<CControl> m_pControl;
    // The sounds of NC programs; handed to the kernel's sound thread.
    std::unique_ptr<AudioOutput> m_audio;
    std::unique_ptr<ToolLibraryPort> m_pToolLibrary;
    std::unique_ptr<shell::MachineConfigInfo> m_pMachineInfo;
    std::unique_ptr<CDlgCtlSplash> m_pSplash;
    std::string m_strTitle;
    int m_nProgram = 0;
    int m_bFanuc = 0;
    int m_bAllUsers = 0;
    std::string m_strProgramFolder;
    std::string m_strDocumentsFolder;
    std::string m_strDataFolder;
    std::string m_strModelDocsFolder;
    shell::CMyCommandLineInfo m_cmdInfo;
    std::string m_strFanucIni, m_strFanucFolder, m_strFanucProgFolder, m_strFanucProgPath;
    int m_bQuickHome = 0;
    int m_bHomingInvalid = 0;
    AppPreferences m_prefs;
    std::string m_strToolLibPath;
    int m_nControllerType = 0;
    int m_nOfflineControllerType = 0;
    uint32_t m_dwLastAutoSave = 0;
    uint32_t m_dwState = 0;
    int m_nDebug = 0;
    uint32_t m_dwAppFlags = 0;
    shell::CommandAccessTable m_accessTable;
    ThreadRegistry m_threads;
    std::string m_userIni, m_modelIni, m_configIni;
    std::string m_strProgramName;

    shell::InstanceLock m_mutex;
    bool m_bFreshlyDeployed = false;
    bool m_bOffline = false;
    // The next start goes on-line: the offline switch of this start is not passed on.
    bool m_bRestartOnline = false;
    bool m_bRestartOtherMachine = false;  // the operator chose another machine
    bool m_bFrameClosed = false;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<ActivationServer> m_activation;
    std::unique_ptr<StopKeyFilter> m_keyHook;
    std::unique_ptr<QtMessagePresenter> m_presenter;
    std::unique_ptr<QtMachineChooser> m_chooser;
    platform::DynamicLibrary m_resourceLibrary;
    std::vector<platform::DynamicLibrary> m_plainLibraries;
    DocumentTemplates m_docTemplates;
    QTimer m_idleTimer;
    std::unique_ptr<AutomationHost> m_automationHost;
    std::unique_ptr<AutomationServer> m_automation;
};
