#pragma once
// In the driver's build of the engine the engine's device is the driver's
// device object: what the engine needs of it is its mapped registers.
// Included only by sources of that build (the engine's namespace is its own
// there).

#if !PRAVO_KERNEL_BUILD
#error "only the driver's build of the engine has this device"
#endif

#include "Drivers/Pravo03/kernel/driver_engine.h"

namespace pravo {

class CStepDevice {
public:
    explicit CStepDevice(pravo03::RegisterAccess& registers) : registers_(registers) {}
    pravo03::RegisterAccess& registers() { return registers_; }

private:
    pravo03::RegisterAccess& registers_;
};

}  // namespace pravo
