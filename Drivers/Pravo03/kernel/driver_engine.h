#pragma once
// The driver's own stepping engine as the device object sees it: the kernel
// build of the old card engine (the stepper API's engine source built for the
// driver), reached through its request dispatcher. This header names nothing
// of the engine itself, so the driver's code and the engine's build variant
// meet only here.

#include <cstdint>
#include <memory>
#include <string>

#include "Drivers/Pravo03/command/step_command.h"

namespace pravo03 {

// The card's byte registers as the device has them mapped: register i is the
// 32-bit word at byte 4 x i of memory range 2.
class RegisterAccess {
public:
    virtual ~RegisterAccess() = default;
    // Whether registers index .. index + count - 1 lie in the mapped window.
    virtual bool registers_mapped(std::uint32_t index, std::uint32_t count) const = 0;
    virtual std::uint32_t read_register(std::uint32_t index) = 0;
    virtual void write_register32(std::uint32_t index, std::uint32_t value) = 0;
    virtual void write_register8(std::uint32_t index, std::uint8_t value) = 0;
};

class DriverEngine {
public:
    virtual ~DriverEngine() = default;
    // Serves one block in place: an NTSTATUS and the reply length.
    virtual std::uint32_t dispatch(StepCustomAction& block, std::uint32_t& reply) = 0;
    virtual void set_driver_mode(std::int32_t mode) = 0;
    // For tools and tests: the engine's process state by name, and whether a
    // buffered command is current.
    virtual std::string state_name() = 0;
    virtual bool command_current() = 0;
};

// A kernel-build COldPCIStepper over the registers.
std::unique_ptr<DriverEngine> make_old_card_engine(RegisterAccess& registers);

}  // namespace pravo03
