#pragma once
// The programs name serial ports COM1, COM2 ...; each stands for a device
// through a settings section "SerialPorts", key "COM<n>". Without an entry
// COM1 is /dev/ttyS0, COM2 /dev/ttyS1 ...; COM0 and below name no device.

#include <functional>
#include <string>

namespace platform {

inline constexpr char kSerialPortsSection[] = "SerialPorts";

// "COM<n>".
std::string com_port_name(int port);
// n of a port name "COM<n>" or "COM<n>:" (any case); 0 for any other name.
int com_port_number(const std::string& name);
// The device a port stands for when no setting names one ("" for n < 1).
std::string default_com_device(int port);

// Reads a text setting: (section, key, fallback) -> value.
using SettingReader =
    std::function<std::string(const std::string& section, const std::string& key, const std::string& fallback)>;
// The device of port n through `read` (an empty entry keeps the default).
std::string com_port_device(int port, const SettingReader& read);

}  // namespace platform
