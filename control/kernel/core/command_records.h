#pragma once
// Command records: every action the interpreter derives from an NC block (a
// move, an arc, a dwell, a switch, a message, an error ...) is one fixed-size
// CommandBlock taken from one process-wide pool. Blocks live in doubly linked
// block lists, move between lists without being copied, and the list (or
// queue node) that holds a block owns it.

#include <array>
#include <cstdint>

#include "control/kernel/core/queue_node.h"

struct ErrorRecord;

enum CommandType : uint32_t {
    CMD_NONE = 0,
    CMD_END = 1,
    CMD_SET_POSITION = 2,
    CMD_FEED_MOVE = 3,
    CMD_RAPID = 4,
    CMD_ARC_CW = 5,
    CMD_ARC_CCW = 6,
    CMD_DWELL = 7,
    CMD_SPINDLE_SPEED = 8,
    CMD_GOTO = 9,
    CMD_SUB_CALL = 10,
    CMD_SUB_RETURN = 11,
    CMD_PROGRAM_REPEAT = 12,
    CMD_PAUSE = 13,
    CMD_OUTPUT_ON = 14,
    CMD_OUTPUT_OFF = 15,
    CMD_SPINDLE = 16,
    CMD_RUN_FROM_LINE = 17,
    CMD_AUX_ON = 18,
    CMD_AUX_OFF = 19,
    CMD_CHAIN = 20,
    CMD_SKIP_MOVE = 21,
    CMD_MACHINE_MOVE = 22,
    CMD_SET_WORK_SYSTEM = 23,
    CMD_WAIT_INPUT_ON = 25,
    CMD_WAIT_INPUT_OFF = 26,
    CMD_SET_UNITS = 27,
    CMD_LENGTH_COMP_PLUS = 28,
    CMD_LENGTH_COMP_MINUS = 29,
    CMD_LENGTH_COMP_CANCEL = 30,
    CMD_DATA_OUTPUT = 31,
    CMD_REFERENCE_RETURN = 32,
    CMD_COMP_START_LEFT = 35,
    CMD_COMP_START_RIGHT = 36,
    CMD_CORNER = 37,
    CMD_COMP_END = 38,
    CMD_TEXT = 41,
    CMD_CALLBACK = 42,
    CMD_SEQUENCE = 43,
    CMD_MESSAGE = 44,
    CMD_ERROR = 45,
    CMD_LINE = 46,
    CMD_COMP_OFFSET = 47,
    CMD_ERROR_LIST = 49,
    CMD_CANNED_CYCLE = 50,
    CMD_COMP_MODE = 51,
    CMD_COMP_CANCEL = 52,
    CMD_WAIT_DONE = 53,
    CMD_BARRIER = 54,
    CMD_LIMIT_OVERRIDE = 55,
    CMD_EXACT_STOP = 56,
    CMD_TOOL_CHANGE = 57,
    CMD_MODE_FLAG = 59,
    CMD_AUX_MOVE = 60,
    CMD_SELECT_TOOL = 61,
    CMD_INPUT_JUMP = 62,
    CMD_SET_PARAMETER = 63,
    CMD_HOLD = 64,
    CMD_OVERRIDES = 65,
    CMD_PLAY_SOUND = 66,
    CMD_SPINDLE_HOME = 67,
    CMD_SPINDLE_ORIENT = 68,
    CMD_SPINDLE_LOCK = 69,
    CMD_SPINDLE_MODE = 70,
    CMD_SPINDLE_AXIS_MODE = 71,
    CMD_WAIT_SPINDLE = 72,
    CMD_SPINDLE_AXIS_MOVE = 73,
};

constexpr uint32_t CMD_HIGHEST = 73;
static_assert(COMMAND_TYPE_COUNT == CMD_HIGHEST + 1);

// Four axis values: X, Y, Z and the fourth axis, in inches (degrees for a
// rotary fourth axis).
using Point4 = std::array<double, 4>;

// How the values of an AxisPoint are to be read (the low four bits of mode).
enum PointMode : uint32_t {
    POINT_ABSOLUTE = 0,
    POINT_INCREMENTAL = 1,
    POINT_MACHINE = 2,
};

struct AxisPoint {
    Point4 v;
    uint32_t mode;  // low four bits: PointMode; the other bits are preserved
    uint8_t mask;   // bit n: axis n given
};

inline uint32_t point_kind(const AxisPoint& p) { return p.mode & 0xFu; }
inline void point_set_kind(AxisPoint& p, uint32_t kind) { p.mode = (p.mode & ~0xFu) | (kind & 0xFu); }

// Planes, in the order of the plane group: XY, ZX, YZ.
enum Plane : uint32_t { PLANE_XY = 0, PLANE_ZX = 1, PLANE_YZ = 2 };

constexpr int kBlockTextSize = 128;  // 127 characters and the terminator

using SequenceGenerator = int32_t (*)(ExecEngine* engine, CommandBlock* sequence);

// The feed moves that make up a segmented arc carry this mark.
constexpr uint32_t LINE_CHORD_MARK = 0x1;
// The first chord of a segmented arc also carries the arc itself (`arc`):
// the machine moves along the chords, a recording of the path keeps the arc.
constexpr uint32_t LINE_CHORD_FIRST = 0x2;
// A thread-cutting pass of the lathe: the same bit as LINE_CHORD_FIRST, which
// only counts together with LINE_CHORD_MARK, so a thread move never has it.
constexpr uint32_t LINE_THREAD_MOVE = 0x2;

// The arc a segmented arc's chords stand for.
struct ChordArcData {
    uint32_t type;  // CMD_ARC_CW or CMD_ARC_CCW
    uint32_t plane;
    AxisPoint end;        // over the axes the chords move
    Point4 centreOffset;  // centre minus the arc's start, on the plane's axes
};

// Feed move, rapid, machine-coordinate move and auxiliary move.
struct LineMoveData {
    AxisPoint end;
    Point4 start;
    double feed;  // feed move
    uint32_t flags;
    double value;      // auxiliary move
    ChordArcData arc;  // with LINE_CHORD_FIRST only
};

struct SetPositionData {
    AxisPoint shift;  // new accumulated set-position shift of the given axes
    Point4 machine;
    Point4 totalOffset;
    uint32_t secondCode;
};

struct ArcData {
    Point4 start;
    AxisPoint end;
    AxisPoint centre;  // mode 1: relative to the start; otherwise absolute
    uint32_t plane;
    uint32_t pathMode;  // inverse of the CMD_MODE_FLAG state; 1 = emit as chords
    double resolution;
    double feed;
    double step;   // radians per chord, negative for clockwise
    double sweep;  // radians, 0..2 pi, in the direction of travel
};

struct SubCallData {
    int32_t line;
    int32_t program;
    int32_t repeat;
};

struct ProgramRepeatData {
    int32_t line;
    int32_t count;  // -1 when none
};

struct SkipMoveData {
    AxisPoint end;
    Point4 start;
    double feed;
    int32_t input;  // 0-based
    int32_t level;  // 1 on, 0 off
    uint32_t jumpWanted;
    int32_t jumpLine;
    CommandBlock* feedMove;  // owned: the feed move that executes the skip
};

struct WorkSystemData {
    int32_t index;
    Point4 totalOffset;
};

struct LengthCompData {
    int32_t mode;  // 1 plus, 2 minus, 3 tool table
    int32_t reg;   // for mode 3 the bitwise inverse of the tool index
    uint8_t axisMask;
    Point4 totalOffset;
};

struct DataOutputData {
    char text[kBlockTextSize];
    int32_t source;  // 1: axis values read from the controller
};

struct ReferenceReturnData {
    int32_t kind;  // 1 plain return, 0 return to a stored point
    AxisPoint intermediate;
    Point4 start;
    uint8_t axes;
    double index;
    uint32_t qFlag;
};

struct CompStartData {
    AxisPoint direction;  // valid when directionGiven
    int32_t plane;
    uint32_t directionGiven;
    int32_t reg;
};

struct CornerData {
    AxisPoint direction;
    double resolution;
    double feed;
    uint32_t pathMode;
};

struct CompEndData {
    uint32_t hasEnd;
    AxisPoint end;  // only with hasEnd
    uint32_t directionGiven;
    Point4 start;
};

struct TextData {
    char text[kBlockTextSize];
};

struct CallbackData {
    CommandHandler function;
    void* argument;
};

struct SequenceData {
    int32_t kind;
    int32_t step;  // the generator's step counter; -1 when it has ended
    void* state;   // owned by the generator
    SequenceGenerator generator;
};

enum MessageFlags : uint32_t {
    MSG_WARNING = 0x1,     // stops the run when warnings count as errors
    MSG_WAIT = 0x2,        // wait for Cycle Start
    MSG_PROGRAMMED = 0x4,  // written by the program
};

struct MessageData {
    uint32_t flags;
    char text[kBlockTextSize];
    int32_t displayKind;  // 1 or 2
    uint32_t zero;
    // A text of the program's own, longer than `text` holds, shown whole in
    // its place (null for every other message).
    const char* wholeText;
};

struct ErrorData {
    CommandBlock* chained;  // owned, may be null
    int32_t code;           // InterpError
    char text[kBlockTextSize];
};

struct LineData {
    char text[kBlockTextSize];
    int32_t data[3];
};

struct ErrorListData {
    ErrorRecord* record;  // owned until handed to the context
    int32_t code;
    char text[kBlockTextSize];
};

struct CannedCycleData {
    int32_t kind;
    uint32_t returnInitial;  // 1 initial level, 0 R level
    AxisPoint hole;
    Point4 start;
    int32_t repeat;
    double feed;
    // Kept by the cycle's generator while it runs: the step of the current
    // hole (-1 when the hole is finished) and a second counter of its kind
    // (pecks made, or the spindle direction saved at the top).
    int32_t holeStep;
    int32_t counter;
    int32_t movedOn;  // this repetition has moved on to its hole
    // The lathe's cycles: the block's end point in machine coordinates (the
    // first axis out of the mask, its value the bottom) and the arc centre
    // of an arc-roughing block, taken when the block is interpreted.
    AxisPoint end;
    Point4 centre;
};

struct SetParameterData {
    int32_t l;
    uint32_t hGiven;
    uint32_t pGiven;
    uint32_t rGiven;
    int32_t h;
    int32_t p;
    double r;
};

enum SoundOptions : uint8_t {
    SOUND_S = 0x1,
    SOUND_W = 0x2,
    SOUND_L = 0x4,
    SOUND_D = 0x10,
    SOUND_CD_TRACK = 0x20,
};

struct PlaySoundData {
    uint8_t options;
    int16_t count;  // L count (-1 when L has no digits) or D value
    uint8_t track;
    char fileName[260];
};

struct SpindleOrientData {
    double angle;  // degrees
    double speed;
    Point4 current;
};

struct SpindleAxisModeData {
    int32_t value;
    uint8_t flag;
    double parameter;
};

struct SpindleAxisMoveData {
    uint8_t kind;
    double angle;
    double axisPosition;
    double feed;
    Point4 point;
};

struct InputJumpData {
    int32_t line;
    int32_t input;
    int32_t level;
};

struct CommandBlock {
    CommandBlock* next;
    CommandBlock* prev;
    uint32_t type;
    union {
        int32_t intValue;   // every type with one integer (dwell ms, output, spindle ...)
        double realValue;   // spindle speed
        LineMoveData line;  // 3, 4, 22, 60
        SetPositionData setPosition;
        ArcData arc;
        SubCallData subCall;
        ProgramRepeatData repeat;
        SkipMoveData skip;
        WorkSystemData workSystem;
        LengthCompData lengthComp;  // 28, 29, 30
        DataOutputData dataOutput;
        ReferenceReturnData reference;
        CompStartData compStart;
        CornerData corner;
        CompEndData compEnd;
        TextData text;
        CallbackData callback;
        SequenceData sequence;
        MessageData message;
        ErrorData error;
        LineData lineText;
        ErrorListData errorList;
        CannedCycleData cycle;
        SetParameterData setParameter;
        PlaySoundData sound;
        SpindleOrientData orient;
        SpindleAxisModeData spindleAxisMode;
        SpindleAxisMoveData spindleAxisMove;
        InputJumpData inputJump;
        unsigned char raw[368];  // back-ends' own types
    };
};

// --- pool ----------------------------------------------------------------------
// A zeroed block with its type set, or null when the pool is exhausted.
CommandBlock* block_alloc(uint32_t type);
// Null-safe; a block that is not busy in the pool is ignored.
void block_free(CommandBlock* block);
// Number of blocks; only before the first allocation.
void pool_set_size(uint32_t n);
uint32_t pool_size();
uint32_t pool_free_count();
// Frees the pool's arrays (controller shut-down). Every block must be free.
void pool_release();

// Copies at most 127 characters, always terminated; null copies "".
void block_text_copy(char* dest, const char* src);

// --- constructors: block_alloc plus the payload; null when the pool is empty ---
CommandBlock* block_new_set_position(const AxisPoint& shift, const Point4& machine, const Point4& totalOffset,
                                     bool secondCode);
CommandBlock* block_new_feed_move(const AxisPoint& end, double feed, const Point4& start);
CommandBlock* block_new_rapid(const AxisPoint& end, const Point4& start);
CommandBlock* block_new_arc(uint32_t type, const Point4& start, const AxisPoint& end, const AxisPoint& centre,
                            uint32_t plane, uint32_t pathMode, double resolution, double feed);
CommandBlock* block_new_dwell(double seconds);
CommandBlock* block_new_spindle_speed(double speed);
CommandBlock* block_new_goto(int32_t label);
CommandBlock* block_new_sub_call(int32_t line, int32_t program, int32_t repeat);
CommandBlock* block_new_program_repeat(int32_t line, int32_t count);
CommandBlock* block_new_output(bool on, int32_t output);
CommandBlock* block_new_spindle(int32_t direction);
CommandBlock* block_new_aux(bool on);
CommandBlock* block_new_chain(int32_t value);
CommandBlock* block_new_skip_move(const AxisPoint& end, const Point4& start, double feed, int32_t input, int32_t level,
                                  bool jumpWanted, int32_t jumpLine);
CommandBlock* block_new_machine_move(const AxisPoint& end, const Point4& start);
CommandBlock* block_new_work_system(int32_t index, const Point4& totalOffset);
CommandBlock* block_new_int(uint32_t type, int32_t value);
CommandBlock* block_new_units(int32_t metric);
CommandBlock* block_new_length_comp(uint32_t type, int32_t mode, int32_t reg, uint8_t axisMask,
                                    const Point4& totalOffset);
CommandBlock* block_new_length_cancel(const Point4& totalOffset);
CommandBlock* block_new_reference_return(int32_t kind, const AxisPoint& intermediate, const Point4& start, uint8_t axes,
                                         double index, bool qFlag);
CommandBlock* block_new_comp_start(uint32_t type, const AxisPoint* direction, int32_t plane, int32_t reg);
CommandBlock* block_new_corner(const AxisPoint& direction, double resolution, double feed, uint32_t pathMode);
// End point and start only when a direction is given.
CommandBlock* block_new_comp_end(const AxisPoint* end, const Point4& start);
CommandBlock* block_new_comp_offset(int32_t reg);
CommandBlock* block_new_text(const char* text);
CommandBlock* block_new_callback(CommandHandler function, void* argument);
CommandBlock* block_new_sequence(int32_t kind, void* state, SequenceGenerator generator);
// A kind-0 sequence whose generator only frees its state (made by mem_alloc).
CommandBlock* block_new_free_sequence(void* state);
CommandBlock* block_new_message(bool warning, bool wait, const char* text, int32_t displayKind);
// As block_new_message, for a constant text of the program that may be
// longer than a block's text: it is shown whole, never cut inside a word.
CommandBlock* block_new_fixed_message(bool warning, bool wait, const char* constantText, int32_t displayKind);
CommandBlock* block_new_error(CommandBlock* chained, int32_t code, const char* text);
CommandBlock* block_new_line(const char* text, int32_t d0, int32_t d1, int32_t d2);
CommandBlock* block_new_error_list(ErrorRecord* record, int32_t code, const char* text);
CommandBlock* block_new_canned_cycle(int32_t kind, bool returnInitial, const AxisPoint& hole, const Point4& start,
                                     int32_t repeat, double feed);
CommandBlock* block_new_comp_mode(int32_t state);
CommandBlock* block_new_limit_override(int32_t on);
CommandBlock* block_new_exact_stop(int32_t on);
CommandBlock* block_new_mode_flag(int32_t on);
CommandBlock* block_new_aux_move(const AxisPoint& end, const Point4& start, double value);
CommandBlock* block_new_select_tool(int32_t tool);
CommandBlock* block_new_input_jump(int32_t line, int32_t input, int32_t level);
CommandBlock* block_new_set_data(const SetParameterData& data);
CommandBlock* block_new_overrides(int32_t on);
CommandBlock* block_new_play_sound(uint8_t options, int16_t count, uint8_t track, const char* file);
CommandBlock* block_new_spindle_orient(double angle, double speed, const Point4& current);
CommandBlock* block_new_spindle_lock(int32_t on);
CommandBlock* block_new_spindle_mode(int32_t value);
CommandBlock* block_new_spindle_axis_mode(int32_t value, uint8_t flag, double parameter);
CommandBlock* block_new_wait_spindle(int32_t value);
CommandBlock* block_new_spindle_axis_move(uint8_t kind, double angle, double axisPosition, double feed,
                                          const Point4& point);
CommandBlock* block_new_data_output(const char* text, int32_t source);
// A new block of the same type, every byte copied, links included: the caller
// relinks it. What the original owns (chained error block, skip feed move,
// error record, sequence state) stays with the original: the copy's pointer is null.
CommandBlock* block_copy(const CommandBlock* block);

// --- geometry of a block ----------------------------------------------------------
AxisPoint* block_end_point(CommandBlock* block);
const AxisPoint* block_end_point(const CommandBlock* block);
Point4* block_start_point(CommandBlock* block);
const Point4* block_start_point(const CommandBlock* block);
// The block's own feed; false when its type has none.
bool block_feed(const CommandBlock* block, double& feed);
struct Vec2;
// Tangent in the plane of axes i and j at the start / end; false when the
// block has no path.
bool block_start_direction(const CommandBlock* block, Vec2& out, int i, int j);
bool block_end_direction(const CommandBlock* block, Vec2& out, int i, int j);
double block_length(const CommandBlock* block);
// A feed move of the lathe's thread cycle (not a chord of an arc).
inline bool line_is_thread_move(uint32_t type, const LineMoveData& move) {
    return type == CMD_FEED_MOVE && !(move.flags & LINE_CHORD_MARK) && (move.flags & LINE_THREAD_MOVE);
}
inline bool block_is_thread_move(const CommandBlock* block) {
    return block && line_is_thread_move(block->type, block->line);
}
// Minutes the block takes at the given feed; its length goes to *length.
double block_time(const CommandBlock* block, double feed, double* length = nullptr);
// The same of a feed move or rapid (`type`) that has no block yet: a rapid
// goes at `feed`, a feed move at its own.
double line_move_length(uint32_t type, const LineMoveData& move);
double line_move_time(uint32_t type, const LineMoveData& move, double feed, double* length = nullptr);
