/*
 * Puts the lathe's tool library behind the port that start-up and shut-down use. The constructor
 * shares one library between the port, the kernel's look-ups and a process-wide slot, which
 * app_lathe_tool_library reads under a lock. The port's calls turn a ComError from the library
 * into a log line and a plain result. install_lathe_tooling registers the factory for such ports
 * and then installs the lathe's dialect, dialogs and panels, in an order that matters.
 */
#include "control/lathe/ui/lathe_tool_library_port.h"

#include <mutex>

#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_dialect.h"
#include "control/lathe/lathe_tool_access.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/dlg_configure_turret.h"
#include "control/lathe/ui/dlg_lathe_sel_tool.h"
#include "control/lathe/ui/dlg_turret_set_home.h"
#include "control/lathe/ui/lathe_jog_panel.h"
#include "control/lathe/ui/lathe_machine_info.h"
#include "control/lathe/ui/lathe_station_texts.h"
#include "control/lathe/ui/lathe_setup_dialogs.h"
#include "control/lathe/ui/lathe_tool_library_command.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/log/logger.h"
#include "platform/log/safe_format.h"

namespace lathe {

namespace {

constexpr const char* kSaveFailed = "The tool library could not be saved to '%s'.";

// The slot owns a share of the library, which therefore outlives the port that put it there; the
// next port built replaces it.
struct AppLatheLibrary {
    std::mutex lock;
    std::shared_ptr<CTToolLibrary> library;
};

AppLatheLibrary& app_library() {
    static AppLatheLibrary instance;
    return instance;
}

void log_fault(const char* what, const ComError& error) {
    platform::log_message(platform::LOG_ERROR, std::string("Tool library ") + what + ": " + error.what());
}

}  // namespace

// Hands out a share taken under the lock, so a caller's library stays alive even if a new port
// replaces the slot meanwhile.
std::shared_ptr<CTToolLibrary> app_lathe_tool_library() {
    std::lock_guard guard(app_library().lock);
    return app_library().library;
}

LatheToolLibraryPort::LatheToolLibraryPort() : LatheToolLibraryPort(std::make_shared<CTToolLibrary>()) {}

// The pointer must not be null, since IsEmpty is called through it. A library that is empty is
// logged and installed all the same.
LatheToolLibraryPort::LatheToolLibraryPort(std::shared_ptr<CTToolLibrary> library) : library_(std::move(library)) {
    if (library_->IsEmpty()) platform::log_message(platform::LOG_ERROR, "The lathe tool library could not be created.");
    install_lathe_tool_access(kernel_services(), library_);
    std::lock_guard guard(app_library().lock);
    app_library().library = library_;
}

bool LatheToolLibraryPort::Load(const std::string& path) {
    try {
        return library_->ReadLibrary(path);
    } catch (const ComError& error) {
        log_fault("read", error);
        return false;
    }
}

bool LatheToolLibraryPort::IsModified() const {
    // A fault counts as unmodified, so a caller that saves only modified libraries skips the save.
    try {
        return library_->Dirty();
    } catch (const ComError& error) {
        log_fault("state", error);
        return false;
    }
}

bool LatheToolLibraryPort::Save(const std::string& path) {
    try {
        if (library_->WriteLibrary(path)) return true;
    } catch (const ComError& error) {
        log_fault("write", error);
    }
    // Translated before the path goes in, so that the look-up sees the constant text with its %s.
    std::string text = kSaveFailed;
    shell::translate_app_string(text);
    shell::show_message(platform::format_message(text, {path}), shell::MB_OK | shell::MB_ICONERROR);
    return false;
}

void LatheToolLibraryPort::UseHelpFile(const std::string& path) {
    try {
        library_->HelpFileName(path);
    } catch (const ComError& error) {
        log_fault("help file", error);
    }
}

void install_lathe_tooling() {
    set_tool_library_factory([] { return std::make_unique<LatheToolLibraryPort>(); });
    // Before the controller starts: its engine takes the lathe's cycles then.
    install_lathe_dialect(kernel_services());
    install_turret_home_dialog();
    install_lathe_tool_library_command();
    install_lathe_setup_commands();
    // After the set-up commands, which these add to.
    install_turret_configuration();
    install_lathe_select_tool();
    install_lathe_jog_panel();
    install_lathe_machine_info();
    install_lathe_station_texts();
}

}  // namespace lathe
