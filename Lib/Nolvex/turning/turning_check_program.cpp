// The turning build's whole-program check: from G18 and G95, and at the end
// of the program open compensation, then an open cycle.
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

namespace {

constexpr int32_t kStartSlots[kCheckSlots] = {0,  18, 90, 21, 40, 49, 49, 49, 0, 80, 54, 98,
                                              64, 95, 0,  0,  97, 0,  0,  0,  0, 0,  0};

}  // namespace

SyntaxCheckResult* CheckProgramSyntax(char* path, SyntaxCheckResult* result) {
    ResetCheck(path, result, kStartSlots);
    CheckState& s = checkState();
    int code = 0;
    s.file = OpenCheckFile(path);
    if (!s.file)
        code = kCheckMainUnreadable;
    else
        WalkProgram(path, code, 0);
    if (!s.programEnd) {
        ReportOpenLoop(code);
    } else {
        if (code == 0 && (s.g41 || s.g42)) code = kCheckCompensationOpen;
        if (s.slot[kCycle] == 80)
            ReportOpenLoop(code);
        else if (code == 0)
            code = kCheckCycleOpen;
    }
    return FinishCheck(path, result, code);
}

}  // namespace nolvex::turning
