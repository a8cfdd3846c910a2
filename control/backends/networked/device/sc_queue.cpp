/*
 * Turns queue entries into the text blocks that the worker writes to the controller's queue files.
 * Lengths and feeds are converted with kMmPerInch on the way out, and axis words take their letter
 * from the device axis that the axis map gives. A thread needs two blocks, the set-up line before
 * the cycle line, while the other items take one. The functions keep no state between calls.
 */
#include "control/backends/networked/device/sc_queue.h"

#include <cmath>
#include <cstdio>

#include "control/backends/networked/broker/sieg_wrapper.h"

namespace networked {

// With base 'I' the same offset gives the arc centre letters I, J and K. Device axis 3 needs its
// own case because 'X' + 3 is not a letter.
char axis_letter(int deviceAxis, char base) {
    return deviceAxis == 3 && base == 'X' ? 'A' : static_cast<char>(base + deviceAxis);
}

namespace {

std::string word(char letter, double inches) { return letter + format_trimmed(inches * kMmPerInch); }

}  // namespace

std::string format_trimmed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Without a decimal point the zeros are significant: "100" would shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative value such as -0.0001 at three decimals prints as "-0.000" and is trimmed to
    // "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string format_item_line(const SCQueueItem& item, const uint8_t axisMap[4], int axisCount, bool lathe) {
    const std::string feed = format_trimmed(item.feed * kMmPerInch, 2);
    std::string line;
    switch (item.kind) {
    case SC_ITEM_FEED:
    case SC_ITEM_RAPID:
        line = item.kind == SC_ITEM_FEED ? "G1F" + feed : "G0";
        for (int axis = 0; axis < axisCount && axis < 4; ++axis)
            line += word(axis_letter(axisMap[axis], 'X'), item.end[axis]);
        return line;
    case SC_ITEM_ARC:
        line = lathe ? std::string() : "G" + std::to_string(item.planeCode);
        line += "G" + std::to_string(item.clockwise ? 2 : 3);
        for (int k = 0; k < 2; ++k) {
            const int device = axisMap[item.planeAxis[k] & 3];
            line += word(axis_letter(device, 'X'), item.planeEnd[k]);
            line += word(axis_letter(device, 'I'), item.planeCentre[k]);
        }
        return line + "F" + feed;
    case SC_ITEM_TOOL_CHANGE: {
        char text[32];
        // Tools count from 0 and stations from 1: tool 2 gives "M6T0303", and TurretArrived waits
        // for station 3.
        std::snprintf(text, sizeof text, "M6T%02d%02d", item.tool + 1, item.tool + 1);
        return text;
    }
    default: return {};
    }
}

namespace {

// Drops the sign and rounds to the nearest whole number: 0.01 becomes 254.
int thread_micrometres(double inches) { return static_cast<int>(std::fabs(inches) * kMmPerInch * 1000 + 0.5); }

}  // namespace

std::string format_thread_setup_line(const SCQueueItem& item) {
    char text[64];
    std::snprintf(text, sizeof text, "G76 P010000 Q%d R0", thread_micrometres(item.threadQ));
    return text;
}

std::string format_thread_line(const SCQueueItem& item, const uint8_t axisMap[4]) {
    std::string line = "G76";
    char text[64];
    const double shiftSign = item.threadShift > 0 ? 1.0 : -1.0;
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = static_cast<char>('X' + axisMap[axis]);
        double value = item.end[axis];
        // Only the X end is moved by the taper, against the sign of the shift: end 1.0, taper 0.1
        // and a positive shift give 0.9, written as X22.860000. A zero shift counts as negative.
        if (letter == 'X') value -= std::fabs(item.threadTaper) * shiftSign;
        std::snprintf(text, sizeof text, "%c%.6f", letter, value * kMmPerInch);
        line += text;
    }
    // Half the shift in micrometres: 0.1 is 2540, so P is 1270.
    const int p = static_cast<int>((std::fabs(item.threadShift) * kMmPerInch * 1000 + 0.5) / 2);
    std::snprintf(text, sizeof text, "F%.6fR%.6fP%dQ%d", std::fabs(item.feed) * kMmPerInch,
                  item.threadTaper * kMmPerInch, p, thread_micrometres(item.threadQ));
    return line + text;
}

std::string format_spindle_line(bool on, bool clockwise, int rpm) {
    if (!on) return "M5";
    return (clockwise ? "M3 S" : "M4 S") + std::to_string(rpm);
}

}  // namespace networked
