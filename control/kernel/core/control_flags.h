#pragma once
// The controller's kinds, capability bits, run-mode bits, private state bits
// and stop codes.

#include <cstdint>

// Argument of ctl_init and the configuration key "ControllerType".
enum ControllerType : int32_t {
    CONTROLLER_SIMULATION = 0,  // also whenever the program runs offline
    CONTROLLER_NETWORKED = 3,
    CONTROLLER_NEXTMOVE = 4,
    CONTROLLER_STEPPER = 5,
};

// The one-byte kind stored in the context by the back-end's initialiser.
enum ControllerKind : uint8_t {
    KIND_NONE = 0,
    KIND_NEXTMOVE = 2,
    KIND_SIMULATION = 3,
    KIND_STEPPER = 4,
    KIND_NETWORKED = 5,
};

// What the machine and back-end allow.
enum CapabilityBits : uint32_t {
    CAP_BACKEND_1 = 0x1,  // back-end's own use
    CAP_PAUSE = 0x2,
    CAP_MODE_FLAG = 0x4,  // switched by CMD_MODE_FLAG, restored after a run
    CAP_BACKEND_8 = 0x8,  // back-end's own use
    CAP_IMMEDIATE_HOLD = 0x10,
    CAP_ATC = 0x40,
    CAP_TOOL_SENSOR = 0x100,  // a tool-height sensor: the NextMove device's option 0x100
    CAP_JOG_IN_PAUSE = 0x200,
    CAP_OUTPUTS_IN_PAUSE = 0x400,
};

enum RunFlags : uint32_t {
    RUN_FEEDHOLD_REQUEST = 0x1,
    RUN_SINGLE_STEP = 0x2,
    RUN_SOFT_LIMITS = 0x4,
    RUN_OPTIONAL_SKIP = 0x8,
    RUN_OPTIONAL_STOP = 0x10,
    RUN_SET_DATA_20 = 0x20,  // switched by programs, read by back-ends
    RUN_SPINDLE_DISABLED = 0x80,
    RUN_WAIT_DRAIN = 0x100,
    RUN_OVERRIDES_ENABLED = 0x200,
    RUN_SUBPROGRAMS = 0x400,
    RUN_VERIFY_WHILE_RUNNING = 0x800,
    RUN_JOG_MODE = 0x2000,
    RUN_RUNNING = 0x4000,
    RUN_HOLD_ACTIVE = 0x8000,
    RUN_HOLD_BUTTON = 0x20000,
    RUN_RAPID_Z_SAFE = 0x40000,
    RUN_RESTORE_UNITS = 0x80000,
    RUN_WARNINGS_AS_ERRORS = 0x100000,
    RUN_RAPID_OVERRIDE = 0x200000,
    RUN_MDI = 0x400000,
    RUN_HOMED = 0x800000,
    RUN_VERIFY = 0x2000000,
    RUN_PAUSED = 0x4000000,
    RUN_QUEUE_BARRIER = 0x8000000,
    RUN_KEEP_MESSAGE = 0x10000000,
    RUN_ARC_CENTERS_ABSOLUTE = 0x20000000,
    RUN_STARTING = 0x40000000,
};

// The run-flag bits kept in the configuration key "Flags".
constexpr uint32_t RUN_FLAGS_PERSISTED = 0x213D0C04u;

// The context's private state bits (ctl_set_state_flags).
enum StateWord : uint32_t {
    STATE_HOME_SETS_REFPOINT = 0x1,
    STATE_NODE_STARTED = 0x2,
    STATE_BACKEND_IDLE = 0x4,
    STATE_METRIC_AT_START = 0x8,
    STATE_OFFSETS_CHANGED = 0x10,
    STATE_MODE_FLAG_AT_START = 0x20,
    STATE_ARC_ABS_AT_START = 0x40,
    STATE_SOFT_OVERRIDES_OFF = 0x100,
    STATE_INTERLOCK1_OVERRIDE = 0x200,
    STATE_RUN_400 = 0x400,
    STATE_RUN_ENDED = 0x800,
};

// Why a run stops (one byte in the context).
enum StopCode : uint8_t {
    STOP_NONE = 0,
    STOP_NORMAL = 1,
    STOP_OPERATOR = 2,
    STOP_ESTOP = 3,
    STOP_SOFT_LIMIT = 4,
    STOP_HARD_LIMIT = 5,
    STOP_POS_LIMIT = 6,
    STOP_NEG_LIMIT = 7,
    STOP_FOLLOWING_ERROR = 8,
    STOP_OVERHEAT = 9,
    STOP_END = 10,
    STOP_BACKEND_FAULT = 11,
    STOP_CHAIN_ERROR = 12,
    STOP_SUB_PARSE_ERROR = 13,
    STOP_SUB_INVALID = 14,
    STOP_SUB_RETURN_MAIN = 15,
    STOP_GOTO_NOT_FOUND = 16,
    STOP_SUB_DUPLICATE = 17,
    STOP_SUB_TOO_MANY = 18,
    STOP_SUB_MAX_DEPTH = 19,
    STOP_SUB_NOT_FOUND = 20,
    STOP_SUB_DISABLED = 21,
    STOP_COMM_ERROR = 22,
    STOP_SHIELD_OPEN = 23,
    STOP_RESERVED_24 = 24,
    STOP_FOURTH_AXIS_IGNORED = 25,
    STOP_LASER_FAILED = 26,
    STOP_RESERVED_27 = 27,
    STOP_PARSE_ERROR = 28,
    STOP_PROBE_EARLY = 29,
    STOP_M22_FORMAT = 30,
    STOP_M22_OPEN = 31,
    STOP_RESERVED_32 = 32,
    STOP_TOOL_NOT_IN_POSITION = 33,
    STOP_SPINDLE_EMPTY = 34,
    STOP_SPINDLE_NOT_EMPTY = 35,
    STOP_WARNING_AS_ERROR = 36,
    STOP_COM_PORT_INVALID = 37,
    STOP_COM_PORT_OPEN = 38,
    STOP_COM_NAME_TOO_LONG = 39,
    STOP_ENCODER_ERROR = 40,
    STOP_SHUTDOWN_STARTED = 41,
    STOP_SHUTDOWN_DONE = 42,
    STOP_OVERLOAD = 43,
    STOP_AMP_FAILURE = 44,
    STOP_DOOR_LOCK = 45,
    STOP_PROBE_NO_CAPTURE = 46,
    STOP_DOOR_SPINDLE_ON = 47,
    STOP_DOOR_OPEN = 48,
    STOP_AIR_VISE = 49,
    STOP_LOW_VOLTAGE = 50,
    STOP_AXIS_UNKNOWN_ERROR = 51,
    STOP_AIR_CURTAIN = 52,
    STOP_ATC_ERROR = 53,
    STOP_SPINDLE_TEMP = 54,
    STOP_SPINDLE_FAULT = 55,
    STOP_BAD_SPINDLE_SPEED = 56,
    STOP_TOOL_CHECK = 57,
};

constexpr int STOP_CODE_COUNT = 58;
