#pragma once
// The stepper card's driver, built as a library in the stepper API's own
// process. The driver object PCIStep makes one device object per card of
// hwsim's device list, in order: unit n, device "\Device\Pravo03<n>", links
// "Pravo03<n>" and "PCIStep<n>". Starting a device maps the card's four
// memory ranges (range 2 is the register window); the first open creates the
// driver's own engine (a kernel-build COldPCIStepper), later opens none.
// The one device-control code IOCTL_STEPPER_COMMAND serves commands 0 and 1
// (raw 32-bit access in range 2) itself and hands every other command to the
// engine's request dispatcher.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Drivers/Pravo03/command/step_command.h"
#include "Drivers/Pravo03/kernel/driver_engine.h"
#include "hwsim/pravocard/register_window.h"

namespace pravo03 {

using MemoryRange = std::shared_ptr<hwsim::pravo::RegisterWindow>;
// The ranges a start request lists; an empty one cannot be mapped.
using CardRanges = std::array<MemoryRange, 4>;

inline constexpr std::uint32_t STATUS_INSUFFICIENT_RESOURCES = 0xC000009A;

class PCIStepDevice : public RegisterAccess {
public:
    explicit PCIStepDevice(std::uint32_t unit);
    // Removal: the engine goes to driver mode 0 and is deleted; ranges unmapped.
    ~PCIStepDevice() override;
    PCIStepDevice(const PCIStepDevice&) = delete;
    PCIStepDevice& operator=(const PCIStepDevice&) = delete;

    std::uint32_t unit() const { return unit_; }
    std::string device_name() const;                    // "\Device\Pravo03<n>"
    std::array<std::string, 2> symbolic_links() const;  // "Pravo03<n>", "PCIStep<n>"

    // Maps ranges 0 to 3 in order; one that fails unmaps all and fails the start.
    std::uint32_t OnStartDevice(const CardRanges& ranges);
    std::uint32_t OnStopDevice();
    bool started() const;
    // Open: success; the first one creates the engine.
    std::uint32_t Create();
    // Close: success; the engine stays.
    std::uint32_t Close() { return STATUS_SUCCESS; }

    // Buffered transfer: input and output share one buffer. Returns an
    // NTSTATUS; *information is the reply length on success, else 0.
    std::uint32_t device_control(std::uint32_t control_code, const void* input, std::uint32_t input_length,
                                 void* output, std::uint32_t output_length, std::uint32_t* information);

    DriverEngine* engine();

    // The engine's way to the registers.
    bool registers_mapped(std::uint32_t index, std::uint32_t count) const override;
    std::uint32_t read_register(std::uint32_t index) override;
    void write_register32(std::uint32_t index, std::uint32_t value) override;
    void write_register8(std::uint32_t index, std::uint8_t value) override;

private:
    std::uint32_t serve(StepCustomAction& block, std::uint32_t input_length, std::uint32_t output_length,
                        std::uint32_t* reply);
    MemoryRange window() const;

    const std::uint32_t unit_;
    mutable std::mutex lock_;  // the mapping and the engine against concurrent opens and starts
    CardRanges ranges_{};
    std::unique_ptr<DriverEngine> engine_;
};

class PCIStep {
public:
    // Loads the driver: no devices, unit count 0.
    std::uint32_t DriverEntry();
    // A device object for the next unit, started on the card's ranges.
    std::uint32_t AddDevice(const CardRanges& ranges);
    std::uint32_t unit_count() const { return static_cast<std::uint32_t>(devices_.size()); }
    // The device a link names ("\\.\Pravo03<n>", "Pravo03<n>", "PCIStep<n>"), or empty.
    std::shared_ptr<PCIStepDevice> find(const std::string& link) const;
    std::shared_ptr<PCIStepDevice> device(std::uint32_t unit) const;

private:
    std::vector<std::shared_ptr<PCIStepDevice>> devices_;
};

// Opens a device by link name or by the card's interface path, as the
// system's open would: the driver is loaded for the cards of hwsim's device
// list (loaded anew when that list changed). Empty with *os_error set
// (2, file not found) when nothing answers to the path.
std::shared_ptr<PCIStepDevice> open_device(const std::string& path, std::uint32_t* os_error);

}  // namespace pravo03
