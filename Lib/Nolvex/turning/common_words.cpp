/*
 * Turns S, M, P and L words into interpreter state: the spindle speed, the block's M codes, the
 * repeat count and the program path. For a call, ReadMWord stores the caller's file and offset in
 * the level at the current depth, and the P or L reader writes the sub-program's path. M99 counts
 * the caller's level down and puts its file back when no runs remain.
 */
#include "Lib/Nolvex/turning/common_words.h"

#include <algorithm>
#include <cstdlib>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

void set_path(char* path, const std::string& number) {
    copy_path(path, std::string(interp().image->subProgramFolder) + "O" + number + ".sub");
}

}  // namespace

void ReadSWord(double value) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    // After M29 the speed belongs to the tapping: M29 S500 gives rigidTapSpeed 500 and
    // spindleSpeed 0, provided M29 was read first.
    if (in.cycle.rigidTapRequest) {
        in.cycle.rigidTapSpeed = value;
        m.spindleSpeed = 0;
        return;
    }
    m.spindleSpeed = value;
    if (m.group[kOneShot] != 92) in.cycle.rigidTapSpeed = value;
}

void ReadMWord(char* path, int code) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    if (in.flags.mCount >= 3 || (in.flags.mCount == 2 && m.mCode[2] == 2)) return;
    ReaderState& r = in.reader;
    if (code == 29) in.cycle.rigidTapRequest = true;
    if (code == 98 && r.depth <= kMaxNesting) {
        r.callPending = true;
        SubProgramLevel& level = r.levels[r.depth];
        store_text(level.file, r.openFile);
        level.resumeOffset = r.fileOffset;
        level.callerLine = m.lineNumber;
        level.resumeEncoding = r.encoding;
    } else if (code == 99 && r.depth > 0) {
        SubProgramLevel& caller = r.levels[r.depth - 1];
        // With 2 remaining, the first M99 leaves 1 and the path stays; the second reaches 0 and
        // the caller's file returns.
        --caller.remaining;
        r.returnPending = true;
        if (caller.remaining <= 0) copy_path(path, caller.file);
    } else if (code == 99) {
        // At depth 0 there is no caller, so M99 is stored as 20.
        code = 20;
    }
    m.mCode[in.flags.mCount++] = code;
}

void ReadSubProgramCall(char* path, const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
        else
            break;
    ModalState& m = *interp().modal;
    // "30012" gives 3 repeats of "0012"; "12" gives one run of "0012".
    m.repeatCount = digits.size() > 4 ? to_int(std::atof(digits.substr(0, digits.size() - 4).c_str())) : 1;
    std::string last = digits.size() > 4 ? digits.substr(digits.size() - 4) : digits;
    last.insert(0, 4 - std::min<size_t>(4, last.size()), '0');
    set_path(path, last);
}

int ReadLWord(char* path, const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return kErrSubProgramName;
    set_path(path, text);
    return 0;
}

}  // namespace nolvex::turning
