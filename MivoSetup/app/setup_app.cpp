// Start-up of the configuration utility, in the order of its steps: the
// language, the product's folders, the single instance, the command line,
// the configuration and its files, then the sheet.

#include "MivoSetup/app/setup_app.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "MivoSetup/app/setup_strings.h"
#include "control/panels/help/context_help.h"
#include "control/services/cmdline/process_start.h"
#include "control/services/common/message_box.h"
#include "control/services/folders/user_folders.h"
#include "control/services/language/language_file.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

constexpr const char* kLanguageBaseName = "MIVOSETUP";
constexpr const char* kProgramFile = "MivoConfig.exe";

bool readable_and_writable(const std::string& file) {
    // An empty path or a directory counts as failing, so callers can pass a path without testing
    // it first.
    if (file.empty() || !platform::regular_file_exists(file)) return false;
    // The read-only attribute counts for every user, root included.
    return !platform::is_read_only(file) && ::access(file.c_str(), R_OK | W_OK) == 0;
}

// "/i" opens the Options page. Only a word of its own counts: Linux paths
// on the command line hold "/i" often ("/usr/include", "/home/ian").
bool options_requested(const std::vector<std::string>& arguments) {
    for (const auto& word : arguments)
        if (word == "/i" || word == "/I" || word == "-i" || word == "-I") return true;
    return false;
}

// "-x" and "/x" are switches; a word that begins with "/" and holds another
// separator is an absolute path.
bool is_switch_word(const std::string& word) {
    // Empty words count as switches and are skipped. The search starts at 1 to pass the leading
    // slash: "/home" is a switch, while "/home/a.mcf" has a second slash at 5 and is a path.
    if (word.empty() || word[0] == '-') return true;
    return word[0] == '/' && word.find('/', 1) == std::string::npos;
}

}  // namespace

CTARKSetupApp::CTARKSetupApp(SetupEnvironment environment) : env_(std::move(environment)) {}

CTARKSetupApp::~CTARKSetupApp() = default;

// stage_ is set ahead of each step, so after an early return it names the step that ended the
// start-up. The result is false even after the sheet has run, so the caller has to use Reached()
// to tell the cases apart.
bool CTARKSetupApp::InitInstance() {
    add_setup_strings();
    stage_ = Stage::language;
    program_folder_ = platform::add_trailing_separator(env_.programFolder);
    shell::init_language(program_folder_ + kLanguageBaseName);
    if (!OpenFolders()) return false;
    stage_ = Stage::lock;
    if (!TakeInstanceLock()) return false;
    ReadCommandLine();
    LoadResourceDll("LatheRes.dll", program_folder_);
    stage_ = Stage::selection;
    // Needs the data folder and the path of the user's App.ini, both set by OpenFolders.
    manager_ = std::make_unique<shell::CMultiMachineMgr>(data_folder_, user_ini_.GetPath());
    manager_->Scan();
    // Has to succeed before the file steps below, which use info_ without testing it.
    if (!SelectMachineConfiguration()) {
        shell::message_box_res(IDS_NO_CONFIGURATIONS, shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    InstallHelp();
    stage_ = Stage::files;
    if (!PrepareConfigurationFiles()) return false;
    if (!CheckUserFiles()) return false;
    stage_ = Stage::sheet;
    // The sheet runs inside this call, on the page that ReadCommandLine chose. Without a runSheet
    // function, start-up simply ends here.
    if (env_.runSheet) env_.runSheet(*this, start_page_);
    return false;
}

bool CTARKSetupApp::OpenFolders() {
    // A missing file or key reads as 0, which means the first product name without the emulator,
    // and data per user.
    const platform::ProfileFile mivo(program_folder_ + "Mivo.INI");
    const int program = mivo.GetInt("General", "Program", 0);
    const int fanuc = mivo.GetInt("General", "Fanuc", 0);
    all_users_ = mivo.GetInt("General", "AllUsers", 0);
    // The title is composed first because the folder functions below take it. Program 1 with Fanuc
    // 0 gives "Skarvel for Corvane CNC".
    title_ = std::string(program ? "Skarvel" : "Brennic") +
             (fanuc ? " for Corvane CNC & Fanuc emulator" : " for Corvane CNC");
    stage_ = Stage::folders;
    const shell::SystemFolders& system = env_.systemFolders;
    // An installation for all users only has its common folders checked; otherwise the user's data
    // is deployed, where a negative result alone means failure.
    if (all_users_) {
        if (!shell::check_common_folders(title_, true, system)) return false;
    } else if (shell::deploy_user_data(title_, program_folder_, true, system) < 0) {
        return false;
    }
    data_folder_ = shell::get_data_folder(title_, all_users_ != 0, system);
    // Tested before the separator is added, as the names of files are later joined straight onto
    // data_folder_.
    if (data_folder_.empty()) return false;
    data_folder_ = platform::add_trailing_separator(data_folder_);
    user_ini_.SetPath(data_folder_ + "App.ini");
    return true;
}

// The lock is kept in a member and not in a local variable, so that it is held beyond this call,
// while the sheet runs.
bool CTARKSetupApp::TakeInstanceLock() {
    // Never waits: the operator must end the other program first.
    mutex_ = shell::InstanceLock::acquire(shell::kAppMutexName, 0);
    if (!mutex_) {
        shell::message_box_res(IDS_ALREADY_RUNNING, shell::MB_OK | shell::MB_ICONWARNING);
        return false;
    }
    // Done only once the lock is held; a second instance ends before it gets here.
    shell::set_language_data_folder(data_folder_);
    return true;
}

void CTARKSetupApp::ReadCommandLine() {
    start_page_ = options_requested(env_.arguments) ? kOptionsPage : kWelcomePage;
    for (const auto& word : env_.arguments) {
        // The first word that is no switch wins and later ones are ignored: "-i /data/a.mcf b"
        // opens the Options page with "/data/a.mcf" as the command file.
        if (is_switch_word(word)) continue;
        command_file_ = word;
        break;
    }
}

bool CTARKSetupApp::PrepareConfigurationFiles() {
    const std::string config_folder = info_->GetConfigFolder();
    const std::string config_ini = config_folder + "App.ini";
    config_ini_.SetPath(config_ini);
    // The model's defaults only seed a missing App.ini; an existing one is never overwritten here.
    // Having no defaults file is no error, and start-up goes on.
    if (!platform::regular_file_exists(config_ini)) {
        if (const auto defaults = platform::find_path_nocase(info_->GetModelFolder() + "MachineDefaults.ini")) {
            std::string bytes;
            // The read-only mark is cleared only after a successful write, so that the new file
            // can take the settings saved later.
            if (platform::read_file(*defaults, bytes) &&
                !platform::atomic_write_file(config_ini, bytes, {.respect_read_only = false}))
                platform::clear_read_only(config_ini);
            // Without this the RunOffline read below could still be answered from a cache that
            // knows the file as absent.
            platform::profile_cache_clear();
        }
    }
    // The folder has to be known before layers are selected in it, and the layers before
    // LoadResourceDlls, which reads its switches from them.
    layers_.SetConfigFolder(config_folder);
    layers_.SelectSettingsLayers(config_ini_.GetInt("Settings", "RunOffline", 0) != 0);
    LoadResourceDlls();
    return true;
}

// Both files are tested before anything is shown, so that one message can name them together.
bool CTARKSetupApp::CheckUserFiles() {
    std::vector<std::string> failing;
    if (!readable_and_writable(user_ini_.GetPath())) failing.push_back(user_ini_.GetPath());
    const std::string tools = FindMachineFile("Tools.ini");
    // Falls back to the place where the file would belong, so that ToolsIni() and the message have
    // a path even when none was found.
    tools_ini_ = tools.empty() ? info_->GetConfigFolder() + "Tools.ini" : tools;
    if (!readable_and_writable(tools_ini_)) failing.push_back(tools_ini_);
    if (failing.empty()) return true;
    // A missing Tools.ini is named too: ending without a word leaves the
    // operator guessing.
    std::string text = shell::load_res_string(IDS_FILES_NOT_MODIFIABLE);
    for (const auto& file : failing) text += "\n-> " + file;
    text += "\n\n" + shell::load_res_string(IDS_NOT_AN_INSTALLATION);
    shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR);
    return false;
}

std::string CTARKSetupApp::FindMachineFile(const std::string& name) const {
    if (!info_) return {};
    // The first hit wins, so a file of the configuration hides one of the model, and that hides
    // one in the data folder.
    for (const std::string& folder : {info_->GetConfigFolder(), info_->GetModelFolder(), data_folder_}) {
        // An empty folder would turn the name into a path relative to the current directory.
        if (folder.empty()) continue;
        // The name matches in any case. A directory of that name does not count, and the search
        // goes on to the next folder.
        if (const auto found = platform::find_path_nocase(fs::path(folder) / name);
            found && platform::regular_file_exists(*found))
            return found->string();
    }
    return {};
}

int CTARKSetupApp::ExitInstance() {
    if (!restart_) return 0;
    const std::string program = shell::program_file_name(program_folder_, kProgramFile);
    std::string error;
    // A launcher that fails to start only brings up the message; the exit code stays 0.
    if (shell::start_restart_launcher(program_folder_, shell::restart_arguments(program, false), &error) != 0)
        shell::show_message(
            platform::format_message("Error running Restart Helper App: %s\nYou must manually restart the application.",
                                     {error}),
            shell::MB_OK | shell::MB_ICONERROR);
    return 0;
}

void CTARKSetupApp::InstallHelp() {
    // The service is shared by the process and its provider captures this object, so the object
    // must outlive every use of the provider.
    HelpService& help = HelpService::Instance();
    help.SetProgramFolder(program_folder_);
    // The edition is read again at each use, as the installation may change it.
    help.SetMachineProvider([this]() -> std::optional<HelpMachine> {
        // info_ is read at each call, so help follows a configuration loaded later; with none, or
        // with no model name, there is no help machine.
        if (!info_ || info_->GetModelName().empty()) return std::nullopt;
        const bool skarvel = platform::ProfileFile(program_folder_ + "Mivo.INI").GetInt("General", "Program", 0) != 0;
        return HelpMachine{info_->GetModelName(), skarvel ? info_->Get3DHelpFileName() : info_->GetHelpFileName()};
    });
}

std::string CTARKSetupApp::GetHelpFilePath() const { return HelpService::Instance().GetHelpFilePath(); }

void CTARKSetupApp::OnHelp() const { HelpService::Instance().ShowHelpTopic(kHelpTopic); }

void CTARKSetupApp::OnHelpIndex() const { HelpService::Instance().OnHelpIndex(); }

}  // namespace setup
