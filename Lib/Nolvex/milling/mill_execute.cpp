// The milling build's block step: the next program line, its decimal G
// codes made internal numbers and commas dropped, through the shared macro
// pass into the milling word readers.
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/milling/mill_g_words.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

int ExecuteBlock(char* path) {
    Interpreter& in = interp();
    char rewritten[kTextSize];
    for (;;) {
        in.noMotion = true;
        if (const int status = ReadNextProgramLine(path)) return status;
        const bool programEnd = in.reader.blockText[0] == 0;
        const std::string line = milling::NormaliseMillLine(in.reader.blockText);
        if (const int error = RewriteBlock(line.c_str(), rewritten)) return error;
        if (rewritten[0] || programEnd) break;
    }
    return ReadBlockWords(rewritten, path);
}

}  // namespace nolvex::turning
