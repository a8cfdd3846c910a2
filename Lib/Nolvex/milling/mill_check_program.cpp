// The milling build's whole-program check: from the fixed milling table
// (G17, G94; not the controller's parameters), up to the channel's
// check-line limit, and at the end of the program open compensation, then
// rotation, mirror and scaling still in force, then an open cycle.
#include <cstring>

#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"
#include "Lib/Nolvex/turning/syntax_check.h"

extern const char* const kBuiltInCheckerMessages[];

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

// The milling rules number the Q errors one below the turning rows of the
// shared built-in table (Q twice is 209, not 210), so the milling build shows
// the next built-in row for 209 to 213. A row a message file replaced is the
// milling build's own file and stays as written.
const char* mill_checker_message(int code) {
    const char* row = CheckerMessage(code);
    if (code < 209 || code > 213 || std::strcmp(row, kBuiltInCheckerMessages[code - 1]) != 0) return row;
    return kBuiltInCheckerMessages[code];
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
    FinishCheck(path, result, code);
    copy_path(result->message, mill_checker_message(code));
    return result;
}

}  // namespace nolvex::turning
