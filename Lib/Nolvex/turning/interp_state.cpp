/*
 * Creates, releases and resets the one interpreter instance, and keeps its table of summed work
 * offsets. Initialization stores the image and the host's macro callbacks and allocates the work
 * areas; a reset then fills them from the image's channel record and the dialect's power-on codes.
 * A reset needs both the image and the work areas, and does nothing without them. Within it the
 * offset table is rebuilt before the positions, which are computed from it.
 */
#include "Lib/Nolvex/turning/interp_state.h"

#include <cstdint>
#include <cstring>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

Interpreter& interp() {
    static Interpreter instance;
    return instance;
}

int to_int(double value) {
    // Written as a negated comparison so that NaN lands here too and becomes 0. Both limits are
    // tested before the cast, which is undefined for a double outside the int range.
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(value);
}

// Keeps at most kTextSize - 1 characters and always ends them with a zero, so `path` must have
// room for kTextSize bytes. The move tolerates a `text` that lies inside `path` itself.
void copy_path(char* path, std::string_view text) {
    const size_t length = text.size() < kTextSize - 1 ? text.size() : kTextSize - 1;
    std::memmove(path, text.data(), length);
    path[length] = 0;
}

namespace {

// Rows 0 to 5 are G54 to G59; from row 6 on the index restarts in the extended table, so row 7 is
// extended entry 1.
const double* image_offset_row(const NCSharedMemory& image, int row) {
    return row < 6 ? image.workOffsets[row] : image.extendedWorkOffsets[row - 6];
}

// Only a known work-offset code selects a row; anything else counts as G54.
int valid_work_offset(int code) { return code >= 54 && code < 54 + kOffsetRows ? code : 54; }

// The dialect's power-on table, with the codes the controller's parameters
// and the channel decide.
void default_groups(const NCSharedMemory& image, int32_t* group) {
    const NCChannelRecord& channel = image.channels[0];
    const uint8_t* codes = power_on_modal_codes();
    // The whole table is copied first, because the lines below overwrite single groups of it.
    for (int g = 0; g < kModalGroups; ++g) group[g] = codes[g];
    group[kUnits] = image.inchDefault ? 20 : 21;
    group[8] = load_shared(channel.modalCodes[8]);
    group[kWorkOffset] = valid_work_offset(load_shared(channel.modalCodes[kWorkOffset]));
    group[kFeedMode] = power_on_feed_mode(image);
}

// Needs activeWorkOffset and the summed rows to be current, since the machine position is the
// program position plus the active row. Only the first three axes carry a tool offset.
void reset_positions(Interpreter& in) {
    ModalState& m = *in.modal;
    const NCChannelRecord& channel = in.channel();
    const double* row = WorkOffsetRow(in.activeWorkOffset);
    for (int a = 0; a < kAxes; ++a) {
        // The communication thread keeps writing these while a program is selected.
        double value = load_shared(channel.programPosition[a]);
        if (a < 3) value += load_shared(channel.activeToolOffset[a]);
        m.axisWord[a] = value;
        in.programPosition[a] = value;
        in.machinePosition[a] = value + (row ? row[a] : 0);
    }
}

void reset_words(Interpreter& in) {
    ModalState& m = *in.modal;
    for (int a = 0; a < kAxes; ++a) {
        m.axisAbsolute[a] = 1;
        m.axisOffsetNumber[a] = 0;
    }
    for (double& c : m.arcCentre) c = 0;
    m.mCode[0] = m.mCode[1] = m.mCode[2] = -1;
    default_groups(*in.image, m.group);
    // The decoded block starts with the same codes as the modal state, so a statement that looks
    // up a group in the block finds the defaults before any block sets one.
    std::memcpy(in.block->group, m.group, sizeof m.group);
    m.feed = m.dwellG4 = m.spindleSpeed = m.peckDepth = m.rValue = m.bottomValue = m.drillDepth = m.cycleDwell = 0;
    m.step = 1;
    m.totalSteps = 1;
    // Taken from the groups, so it has to follow default_groups.
    m.latchedReturnMode = m.group[kReturnLevel];
    m.repeatCount = 1;
    m.rAbsolute = m.bottomAbsolute = 0;
    m.sequenceNumber = m.lineNumber = m.toolNumber = m.pendingSteps = 0;
    m.countWord = 0;
    m.lWord = -1;
    m.offsetNumber = in.channel().blockOffsetNumber;
}

}  // namespace

// The pointer leads into the live table: a later rebuild changes the values behind it, so a caller
// that needs the old ones must copy them.
const double* WorkOffsetRow(int code) {
    if (code < 54 || code >= 54 + kOffsetRows) return nullptr;
    return interp().workOffsetSums[code - 54];
}

// Both ends are included and rows past the table are skipped, but `first` must not be negative.
// Each value is the row's own offset plus the external offset and the shift: -100, 5 and 0 give
// -95.
void RebuildWorkOffsetRows(int first, int last) {
    Interpreter& in = interp();
    const NCSharedMemory& image = *in.image;
    for (int row = first; row <= last && row < kOffsetRows; ++row)
        for (int a = 0; a < 4; ++a)
            in.workOffsetSums[row][a] =
                image_offset_row(image, row)[a] + image.channels[0].externalWorkOffset[a] + work_offset_shift(image, a);
}

int NCDecoding_Initialization(NCSharedMemory* image, OutputBuffer** outputAddress, MacroRead read, MacroWrite write) {
    Interpreter& in = interp();
    in.image = image;
    in.readMacroVariable = std::move(read);
    in.writeMacroVariable = std::move(write);
    in.output = std::make_unique<OutputBuffer>();
    in.error = std::make_unique<InterpErrorRecord>();
    in.result = std::make_unique<OutputResult>();
    in.modal = std::make_unique<ModalState>();
    in.modalSaves = std::make_unique<ModalState[]>(3);
    in.block = std::make_unique<DecodedBlock>();
    in.blockSave = std::make_unique<DecodedBlock>();
    // The caller gets a plain pointer while the interpreter keeps ownership, so it is valid only
    // until finalization or the next initialization.
    if (outputAddress) *outputAddress = in.output.get();
    in.checkStopped = false;
    LoadMessageFiles(image ? image->messageFileExtension : "");
    return 0;
}

int NCDecoding_Finalization() {
    Interpreter& in = interp();
    in.output.reset();
    in.error.reset();
    in.result.reset();
    in.modal.reset();
    in.modalSaves.reset();
    in.block.reset();
    in.blockSave.reset();
    in.image = nullptr;
    return 0;
}

void ResetInterpreterState() {
    Interpreter& in = interp();
    if (!in.image || !in.modal) return;
    for (int n = 0; n <= 99; ++n)
        if (in.writeMacroVariable) in.writeMacroVariable(n, 0);
    // Values left from reading ahead would otherwise hide the zeros just written to the host,
    // because ReadVariable looks here first.
    in.macro.aheadValues.clear();
    in.reader.depth = 0;
    in.reader.callPending = in.reader.returnPending = false;
    in.reader.fileOffset = 0;
    in.previousCycleContext = false;
    in.out.referenceAxesOnly = in.out.compensationActive = in.out.compensationStartPending = false;
    in.out.compensationCancelPending = in.out.noseCentreKept = false;
    RebuildWorkOffsetRows(0, kOffsetRows - 1);
    // Must come after the rebuild and before reset_positions, which adds this code's row.
    in.activeWorkOffset = valid_work_offset(load_shared(in.channel().modalCodes[kWorkOffset]));
    reset_positions(in);
    in.out.lastCompensationCode = 40;
    in.out.lastNoseRadius = 0;
    reset_words(in);
    in.cycle.rigidTapSpeed = in.channel().spindleSpeed;
    in.insertFeed = in.threadLead = in.threadStartAngle = in.leadIncrement = 0;
    in.cycle = CycleRegisters{};
    // The fresh registers above hold a speed of 0, so the channel's speed is put in after them.
    in.cycle.rigidTapSpeed = in.channel().spindleSpeed;
    in.corner = CornerRequests{};
    // The pass counters stay; a list left by an interrupted run is replaced
    // by the next capture.
    in.run.phase = 0;
    in.run.capturePhase = 0;
    in.run.captureActive = false;
    in.macro.jumpPending = false;
    *in.error = InterpErrorRecord{};
    in.noMotion = true;
    reset_dialect_state();
}

}  // namespace nolvex::turning
