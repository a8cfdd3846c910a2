#pragma once
// The stepper command block: a 32-bit command code followed by its
// arguments, answered in place. The same bytes travel between the stepper
// API and the driver (as the device-control buffer) and inside the API to its
// stepping engine. Little-endian words; word n is bytes 4n..4n+3; doubles are
// IEEE binary64 at a word boundary.
//
// It has a folder of its own below the stepping engine and the driver: the
// driver and both builds of the engine serve these blocks, and the stepper
// API's device and server build them, so each includes it from below.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pravo03 {

inline constexpr std::uint32_t IOCTL_STEPPER_COMMAND = 0x222000;

inline constexpr std::uint32_t STATUS_SUCCESS = 0;
inline constexpr std::uint32_t STATUS_INVALID_PARAMETER = 0xC000000D;
inline constexpr std::uint32_t STATUS_UNSUCCESSFUL = 0xC0000001;

enum StepCommand : std::uint32_t {
    STEP_CMD_READ_REGISTER = 0,
    STEP_CMD_WRITE_REGISTER = 1,
    STEP_CMD_READ_BYTE = 2,
    STEP_CMD_WRITE_BYTE = 3,
    STEP_CMD_READ_MULTI_BYTE = 4,
    STEP_CMD_WRITE_MULTI_BYTE = 5,
    STEP_CMD_GET_PARM = 8,
    STEP_CMD_SET_PARM = 9,
    STEP_CMD_CONFIGURE_AXIS = 10,
    STEP_CMD_ENABLE_AXIS = 11,
    STEP_CMD_GET_AXIS_INPUTS = 12,
    STEP_CMD_SET_AXIS_INPUTS = 13,
    STEP_CMD_GET_AXIS_OUTPUTS = 14,
    STEP_CMD_SET_AXIS_OUTPUTS = 15,
    STEP_CMD_GET_AXIS_STATUS = 16,
    STEP_CMD_SET_INPUT_ACTIVE_HIGH = 17,
    STEP_CMD_GET_INPUT_ACTIVE_HIGH = 18,
    STEP_CMD_SET_OUTPUT_ACTIVE_HIGH = 19,
    STEP_CMD_GET_OUTPUT_ACTIVE_HIGH = 20,
    STEP_CMD_GET_AXIS_POSITION = 21,
    STEP_CMD_RESET_AXIS_POSITIONS = 22,
    STEP_CMD_GET_AXIS_POSITIONS = 23,
    STEP_CMD_GET_DRIVER_MODE = 24,
    STEP_CMD_SET_DRIVER_MODE = 25,
    STEP_CMD_SELF_TEST = 26,
    STEP_CMD_GET_SELF_TEST_RESULTS = 27,
    STEP_CMD_GET_INPUTS = 28,
    STEP_CMD_GET_INPUT = 29,
    STEP_CMD_GET_OUTPUTS = 30,
    STEP_CMD_GET_OUTPUT = 31,
    STEP_CMD_NOP = 32,
    STEP_CMD_SET_OUTPUT = 33,
    STEP_CMD_BUFFER_OUTPUT = 34,
    STEP_CMD_BUFFER_LINEAR = 35,
    STEP_CMD_STOP = 36,
    STEP_CMD_GET_FEEDRATE_OVERRIDE = 38,
    STEP_CMD_SET_FEEDRATE_OVERRIDE = 39,
    STEP_CMD_SET_SPINDLE_SPEED = 40,
    STEP_CMD_GET_BACKLASH = 41,
    STEP_CMD_SET_BACKLASH = 42,
    STEP_CMD_CONFIGURE_AXIS_HOMING = 43,
    STEP_CMD_BUFFER_HOME_AXIS = 44,
    STEP_CMD_SET_AXES_HOMED_MASK = 45,
    STEP_CMD_GET_AXES_HOMED_MASK = 46,
    STEP_CMD_SET_AXES_HOMED = 47,
    STEP_CMD_SET_FEEDHOLD = 48,
    STEP_CMD_GET_FEEDHOLD = 49,
    STEP_CMD_ASSIGN_ATC_AXIS = 201,
    STEP_CMD_SET_ATC_ENABLED = 202,
    STEP_CMD_GET_ATC_ENABLED = 203,
    STEP_CMD_BUFFER_ATC_RELATIVE = 204,
    STEP_CMD_BUFFER_ATC_ABSOLUTE = 205,
    STEP_CMD_GET_ATC_POSITION = 206,
    STEP_CMD_RESET_ATC_HOMED = 207,
    STEP_CMD_BUFFER_ATC_HOME = 208,
    STEP_CMD_GET_MICRO_STEPS = 209,
    STEP_CMD_SET_MICRO_STEPS = 210,
    STEP_CMD_ASSIGN_ATC_AXIS2 = 211,
};

// The largest block any sender uses (backlash, 136 bytes).
inline constexpr std::size_t kMaxBlockBytes = 136;
// The byte commands 4 and 5 travel in 28 bytes: at most 16 data bytes.
inline constexpr std::size_t kMultiByteBlockBytes = 28;
inline constexpr std::uint32_t kMaxMultiBytes = 16;

// One command block with typed access to its fields.
struct StepCustomAction {
    std::uint8_t bytes[kMaxBlockBytes] = {};

    std::uint32_t code() const { return word(0); }
    std::uint32_t word(std::size_t n) const { return get<std::uint32_t>(4 * n); }
    std::int32_t signed_word(std::size_t n) const { return get<std::int32_t>(4 * n); }
    void set_word(std::size_t n, std::uint32_t value) { put(4 * n, value); }
    double real(std::size_t offset) const { return get<double>(offset); }
    void set_real(std::size_t offset, double value) { put(offset, value); }
    std::uint64_t wide(std::size_t offset) const { return get<std::uint64_t>(offset); }
    void set_wide(std::size_t offset, std::uint64_t value) { put(offset, value); }

    template <class T>
    T get(std::size_t offset) const {
        T value{};
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    template <class T>
    void put(std::size_t offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
};

// Bytes a command's request and answer need at least, for the driver's
// length checks: {request, answer}; answer 0 for commands that answer
// nothing. `count` is word 2 of the block: the byte count of commands 4 and
// 5; word 1, the axis count of command 23, is `axes`. The driver engine's
// forms are meant (command 10 in 52 bytes, 32-bit masks).
struct BlockLengths {
    std::uint32_t request;
    std::uint32_t answer;
};
BlockLengths command_lengths(std::uint32_t code, std::uint32_t count, std::uint32_t axes);

}  // namespace pravo03
