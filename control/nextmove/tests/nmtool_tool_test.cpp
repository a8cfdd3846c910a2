// nmtool run as a user runs it, against a card in the test's process: what
// it cannot do ends it with a status and a message, never with 0.
#include <gtest/gtest.h>

#include <string>

#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/run_command.h"

#if defined(NMTOOL_PATH)

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Starts the nmtool program with a command line, allowing it 30 seconds and keeping its stderr,
// while a RunningCard lives in the test's own process. The test runs a table of command lines that
// must be refused, checking exit status and both output streams. It ends with one good command,
// whose effect is looked up in the card itself.
platform::test::ToolRun run_nmtool(const std::string& arguments) {
    return platform::test::run_tool(NMTOOL_PATH, arguments, {.seconds = 30, .environment = {}, .keepErrors = true});
}

TEST(NmtoolTool, RefusesWhatItCannotDoWithAStatus) {
    RunningCard bench;
    ASSERT_TRUE(bench.started());
    // The path becomes part of a single command string, so it is quoted in case it holds
    // characters the shell would split on.
    const std::string file = platform::test::shell_quoted((bench.folder() / "fw.out").string());
    struct Case {
        std::string arguments;
        int status;
        const char* said;  // on stderr
    };
    // The second case puts a valid command before the bad one: an earlier success must not turn
    // the final status into 0.
    const Case cases[] = {
        {"control no-such-command", 2, "error: commands: "},
        {"control 'input 5 1' control no-such-command", 2, "error: commands: "},
        {"--pci abc control last", 2, "usage: nmtool"},
        {"--pci 0x1 control last", 2, "usage: nmtool"},
        {"--isa zz control last", 2, "usage: nmtool"},
        {"--pci", 2, "usage: nmtool"},
        {"make-firmware " + file + " abc", 2, "make-firmware FILE VERSION"},
        {"move 0 ten 100", 2, "move AXIS DISTANCE FEED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = run_nmtool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Errors belong on stderr alone, so that output piped elsewhere stays free of them.
        EXPECT_EQ(run.out.find("error"), std::string::npos) << run.out;
    }
    const auto given = run_nmtool("--pci 0 control 'input 5 1'");
    EXPECT_EQ(given.status, 0) << given.err;
    // Input 5 is bit 5, and 1 << 5 is 0x20. The space after it keeps a longer number such as 0x200
    // from matching.
    EXPECT_NE(bench.card().control("dump").find("inputs 0x20 "), std::string::npos);
}

}  // namespace
}  // namespace nextmove

#endif
