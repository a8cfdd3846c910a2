#pragma once
// What the serial turret changer needs of the NextMove device object,
// without the tooling layer depending on the back-end: its status image
// (where the board's status is mirrored into bits 160..199), its outputs,
// its detail text, its spindle and its input handler chain. The back-end
// installs the device while it owns a connected one.

#include <cstdint>
#include <functional>
#include <string>

class XtDevice {
public:
    virtual ~XtDevice() = default;
    virtual bool IsStatusBitSet(int bit) const = 0;
    virtual bool IsOutputOn(int output) const = 0;
    virtual void SetOutput(int output, bool on) = 0;
    // Under the device's input-image lock: the status word into bits
    // 160..191 and `extraLow` into 192..199 (and bit 111 when `toolInSpindle`).
    virtual void WriteTurretStatus(uint32_t word, uint8_t extraLow, bool toolInSpindle) = 0;
    // Under the device's input-image lock.
    virtual void ClearStatusBit(int bit) = 0;
    virtual void AddDetailInfo(const std::string& text) = 0;
    virtual bool SpindleInPositionMode() const = 0;
    // The angle (degrees) of the turret spindle's holder lock `index`, and
    // the speed it orients at.
    virtual double HolderAngle(int index) const = 0;
    virtual double OrientSpeed() const = 0;
    // Puts `handler` in front of the device's input handler: it runs after
    // every input poll, under the input-image lock. An empty one removes it.
    virtual void SetTurretInputHandler(std::function<void()> handler) = 0;
};

// The device of the connected NextMove back-end, or null.
XtDevice* xt_device();
void set_xt_device(XtDevice* device);
