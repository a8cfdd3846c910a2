#pragma once
// Object-model requests: one entry for every typed access to the controller.
// A request names an item by class, id, sub and index and applies one of four
// operations; its value travels through `data`, whose type the item fixes
// (uint8, int32, double, or for texts a pointer to the text).

#include <cstdint>

namespace nolvex {

enum NCOperation : int32_t { NC_OP_QUERY = 0, NC_OP_READ = 1, NC_OP_WRITE = 2, NC_OP_EXECUTE = 3 };

enum NCClass : uint8_t {
    NC_CLASS_SYSTEM = 0,
    NC_CLASS_CHANNEL = 1,
    NC_CLASS_AXIS = 2,
    NC_CLASS_INPUT = 3,
    NC_CLASS_OUTPUT = 4,
    NC_CLASS_RESERVED_5 = 5,
    NC_CLASS_TOOL = 6,
    NC_CLASS_GCODE_ERROR = 7,
    NC_CLASS_WORK_OFFSET = 8,
    NC_CLASS_MACRO_VARIABLE = 9,
    NC_CLASS_RESERVED_10 = 10,
    NC_CLASS_PARAMETER = 11,
    NC_CLASS_AXIS_6 = 12,
    NC_CLASS_REGISTER = 255,
};

enum NCStatus : int32_t {
    NC_OK = 0,
    NC_ERR_NOT_INITIALIZED = 1,
    NC_ERR_OPERATION = 2,
    NC_ERR_CLASS = 3,
    NC_ERR_ID = 4,
    NC_ERR_SUB = 5,
    NC_ERR_INDEX = 6,
    NC_ERR_LINK = 7,
    NC_ERR_RANGE = 10,
    NC_ERR_ESTOP = 258,
    NC_ERR_DRIVE_OFF = 259,
    NC_ERR_MODE = 260,
    NC_ERR_LIMIT = 261,
    NC_ERR_AXIS_UNUSED = 262,
    NC_ERR_VALUE_1006 = 4097,
    NC_ERR_VALUE_0016 = 4098,
    NC_ERR_PROGRAM_FILE = 4099,
    // The value was taken but its file could not be written (a permanent
    // macro variable, the G54P table): it holds until the broker ends.
    NC_ERR_NOT_SAVED = 4100,
};

struct NCObjectAddress {
    int32_t op;
    uint8_t cls;
    uint8_t id;
    uint8_t sub;
    uint8_t index;
};

int32_t ServeRequest(const NCObjectAddress& address, void* data);

// The classes served in their own files.
struct Broker;
int32_t ServeSystemItem(Broker& broker, const NCObjectAddress& address, void* data);      // 0
int32_t ServeChannelItem(Broker& broker, const NCObjectAddress& address, void* data);     // 1
int32_t ServeAxisItem(Broker& broker, const NCObjectAddress& address, void* data);        // 2
int32_t ServePlcBytes(Broker& broker, const NCObjectAddress& address, void* data);        // 3, 4
int32_t ServeToolItem(Broker& broker, const NCObjectAddress& address, void* data);        // 6
int32_t ServeGCodeError(Broker& broker, const NCObjectAddress& address, void* data);      // 7
int32_t ServeWorkOffsetItem(Broker& broker, const NCObjectAddress& address, void* data);  // 8
int32_t ServeMacroVariable(Broker& broker, const NCObjectAddress& address, void* data);   // 9
int32_t ServeParameterItem(Broker& broker, const NCObjectAddress& address, void* data);   // 11
int32_t ServeSixthAxis(Broker& broker, const NCObjectAddress& address, void* data);       // 12
int32_t ServeRawRegister(Broker& broker, const NCObjectAddress& address, void* data);     // 255

}  // namespace nolvex
