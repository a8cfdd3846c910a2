// The milling build's PLC: its scan passes exchange with the serial board on
// "COM3:", whose device [SerialPorts] "COM3" of "Nolvex.ini" beside the host
// program may name.
#include "Lib/Nolvex/board/board_link.h"
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/model/broker_folders.h"
#include "platform/profile/profile.h"

namespace nolvex {

namespace {

constexpr char kBrokerSettingsFile[] = "Nolvex.ini";

std::string broker_setting(const std::string& section, const std::string& key, const std::string& fallback) {
    return platform::get_private_profile_string(section, key, fallback, host_program_folder() / kBrokerSettingsFile);
}

}  // namespace

PlcMemory* open_session_plc() { return board::open_board_plc(&broker_setting); }

void close_session_plc(PlcMemory* plc) { board::close_board_plc(plc); }

}  // namespace nolvex
