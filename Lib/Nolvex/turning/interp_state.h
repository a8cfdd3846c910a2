#pragma once
// The turning interpreter's one state: links to the image and the host's
// macro variables, the work areas, and the registers that carry a program
// from block to block. Every phase (reader, executor, macros, decoder,
// output, channel) works on the single instance `interp()`; the interpreter
// runs on the caller's thread only.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "Lib/Nolvex/turning/cycle_run.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

using MacroRead = std::function<int(int number, double& value)>;  // 0 = success
using MacroWrite = std::function<void(int number, double value)>;

constexpr int kMaxNesting = 8;
constexpr int kLoops = 10;

struct SubProgramLevel {
    char file[kTextSize];
    int32_t remaining;
    long resumeOffset;
    int resumeEncoding;
    int32_t callerLine;
};

struct BlockFlags {
    uint8_t axisWord[kAxes];
    uint8_t bottomWord;
    uint8_t arcWord[3];
    uint8_t rWord;
    uint8_t qWord;
    uint8_t cycleContext;
    uint8_t cycleCode;
    uint8_t g4;
    uint8_t m98;
    uint8_t planeCode[3];  // G17, G18, G19 written in the block
    uint8_t repetition;
    int mCount;
};

struct ReaderState {
    int encoding = 0;  // 0 single-byte, 1 UTF-16 LE, 2 UTF-16 BE, 3 UTF-8
    long fileOffset = 0;
    long lastLineOffset = 0;
    char blockText[kTextSize]{};
    char currentPath[kTextSize]{};
    char openFile[kTextSize]{};  // the file the last block came from
    int depth = 0;
    bool callPending = false;
    bool returnPending = false;
    SubProgramLevel levels[kMaxNesting + 1]{};
};

struct MacroState {
    char jumpTarget[kTextSize]{};
    bool jumpPending = false;
    int assignedVariable = 0;
    long loopStart[kLoops + 1]{};
    int loopLine[kLoops + 1]{};
    // What blocks executed or decoded ahead assign: the blocks read ahead
    // after them see it, the host does not, and the put-back of the state
    // drops it, so each assignment reaches the host once, when its block
    // runs for real.
    std::map<int, double> aheadValues;
};

struct OutputStage {
    double targetPosition[kAxes]{};
    double moveIncrement[kAxes]{};
    double arcCentreOffset[3]{};
    double referenceMidPoint[kAxes]{};
    bool zeroPlaneMove = false;
    bool referenceAxesOnly = false;
    bool compensationActive = false;
    bool compensationStartPending = false;
    bool compensationCancelPending = false;
    int lastCompensationCode = 40;
    double lastNoseRadius = 0;
    int cornerPointCount = 0;
    // The nose-radius compensation's corner: the block found ahead and the
    // points it asks to insert.
    double nextMoveIncrement[kAxes]{};
    double nextArcCentreOffset[3]{};
    double compensatedCentreOffset[3]{};
    double cornerPoints[3][kAxes]{};
    // The nose-centre point of the last compensated record and the machine
    // position it was written as, tip shift included: the next corner starts
    // from the nose centre, so that every point is shifted once.
    bool noseCentreKept = false;
    double noseCentre[kAxes]{};
    double noseCentreWrittenAs[kAxes]{};
};

// Chamfer, fillet and angle requests of a block, and the move the corner
// stage inserts before the next block.
struct CornerRequests {
    int cornerKind = 0;  // 1 chamfer, 2 fillet
    double cornerSize = 0;
    bool anglePending = false;
    double lineAngle = 0;  // from the Z axis towards X
    int insertState = 0;   // 1 an inserted move waits, 2 it was emitted
    bool cornerLookAhead = false;
    bool lookAheadDecoding = false;
    int insertedMoveKind = 0;
    double insertedMoveEnd[kAxes]{};  // program units, absolute
    double insertedArcCentre[3]{};
    double cornerPoint[kAxes]{};  // the programmed corner the inserted move replaces
    double resumeFeed = 0;
    int resumeMotion = 0;
};

struct CycleRegisters {
    int compoundP = -1, compoundQ = -1;
    double finishU = 0, finishW = 0;
    int dirX = 1, dirZ = 1;
    double g74P = 0, g74Q = 0, g74R = 0;
    double g76Height = 0, g76FirstDepth = 0, g76Taper = 0;
    bool secondBlock = false;
    bool captureRequested = false;
    bool rigidTapRequest = false;
    double rigidTapSpeed = 0;
};

struct Interpreter {
    NCSharedMemory* image = nullptr;
    MacroRead readMacroVariable;
    MacroWrite writeMacroVariable;

    std::unique_ptr<OutputBuffer> output;
    std::unique_ptr<InterpErrorRecord> error;
    std::unique_ptr<OutputResult> result;
    std::unique_ptr<ModalState> modal;
    std::unique_ptr<ModalState[]> modalSaves;
    std::unique_ptr<DecodedBlock> block;
    std::unique_ptr<DecodedBlock> blockSave;

    double programPosition[kAxes]{};
    double machinePosition[kAxes]{};
    double workOffsetSums[kOffsetRows][kAxes]{};
    int activeWorkOffset = 54;

    BlockFlags flags{};
    bool noMotion = true;
    bool previousCycleContext = false;
    double threadLead = 0;
    double threadStartAngle = 0;
    double leadIncrement = 0;
    double insertFeed = 0;

    ReaderState reader;
    MacroState macro;
    OutputStage out;
    CornerRequests corner;
    CycleRegisters cycle;
    CycleRun run;

    char channelProgramPath[kTextSize]{};
    std::atomic<bool> checkStopped{false};  // set from the host's other threads

    NCChannelRecord& channel() { return image->channels[0]; }
};

Interpreter& interp();

// The parts of the single interpreter that most steps read.
inline ModalState& modal() { return *interp().modal; }
inline CycleRun& cycle_run() { return interp().run; }
inline int cycle_code() { return modal().group[kCycle]; }
inline double program_position(int axis) { return interp().programPosition[axis]; }

// A word or macro value as an integer, truncated and held to the int range
// (a program may write any number).
int to_int(double value);

// Writes a file name into a 256-byte path buffer, cut to fit.
void copy_path(char* path, std::string_view text);

// Work areas and links; returns 0. `outputAddress` receives the output buffer.
int NCDecoding_Initialization(NCSharedMemory* image, OutputBuffer** outputAddress, MacroRead read, MacroWrite write);
int NCDecoding_Finalization();
void ResetInterpreterState();

// Rebuilds WorkOffsetSums rows [first, last] from the image's offsets.
void RebuildWorkOffsetRows(int first, int last);
// Row of a work-offset code, or null for 53 (machine coordinates) and codes
// outside the table.
const double* WorkOffsetRow(int code);
// One value of a work-offset row; 0 where the code has no row.
inline double work_offset_value(int code, int axis) {
    const double* row = WorkOffsetRow(code);
    return row ? row[axis] : 0;
}

}  // namespace nolvex::turning
