/*
 * Delivers a program block by block while holding no file open between calls: the offset, encoding
 * and call depth in the reader state are what carries over. A pending call or return is settled
 * first, because it decides the offset and encoding to read with. Lines are then read, upper-cased
 * and cleaned until one is not empty. The caller passes the path, so it must already name the
 * called or resumed program when a switch is pending.
 */
#include "Lib/Nolvex/turning/program_reader.h"

#include <cstdio>
#include <cstring>

#include "Lib/Nolvex/image/program_file.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/program_lines.h"
#include "platform/files/files.h"

namespace nolvex::turning {

namespace {

enum Encoding { kSingleByte = 0, kUtf16Le = 1, kUtf16Be = 2, kUtf8 = 3 };

class File {
public:
    explicit File(const char* path) {
        // Names from programs were written where case does not count.
        const auto found = platform::find_path_nocase(path);
        file_ = OpenProgramFile(found ? found->c_str() : path);
    }
    ~File() {
        if (file_) std::fclose(file_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

// Without a mark the offset stays 0, so a later read from the top tests again; with one, the
// offset skips the 2 or 3 bytes of the mark.
void detect_byte_order_mark(std::FILE* file, ReaderState& r) {
    unsigned char head[3] = {0, 0, 0};
    const size_t got = std::fread(head, 1, 3, file);
    r.encoding = kSingleByte;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        r.encoding = kUtf16Le;
        r.fileOffset = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        r.encoding = kUtf16Be;
        r.fileOffset = 2;
    } else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        r.encoding = kUtf8;
        r.fileOffset = 3;
    }
}

// Moves to the level below the call; false when that is deeper than allowed.
bool enter_sub_program(Interpreter& in) {
    ReaderState& r = in.reader;
    // The repeat count is parked at the caller's level, where settle_return looks it up, and then
    // set back to 1 so that a call inside the sub-program does not inherit it.
    r.levels[r.depth].remaining = in.modal->repeatCount;
    in.modal->lineNumber = 0;
    ++r.depth;
    r.fileOffset = 0;
    in.modal->repeatCount = 1;
    return r.depth <= kMaxNesting;
}

void settle_return(Interpreter& in) {
    ReaderState& r = in.reader;
    SubProgramLevel& caller = r.levels[r.depth - 1];
    if (caller.remaining <= 0) {
        r.encoding = caller.resumeEncoding;
        r.fileOffset = caller.resumeOffset;
        in.modal->lineNumber = caller.callerLine;
        --r.depth;
    } else {
        // Runs remain, so the same sub-program starts again from its top at the same depth. Offset
        // 0 also makes the encoding be detected anew.
        r.fileOffset = 0;
        in.modal->lineNumber = 0;
    }
    r.returnPending = false;
}

}  // namespace

int ReadProgramBlock(const char* path) {
    Interpreter& in = interp();
    ReaderState& r = in.reader;
    File file(path);
    if (!file.get()) return kErrFileOpen;
    if (r.callPending && !enter_sub_program(in)) return kErrNesting;
    if (r.returnPending && r.depth > 0) settle_return(in);
    // In the main program there is no caller to go back to, so the request is dropped.
    r.returnPending = false;
    if (r.fileOffset == 0) detect_byte_order_mark(file.get(), r);
    store_text(r.openFile, path);
    const bool blockSkipOn = in.channel().optionalBlockSkip == 1;
    do {
        // Inside a sub-program this keeps the offset of the main program's last block. Set on
        // every pass, it ends at the line returned, not at the blank lines skipped before it.
        if (r.depth == 0) in.block->fileOffset = static_cast<int32_t>(r.fileOffset);
        // Needed even on a first read, since the test for a byte order mark has moved the file
        // position.
        std::fseek(file.get(), r.fileOffset, SEEK_SET);
        const ProgramLine line = ReadProgramLine(file.get(), r.encoding, r.blockText);
        if (line == ProgramLine::End) {
            if (r.depth > 0) return kErrSubProgramEnd;
            in.modal->mCode[2] = 2;
            break;
        }
        if (line == ProgramLine::TooLong) {
            // The error names the line that is too long.
            ++in.modal->lineNumber;
            return kErrLineTooLong;
        }
        r.lastLineOffset = r.fileOffset;
        r.fileOffset = std::ftell(file.get());
        UpperCaseAscii(r.blockText);
        CleanBlockLine(r.blockText, blockSkipOn);
        // Skipped lines count too, so the number matches the line in the file.
        ++in.modal->lineNumber;
    } while (r.blockText[0] == 0);
    r.callPending = false;
    return 0;
}

}  // namespace nolvex::turning
