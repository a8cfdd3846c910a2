#pragma once
// What the stepper changers (platter, table mount) need of the stepper
// back-end's device, without the tooling layer depending on the back-end:
// the back-end installs its link when the device connects and removes it
// when the device goes away. With no link installed a changer runs as on the
// simulation back-end.

#include <cstdint>

#include "control/kernel/core/queue_node.h"

namespace pravo {
class IPravo;
}
using IPravo = pravo::IPravo;

// One move of a turret driven as the axis after the machine's: by
// `distance`, or, for a seek of distance 0, the axis' home search.
struct TurretMoveRequest {
    bool seek = false;
    double distance = 0;
    double feed = 0;
};

class StepperChangerLink {
public:
    virtual ~StepperChangerLink() = default;

    // Switches an output through the device, so that its image follows.
    virtual void SetOutput(int output, bool on) = 0;
    // The device's own output and input images.
    virtual bool IsOutputOn(int output) const = 0;
    virtual bool IsInputOn(int input) const = 0;
    // The connected stepper API, or null when there is none (a changer then
    // raises the COM error E_POINTER).
    virtual IPravo* Api() const = 0;
    // The handler of the CMD_CALLBACK commands that turn the platter: value =
    // holder number, or -1 to home the platter.
    virtual CommandHandler PlatterCallback() const = 0;
    // The number of the next command the device queues (the operate dialog
    // buffers platter moves outside a run).
    virtual uint32_t NextCommandNumber() = 0;
    // A turret move as a queued command: the handler messages of its
    // CMD_CALLBACK node (queued, send, poll, stop). No device: done at once.
    virtual int32_t TurretMove(void* first, void* second, int32_t message, const TurretMoveRequest& move) {
        (void)first, (void)second, (void)message, (void)move;
        return 1;
    }
    // The ATCFLAGS the device's settings give a turret axis.
    virtual int32_t TurretAxisFlags() const { return 0; }
};

// The link of the connected stepper device, or null.
StepperChangerLink* stepper_changer_link();
void set_stepper_changer_link(StepperChangerLink* link);
