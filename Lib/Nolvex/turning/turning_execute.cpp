// The turning build's block step: an inserted corner move or a captured
// contour comes before the next program line.
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/contour_capture.h"
#include "Lib/Nolvex/turning/corner_hooks.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

int ExecuteBlock(char* path) {
    Interpreter& in = interp();
    char rewritten[kTextSize];
    for (;;) {
        in.noMotion = true;
        in.corner.cornerKind = 0;
        in.corner.anglePending = false;
        if (EmitInsertedMove()) return 0;
        if (in.corner.insertState == 2) {
            // The block after an inserted move runs with its own feed and
            // motion again.
            in.modal->feed = in.corner.resumeFeed;
            in.modal->group[kMotion] = in.corner.resumeMotion;
        }
        // The compound cycle's contour is read in place of a line; a
        // pending jump goes first.
        if (!in.macro.jumpPending && in.cycle.captureRequested) return CaptureContour(path);
        if (const int status = ReadNextProgramLine(path)) return status;
        const bool programEnd = in.reader.blockText[0] == 0;
        if (const int error = RewriteBlock(in.reader.blockText, rewritten)) return error;
        if (rewritten[0] || in.corner.anglePending || programEnd) break;
    }
    return ReadBlockWords(rewritten, path);
}

}  // namespace nolvex::turning
