#pragma once
// CStepDevice: one opened stepper card. It opens the driver's device for a
// card instance (the link "\\.\Pravo03<n>", else the n-th card interface of
// the device list), tells the card generation from its revision, creates
// the matching card engine and carries command blocks to it; the byte
// register commands 2 to 5 go on to the driver.
//
// Every object stands in a process-wide list of at most 16 devices, which is
// also the registry of valid handles for the pv* exports.

#include <cstdint>
#include <memory>
#include <mutex>

#include "Drivers/Pravo03/pravo03_driver.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

class CStepDevice {
public:
    static constexpr std::size_t kMaxDevices = 16;

    // A new device in the list; empty when the list is full.
    static std::unique_ptr<CStepDevice> create();
    virtual ~CStepDevice();
    CStepDevice(const CStepDevice&) = delete;
    CStepDevice& operator=(const CStepDevice&) = delete;

    HRESULT Open(std::int32_t instance);
    HRESULT Close();
    bool ControlDevice(pravo03::StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength);
    HRESULT ReadByte(std::uint32_t index, std::uint8_t* value);
    HRESULT WriteByte(std::uint32_t index, std::uint8_t value);
    HRESULT ReadMultiByte(std::uint32_t index, std::uint32_t count, std::uint8_t* out);
    HRESULT WriteMultiByte(std::uint32_t index, std::uint32_t count, const std::uint8_t* data);
    std::int32_t getInstance() const { return instance; }

    // The device-control request to the driver: IOCTL_STEPPER_COMMAND.
    bool driverControl(pravo03::StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength);

    CStepper* getEngine() const { return engine.get(); }

    // Whether `device` stands in the device list.
    static bool isListed(const CStepDevice* device);
    static std::size_t listedCount();

private:
    CStepDevice() = default;
    HRESULT openPath(const std::string& path, std::int32_t instance);

    std::shared_ptr<pravo03::PCIStepDevice> handle;
    std::unique_ptr<CStepper> engine;
    std::int32_t instance = 0;
};

// The HRESULT of an OS error number.
HRESULT hresultFromOsError(std::uint32_t error);

}  // namespace pravo
