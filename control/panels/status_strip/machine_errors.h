#pragma once
// The machine errors the status strip reports: a word of flags computed from
// the control context at every refresh, and the report the error window
// shows. Bits 0 to 3 are the axes with a tripped limit switch, bits 4 to 7
// those of them at the negative end, bits 8 to 11 those stopped by a
// software limit (reserved, not fed).

#include <cstdint>
#include <string>

#include "control/kernel/machine/ctl_functions.h"

enum MachineErrorFlag : uint32_t {
    ERR_LIMIT_AXES = 0xF,
    ERR_LIMIT_NEGATIVE = 0xF0,
    ERR_LIMIT_SOFTWARE = 0xF00,
    ERR_DOOR = 0x10000,
    ERR_ESTOP = 0x20000,
    ERR_DISCONNECTED = 0x40000,
    ERR_ENCODER = 0x80000,
    ERR_SHUTDOWN = 0x100000,
    ERR_KEYLOCK = 0x200000,
    ERR_AIR = 0x400000,
    ERR_SPINDLE_HOT = 0x800000,
    ERR_SPINDLE_FAULT = 0x1000000,
};

inline constexpr int kConnectedInput = 511;

enum MachineStatusStringId : unsigned {
    IDS_NO_ERRORS = 2032,
    IDS_ERR_ESTOP = 2033,
    IDS_ERR_DOOR = 2034,
    IDS_LIMITS = 2035,
    IDS_NEGATIVE = 2036,
    IDS_POSITIVE = 2037,
    IDS_SOFTWARE = 2038,
    IDS_LIMIT_HIT = 2039,
    IDS_ERR_SHUTDOWN = 2040,
    IDS_ERR_DISCONNECTED = 2041,
    IDS_ERR_ENCODER = 2042,
    IDS_ERR_KEYLOCK = 2043,
    IDS_ERR_AIR = 2048,
    IDS_ERR_SPINDLE_HOT = 2050,
    IDS_ERR_SPINDLE_FAULT = 2051,
    IDS_PRESS_FOR_REPORT = 2232,
};

// Adds the strip's texts to the string table (once).
void register_machine_status_strings();

// On a NextMove machine the device's status bits (the context's input set)
// add the machine's own faults; `readings` gives the device's configuration
// flags and whether a tool changer is active.
uint32_t machine_error_flags(const ControlContext* ctx, const ControllerReadings& readings = {});

// The report of the error window: the texts of the set flags in their order,
// one per line, then the limited axes ("Limits: " and one line per axis, the
// fourth axis included); "No Errors to Report" without flags.
std::string machine_error_report(uint32_t flags, const char* axisLetters);
