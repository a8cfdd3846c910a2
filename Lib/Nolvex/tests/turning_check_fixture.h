#pragma once
// The whole-program check on a turning interpreter's image: programs written
// into a fresh folder (which is also the sub-program folder), macro variables
// held here, and a hook that runs when a program reads a variable.

#include <functional>
#include <string>
#include <utility>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning::testing {

class CheckFixture : public TurningFixture {
protected:
    void SetUp() override {
        TurningFixture::SetUp();
        NCDecoding_Finalization();
        NCDecoding_Initialization(
            image.get(), &buffer,
            [this](int n, double& value) {
                if (onRead) onRead(n);
                value = variables[n];
                return 0;
            },
            [this](int n, double value) { variables[n] = value; });
    }

    SyntaxCheckResult check_file(const std::string& path) {
        char buffer256[kTextSize] = {};
        copy_path(buffer256, path);
        SyntaxCheckResult result{};
        CheckProgramSyntax(buffer256, &result);
        return result;
    }
    SyntaxCheckResult check(const std::string& program) { return check_file(write("main.nc", program)); }
    int code(const std::string& program) { return check(program).code; }

    // The first block the block rules would get, or the macro pass's code.
    std::pair<int, std::string> rewritten(const std::string& program) {
        char path[kTextSize] = {};
        copy_path(path, write("main.nc", program));
        CheckState& s = checkState();
        CloseCheckFile();
        s = CheckState{};
        s.doByDepth[0] = -1;
        s.file = OpenCheckFile(path);
        char block[kTextSize] = {};
        const int status = ReadCheckBlock(path, block);
        CloseCheckFile();
        return {status, block};
    }

    // A table of programs and the code each gives.
    struct Case {
        const char* program;
        int code;
    };
    void expect_codes(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(code(c.program), c.code) << c.program;
    }

    std::function<void(int)> onRead;
};

}  // namespace nolvex::turning::testing
