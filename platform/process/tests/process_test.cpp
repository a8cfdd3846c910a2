/*
 * Runs a small helper program as a real child and checks what Process reports about it. The
 * helper's first argument picks its behaviour: write down its arguments, exit with a code, or
 * block until a signal comes. It is looked up beside the test executable, so both must be built
 * into the same folder. Each fixture test gets a scratch folder that is removed afterwards.
 */
#include "platform/process/process.h"
#include "platform/process/self.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path helper() { return executable_folder() / "process_test_helper"; }

// Each item ends at a NUL, so empty arguments survive as empty strings: "7\0\0a\0" gives "7", ""
// and "a". Bytes after the last NUL are dropped.
std::vector<std::string> split_at_nul(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto end = all.find('\0'); end != std::string::npos; end = all.find('\0', start)) {
        parts.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = fs::path(::testing::TempDir()) / ("process_test_" + std::to_string(current_process_id()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(ProcessTest, ArgumentsReachTheChildExactlyAsGiven) {
    // Text that a shell would split, expand or act upon, plus an empty argument that is easily
    // lost.
    const std::vector<std::string> tricky = {"two words", "\"double quoted\"",
                                             "'single'",  "$HOME",
                                             "${PATH}",   "a;b",
                                             "x && y",    "$(echo no)",
                                             "`id`",      "",
                                             " padded ",  "back\\slash",
                                             "new\nline", "*",
                                             "50% %s %n", "<in >out | pipe"};
    const fs::path out = folder_ / "argv.bin";
    std::vector<std::string> arguments = {"echo", out.string()};
    arguments.insert(arguments.end(), tricky.begin(), tricky.end());

    Process child = Process::start(helper(), arguments);
    ASSERT_TRUE(child) << child.error();
    ASSERT_EQ(child.wait(), (ExitStatus{.code = 0, .signal = 0}));

    std::vector<std::string> seen = split_at_nul(out);
    ASSERT_FALSE(seen.empty());
    // The helper writes its own pid before the arguments, which ties pid() to the process that
    // really ran. It is removed next so that the rest can be compared with the list.
    EXPECT_EQ(seen.front(), std::to_string(child.pid())) << "child's own process id";
    seen.erase(seen.begin());
    EXPECT_EQ(seen, tricky);
}

TEST_F(ProcessTest, ExitCodeIsPassedBack) {
    // 0 and 255 are the ends of the range an exit code can carry.
    for (int code : {0, 3, 255}) {
        Process child = Process::start(helper(), {"exit", std::to_string(code)});
        ASSERT_TRUE(child) << child.error();
        const auto status = child.wait_for(60s);  // returns as soon as the child ends
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->exited());
        EXPECT_EQ(status->code, code);
        EXPECT_TRUE(child.finished());
        EXPECT_EQ(child.wait(), status) << "a second wait repeats the status";
    }
}

TEST_F(ProcessTest, WaitTimesOutOnARunningChildWhichKillEnds) {
    Process started = Process::start(helper(), {"block"});
    ASSERT_TRUE(started) << started.error();
    // Moving hands over the child, so the source must test false and its destructor has nothing
    // left to reap.
    Process child = std::move(started);
    EXPECT_FALSE(started);

    // With no time allowed the child is checked once; the 20 ms wait then goes through the
    // sleeping path as well.
    EXPECT_EQ(child.wait_for(0ms), std::nullopt);
    EXPECT_EQ(child.wait_for(20ms), std::nullopt);
    EXPECT_FALSE(child.finished());

    ASSERT_TRUE(child.kill());
    // The kill only sends the signal. This wait collects the result, after which the kill below is
    // refused.
    const auto status = child.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->exited());
    EXPECT_EQ(status->signal, SIGKILL);
    EXPECT_FALSE(child.kill()) << "an ended child is not signalled again";
}

TEST_F(ProcessTest, ProgramThatCannotStartGivesAClearError) {
    const fs::path missing = folder_ / "no such program";
    Process child = Process::start(missing, {"x"});
    EXPECT_FALSE(child);
    EXPECT_NE(child.error().find(missing.string()), std::string::npos) << child.error();
    // This is the system's wording for ENOENT, so the test also shows that the reason is reported
    // and not just the name.
    EXPECT_NE(child.error().find("No such file"), std::string::npos) << child.error();
    EXPECT_EQ(child.wait_for(10ms), std::nullopt);
    EXPECT_FALSE(child.kill());

    // An empty name is refused before anything is spawned.
    EXPECT_FALSE(Process::start("", {}));
}

TEST_F(ProcessTest, BareProgramNameIsFoundInPath) {
    // No slash in the name, so it is searched for in PATH; the standard `false` utility exits with
    // code 1.
    Process child = Process::start("false", {});
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(child.wait(), (ExitStatus{.code = 1, .signal = 0}));
}

TEST(RunningProcess, KnowsItsExecutableAndFolder) {
    // Ties the test to the name of its executable: renaming the test program means changing this
    // too.
    EXPECT_EQ(executable_path().filename(), "platform_tests");
    EXPECT_TRUE(executable_path().is_absolute());
    EXPECT_EQ(executable_folder(), executable_path().parent_path());
    EXPECT_TRUE(fs::exists(helper())) << "helper programs sit beside the program";
}

}  // namespace
}  // namespace platform
