#include "Lib/Nolvex/turning/contour_capture.h"

#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/contour_arcs.h"
#include "Lib/Nolvex/turning/contour_label.h"
#include "Lib/Nolvex/turning/cycle_steps.h"
#include "Lib/Nolvex/turning/program_reader.h"

namespace nolvex::turning {

namespace {

constexpr int kErrNoProgramBlock = 2;
constexpr int kErrNoDivisions = 14;
constexpr int kErrNoDepthOfCut = 15;

bool rotary(int axis) { return interp().image->axes[axis].rotary != 0; }

void compute_cycle_start() {
    Interpreter& in = interp();
    const ModalState& m = *in.modal;
    const double u = UnitFactor();
    for (int a = 0; a < kAxes; ++a)
        if (!rotary(a)) in.run.start[a] = u * m.axisWord[a] + (m.axisAbsolute[a] ? 0 : in.programPosition[a]);
}

int node_arc(ContourNode& node, const double* increment) {
    const Interpreter& in = interp();
    const ModalState& m = *in.modal;
    const double tolerance = in.image->arcTolerance;
    const int plane = m.group[kPlane];
    if (!std::strchr(in.block->blockText, 'R'))
        return CheckNodeArcRadius(plane, node.arcCentre, increment, tolerance) ? kErrArcRadius : 0;
    switch (NodeArcCentreFromRadius(node.arcCentre, node.motion, plane, node.arcRadius, increment, tolerance)) {
    case kNodeArcUnreachable: return kErrArcRadius;
    case kNodeArcNoChord: return kErrFullCircle;
    default: return 0;
    }
}

// `first`: the P block, whose incremental words count from the program
// position; later blocks count from the node before them.
int append_node(bool first) {
    Interpreter& in = interp();
    const ModalState& m = *in.modal;
    std::vector<ContourNode>& list = in.run.contour;
    const double u = UnitFactor();
    ContourNode node{};
    const double* base = first ? in.programPosition : list.back().position;
    double increment[kAxes]{};
    for (int a = 0; a < kAxes; ++a) {
        node.position[a] = rotary(a) ? base[a] : u * m.axisWord[a] + (m.axisAbsolute[a] ? 0 : base[a]);
        increment[a] = node.position[a] - base[a];
    }
    for (int k = 0; k < 3; ++k) node.arcCentre[k] = u * m.arcCentre[k];
    node.motion = m.group[kMotion];
    node.arcRadius = u * m.rValue;
    node.toolNumber = m.toolNumber;
    node.offsetNumber = m.offsetNumber;
    std::memcpy(node.axisOffsetNumber, m.axisOffsetNumber, sizeof node.axisOffsetNumber);
    node.feed = m.feed;
    node.dwell = m.dwellG4;
    node.spindleSpeed = m.spindleSpeed;
    node.lineIndex = static_cast<uint16_t>(m.lineNumber - 1);
    store_text(node.blockText, in.block->blockText);
    if (!first && (node.motion == 2 || node.motion == 3))
        if (const int error = node_arc(node, increment)) {
            FreeContourList();
            return error;
        }
    list.push_back(node);
    in.run.cursor = static_cast<int>(list.size()) - 1;
    return 0;
}

// G70 ends with a rapid back to its start; G71 and G72 reach the start level
// on their depth axis when the contour stops short of it.
void finish_contour(int cycle) {
    CycleRun& run = interp().run;
    std::vector<ContourNode>& list = run.contour;
    const ContourNode first = list.front();
    ContourNode extra = list.back();
    if (cycle == 70) {
        extra.motion = 0;
        extra.position[kAxisX] = run.start[kAxisX];
        extra.position[kAxisZ] = run.start[kAxisZ];
    } else if (cycle == 71 || cycle == 72) {
        const int a = cycle == 71 ? kAxisX : kAxisZ;
        if (std::fabs(run.start[a] - first.position[a]) - std::fabs(extra.position[a] - first.position[a]) <= 0.00001)
            return;
        extra.position[a] = run.start[a];
    } else {
        return;
    }
    list.push_back(extra);
    run.cursor = static_cast<int>(list.size()) - 1;
}

int check_cycle_words(int cycle) {
    const NCSharedMemory& image = *interp().image;
    if ((cycle == 71 || cycle == 72) && image.roughingDepth == 0) return kErrNoDepthOfCut;
    if (cycle == 73 && image.divisions <= 0) return kErrNoDivisions;
    return 0;
}

// A block under feed per revolution whose feed would reach the maximum.
int check_feed() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    if (m.group[kFeedMode] != 95 || m.feed * in.cycle.rigidTapSpeed < in.channel().maximumFeed) return 0;
    if (m.lineNumber > 0) --m.lineNumber;
    return kErrFeedTooHigh;
}

bool at_end_of_file() { return interp().reader.blockText[0] == 0; }

// Reads on to the P block and executes it as the first node.
int find_first_block(char* path, const std::string& label, int cycle) {
    Interpreter& in = interp();
    ReaderState& r = in.reader;
    for (;;) {
        if (const int status = ReadProgramBlock(path)) return status;
        // A group that is not in the file must not make the capture read on
        // for ever.
        if (at_end_of_file()) return kErrNoProgramBlock;
        if (HasContourLabel(r.blockText, label)) break;
    }
    in.run.capturePhase = 1;
    if (cycle != 70) in.modal->group[kCompensation] = 40;
    r.fileOffset = r.lastLineOffset;
    --in.modal->lineNumber;
    if (const int status = ExecuteBlock(path)) return status;
    in.run.captureActive = true;
    if (const int error = append_node(true)) return error;
    return check_feed();
}

int capture_rest(char* path, const std::string& label) {
    Interpreter& in = interp();
    for (;;) {
        if (const int status = ExecuteBlock(path)) return status;
        if (at_end_of_file()) return kErrNoProgramBlock;
        if (HasContourLabel(in.reader.blockText, label)) break;
        in.run.capturePhase = 2;
        if (const int error = append_node(false)) return error;
        if (const int error = check_feed()) return error;
    }
    return append_node(false);
}

// Set while a contour is captured. A block of the group that is itself a
// compound cycle (a G70 numbered as its own P block, a cycle inside another
// cycle's contour) would start a capture inside the capture, without end: it
// is refused as a faulty NC file.
bool capturing = false;

int capture_contour(char* path);

}  // namespace

int CaptureContour(char* path) {
    if (capturing) return kErrNoProgramBlock;
    capturing = true;
    const int status = capture_contour(path);
    capturing = false;
    return status;
}

void FreeContourList() {
    CycleRun& run = interp().run;
    run.contour.clear();
    run.cursor = -1;
}

namespace {

int capture_contour(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    ReaderState& r = in.reader;
    const int cycle = m.group[kCycle];
    if (const int error = check_cycle_words(cycle)) return error;
    const long keptOffset = r.fileOffset;
    const int32_t keptLine = m.lineNumber;
    if (cycle == 70) {
        r.fileOffset = 0;
        m.lineNumber = 0;
    }
    const ModalState saved = m;
    in.cycle.captureRequested = false;
    compute_cycle_start();
    FreeContourList();
    in.run.capturePhase = 0;
    const std::string first = ContourLabel(in.cycle.compoundP), last = ContourLabel(in.cycle.compoundQ);
    int status = find_first_block(path, first, cycle);
    if (status == 0) status = capture_rest(path, last);
    if (status != 0) {
        FreeContourList();
        return status;
    }
    finish_contour(cycle);
    if (cycle != 70) m = saved;
    in.run.capturePhase = 0;
    in.run.captureActive = false;
    in.run.phase = 1;
    in.noMotion = false;
    if (cycle == 70) {
        r.fileOffset = keptOffset;
        m.lineNumber = keptLine;
    }
    in.cycle.compoundP = in.cycle.compoundQ = -1;
    return 0;
}

}  // namespace

}  // namespace nolvex::turning
