#include "control/frame/automation_service.h"

#include <unistd.h>

#include <filesystem>

#include "control/editor/nc_binary_check.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"

namespace fs = std::filesystem;

bool readable_regular_file(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

const AutomationHost::Program* AutomationService::Find(const std::vector<AutomationHost::Program>& programs,
                                                       const std::string& path) const {
    // The file system decides which file a path names: on Linux "rec.nc"
    // and "REC.NC" are two programs.
    if (path.empty()) return nullptr;
    for (const AutomationHost::Program& program : programs)
        if (!program.path.empty() && platform::same_file_path(program.path, path)) return &program;
    return nullptr;
}

namespace {

// The answer that agrees to nothing: No, Cancel, or OK where that is all.
int refusing_button(unsigned type) {
    switch (type & 0xFu) {
    case shell::MB_YESNO: return shell::IDNO;
    case shell::MB_OKCANCEL:
    case shell::MB_YESNOCANCEL:
    case shell::MB_RETRYCANCEL: return shell::IDCANCEL;
    default: return shell::IDOK;
    }
}

// While an automation call runs nobody may be at the machine to answer: a
// question of the document opening is logged and refused, never shown.
class UnattendedMessages : public shell::MessagePresenter {
public:
    UnattendedMessages() : previous_(&shell::message_presenter()) { shell::set_message_presenter(this); }
    ~UnattendedMessages() override { shell::set_message_presenter(previous_); }
    UnattendedMessages(const UnattendedMessages&) = delete;
    UnattendedMessages& operator=(const UnattendedMessages&) = delete;

    int show(const std::string& text, unsigned type, unsigned) override {
        platform::log_message(platform::LOG_WARNING, "Automation: not asked (no operator): " + text);
        return refusing_button(type);
    }

private:
    shell::MessagePresenter* previous_;
};

}  // namespace

bool AutomationService::LoadFile(const std::string& path) {
    if (Find(host_.Programs(), path)) return true;
    // Anything but a file that can be read is refused before the document
    // opening gets it (it would tell the operator, who may not be there).
    if (!readable_regular_file(path)) return false;
    if (file_looks_binary(path)) {
        platform::log_message(platform::LOG_WARNING, "Automation: LoadFile refused " + path + ": not a text file");
        return false;
    }
    UnattendedMessages unattended;
    return host_.OpenProgram(path);
}

bool AutomationService::IsFileLoaded(const std::string& path) const { return Find(host_.Programs(), path) != nullptr; }

bool AutomationService::CloseFile(const std::string& path) {
    const std::vector<AutomationHost::Program> programs = host_.Programs();
    const AutomationHost::Program* program = Find(programs, path);
    if (!program || program->running) return false;
    host_.CloseProgram(program->id);
    return true;
}

bool AutomationService::CloseAllFiles() {
    // Collected first, closed after: closing changes the list being walked.
    std::vector<const void*> closable;
    bool keptOne = false;
    for (const AutomationHost::Program& program : host_.Programs()) {
        if (program.running)
            keptOne = true;
        else
            closable.push_back(program.id);
    }
    for (const void* id : closable) host_.CloseProgram(id);
    return !keptOne;
}

bool AutomationService::ClientCalled(const std::string& client) {
    if (client.empty()) return false;
    return clients_.insert(client).second;
}

void AutomationService::ClientLeft(const std::string& client) {
    if (clients_.erase(client) == 0 || !clients_.empty()) return;
    // The framework's rule: a program the user sees stays; one started for
    // automation only ends with its last client.
    if (!host_.MainWindowVisible()) host_.Quit();
}
