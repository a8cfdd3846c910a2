#include "platform/serial/com_ports.h"

namespace platform {

std::string com_port_name(int port) { return "COM" + std::to_string(port); }

std::string default_com_device(int port) {
    return port >= 1 ? "/dev/ttyS" + std::to_string(port - 1) : std::string();
}

std::string com_port_device(int port, const SettingReader& read) {
    const std::string fallback = default_com_device(port);
    if (port < 1 || !read) return fallback;
    std::string device = read(kSerialPortsSection, com_port_name(port), fallback);
    return device.empty() ? fallback : device;
}

}  // namespace platform
