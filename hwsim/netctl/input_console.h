#pragma once
// Commands typed to netctl on its standard input (--console), so a person
// can play the machine's switches and sensors while a host runs:
//   input N on|off    switches raw input N (0-31 reach the host)

#include <string>

#include "hwsim/netctl/controller_model.h"

namespace hwsim {

// Carries out one command line; the answer is "ok" or what was wrong.
std::string console_command(ControllerModel& model, const std::string& line);

}  // namespace hwsim
