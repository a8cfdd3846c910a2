#pragma once
// What the networked changers (platter, table mount, power drawbar) need of
// the networked back-end's device, without the tooling layer depending on
// the back-end: the back-end installs its link when the device connects and
// removes it before the device goes. With no link installed a changer runs
// as on the simulation back-end.

#include <cstdint>
#include <functional>

class NetworkedChangerLink {
public:
    using InputHook = std::function<void()>;

    virtual ~NetworkedChangerLink() = default;
    // Switches an output function through the device, so that its image follows.
    virtual bool SetOutput(int output, bool on) = 0;
    // The device's own output and input images.
    virtual bool IsOutputOn(int output) const = 0;
    virtual bool IsInputOn(int input) const = 0;
    // Puts `hook` into the device's input pass (on the device's worker,
    // after the images of the pass are formed, with no device lock held) and
    // answers the hook it replaced.
    virtual InputHook ReplaceInputHook(InputHook hook) = 0;
    // The turret's position as the controller reports it; false when the
    // controller does not answer.
    virtual bool ReadToolPosition(int32_t& position) {
        (void)position;
        return false;
    }
    // A turret index to `station` (0-based) as a queued command: the
    // handler messages of its CMD_CALLBACK node. No device: done at once.
    virtual int32_t TurretIndex(void* first, void* second, int32_t message, int station) {
        (void)first, (void)second, (void)message, (void)station;
        return 1;
    }
};

// The link of the connected networked device, or null.
NetworkedChangerLink* networked_changer_link();
void set_networked_changer_link(NetworkedChangerLink* link);
