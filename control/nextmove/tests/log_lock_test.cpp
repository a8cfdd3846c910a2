// The communications log and the named locks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "control/nextmove/log_file.h"
#include "control/nextmove/nm_sync.h"
#include "control/nextmove/status.h"

namespace nextmove {
namespace {

// Gives each test a temporary folder of its own, points XDG_RUNTIME_DIR at it and removes it
// afterwards. The log tests write through CLogFile and compare the file's text. The lock tests
// build two CNMSync objects for the same card number and let them compete, first between threads
// and then between processes.
class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/nmlib-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(folder_);
    }
    // A file that cannot be opened gives an empty string, which then fails the comparison in the
    // test.
    std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder_;
};

using CommunicationsLog = PrivateFolder;

TEST_F(CommunicationsLog, MarksDirectionAndNamesControlCharacters) {
    CLogFile log;
    ASSERT_TRUE(log.Open(folder_ / "comms.log"));
    for (uint8_t c : {65, 13, 10}) log.LogChar(c, false, true);
    log.LogChar('B', true, true);
    log.LogChar(200, true, true);
    log.LogChar(0, true, true);
    // The mark appears only when the direction changes: A, CR and LF share one <TX>. A line feed
    // is named and also breaks the line, and the <RX> mark starts with its own newline, hence the
    // blank line. Bytes without a name, such as 200, appear in decimal.
    EXPECT_EQ(read(folder_ / "comms.log"), "\n<TX>A[CR][LF]\n\n<RX>B[200][0]");
}

TEST_F(CommunicationsLog, ClosedLogRefusesText) {
    CLogFile log;
    EXPECT_EQ(log.WriteText("hello", false, true), kFileFailed);
    EXPECT_EQ(CLogFile::CharName(127), "[DEL]");
    EXPECT_EQ(CLogFile::CharName(26), "[SUB]");
}

using CardLocks = PrivateFolder;

TEST_F(CardLocks, NamedAfterTheCard) {
    CNMSync sync(0x23C);
    // The number in the name is the card's address in decimal: 0x23C is 572.
    EXPECT_EQ(sync.CommandLockName(), "BALDORNEXTMOVE572ICM");
    EXPECT_EQ(sync.ConsoleLockName(), "BALDORNEXTMOVE572SERIAL");
}

TEST_F(CardLocks, HolderMayTakeAgainOthersWait) {
    CNMSync first(0x23C), second(0x23C);
    first.LockCommands();
    first.LockCommands();  // the holder takes it again
    std::atomic<bool> taken{false};
    std::thread other([&] {
        second.LockCommands();
        taken = true;
        second.UnlockCommands();
    });
    // Gives the other thread time to reach its lock call and block there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.UnlockCommands();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken);  // still held once
    // The lock was taken twice, so only this second release lets the other thread in.
    first.UnlockCommands();
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(CardLocks, ExcludeAnotherProcess) {
    int to_parent[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CNMSync sync(0x23C);
        sync.LockCommands();
        (void)!::write(to_parent[1], "L", 1);
        ::usleep(200000);
        (void)!::write(to_parent[1], "U", 1);
        // Released only after the "U" is in the pipe, which the parent relies on.
        sync.UnlockCommands();
        ::_exit(0);
    }
    char c = 0;
    // Waits until the child holds the lock; otherwise the parent could take it first.
    ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    CNMSync sync(0x23C);
    sync.LockCommands();  // waits for the other process
    ::fcntl(to_parent[0], F_SETFL, O_NONBLOCK);
    // The pipe no longer blocks, so the "U" must already be there. Had the lock been granted too
    // early, this read would fail instead of waiting for the child.
    EXPECT_EQ(::read(to_parent[0], &c, 1), 1);
    EXPECT_EQ(c, 'U');
    sync.UnlockCommands();
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(to_parent[0]);
    ::close(to_parent[1]);
}

}  // namespace
}  // namespace nextmove
