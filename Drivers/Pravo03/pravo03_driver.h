#pragma once
// The stepper card's driver, built as a library in the stepper API's own
// process: one device per card of hwsim's device list, opened by its link
// name "\\.\Pravo03<n>" (or "Pravo03<n>") or by the card's interface path,
// serving the one device-control code IOCTL_STEPPER_COMMAND. This build
// carries the register path: raw 32-bit access (commands 0 and 1) and the
// byte registers (commands 2 to 5, register i at byte 4 x i of the card's
// window). The driver's own stepping engine is not part of this build: any
// other command is refused with STATUS_INVALID_PARAMETER.

#include <cstdint>
#include <memory>
#include <string>

#include "Drivers/Pravo03/step_command.h"
#include "hwsim/pravocard/register_window.h"

namespace pravo03 {

class PCIStepDevice {
 public:
  explicit PCIStepDevice(std::shared_ptr<hwsim::pravo::RegisterWindow> window);

  // Buffered transfer: input and output share one buffer. Returns an
  // NTSTATUS; *information is the reply length on success, else 0.
  std::uint32_t device_control(std::uint32_t control_code, const void* input, std::uint32_t input_length,
                               void* output, std::uint32_t output_length, std::uint32_t* information);

 private:
  std::uint32_t serve(StepCustomAction& block, std::uint32_t input_length, std::uint32_t output_length,
                      std::uint32_t* reply);
  bool register_in_window(std::uint32_t index, std::uint32_t count) const;

  std::shared_ptr<hwsim::pravo::RegisterWindow> window_;
};

// Opens a device by path; empty with *os_error set (2, file not found) when
// nothing answers to the path.
std::shared_ptr<PCIStepDevice> open_device(const std::string& path, std::uint32_t* os_error);

}  // namespace pravo03
