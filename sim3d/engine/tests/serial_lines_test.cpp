/*
 * Feeds raw bytes to the render window as the serial port would and checks which command lines
 * come out. Bytes gather in the engine until a terminator completes a line, so state carries over
 * between calls. The manual clock decides when a delay has run out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim3d/engine/serial_lines.h"
#include "sim3d/engine/tests/engine_fixture.h"

namespace ko3d::test {
namespace {

using Replies = std::vector<std::string>;

class SerialLines : public EngineFixture {};

TEST_F(SerialLines, EachTerminatorEndsALine) {
    for (char end : {'\r', '\n', '#', ':', '>', '?', 'e'}) {
        host.replies.clear();
        send_serial(std::string("MESSAGE HI") + end);
        EXPECT_EQ(host.replies, Replies{"LINEMSG MESSAGE HI"}) << int(end);
    }
    EXPECT_FALSE(IsSerialLineEnd('E'));  // only the lower-case letter
}

TEST_F(SerialLines, ALineGrowsOverChunksAndSkipsNulBytes) {
    send_serial("MESS");
    EXPECT_TRUE(host.replies.empty());
    // The explicit length of 8 keeps the NUL and the four characters after it, which a plain
    // literal would cut off.
    send_serial(std::string("AGE\0 ONE", 8));
    send_serial("\rMESSAGE TWO\r");
    EXPECT_EQ(host.replies, (Replies{"LINEMSG MESSAGE ONE", "LINEMSG MESSAGE TWO"}));
}

// Had the front of the long line been run, rendering would now be off. The next line still works,
// so the overflow ends at the terminator.
TEST_F(SerialLines, ALineLongerThanTheBufferIsDroppedWhole) {
    send_serial("SETRENDER 1 0" + std::string(kSerialLineLimit, ' ') + "\rMESSAGE NEXT\r");
    EXPECT_TRUE(engine().renderingOn);
    EXPECT_EQ(host.replies, Replies{"LINEMSG MESSAGE NEXT"});
}

TEST_F(SerialLines, DelayHoldsBackLinesOnTheClock) {
    send_serial("JOINT 1 10 20 30 40 50 60\rDELAY 2\rRENDER\r");
    EXPECT_EQ(views.renders, 0);
    EXPECT_TRUE(host.replies.empty());  // JOINT is known; DELAY never reaches the interpreters
    // DELAY 2 lasts 2000 ms: at 1999 RENDER is still held back, one millisecond later it runs.
    clock.advance(1999);
    send_serial("RENDER\r");
    EXPECT_EQ(views.renders, 0);
    clock.advance(1);
    send_serial("RENDER\r");
    EXPECT_GT(views.renders, 0);
}

TEST_F(SerialLines, TheJointDisplayEchoesLinesToTheHost) {
    context.robotJointDisplay = 1;
    send_serial("JOINT 1 5\r");
    EXPECT_EQ(host.replies, Replies{"LINEMSG JOINT 1 5"});
}

TEST_F(SerialLines, CommandsToSelfEndAtTheirLastLineBreak) {
    SendCommandToSelf("MESSAGE SCRIPT\r\n");
    EXPECT_EQ(host.replies, Replies{"LINEMSG MESSAGE SCRIPT "});
}

}  // namespace
}  // namespace ko3d::test
