// Golden traces of nolvexctl decode: small programs, each grouping related
// cases of the reader, the macros, the decoder and the output records, with
// the expected trace beside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dynlib/dynamic_library.h"
#include "platform/files/tests/test_folder.h"
#include "platform/testing/run_command.h"

namespace nolvex {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(NolvexctlDecodeTest, TracesMatchTheGoldenFiles) {
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string golden = NOLVEX_GOLDEN_DIR;
    struct Case {
        const char* program;
        std::string options;
    };
    const Case cases[] = {
        {"reader", "--block-skip --subprograms '" + golden + "/'"},
        {"macros", ""},
        {"motion", "--firmware 29000000"},
        {"errors", ""},
        {"system0", "--gsystem 0 --diameter --inch"},
        {"hole_cycles", "--peck-clearance 0.5"},
        {"single_cycles", "--tool 1:0.5:3"},
        {"compound_cycles", ""},
        {"peck_thread_cycles", ""},
        {"chamfers_angles", ""},
        {"compensation", "--tool 1:0.5:3"},
    };
    for (const Case& c : cases) {
        const std::string command =
            "cd '" + golden + "' && '" + tool + "' decode " + c.options + " " + c.program + ".nc 2>&1";
        EXPECT_EQ(platform::test::run_output(command), read_file(golden + "/" + c.program + ".trace")) << c.program;
    }
}

// An L word outside a sub-program call sends the interpreter to a file that
// is not there; decode names the fault the check finds on that line.
TEST(NolvexctlDecodeTest, AnInterpreterErrorNamesTheFaultTheCheckFinds) {
    platform::test::TempFolder temp;
    const std::string program = (temp / "stray_l.nc").string();
    std::ofstream(program) << "G0 X0 Z0\nG1 X10 F0.1 L5\nM30\n";
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const auto run = platform::test::run_command("'" + tool + "' decode '" + program + "' 2>&1");
    EXPECT_NE(run.output.find("cause: check code 150 line 2 非子程序调用段非法指定L指令，删除修改。"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace nolvex
