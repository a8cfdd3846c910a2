#include "control/kernel/machine/com_port_setting.h"

#include "control/kernel/core/settings_service.h"
#include "platform/serial/com_ports.h"

// The lambda supplies the settings lookup; its scope object must live until the read is done,
// because the key is looked up within that section.
std::string settings_com_port_device(int port) {
    return platform::com_port_device(
        port, [](const std::string& section, const std::string& key, const std::string& fallback) {
            SettingSectionScope scope(section.c_str());
            return app_settings().GetSettingString(key.c_str(), fallback.c_str());
        });
}
