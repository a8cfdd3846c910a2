#pragma once
// The interpreter's modal state: everything that outlives one NC block
// (positions, feed, units, work systems, tool offsets, compensation,
// scaling, rotation, polar mode, canned-cycle data, spindle state). One per
// execution engine; the block interpreter, the coordinate transforms, canned
// cycles and cutter compensation share it.

#include <cstdint>
#include <vector>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/parse/block_switches.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/parse_context.h"

struct CodeTable;
struct BlockList;

// Interpreter flag bits (set by the engine from the run flags, and by the interpreter).
enum InterpFlags : uint8_t {
    INTERP_IGNORE_TOOL_LENGTHS = 0x1,
    INTERP_REFERENCE_SET = 0x2,
    INTERP_OPTIONAL_SKIP = BLOCK_SWITCH_OPTIONAL_SKIP,
    INTERP_OPTIONAL_STOP = BLOCK_SWITCH_OPTIONAL_STOP,
};

// Transform flag bits.
enum TransformFlags : uint32_t {
    TRANSFORM_POLAR = 0x1,
    TRANSFORM_SCALING = 0x2,
    TRANSFORM_ROTATION = 0x4,
};

// Cutter compensation states.
enum CompState : int32_t { COMP_OFF = 0, COMP_LEFT = 1, COMP_RIGHT = 2, COMP_CANCELLING = 3 };

struct ScalingState {
    double factors[4] = {1, 1, 1, 1};
    double defaults[4] = {1, 1, 1, 1};
    double shifts[4] = {};  // centre * (1 - factor)
    uint8_t scaledMask = 0;
    uint8_t shiftedMask = 0;
    uint8_t mirroredMask = 0;
    // Bit j: plane j's two factors differ; bit 4 + j: an odd number of its axes mirrored.
    uint8_t planeMask = 0;
};

struct RotationState {
    int32_t plane = 0;
    int first = 0, second = 1;
    uint8_t axes = 0;  // the axes it acts on: both plane axes, none for a zero angle
    double angle = 0;  // radians
    double cosine = 1, sine = 0;
    Point4 centre{};
    double t1 = 0, t2 = 0;
    double defaultAngle = 0;  // degrees
    Point4 endReference{};
    Point4 centreReference{};
};

struct PolarState {
    int32_t plane = 0;
    int radiusAxis = 0, angleAxis = 1;
    double radius = 0;
    double angle = 0;  // radians
    double pole[2] = {};
    double last[2] = {};
};

// Canned-cycle word flags.
enum CycleWords : uint8_t {
    CYCLE_P_SET = 0x2,
    CYCLE_Q_SET = 0x4,
    CYCLE_R_SET = 0x8,
    CYCLE_INITIAL_SET = 0x10,
    CYCLE_BOTTOM_SET = 0x20,
};

struct CannedCycleState {
    int32_t kind = 0;  // 0: no cycle active
    double dwell = 0;
    double peck = 0;
    double rLevel = 0;        // machine coordinates
    double initialLevel = 0;  // machine coordinates
    double bottom = 0;        // machine coordinates
    double rAmount = 0;       // the R word as an amount (inches): the lathe's taper
    uint8_t words = 0;
};

struct SubCallFrame {
    int32_t startLine = 0;
    int32_t callingLine = 0;
    int32_t remaining = 0;
    int32_t callerPass = 0;
};

struct LabelEntry {
    int32_t number = -1;  // -1: empty
    int32_t line = 0;
    uint8_t kind = 0;  // 'O' sub-program, 'N' line label
};

struct SubCallState {
    std::vector<SubCallFrame> stack;  // MaxSubDepth frames
    std::vector<LabelEntry> labels;   // MaxSubs entries
    int32_t depth = 0;
    int32_t startLine = 0;
    int32_t currentLine = 0;
    int32_t nextLine = 0;
    int32_t pass = 1;
    int32_t inSub = 0;
};

// Appends an arc after validating it (may split a full circle when allowed);
// 0 or an error. Installed by the execution engine; by default the arc is
// appended as it is.
using ArcValidator = int32_t (*)(BlockList* out, CommandBlock* arc, bool maySplit);
// The canned-cycle step of a block (group 9 present, or a cycle active).
using CannedCycleStep = int32_t (*)(InterpreterContext* ctx, BlockList* out);

struct InterpreterContext {
    ParseContext* parse = nullptr;  // owned
    const CodeTable* codeTable = nullptr;
    char lineText[kBlockTextSize] = {};
    int32_t currentLine = 0;

    // Positions, machine coordinates in inches.
    Point4 machinePosition{};
    Point4 blockStart{};
    Point4 lastCentre{};
    AxisPoint intermediate{};

    double feed = 0;
    double arcResolution = 0;
    int32_t feedMode = 0;
    int32_t metric = 0;

    // Work offsets.
    std::vector<Point4> workSystems;  // one point per system
    int32_t currentSystem = 0;
    Point4 g92Shift{};
    Point4 totalOffset{};  // system offset + shift + tool-length values
    Point4 toolLength{};
    uint8_t toolLengthAxes = 0x4;
    // The lathe's tool offsets: a vector per tool (Z and X) selected by T
    // alone, in place of the mill's length by tool or H register.
    bool vectorToolOffsets = false;
    int32_t toolLengthMode = 0;

    // Registers.
    int32_t compRegister = 0;
    bool compRegisterGiven = false;
    int32_t lengthRegister = 0;
    bool lengthRegisterGiven = false;
    int32_t currentTool = 0;
    int32_t toolCount = 0;
    // The tool a T word chose for the next M6 without a T (with an
    // automatic changer the T word only records it).
    int32_t pendingTool = 0;
    bool toolPending = false;
    const std::vector<double>* offsetRegisters = nullptr;    // index 0 and up
    const std::vector<double>* negativeRegisters = nullptr;  // negative indexes
    std::vector<Point4> toolLengths;                         // per tool (the third value is the length)
    std::vector<double> diameterOffsets;                     // per tool

    uint8_t flags = 0;
    double referenceTolerance = 0;

    uint32_t transformFlags = 0;
    ScalingState scaling;
    RotationState rotation;
    PolarState polar;

    int32_t compState = COMP_OFF;
    int32_t compPlane = 0;

    CannedCycleState cycle;

    int32_t spindleDirection = 0;
    double spindleSpeed = 0;
    bool spindleLocked = false;
    bool spindleHomed = false;
    double spindleAngle = 0;  // degrees
    double partRadius = 0;

    BitSet512 outputMirror;  // outputs and functions the program switched

    int axisCount = 3;
    uint8_t axisMask = 0x7;
    const std::vector<ActionEntry>* actions = nullptr;
    SubCallState sub;
    int32_t modeFlag = 0;  // what CMD_MODE_FLAG reports

    // Set by the engine from the controller: the first output of "switch
    // output H" without H, and the input of skip and wait words without H.
    int32_t defaultOutputBase = 2;
    int32_t defaultSkipInput = 32;
    bool fourthAxisWarned = false;

    ArcValidator arcValidator = nullptr;
    CannedCycleStep cannedCycle = nullptr;
};

// --- lifecycle ------------------------------------------------------------------
// A zeroed context over `parse` (taken over) with call stack and label table
// of the given sizes; null when memory runs out.
InterpreterContext* interp_create(ParseContext* parse, const CodeTable* table, int maxSubDepth = 20, int maxSubs = 20);
// Zeroes the modal state but keeps the parse context, the call stack and
// label table, the work-system table and its size, the tool tables and the
// installed steps; then writes the first-set defaults into the parse context.
void interp_reset(InterpreterContext* ctx);
void interp_destroy(InterpreterContext* ctx);

// --- accessors --------------------------------------------------------------------
inline const Point4& interp_machine_position(const InterpreterContext* c) { return c->machinePosition; }
inline void interp_set_machine_position(InterpreterContext* c, const Point4& p) { c->machinePosition = p; }
void interp_set_machine_position_masked(InterpreterContext* c, const AxisPoint& p);
inline const Point4& interp_block_start_position(const InterpreterContext* c) { return c->blockStart; }
inline void interp_set_block_start_position(InterpreterContext* c, const Point4& p) { c->blockStart = p; }
inline int interp_axis_count(const InterpreterContext* c) { return c->axisCount; }
void interp_set_axis_count(InterpreterContext* c, int count);
inline uint8_t interp_axis_mask(const InterpreterContext* c) { return c->axisMask; }
// 1035 when not positive (the feed stays).
int32_t interp_set_feed(InterpreterContext* c, double feed);
inline double interp_get_feed(const InterpreterContext* c) { return c->feed; }
// 1036 when zero.
int32_t interp_set_arc_resolution(InterpreterContext* c, double resolution);
inline double interp_get_arc_resolution(const InterpreterContext* c) { return c->arcResolution; }
inline ParseContext* interp_parse_context(InterpreterContext* c) { return c->parse; }
void interp_set_line_text(InterpreterContext* c, const char* text, int32_t line);
inline const char* interp_line_text(const InterpreterContext* c) { return c->lineText; }
inline int32_t interp_current_line(const InterpreterContext* c) { return c->currentLine; }
void interp_set_comp_register(InterpreterContext* c, int32_t reg);
inline int32_t interp_comp_register(const InterpreterContext* c) { return c->compRegister; }
void interp_set_length_register(InterpreterContext* c, int32_t reg);
inline int32_t interp_length_register(const InterpreterContext* c) { return c->lengthRegister; }
inline void interp_set_last_centre(InterpreterContext* c, const Point4& p) { c->lastCentre = p; }
inline const Point4& interp_last_centre(const InterpreterContext* c) { return c->lastCentre; }
void interp_set_default_scale(InterpreterContext* c, const double factors[4]);
inline void interp_set_mode59(InterpreterContext* c, int32_t on) { c->modeFlag = on; }
inline int32_t interp_get_mode59(const InterpreterContext* c) { return c->modeFlag; }
inline SubCallState& interp_call_stack(InterpreterContext* c) { return c->sub; }
// Index 0 and up from the offset table, negative indexes from the second
// table at the absolute index; 0 when the table or the entry is missing.
double interp_get_offset_register(const InterpreterContext* c, int32_t index);
// A negative index names a tool: the tool table length of tool (-index - 1).
double interp_length_register_value(const InterpreterContext* c, int32_t index);
// The tool table length of a tool (0 when out of range).
double interp_tool_length(const InterpreterContext* c, int32_t tool);
void interp_set_action_list(InterpreterContext* c, const std::vector<ActionEntry>* actions);
// The action for a hook group (11 or 12) and code. Back-ends register group 1
// for hook group 11 and group 2 for hook group 12 (the hook group itself is
// accepted too).
ActionFunction interp_find_action(const InterpreterContext* c, int32_t hookGroup, int32_t code);
// Merges the point's given axes into the stored intermediate point.
void interp_merge_intermediate(InterpreterContext* c, const AxisPoint& p);
inline const AxisPoint& interp_intermediate_point(const InterpreterContext* c) { return c->intermediate; }
void interp_set_reference_tolerance(InterpreterContext* c, double tolerance);
inline double interp_reference_tolerance(const InterpreterContext* c) { return c->referenceTolerance; }
// Bits 0..511; others are ignored.
void interp_set_mfunction(InterpreterContext* c, int bit, bool on);
inline void interp_set_spindle_locked(InterpreterContext* c, bool on) { c->spindleLocked = on; }
inline bool interp_spindle_locked(const InterpreterContext* c) { return c->spindleLocked; }
inline void interp_set_spindle_homed(InterpreterContext* c, bool on) { c->spindleHomed = on; }
inline bool interp_spindle_homed(const InterpreterContext* c) { return c->spindleHomed; }
inline void interp_set_spindle_angle(InterpreterContext* c, double degrees) { c->spindleAngle = degrees; }
inline double interp_spindle_angle(const InterpreterContext* c) { return c->spindleAngle; }
// Units of program words: 0 inch, 1 metric (also the parser's group 6).
void interp_set_units(InterpreterContext* c, int32_t metric);
// The work-system table (one point per system; entry 0 is the machine's own).
void interp_set_work_systems(InterpreterContext* c, const std::vector<Point4>& systems);

// --- canned-cycle state -------------------------------------------------------------
void interp_cycle_cancel(InterpreterContext* c);
void interp_set_cycle_dwell(InterpreterContext* c, double p);
void interp_set_cycle_peck(InterpreterContext* c, double q);
void interp_set_cycle_r(InterpreterContext* c, double r);
void interp_set_cycle_initial(InterpreterContext* c, double level);
void interp_set_cycle_bottom(InterpreterContext* c, double level);
inline double interp_cycle_r(const InterpreterContext* c) { return c->cycle.rLevel; }
inline double interp_cycle_initial(const InterpreterContext* c) { return c->cycle.initialLevel; }

// Marks the context's masked axes as changed for the position display.
void ctl_mark_axes_changed(ControlContext* ctx, uint8_t axisMask);
