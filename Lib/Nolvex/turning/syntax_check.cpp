/*
 * Walks a program and its sub-programs through one shared check state, which holds the open file,
 * the position in it and the stack of callers. A check resets the state, opens the main file,
 * walks the blocks, looks for an open loop and then writes the result. The path buffer follows the
 * file being read, so on an error it names the file to report.
 */
#include "Lib/Nolvex/turning/syntax_check.h"

#include <strings.h>

#include <cstring>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"
#include "platform/time/clock.h"

namespace nolvex::turning {

namespace {

bool contains_nocase(const char* text, const char* part) {
    const size_t n = std::strlen(part);
    if (n == 0) return false;
    for (const char* c = text; *c; ++c)
        if (strncasecmp(c, part, n) == 0) return true;
    return false;
}

}  // namespace

int CheckSubProgramStep(char* path) {
    CheckState& s = checkState();
    if (s.m98Pending) {
        CloseCheckFile();
        // Catches a program that calls itself directly. A circle through other programs is ended
        // by the depth limit below.
        if (contains_nocase(path, s.calledFile)) return kCheckSelfCall;
        // The stack has room for nine levels below the main program.
        if (s.depth >= kCheckCallLevels) return kCheckTooLong;
        // Opened before the caller is pushed, so that on failure the path and line still point at
        // the calling block.
        s.file = OpenCheckFile(s.calledFile);
        if (!s.file) return kCheckSubUnreadable;
        CheckLevel& level = s.levels[s.depth++];
        copy_path(level.path, path);
        level.offset = s.offset;
        level.line = s.line;
        level.encoding = s.encoding;
        copy_path(path, s.calledFile);
        s.offset = 0;
        s.line = 0;
        s.encoding = -1;
        s.m98Pending = false;
    }
    // The caller is reopened and resumes at its saved offset, line and encoding. In the main
    // program nothing is switched and the flag stays set.
    if (s.m99Pending && s.depth > 0) {
        CloseCheckFile();
        const CheckLevel& caller = s.levels[s.depth - 1];
        s.file = OpenCheckFile(caller.path);
        if (!s.file) return s.depth == 1 ? kCheckMainUnreadable : kCheckSubUnreadable;
        s.offset = caller.offset;
        s.line = caller.line;
        s.encoding = caller.encoding;
        copy_path(path, caller.path);
        --s.depth;
        s.m99Pending = false;
        // Otherwise, back at depth 0, the walk would take the sub-program's end of file for the
        // end of the main program.
        s.endOfFile = false;
    }
    return 0;
}

void ResetCheck(const char* path, SyntaxCheckResult* result, const int32_t* startSlots) {
    CheckState& s = checkState();
    // Must precede the reset, which overwrites the file handle in the state.
    CloseCheckFile();
    s = CheckState{};
    s.result = result;
    std::memcpy(s.slot, startSlots, sizeof s.slot);
    const NCSharedMemory* image = CheckImage();
    // A work offset already active in the first channel replaces the one in the start slots.
    if (image && image->channels[0].modalCodes[kWorkOffset] != 0)
        s.slot[kWorkOffset] = image->channels[0].modalCodes[kWorkOffset];
    s.doByDepth[0] = -1;
    // The time limit runs from the start tick the check request noted; a
    // check started without one runs from here.
    const int32_t noted = image ? image->channels[0].checkStartTick : 0;
    s.startTick = noted > 0 ? static_cast<uint32_t>(noted) : platform::tick_count();
    result->line = 0;
    result->code = 0;
    result->message[0] = 0;
    copy_path(result->path, path);
}

// A requested stop returns with the code unchanged, and the program end is not marked. A line
// limit of 0 means none; otherwise it is compared with the line number in the file being read,
// sub-programs included.
void WalkProgram(char* path, int& code, int32_t lineLimit) {
    CheckState& s = checkState();
    char block[kTextSize];
    if (CheckStopRequested()) return;
    while (!s.programEnd) {
        if ((code = ReadCheckBlock(path, block)) != 0) return;
        if (block[0] != 0 && (code = CheckBlockSyntax(block, path)) != 0) return;
        if (s.endOfFile && s.depth == 0) s.programEnd = true;
        // A file read up to the limit ends the check there.
        if (lineLimit > 0 && s.line >= lineLimit) return;
        if (CheckStopRequested()) return;
    }
}

// A loop still open when the walk ends reports its WHILE line.
void ReportOpenLoop(int& code) {
    CheckState& s = checkState();
    if (code == 0 && s.loopDepth > 0) {
        code = kCheckLoopMismatch;
        // Entry 1 is the outermost open loop. If it was opened with DO 2, the line comes from
        // whileLine[2], even when deeper loops are open as well. An earlier error keeps its own
        // line.
        s.line = s.whileLine[s.doByDepth[1]];
    }
}

SyntaxCheckResult* FinishCheck(char* path, SyntaxCheckResult* result, int code) {
    const CheckState& s = checkState();
    result->line = s.line;
    result->code = code;
    copy_path(result->message, CheckerMessage(code));
    copy_path(result->path, path);
    CloseCheckFile();
    return result;
}

}  // namespace nolvex::turning
