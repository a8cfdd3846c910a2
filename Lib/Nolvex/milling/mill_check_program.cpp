// The milling build's whole-program check: from the fixed milling table
// (G17, G94; not the controller's parameters), up to the channel's
// check-line limit, and at the end of the program open compensation, then
// rotation, mirror and scaling still in force, then an open cycle.
#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

namespace {

using namespace milling;

constexpr int32_t kStartSlots[kCheckSlots] = {0,  17, 90, 21, 40, 49, 49, 49,    8, 80, 54, 98,
                                              64, 94, 0,  0,  97, 50, 69, kG501, 0, 0,  0};

// What the end code finds still in force, in the order it is reported.
int open_at_end(const CheckState& s) {
    if (s.g41 || s.g42) return kCheckCompensationOpen;
    if (s.slot[kRotationSlot] == 68) return 12;
    if (s.slot[kMirrorSlot] == kG511) return 13;
    if (s.slot[kScalingSlot] == 51) return 14;
    const int cycle = s.slot[kCycle];
    return cycle != 80 && cycle != kG804 ? kCheckCycleOpen : 0;
}

}  // namespace

SyntaxCheckResult* CheckProgramSyntax(char* path, SyntaxCheckResult* result) {
    ResetCheck(path, result, kStartSlots);
    CheckState& s = checkState();
    const NCSharedMemory* image = CheckImage();
    int code = 0;
    s.file = OpenCheckFile(path);
    if (!s.file)
        code = kCheckMainUnreadable;
    else
        WalkProgram(path, code, image ? image->checkLineLimit : 0);
    if (code == 0 && s.programEnd) code = open_at_end(s);
    ReportOpenLoop(code);
    return FinishCheck(path, result, code);
}

}  // namespace nolvex::turning
