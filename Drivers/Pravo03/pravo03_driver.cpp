#include "Drivers/Pravo03/pravo03_driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "hwsim/pravocard/device_list.h"

namespace pravo03 {

namespace {

constexpr std::uint32_t kErrorFileNotFound = 2;

// The unit number of a link name "\\.\Pravo03<n>" or "Pravo03<n>", or -1.
long unit_of_link(std::string_view path) {
  constexpr std::string_view kDosPrefix = "\\\\.\\";
  constexpr std::string_view kLink = "Pravo03";
  if (path.substr(0, kDosPrefix.size()) == kDosPrefix) path.remove_prefix(kDosPrefix.size());
  if (path.size() <= kLink.size() || path.size() > kLink.size() + 9) return -1;
  for (std::size_t i = 0; i < kLink.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(kLink[i])))
      return -1;
  }
  long unit = 0;
  for (char c : path.substr(kLink.size())) {
    if (c < '0' || c > '9') return -1;
    unit = unit * 10 + (c - '0');
  }
  return unit;
}

}  // namespace

PCIStepDevice::PCIStepDevice(std::shared_ptr<hwsim::pravo::RegisterWindow> window) : window_(std::move(window)) {}

std::uint32_t PCIStepDevice::device_control(std::uint32_t control_code, const void* input,
                                            std::uint32_t input_length, void* output, std::uint32_t output_length,
                                            std::uint32_t* information) {
  *information = 0;
  if (control_code != IOCTL_STEPPER_COMMAND || input == nullptr || input_length < 4 ||
      input_length > kMaxBlockBytes || output_length > kMaxBlockBytes || (output_length > 0 && output == nullptr))
    return STATUS_INVALID_PARAMETER;
  StepCustomAction block;  // the system buffer
  std::memcpy(block.bytes, input, input_length);
  std::uint32_t reply = 0;
  const std::uint32_t status = serve(block, input_length, output_length, &reply);
  if (status != STATUS_SUCCESS) return status;
  reply = std::min(reply, output_length);
  if (reply > 0) std::memcpy(output, block.bytes, reply);
  *information = reply;
  return status;
}

bool PCIStepDevice::register_in_window(std::uint32_t index, std::uint32_t count) const {
  const std::uint64_t end = (static_cast<std::uint64_t>(index) + count) * 4;
  return end <= window_->length();
}

std::uint32_t PCIStepDevice::serve(StepCustomAction& block, std::uint32_t input_length,
                                   std::uint32_t output_length, std::uint32_t* reply) {
  const std::uint32_t code = block.code();
  if (code > STEP_CMD_WRITE_MULTI_BYTE) return STATUS_INVALID_PARAMETER;
  const std::uint32_t count = (code == STEP_CMD_READ_MULTI_BYTE || code == STEP_CMD_WRITE_MULTI_BYTE)
                                  ? (input_length >= 12 ? block.word(2) : 0)
                                  : 0;
  if (count > kMaxBlockBytes - 12) return STATUS_INVALID_PARAMETER;
  const BlockLengths need = register_command_lengths(code, count);
  if (input_length < need.request || output_length < need.answer) return STATUS_INVALID_PARAMETER;
  const std::uint32_t at = block.word(1);
  switch (code) {
    case STEP_CMD_READ_REGISTER:
    case STEP_CMD_WRITE_REGISTER:
      if (at % 4 != 0 || static_cast<std::uint64_t>(at) + 4 > window_->length()) return STATUS_INVALID_PARAMETER;
      if (code == STEP_CMD_READ_REGISTER) {
        block.set_word(2, window_->read32(at));
      } else {
        window_->write32(at, block.word(2));
      }
      *reply = 12;
      return STATUS_SUCCESS;
    case STEP_CMD_READ_BYTE:
      if (!register_in_window(at, 1)) return STATUS_INVALID_PARAMETER;
      block.set_word(2, window_->read32(4ull * at));
      *reply = 12;
      return STATUS_SUCCESS;
    case STEP_CMD_WRITE_BYTE:
      if (!register_in_window(at, 1)) return STATUS_INVALID_PARAMETER;
      window_->write32(4ull * at, block.word(2) & 0xFF);
      return STATUS_SUCCESS;
    case STEP_CMD_READ_MULTI_BYTE:
      if (!register_in_window(at, count)) return STATUS_INVALID_PARAMETER;
      for (std::uint32_t i = 0; i < count; ++i)
        block.bytes[12 + i] = static_cast<std::uint8_t>(window_->read32(4ull * (at + i)));
      *reply = 12 + count;
      return STATUS_SUCCESS;
    default:  // STEP_CMD_WRITE_MULTI_BYTE
      if (!register_in_window(at, count)) return STATUS_INVALID_PARAMETER;
      for (std::uint32_t i = 0; i < count; ++i) window_->write32(4ull * (at + i), block.bytes[12 + i]);
      return STATUS_SUCCESS;
  }
}

std::shared_ptr<PCIStepDevice> open_device(const std::string& path, std::uint32_t* os_error) {
  std::shared_ptr<hwsim::pravo::RegisterWindow> window;
  if (const long unit = unit_of_link(path); unit >= 0) {
    window = hwsim::pravo::card(static_cast<std::size_t>(unit));
  } else {
    window = hwsim::pravo::card_of_interface(path);
  }
  if (!window) {
    *os_error = kErrorFileNotFound;
    return nullptr;
  }
  *os_error = 0;
  return std::make_shared<PCIStepDevice>(std::move(window));
}

}  // namespace pravo03
