#pragma once
// The values the state displays show, read from the control context, and the
// comparison of a fresh reading with the last one seen.

#include <string>

struct ControlContext;

struct InfoSnapshot {
    int tool = 0;
    int inSubprogram = 0;
    int pass = 0;
    int coordSystem = -1;  // -1 so that the first comparison always differs
    int line = 0;
    int lineCount = 0;
    int parts = 0;
    int rapid = 0;
    double feed = 0;  // internal unit
    double spindle = 0;
};

// What changed, and the values to report (in the display unit).
struct InfoChanges {
    bool tool = false, pass = false, line = false, lineCount = false, parts = false, coordSystem = false, feed = false,
         spindle = false;
    InfoSnapshot values;
    double reportedFeed = 0;
    double reportedSpindle = 0;
    std::string programPath;
};

// Compares the context with `last`, which takes the new values.
InfoChanges compare_info_values(ControlContext* ctx, InfoSnapshot& last);

// `value`, or `maximum` when the value is not below it or not comparable.
double limit_to_maximum(double value, double maximum);
