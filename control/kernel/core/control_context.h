#pragma once
// The one record of the machine control: the active back-end's operations,
// the machine description read from the configuration, the machine state
// (positions, offsets, inputs, outputs, spindle, tool), the run state and the
// collaborating objects. Exactly one exists while the program runs; every
// part of the program reaches it through ctl_get_context().
//
// Words that several threads change or read while another writes (run
// flags, stop code, state and option bits, motion and limit masks, change
// marks) are atomics: the user-interface thread, the run thread, the
// position display thread and the jog monitor all touch them, and a plain
// word would be a data race.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/core/queue_node.h"

struct ProgramText;
struct ExecEngine;
struct InterpreterContext;
struct ErrorRecord;
struct RunEstimate;
struct LineMoveData;
struct BlockList;
class CATC;
class PositionServer;

// Four axis values (X, Y, Z, fourth axis) in the internal unit, the inch.
using AxisValues = std::array<double, 4>;

struct AxisState {
    char letter = 0;  // "ID"
    uint8_t index = 0;
    uint8_t bit = 0;      // 1 << index
    double position = 0;  // machine position ("Pos"); written under the position lock
    double stroke = 0;    // travel length ("Stroke")
    double softLimitNeg = 0;
    double softLimitPos = 0;
    std::atomic<uint32_t> changed{0};  // changed since last published
    std::atomic<uint32_t> moving{0};
    void* motion = nullptr;     // the back-end's per-axis motion record (owned by the back-end)
    uint32_t homeNegative = 0;  // "HomeNegDir"
    double maxFeed = 0;
};

struct InputMapEntry {
    int32_t mapTo = -1;  // controller input number; negative: unmapped
    int16_t toolbarButton = 0;
};

struct OutputMapEntry {
    int32_t mapTo = -1;
    int16_t toolbarButton = 0;
    int32_t controlInput = 0;
};

struct ActionEntry {
    int32_t group = 0;
    int32_t code = 0;
    ActionFunction function = nullptr;
};

// The back-end's own record; its first word is the back-end's device object.
struct BackendRecord {
    void* device = nullptr;
    virtual ~BackendRecord() = default;
};

using DescriptionMap = std::unordered_map<uint16_t, std::string>;

// The back-end's operation table in force. A verify run swaps it on the
// user-interface thread while the readout thread polls through it, so the
// pointer is atomic; it reads and assigns like the plain pointer.
class OpsTable {
public:
    OpsTable& operator=(const ControllerOps* ops) {
        ptr_.store(ops);
        return *this;
    }
    operator const ControllerOps*() const { return ptr_.load(); }
    const ControllerOps* operator->() const { return ptr_.load(); }

private:
    std::atomic<const ControllerOps*> ptr_{nullptr};
};

// A bit of ControlContext::optionFlags: zeroing an axis asks for no confirmation.
inline constexpr uint32_t OPTION_NO_ZERO_CONFIRM = 0x1;

// The configuration's degrees of the rotary axis per length unit where the
// machine names none.
inline constexpr double kDefaultDegreesPerUnit = 50.0;

struct ControlContext {
    OpsTable ops;
    // The context's own copy of the back-end's table, made when something
    // (the tool changer) hooks operations: the back-end's table is shared by
    // every start and must stay as the back-end wrote it.
    std::unique_ptr<ControllerOps> ownOps;
    ProgramText* program = nullptr;
    std::string description;  // "Desc"
    // ControllerKind, set by the back-end initialiser; a verify run swaps it
    // while the readout thread reads it.
    std::atomic<uint8_t> kind{KIND_NONE};
    // A verify run lowers the axis count while the readout thread reads it.
    std::atomic<uint8_t> axisCount{0};  // 1..4 ("NumAxes"); kept across ctl_init's reset
    std::unique_ptr<AxisState[]> axes;
    char axisLetters[5] = {};
    uint8_t continuousJog = 0;
    std::atomic<uint32_t> capabilities{0};  // CapabilityBits
    std::atomic<uint32_t> runFlags{0};  // change through ctl_set_run_flags, ctl_replace_run_flags, ReplaceRunFlagBits
    std::atomic<uint8_t> metric{0};     // 1 while display and programs are in millimetres; read by the readout thread
    uint8_t ioCapabilities = 0;         // bit 0: variable spindle speed
    uint8_t inputCount = 0;
    std::vector<InputMapEntry> inputMap;
    uint8_t outputCount = 0;
    std::vector<OutputMapEntry> outputMap;
    std::atomic<double> linearFeed{0};  // jog and run feed; the readout thread shows it
    double rapidFeed = 0;
    double maxFeed = 0;
    double minFeed = 0;
    double minDist = 0;
    uint8_t quadrantAxes[32] = {};
    uint8_t quadrantNeg[32] = {};
    std::atomic<uint8_t> limitMask{0};     // axes whose limit switch is tripped
    std::atomic<uint8_t> negLimitMask{0};  // of those, tripped at the negative end
    // Of those, hit at a software limit; no back-end reports it yet, so it
    // stays zero until one does.
    std::atomic<uint8_t> softLimitMask{0};
    const char* commentChars = nullptr;  // of the loaded code tables
    std::atomic<uint8_t> stopCode{STOP_NONE};
    int32_t errorColumn = 0;
    int32_t maxMovesBuffered = 0;
    int32_t movesSent = 0;
    int32_t nodesSent = 0;
    NodeList pending;
    NodeList sent;
    QueueNode* lastQueued = nullptr;
    QueueNode* current = nullptr;
    std::atomic<int32_t> line{0};  // 0-based line being executed or in error
    std::atomic<int32_t> pass{0};  // written by the run thread, shown by the readout thread
    std::atomic<int32_t> currentTool{0};
    int32_t startLine = 0;
    ExecEngine* engine = nullptr;
    const char* codeTableName = nullptr;  // "Machine.COD"
    std::vector<AxisValues> workOffsets;  // NumCoordSys + 1 entries; entry 0 all zero
    AxisValues positionShift{};           // "MachineOffset"
    AxisValues g92Offset{};               // "G92Offset"
    std::FILE* dataOutput = nullptr;
    std::unique_ptr<BackendRecord> backend;
    std::atomic<uint32_t> interlocks{0};  // bits 0, 1: copies of inputs 0 and 1
    double defaultRunFeed = 0;
    double homeFeedIn1 = 0, homeFeedOut1 = 0, homeFeedIn2 = 0, homeFeedOut2 = 0;
    double homeRetract1 = 0, homeRetract2 = 0;
    uint8_t homeOrder[4] = {};  // axis indices in homing order; 255 ends the list
    ProgramText* spareProgram = nullptr;
    AxisValues refPointPos{};
    uint8_t refCheckFailed = 0;
    double refPointTol = 0;
    AxisValues stopPosition{};
    std::atomic<uint8_t> motionFlags{0};  // bit 0 motion stopped, bit 1 drives enabled
    ErrorRecord* errorRecord = nullptr;
    CommandHandler* handlers = nullptr;  // COMMAND_TYPE_COUNT entries, owned (new[])
    // Hooks in front of the handlers, by type (ctl_set_message_hook).
    std::array<MessageHook, COMMAND_TYPE_COUNT> messageHooks{};
    std::vector<ActionEntry> actions;
    std::vector<double> toolOffsets;  // 200 registers ("Offset%d"); register 0 always 0
    std::atomic<uint32_t> drainRequest{0};
    std::atomic<int32_t> positionsChanged{0};
    std::atomic<uint32_t> outputsChanged{0};
    uint32_t softLimitOverride = 0;
    uint32_t limitOverride = 0;
    int32_t sendWindow = 0;
    uint32_t estimating = 0;
    // The hooks on the moves only record them (nothing draws or paces while
    // they do): a verify run takes marked arcs whole, and the hooks record
    // and place each as its chords would have. Set and cleared with the hooks.
    uint32_t recordingTakesArcsWhole = 0;
    TransformHandler* transforms = nullptr;  // COMMAND_TYPE_COUNT entries, owned (new[])
    // While a run with the spindle disabled discards the spindle commands:
    // their own transform, given back when the run ends.
    bool spindleCommandsDiscarded = false;
    TransformHandler spindleTransformBeforeRun = nullptr;
    std::atomic<int32_t> lastPartEnd{0};  // with runStartTime: set on the UI thread, read by the readout thread
    std::atomic<int32_t> partsCount{0};   // counted by the run thread, shown by the readout thread
    int32_t cycleTime = 0;
    std::atomic<int32_t> runStartTime{0};
    uint32_t keepDrives = 0;
    uint32_t keepOutputs = 0;
    uint32_t nodeResetPending = 0;
    double dpi = 0;  // degrees of the rotary axis per length unit
    double maxArcRadiiDiff = 0;
    std::atomic<double> feedOverride{0};  // the knobs set it, the run and readout threads read it
    double m6RetractDist = 0, m6RetractFeed = 0;
    AxisValues backlash{};
    double backlashFeed = 0;
    double defaultLFactor = 0;
    std::atomic<int32_t> activeSystem{0};
    std::atomic<int32_t> inSubprogram{0};
    double partRadius = 0;
    CATC* toolChanger = nullptr;               // owned
    PositionServer* positionServer = nullptr;  // owned
    double jogStep = 0;
    RunEstimate* estimate = nullptr;
    // Set while an estimate runs: takes a feed move or rapid that a cycle
    // generates, as it would start, without its block; false leaves the move
    // to go the way of every block (see exec_add_line_move).
    bool (*takeGeneratedMove)(ControlContext* ctx, uint32_t type, LineMoveData& move) = nullptr;
    std::atomic<uint32_t> state{0};  // StateWord
    int32_t lengthRegister = 0;
    int32_t refPointDelay = 0;
    BitSet512 inputs;
    BitSet512 validInputs;
    BitSet512 outputs;
    BitSet512 validOutputs;
    DescriptionMap inputText, inputOnText, inputOffText;
    DescriptionMap outputText, outputOnText, outputOffText;
    AxisValues lastTarget{};
    int32_t lastCommandType = 0;
    int32_t coordSystemCount = 0;
    std::atomic<uint32_t> optionFlags{0};  // the machine's "Flags2", see OPTION_NO_ZERO_CONFIRM
    std::string spindleSection;            // "SpindleType"
    std::atomic<double> spindleSpeed{0};   // set by the run thread, shown by the readout thread
    double maxSpindleSpeed = 0, minSpindleSpeed = 0;
    std::atomic<double> spindleOverride{0};  // the knobs set it, the run and readout threads read it
    int32_t spindleStartDelay = 0;
    std::atomic<uint32_t> spindleReadyTime{0};  // tick count; noted on any thread that stops the spindle
    int32_t spinUpTime = 0;
    uint32_t spindleMode = 0;
    std::atomic<uint32_t> spindleFlags{0};
    std::vector<uint16_t> auxResetOutputs;
    std::atomic<double> jogOverride{0};  // the knobs set it, the run and readout threads read it
    BitSet512 resetOutputs;

    bool HasRunFlags(uint32_t mask) const { return (runFlags.load() & mask) != 0; }
    bool HasCapability(uint32_t mask) const { return (capabilities.load() & mask) != 0; }
    // Gives the run flags of `mask` the values they have in `bits`, straight
    // into the word (a restore, or the operator's stored choices: nothing a
    // back-end may refuse). One indivisible step, so that a bit another
    // thread changes meanwhile is kept.
    void ReplaceRunFlagBits(uint32_t mask, uint32_t bits) {
        uint32_t now = runFlags.load();
        while (!runFlags.compare_exchange_weak(now, (now & ~mask) | (bits & mask))) {}
    }
    // The rotary axis keeps degrees divided by this.
    double DegreesPerUnit() const { return dpi > 0 ? dpi : kDefaultDegreesPerUnit; }
};

// Spindle flag bits.
constexpr uint32_t SPINDLE_NEEDS_HOMING = 0x4;
constexpr uint32_t SPINDLE_HOMED = 0x40000;
constexpr uint32_t SPINDLE_KEEP_MODE = 0x10000000;

// The single context (the one ctl_init stored), or null before it.
ControlContext* ctl_get_context();
uint8_t ctl_get_kind();
