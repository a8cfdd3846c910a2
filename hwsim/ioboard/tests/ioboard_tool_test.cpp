// ioboard run as a user runs it: the options it takes and those it refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/run_command.h"

#if defined(IOBOARD_PATH)

namespace ioboard_tool {
namespace {

// The board ends as soon as it finds stdin closed.
platform::test::ToolRun run_board(const std::string& arguments) {
    return platform::test::run_tool(IOBOARD_PATH, arguments + " </dev/null",
                                    {.seconds = 20, .environment = {}, .keepErrors = true});
}

TEST(IoboardOptions, RefusesWhatItDoesNotUnderstandBeforeStarting) {
    for (const char* arguments : {"foo", "--inputs", "--inputs zz", "--inputs 12x", "--inputs -1", "--answer",
                                  "--answer bogus", "--answer status:x", "--answer odd:-2", "--inputs 1 foo"}) {
        SCOPED_TRACE(arguments);
        const auto run = run_board(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "no board was started";
        EXPECT_NE(run.err.find("usage: ioboard"), std::string::npos) << run.err;
    }
    const auto help = run_board("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: ioboard", 0), 0u) << help.out;
    for (const char* arguments : {"--inputs 0x1F --answer status:3", "--inputs ffff00000000 --answer silent"}) {
        SCOPED_TRACE(arguments);
        const auto good = run_board(arguments);
        EXPECT_EQ(good.status, 0) << good.err;
        EXPECT_EQ(good.out.rfind("/dev/", 0), 0u) << good.out;
    }
}

}  // namespace
}  // namespace ioboard_tool

#endif
