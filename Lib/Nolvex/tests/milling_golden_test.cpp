// Golden traces of nolvexctl decode with the milling library: small mill
// programs, each grouping a family of the milling dialect (G table and
// power-on state, canned cycles, mirror, scaling and rotation, errors).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/run_command.h"
#include "platform/dynlib/dynamic_library.h"

namespace nolvex {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(NolvexctlMillDecodeTest, TracesMatchTheGoldenFiles) {
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string golden = NOLVEX_GOLDEN_DIR;
    struct Case {
        const char* program;
        const char* options;
    };
    const Case cases[] = {
        {"mill_modal", "--modal"},
        {"mill_cycles", "--peck-clearance 0.5"},
        {"mill_transforms", "--incremental-rotation --modal"},
        {"mill_errors", ""},
        {"mill_rigid_compensation", "--tool 1:0.5:3"},
    };
    for (const Case& c : cases) {
        const std::string command = "cd '" + golden + "' && '" + tool + "' decode --library Nolvex_M " + c.options +
                                    " " + c.program + ".nc 2>&1";
        EXPECT_EQ(platform::test::run_output(command), read_text(golden + "/" + c.program + ".trace")) << c.program;
    }
}

// The whole-program check through the milling library: a failing mill
// program gives its code, line, path and message.
TEST(NolvexctlMillCheckTest, FailingProgramShowsCodeLinePathAndMessage) {
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string golden = NOLVEX_GOLDEN_DIR;
    const std::string command = "cd '" + golden + "' && '" + tool + "' check --library Nolvex_M mill_check.nc 2>&1";
    EXPECT_EQ(platform::test::run_output(command), read_text(golden + "/mill_check.trace"));
}

}  // namespace
}  // namespace nolvex
