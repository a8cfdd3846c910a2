#pragma once
// The interface box simulated in the program, for machines whose
// [ParallelPorts] "Port<n>" reads "simulated": one box per port, powered
// for the whole run of the program, so it keeps its stations and drawbar
// across closing and reopening the port as a real box does.

#include <memory>

#include "control/tooling/lpt_port.h"

inline constexpr const char* kSimulatedLptDevice = "simulated";

std::unique_ptr<LptDevice> lpt_simulated_device(int port);
