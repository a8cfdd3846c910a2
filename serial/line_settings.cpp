/*
 * Finds or places the settings file, loads it into texts, and turns those texts into the settings
 * of the line. Most texts are kept as read and are interpreted only in LineOf, so an odd value
 * survives a load and a save. The port travels as a "COM<n>" name, which is cut back to its number
 * for saving and for finding the device.
 */
#include "serial/line_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/files/files.h"
#include "platform/process/self.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/serial/com_ports.h"

namespace koser {

namespace {

namespace fs = std::filesystem;

constexpr char kLine[] = "LineSetting";
constexpr char kGeneral[] = "General";
constexpr std::size_t kTextSize = 128;  // settings texts keep up to 127 characters

// The user's config folder, where the per-user registry file lives.
fs::path user_config_folder() { return platform::registry_file(platform::RegistryRoot::CurrentUser).parent_path(); }

std::string text(const char* section, const char* key, const char* fallback, const fs::path& file) {
    return platform::get_private_profile_string(section, key, fallback, file, kTextSize);
}

// Making a file in a folder takes both write and search permission, hence the two access bits.
bool writable_folder(const fs::path& folder) {
    return !folder.empty() && platform::directory_exists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Reads the digits after the first three characters: "COM3" gives 3. A name of three characters or
// fewer is read at its end and gives 0.
int port_number_of(const std::string& portName) {
    return std::atoi(portName.c_str() + (portName.size() > 3 ? 3 : portName.size()));
}

}  // namespace

SettingsFolders SettingsFolders::OfThisProcess() {
    // With the error code, a current folder that cannot be told gives an empty path instead of an
    // exception, and FindSettingsFile skips empty folders.
    std::error_code ec;
    return {platform::executable_folder(), fs::current_path(ec), user_config_folder()};
}

fs::path FindSettingsFile(const SettingsFolders& folders) {
    for (const fs::path& folder : {folders.program, folders.current, folders.config}) {
        if (folder.empty()) continue;
        // A folder that bears the file's name does not count; the search then goes on to the next
        // place.
        if (auto found = platform::find_path_nocase(folder / kSettingsFileName);
            found && platform::regular_file_exists(*found))
            return *found;
    }
    return {};
}

// Only chooses the path; the file itself is first written by SaveSettings.
fs::path NewSettingsFile(const SettingsFolders& folders) {
    if (writable_folder(folders.program)) return folders.program / kSettingsFileName;
    platform::create_directory_path(folders.config);
    return folders.config / kSettingsFileName;
}

LineSettings LoadSettings(const fs::path& file) {
    LineSettings s;
    int port = platform::get_private_profile_int(kLine, "Port", 1, file);
    if (port < 0 || port > 4) port = 1;
    s.portName = platform::com_port_name(port);
    s.baudRate = text(kLine, "BaudRate", "9600", file);
    s.dataBits = text(kLine, "DataBits", "8", file);
    s.stopBits = text(kLine, "StopBits", "1", file);
    s.parity = text(kLine, "Parity", "None", file);
    s.flowControl = text(kLine, "FlowControl", "Software", file);
    // Any text but "YES" in some case reads as off, and SaveSettings writes the flag back as plain
    // YES or NO.
    s.protocol = platform::equals_nocase(text(kGeneral, "Protocol", "No", file), "YES");
    return s;
}

bool SaveSettings(const LineSettings& s, const fs::path& file) {
    const std::string port = std::to_string(port_number_of(s.portName));
    return platform::write_private_profile_batch({{kLine, "Port", port},
                                                  {kLine, "BaudRate", s.baudRate},
                                                  {kLine, "DataBits", s.dataBits},
                                                  {kLine, "StopBits", s.stopBits},
                                                  {kLine, "Parity", s.parity},
                                                  {kLine, "FlowControl", s.flowControl},
                                                  {kGeneral, "Protocol", s.protocol ? "YES" : "NO"}},
                                                 file);
}

int ReadPortNumber(const fs::path& file) { return platform::get_private_profile_int(kLine, "Port", 1, file); }

std::string PortDevice(const std::string& portName, const fs::path& file) {
    if (portName.size() < 4) return {};
    return platform::com_port_device(
        port_number_of(portName),
        [&file](const std::string& section, const std::string& key, const std::string& fallback) {
            // Without a settings file each lookup answers with the fallback it was given. The
            // kTextSize limit is not passed here.
            return file.empty() ? fallback : platform::get_private_profile_string(section, key, fallback, file);
        });
}

platform::SerialSettings DefaultLine() {
    platform::SerialSettings line;
    line.baud = 19200;
    line.flow = platform::FlowControl::Hardware;
    return line;
}

platform::SerialSettings LineOf(const LineSettings& s) {
    platform::SerialSettings line = DefaultLine();
    // A text that does not start with a number, such as "fast", becomes 0; nothing is checked
    // here, so the value goes on to the port as it is.
    line.baud = std::atoi(s.baudRate.c_str());
    line.dataBits = std::atoi(s.dataBits.c_str());
    line.stopBits = s.stopBits == "2" ? 2 : 1;
    // Parity and flow control are compared with case, unlike Protocol: "even" gives 'N', and
    // "software" ends up as hardware handshake.
    line.parity = s.parity == "Even" ? 'E' : s.parity == "Odd" ? 'O' : 'N';
    line.flow = s.flowControl == "Software" ? platform::FlowControl::Software
                : s.flowControl == "None"   ? platform::FlowControl::None
                                            : platform::FlowControl::Hardware;
    return line;
}

}  // namespace koser
