/*
 * Sends text commands through the fixture and checks the replies gathered in host.replies, the
 * context's queue and the cell log. The tests cover which replies the INIT state lets out, which
 * words are refused and what happens to texts that are too long. In mode 3 a command waits until
 * DrainCommandQueue runs, so those tests drain before they expect an answer. Replies pile up
 * across sends, which is why the loops and two-part tests clear them in between.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/tests/engine_fixture.h"

namespace ko3d::test {
namespace {

using Replies = std::vector<std::string>;

class CommandProtocol : public EngineFixture {};

// The status number in the command is not the InitState value: INIT 1 1 has the effect of
// kInitSendJointsOnly, which is 2, and INIT 1 2 that of kInitSendAll, which is 1.
TEST_F(CommandProtocol, InitStateDecidesWhichRepliesGoOut) {
    struct Case {
        const char* init;
        const char* reply;
        bool sent;
    } cases[] = {
        {"INIT 1 1", "SETJOINT 1 2 3 4 5 6 7 8", false},
        {"INIT 1 1", "GETJOINT 1", true},
        {"INIT 1 1", "REINIT 1 1 1", true},
        {"INIT 1 0", "GETJOINT 1", false},
        {"init 1 2", "SETJOINT 1 2 3 4 5 6 7 8", true},  // typed in lower case
    };
    for (const Case& c : cases) {
        host.replies.clear();
        send(c.init);
        SendToHost(&context, c.reply);
        EXPECT_EQ(host.replies, c.sent ? Replies{c.reply} : Replies{}) << c.init << " / " << c.reply;
    }
}

TEST_F(CommandProtocol, LineMessagesPassEveryStateButLongRepliesNever) {
    SendLineMessage(&context, "hello");  // INIT state 0 withholds everything else
    send("INIT 1 2");
    SendToHost(&context, std::string(511, 'A'));
    SendToHost(&context, std::string(512, 'B'));
    SendLineMessage(&context, "");
    // Two of the four texts arrive: 512 characters are one more than the longest reply that goes
    // out, and an empty line message is not sent.
    ASSERT_EQ(host.replies.size(), 2u);
    EXPECT_EQ(host.replies[0], "LINEMSG hello");
    EXPECT_EQ(host.replies[1].size(), 511u);
}

TEST_F(CommandProtocol, InvalidInitStatusKeepsTheState) {
    send("INIT 1 2");
    send("INIT 1 5");
    EXPECT_EQ(host.replies, Replies{"LINEMSG IDS_InvalidInitStatus"});
    // Still the state that INIT 1 2 set; the refused status 5 did not reset it to 0.
    EXPECT_EQ(context.initState, kInitSendAll);
}

// The number of words is part of the match: CREATEDEMOPART is refused with five arguments and
// accepted with six.
TEST_F(CommandProtocol, WordsAreKnownOrRefusedWithTheWholeText) {
    struct Case {
        int mode;
        const char* command;
        bool refused;
    } cases[] = {
        {kModeCellSimulation, "xy", false},  // two characters: dropped unanswered
        {kModeCellSimulation, "FOO", true},
        {kModeCellSimulation, "joint 1 10 20 30 40 50 60", false},
        {kModeCellSimulation, "SETGRIPPERTYPE 1", false},
        {kModeCellSimulation, "SETGRIPPERTYPE 1 2", true},  // wrong word count falls through
        {kModeCellSimulation, "GRIPPER 1 1", false},
        {kModeCellSimulation, "CREATEDEMOPART BOX P1 100000 0 0", true},
        {kModeCellSimulation, "CREATEDEMOPART BOX P1 100000 0 0 0", false},
        {kModeCellSimulation, "SETENVIRONMENT", false},
        {kModeCellSimulation, "INITX 1 1", true},  // words compare exactly
        {kModeCellSimulation, "CIMRESET", true},   // a production-line word outside mode 3
        {kModeProcessControl, "PROCESSCTRL 1 2", false},
        {kModeProcessControl, "FOO", true},
    };
    for (const Case& c : cases) {
        host.replies.clear();
        engine().mode = c.mode;
        send(c.command);
        std::string upper = c.command;
        // The refusal quotes the command in upper case. The cast to unsigned char is needed
        // because toupper is undefined for negative values other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(host.replies, c.refused ? Replies{"LINEMSG Cannot process: " + upper} : Replies{}) << c.command;
    }
}

TEST_F(CommandProtocol, ProductionLineCommandsWaitForTheTimer) {
    engine().mode = kModeCimSimulation;
    send("CIMRESET");
    send("message queued");
    send("FOO");
    EXPECT_TRUE(host.replies.empty());
    EXPECT_EQ(context.commandQueue.size(), 3u);
    EXPECT_EQ(DrainCommandQueue(context), 0);
    // The replies come in the order of sending, and CIMRESET runs without one. The drain returns 0
    // here as well as on the empty queue below, so the result is not a count of commands.
    EXPECT_EQ(host.replies, (Replies{"LINEMSG MESSAGE QUEUED", "LINEMSG Cannot process: FOO"}));
    EXPECT_TRUE(context.commandQueue.empty());
    EXPECT_EQ(DrainCommandQueue(context), 0);
}

TEST_F(CommandProtocol, SetUpModesIgnoreCommands) {
    for (int mode : {kModeTovrana, kModeKelvast}) {
        engine().mode = mode;
        send("FOO");
    }
    EXPECT_TRUE(host.replies.empty());
    EXPECT_TRUE(context.commandQueue.empty());
}

TEST_F(CommandProtocol, TextsTooLongForANodeAreRefusedNeverCut) {
    // Run cut to a node, this would switch drawing off.
    const std::string command = "SETRENDER 1 0" + std::string(600, ' ') + "X";
    // The text has 13 + 600 + 1 = 614 characters, more than the 511 of a node.
    send(command);
    EXPECT_TRUE(engine().renderingOn);
    ASSERT_EQ(host.replies.size(), 1u);
    // rfind from position 0 can match only at the very start, so this compares a prefix; the full
    // command need not fit into the reply.
    EXPECT_EQ(host.replies[0].rfind("LINEMSG Cannot process: SETRENDER 1 0", 0), 0u);
    EXPECT_LT(host.replies[0].size(), kReplyLimit);

    host.replies.clear();
    send(std::string(kQueueTextLimit, 'A'));  // at the queue's limit: dropped silently
    EXPECT_TRUE(host.replies.empty());
    // Unlike the silent drop above, SendMsgToWindow answers a text one character too long with a
    // reply and returns 0.
    EXPECT_EQ(SendMsgToWindow(context, std::string(kSendMsgText + 1, 'B')), 0);
    EXPECT_EQ(host.replies.size(), 1u);
    EXPECT_EQ(SendMsgToWindow(context, "MESSAGE FROM SENDMSG"), 1);
    EXPECT_EQ(host.replies.back(), "LINEMSG MESSAGE FROM SENDMSG");
}

TEST_F(CommandProtocol, ANestedSendRunsItsOwnCommandOnce) {
    host.onReply = [this](const std::string& reply) {
        // The exact comparison keeps the reply to the second message from sending again, which
        // would recurse without end.
        if (reply == "LINEMSG MESSAGE FIRST") send("MESSAGE SECOND");
    };
    send("MESSAGE FIRST");
    EXPECT_EQ(host.replies, (Replies{"LINEMSG MESSAGE FIRST", "LINEMSG MESSAGE SECOND"}));
    EXPECT_TRUE(context.commandQueue.empty());
}

TEST_F(CommandProtocol, RenderDrawsUnlessSwitchedOff) {
    send("RENDER");
    const int drawn = views.renders;
    EXPECT_GT(drawn, 0);
    send("SETRENDER 1 0");
    send("RENDER");
    EXPECT_EQ(views.renders, drawn);
    send("SETRENDER 1 1");
    // Switching drawing on draws by itself, since no RENDER is sent before this check.
    EXPECT_GT(views.renders, drawn);
}

TEST_F(CommandProtocol, LoadFileDropsTheCommandsQueuedBehindIt) {
    engine().mode = kModeCimSimulation;
    send("LOADFILE cell.3dc");
    send("MESSAGE AFTER");
    DrainCommandQueue(context);
    // MESSAGE AFTER was queued before the drain and still gets no reply.
    EXPECT_EQ(host.replies, Replies{"LINEMSG LOADFILE CELL.3DC"});

    host.replies.clear();
    // The path has 260 characters, one over kMaxPathLength, while the whole command with its 269
    // still fits a node; so it is the path length that gets it refused.
    const std::string longPath = "LOADFILE " + std::string(kMaxPathLength + 1, 'P');
    send(longPath);
    DrainCommandQueue(context);
    ASSERT_EQ(host.replies.size(), 2u);
    EXPECT_EQ(host.replies[1], "LINEMSG Cannot process: " + longPath);
}

TEST_F(CommandProtocol, CommandsAndRepliesGoToTheCellLog) {
    const std::string log = ::testing::TempDir() + "ko3d_cell_log.txt";
    // The whole file is compared below, so text left by an earlier run would make the test fail.
    std::remove(log.c_str());
    context.logFile = log;
    context.logEnabled = 1;
    send("message logged");
    SendToHost(&context, "SETJOINT 1");  // withheld in INIT state 0
    std::string text;
    ASSERT_TRUE(platform::read_file(log, text));
    // A command is logged in upper case with a blank behind it; a reply is logged whether or not
    // it went out, and the label tells which.
    EXPECT_EQ(text, "MESSAGE LOGGED \nSend Message  : LINEMSG MESSAGE LOGGED\nUnSend Message: SETJOINT 1\n");
    context.logEnabled = 0;
    std::remove(log.c_str());
}

TEST(CommandParse, ReadsAWordAndIntegersUntilTheFirstOtherText) {
    const CommandArgs c = ParseCommand("JOINT 2 10 -20 x 40");
    EXPECT_EQ(c.word, "JOINT");
    EXPECT_EQ(c.n, 2);
    EXPECT_EQ(c.a[0], 10);
    EXPECT_EQ(c.a[1], -20);
    EXPECT_EQ(c.a[2], 0);  // reading stopped at "x"
    // The word count covers the whole text, including "x" and the 40 that was not read as a
    // number.
    EXPECT_EQ(c.words, 6);
}

}  // namespace
}  // namespace ko3d::test
