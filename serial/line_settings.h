#pragma once
// The link's settings file KOSER.INI: where it is looked for, what it holds
// and how its texts become the line's settings.
//
// [LineSetting] Port (0..4, any other number reads as 1), BaudRate, DataBits,
// StopBits ("2" or one), Parity ("Even", "Odd" or none), FlowControl
// ("Software", "None" or hardware handshake); [General] Protocol ("YES"
// without case turns the protocol log on). [SerialPorts] "COM<n>" may name
// the device of a port (platform/serial's mapping).

#include <filesystem>
#include <string>

#include "platform/serial/serial_port.h"

namespace koser {

inline constexpr char kSettingsFileName[] = "KOSER.INI";

// The folders looked in, in this order; the user's config folder stands
// where the Windows folder was.
struct SettingsFolders {
    std::filesystem::path program;
    std::filesystem::path current;
    std::filesystem::path config;
    static SettingsFolders OfThisProcess();
};

struct LineSettings {
    std::string portName = "COM1";
    std::string baudRate = "9600";
    std::string dataBits = "8";
    std::string stopBits = "1";
    std::string parity = "None";
    std::string flowControl = "Software";
    bool protocol = false;
};

// The existing settings file of the first folder that has one (any case of
// the name), or empty.
std::filesystem::path FindSettingsFile(const SettingsFolders& folders);
// Where a new settings file goes: the program's folder when it can be
// written, else the user's config folder (created when missing).
std::filesystem::path NewSettingsFile(const SettingsFolders& folders);

LineSettings LoadSettings(const std::filesystem::path& file);
// Writes every key; false when the file cannot be written.
bool SaveSettings(const LineSettings& settings, const std::filesystem::path& file);
// The Port key as written, 1 when missing (no range check).
int ReadPortNumber(const std::filesystem::path& file);
// The device of "COM<n>": [SerialPorts] of the file, else the default.
std::string PortDevice(const std::string& portName, const std::filesystem::path& file);

// The line on open: 19200 baud, 8N1, hardware handshake.
platform::SerialSettings DefaultLine();
// The file's texts applied over the open defaults.
platform::SerialSettings LineOf(const LineSettings& settings);

}  // namespace koser
