#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

SyntaxCheckResult* CheckProgramSyntax(const char*, SyntaxCheckResult* result) {
    result->code = 0;
    return result;
}

}  // namespace nolvex::turning
