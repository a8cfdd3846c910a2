/*
 * Maps serial port numbers to names, names back to numbers, and numbers to device paths.
 * com_port_device looks up the name from com_port_name and passes the default_com_device path as
 * the reader's fallback.
 */
#include "platform/serial/com_ports.h"

#include <cctype>

namespace platform {

std::string com_port_name(int port) { return "COM" + std::to_string(port); }

int com_port_number(const std::string& name) {
    std::string rest = name;
    if (!rest.empty() && rest.back() == ':') rest.pop_back();
    // The prefix plus one to three digits, so n stays within 999; "COM0" passes and gives 0 as
    // well.
    if (rest.size() < 4 || rest.size() > 6) return 0;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(rest[i])) != "COM"[i]) return 0;
    int n = 0;
    for (std::size_t i = 3; i < rest.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return 0;
        n = n * 10 + (rest[i] - '0');
    }
    return n;
}

std::string default_com_device(int port) { return port >= 1 ? "/dev/ttyS" + std::to_string(port - 1) : std::string(); }

std::string com_port_device(int port, const SettingReader& read) {
    const std::string fallback = default_com_device(port);
    if (port < 1 || !read) return fallback;
    std::string device = read(kSerialPortsSection, com_port_name(port), fallback);
    return device.empty() ? fallback : device;
}

}  // namespace platform
