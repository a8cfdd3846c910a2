/*
 * Builds a one-line system description from uname for the log, and records the process id in the
 * user's registry under a name that depends on the edition.
 */
#include "control/frame/app_process_info.h"

#include <sys/utsname.h>

#include "platform/log/logger.h"
#include "platform/process/self.h"
#include "platform/registry/registry.h"

std::string os_version_text() {
    utsname name{};
    if (::uname(&name) != 0) return {};
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

void log_os_version() {
    const std::string text = os_version_text();
    platform::log_message(platform::LOG_VERBOSE, text.empty() ? "Error calling uname()!" : text);
}

// Both flags set give "MIVOFB"; neither gives "MIVO". The suffix order is part of the name.
std::string process_id_value_name(bool fanuc, bool baseEdition) {
    std::string name = "MIVO";
    if (fanuc) name += "F";
    if (baseEdition) name += "B";
    return name;
}

// Returns 0 both when the key cannot be opened and when the write fails.
int publish_process_id(bool fanuc, bool baseEdition) {
    platform::RegistryKey key(platform::RegistryRoot::CurrentUser, kProcessIdKey);
    if (!key.IsOpen()) return 0;
    const auto pid = static_cast<uint32_t>(platform::current_process_id());
    return key.SetDword(process_id_value_name(fanuc, baseEdition), pid) ? 1 : 0;
}
