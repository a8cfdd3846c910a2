/*
 * Parses one typed line word by word and switches a raw input of the model only when the whole
 * line is well formed.
 */
#include "hwsim/netctl/input_console.h"

#include <sstream>

namespace hwsim {

std::string console_command(ControllerModel& model, const std::string& line) {
    std::istringstream words(line);
    std::string verb, level, extra;
    int bit = -1;
    if (!(words >> verb)) return "";
    if (verb != "input") return "unknown command '" + verb + "' (input N on|off)";
    // Reading one more word has to fail, so "input 3 on now" gets the usage answer.
    if (!(words >> bit) || !(words >> level) || (level != "on" && level != "off") || (words >> extra))
        return "usage: input N on|off";
    if (bit < 0 || bit > 31) return "raw input " + std::to_string(bit) + " is not one the host reads (0-31)";
    model.set_input(bit, level == "on");
    return "ok";
}

}  // namespace hwsim
