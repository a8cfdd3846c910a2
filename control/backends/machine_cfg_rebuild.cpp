#include "control/backends/machine_cfg_rebuild.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "MivoCfg/interfaces.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "platform/com/class_registry.h"
#include "platform/com/user_message.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"

namespace {

namespace fs = std::filesystem;
using mivocfg::IMivoOptionMgr;
using platform::com::HRESULT;

constexpr const char* kOptionManager = "MivoCfg.MivoOptionMgr";
constexpr const char* kBaseLoadFailed = "Error loading Base Machine Configuration file:\n --> %s";
constexpr const char* kGenerationProblems =
    "Encountered problems generating new Configuration file.\nIf you continue, the software may not function "
    "properly.\nDo you want to continue anyway?";
constexpr const char* kNoConfiguration = "No configuration file exists.\n\nUnable to continue.";
constexpr const char* kBackupFailed = "Error creating backup of old configuration file.";
constexpr const char* kReplaceFailed =
    "Error copying new configuration file over the old file.\n\nMake sure the file '%s' isn't Read-Only.";

std::string translated(const char* text) {
    std::string out = text;
    shell::translate_app_string(out);
    return out;
}

void tell(const char* text, const std::string& arg = {}) {
    shell::show_message(platform::format_message(translated(text), {arg}), shell::MB_OK | shell::MB_ICONERROR);
}

// While the configuration server builds, what it has to tell (a script
// error and its line) reaches the operator as message boxes.
class ServerMessagesToOperator {
public:
    ServerMessagesToOperator()
        : previous_(platform::com::set_user_message_sink([](std::string_view text) {
              shell::show_message(std::string(text), shell::MB_OK | shell::MB_ICONERROR);
          })) {}
    ~ServerMessagesToOperator() { platform::com::set_user_message_sink(previous_); }
    ServerMessagesToOperator(const ServerMessagesToOperator&) = delete;
    ServerMessagesToOperator& operator=(const ServerMessagesToOperator&) = delete;

private:
    platform::com::UserMessageSink previous_;
};

// An existing file of that name in the folder (matched without case), or the
// name as given.
fs::path machine_file(const std::string& folder, const std::string& name) {
    const fs::path path = fs::path(folder) / name;
    return platform::find_path_nocase(path).value_or(path);
}

// The option manager with the base configuration loaded, or null after
// telling the operator (a manager that cannot be made counts as a base file
// that cannot be loaded: either way nothing can be built).
std::shared_ptr<IMivoOptionMgr> load_options(const MachineCfgRebuildPlace& place, const fs::path& base,
                                             const char* baseName) {
    std::shared_ptr<IMivoOptionMgr> manager;
    const HRESULT made = platform::com::create_instance(kOptionManager, &manager);
    std::int32_t loaded = 0;
    if (platform::com::succeeded(made) && manager) {
        try {
            if (platform::com::failed(manager->LoadOptions(place.dataFolder, base.string(), &loaded))) loaded = 0;
        } catch (const std::exception& e) {
            platform::log_message(platform::LOG_ERROR, std::string("Loading the machine options failed: ") + e.what());
            loaded = 0;
        }
    } else {
        platform::log_message(platform::LOG_ERROR,
                              std::string(kOptionManager) + " cannot be created: " + platform::com::hresult_text(made));
    }
    if (loaded) return manager;
    tell(kBaseLoadFailed, baseName);
    return nullptr;
}

// Steps after a build: the operator's answer to problems, the backup and the
// replacement of the built file.
int install_new_cfg(IMivoOptionMgr& manager, const MachineCfgRebuildPlace& place, const fs::path& cfg,
                    const fs::path& tmp, bool existed) {
    std::int32_t problems = 0;
    if (platform::com::failed(manager.ProcessOptions(tmp.string(), place.mainWindow, &problems))) return 0;
    if (problems != 0) {
        const int answer = shell::show_message(translated(kGenerationProblems),
                                               shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2);
        if (answer != shell::IDYES) {
            if (!existed) tell(kNoConfiguration);
            return 0;
        }
    }
    std::error_code ec;
    if (existed && !fs::copy_file(cfg, fs::path(cfg.string() + ".bak"), fs::copy_options::overwrite_existing, ec))
        tell(kBackupFailed);
    // Renaming over a read-only file would succeed; the operator asked for
    // that file to stay as it is.
    if (!(existed && platform::is_read_only(cfg))) {
        fs::rename(tmp, cfg, ec);
        if (!ec) return 1;
    }
    tell(kReplaceFailed, cfg.string());
    return 0;
}

}  // namespace

int rebuild_machine_cfg(const char* baseName, const MachineCfgRebuildPlace& place) {
    const fs::path base = machine_file(place.configFolder, baseName);
    if (!platform::regular_file_exists(base)) return 1;
    if (place.recordBasePath) place.recordBasePath(base.string());
    const fs::path cfg = machine_file(place.configFolder, "Machine.cfg");
    const bool existed = platform::regular_file_exists(cfg);
    const platform::ProfileFile baseFile(base.string());
    if (existed && baseFile.GetInt("Options", "Rebuild", 1) == 0) return 1;

    const ServerMessagesToOperator serverMessages;
    const std::shared_ptr<IMivoOptionMgr> manager = load_options(place, base, baseName);
    if (!manager) return 0;
    const fs::path tmp = cfg.string() + ".tmp";
    int result = 0;
    try {
        result = install_new_cfg(*manager, place, cfg, tmp, existed);
    } catch (const std::exception& e) {
        platform::log_message(platform::LOG_ERROR, "Building " + cfg.string() + " failed: " + e.what());
        result = 0;
    }
    std::error_code ec;
    fs::remove(tmp, ec);
    if (result) baseFile.WriteInt("Options", "Rebuild", 0);
    return result;
}
