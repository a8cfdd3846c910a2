#pragma once
// The command queue of the networked device: entries, the per-node motion
// items they point at, and the G-code line each streamed item becomes.

#include <cstdint>
#include <string>

namespace networked {

enum SCItemKind : uint8_t {
    SC_ITEM_FEED = 1,
    SC_ITEM_RAPID = 2,
    SC_ITEM_ARC = 3,
    SC_ITEM_THREAD = 5,
    SC_ITEM_HOME = 11,
    SC_ITEM_TOOL_CHANGE = 14,
};

// The per-node storage of a motion command.
struct SCQueueItem {
    uint8_t kind = 0;
    int32_t index = 0;
    uint32_t flags = 0;
    double feed = 0;     // inch per minute
    double end[4] = {};  // kinds 1 and 2, by logical axis
    // Arcs: the plane's two logical axes, their end values and the centre's
    // offsets from the start along them.
    uint8_t planeAxis[2] = {};
    double planeEnd[2] = {};
    double planeCentre[2] = {};
    uint8_t clockwise = 0;
    uint8_t planeCode = 17;
    // Home items.
    uint8_t homeAxis = 0;
    int32_t homeDirection = 0;
    int32_t latched = 0;
    // Thread items (the lathe): the cycle's end in `end`, its feed, Q (the
    // depth of a pass), the X displacement from start to end and the taper R.
    double threadQ = 0, threadShift = 0, threadTaper = 0;
    // Tool-change items (the turret's: the 0-based station).
    int32_t tool = 0;
    uint64_t waitDeadline = 0;
    uint64_t turretDeadline = 0;  // when a turret that has not arrived gives up
};

enum SCEntryType : int32_t {
    SC_ENTRY_ITEM = 1,
    SC_ENTRY_LINE = 2,
    SC_ENTRY_FUNCTION_OUTPUT = 3,
    SC_ENTRY_SPINDLE_LINE = 4,
    SC_ENTRY_END = 10,
    SC_ENTRY_OUTPUT = 11,
    SC_ENTRY_SPINDLE_SPEED = 12,
    SC_ENTRY_DELAY = 13,
};

struct SCQueueEntry {
    int32_t type = 0;
    int32_t sequence = 0;  // the queue-file line a streamed entry became
    int32_t sent = 0;
    int32_t done = 0;
    int32_t inFlight = 0;
    SCQueueItem* item = nullptr;  // type 1
    int32_t value = 0;            // line, output, rpm, ms, or spindle on
    int32_t second = 0;           // output level, or spindle clockwise
    uint64_t deadline = 0;        // a delay's end
};

inline bool is_streamed(const SCQueueEntry& e) { return e.type == SC_ENTRY_ITEM || e.type == SC_ENTRY_SPINDLE_LINE; }

// "%.6lf" (or the given precision) without trailing zeros, nor a last point.
std::string format_trimmed(double value, int decimals = 6);
// The queue-file line of an item: device axis letters through the axis map
// ('X' + device axis for 0-2, 'A' for 3), millimetres, feeds in mm/min.
// Empty for kinds with no line (home, threading).
// `lathe`: the lathe edition's form, whose arcs carry no plane code.
std::string format_item_line(const SCQueueItem& item, const uint8_t axisMap[4], int axisCount, bool lathe = false);
// The two lines of a thread item: "G76 P010000 Q%d R0", then the cycle's
// "G76" block (millimetres, the X end short of the taper).
std::string format_thread_setup_line(const SCQueueItem& item);
std::string format_thread_line(const SCQueueItem& item, const uint8_t axisMap[4]);
std::string format_spindle_line(bool on, bool clockwise, int rpm);

// The letter of a device axis in a queue-file line: from `base` ('X' for
// axes, 'I' for centre words) on, the fourth axis of 'X' being 'A'.
char axis_letter(int deviceAxis, char base);

}  // namespace networked
