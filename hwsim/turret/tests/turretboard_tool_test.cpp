// turretboard run as a user runs it: the options it takes and those it
// refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/run_command.h"

#if defined(TURRETBOARD_PATH)

namespace turretboard_tool {
namespace {

// The board ends as soon as it finds stdin closed.
platform::test::ToolRun run_board(const std::string& arguments) {
    return platform::test::run_tool(TURRETBOARD_PATH, arguments + " </dev/null",
                                    {.seconds = 20, .environment = {}, .keepErrors = true});
}

TEST(TurretboardOptions, RefusesWhatItDoesNotUnderstandBeforeStarting) {
    for (const char* arguments : {"foo", "--move-ms", "--link", "--firmware zz", "--firmware 10000",
                                  "--config-word 12g", "--move-ms -5", "--move-ms 10 foo bar"}) {
        SCOPED_TRACE(arguments);
        const auto run = run_board(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "no board was started";
        EXPECT_NE(run.err.find("usage: turretboard"), std::string::npos) << run.err;
    }
    const auto help = run_board("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: turretboard", 0), 0u) << help.out;
    const auto good = run_board("--firmware 0x1208 --config-word 3 --move-ms 10");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out.rfind("/dev/", 0), 0u) << good.out;
}

}  // namespace
}  // namespace turretboard_tool

#endif
