#pragma once
// One managed numeric edit field: its value in the machine's internal units
// and how that value is shown to the operator.

#include <cstdint>

// Field flags (callers combine them as 0, 1, 3, 8 and 9).
enum SmartFieldFlags : std::uint16_t {
    SF_EXPRESSION = 0x1,  // the text may be an arithmetic expression
    SF_ANGLE = 0x2,       // shown times the rotary axis' degrees per unit, angle decimals
    SF_LENGTH = 0x8,      // stored in inches, shown in millimetres in metric mode
};

struct SmartField {
    int id = 0;
    std::uint16_t flags = 0;
    int modified = 0;  // the control reported a change since the site last wrote it
    double value = 0;  // internal units
    int changed = 0;   // the operator edited the field and left it with a value taken
};
