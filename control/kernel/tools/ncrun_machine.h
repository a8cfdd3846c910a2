#pragma once
// The simulated machine ncrun runs on: the configuration folder's offline
// layers (MachineSim.ini over MachineSim.cfg, else Machine.ini over
// Machine.cfg) and its code table. Nothing is ever written back.

#include <memory>
#include <string>

#include "control/kernel/control.h"

class NcrunMachine {
public:
    NcrunMachine() = default;
    ~NcrunMachine();
    NcrunMachine(const NcrunMachine&) = delete;
    NcrunMachine& operator=(const NcrunMachine&) = delete;

    // False with a message naming the folder when it holds no usable
    // machine configuration.
    bool Start(const std::string& folder, std::string& error);
    ControlContext* Context() { return control_ ? control_->Context() : nullptr; }

private:
    std::unique_ptr<CControl> control_;
    bool started_ = false;
};
