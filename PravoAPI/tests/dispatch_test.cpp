/*
 * Sends request blocks straight to the card's dispatcher, without a device in between, and checks
 * the result, the reply length and the values left in the block. A request is built with its code
 * in word 0 and its arguments after it, and the answer comes back in the same block. No engine
 * thread runs here: queued moves advance only when a test calls step, so what a request does at
 * once can be told apart from what needs a step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PravoAPI/tests/test_card.h"
#include "PravoAPI/tests/trace_capture.h"
#include "platform/time/clock.h"

namespace pravo {
namespace {

using namespace pravo03;

class DispatchTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the card goes first, then the clock's
    // installation, then the clock itself. Keep the card last.
    platform::ManualClock clock_{5000, true};
    platform::ScopedClock scoped_{clock_};
    TestCard card_;

    void SetUp() override {
        card_.enable(0x07);
        for (std::uint32_t a = 0; a < 3; ++a) card_.configureAxis(a, 1, 10, 1, 0, 0, 10, false, 0, 0);
    }
    // Words are counted by index, but wide and real values by byte offset: word 1 starts at byte 4
    // and word 2 at byte 8, so the first value after a code and one argument is at offset 8.
    static StepCustomAction block(std::uint32_t code, std::uint32_t w1 = 0, std::uint32_t w2 = 0) {
        StepCustomAction b;
        b.set_word(0, code);
        b.set_word(1, w1);
        b.set_word(2, w2);
        return b;
    }
    HRESULT send(StepCustomAction& b, unsigned long* reply = nullptr) {
        // No reply in these tests is 99 bytes long, so a request that leaves the length unset
        // shows up as 99 instead of passing for an empty reply.
        unsigned long length = 99;
        const HRESULT hr = card_.dispatchRequest(&b, length);
        if (reply) *reply = length;
        return hr;
    }
};

TEST_F(DispatchTest, CodesAnswerWithTheirResultsAndReplyLengths) {
    struct Case {
        std::uint32_t code, w1, w2;
        HRESULT result;
        unsigned long reply;
    };
    // The reply length is checked apart from the result, since a refused request can still have
    // one: parameter 99 fails with 16 bytes, while a count of 9 positions fails with none. Three
    // positions take 8 + 3 * 8 = 32 bytes.
    const Case cases[] = {
        {0, 0, 0, kInvalidArg, 0},
        {1, 0, 0, kInvalidArg, 0},
        {6, 0, 0, kInvalidArg, 0},
        {7, 0, 0, kInvalidArg, 0},
        {37, 0, 0, kInvalidArg, 0},
        {50, 0, 0, kInvalidArg, 0},
        {201, 0, 0, kInvalidArg, 0},
        {STEP_CMD_GET_PARM, SPARM_API_VERSION, 0, kOk, 16},
        {STEP_CMD_GET_PARM, 99, 0, kInvalidArg, 16},
        {STEP_CMD_SET_PARM, SPARM_LAST_COMPLETED_CMD_ID, 0, kInvalidArg, 0},
        {STEP_CMD_GET_AXIS_INPUTS, 1, 0, kOk, 20},
        {STEP_CMD_GET_AXIS_OUTPUTS, 3, 0, kInvalidArg, 12},
        {STEP_CMD_GET_AXIS_STATUS, 3, 0, kInvalidArg, 12},
        {STEP_CMD_GET_AXIS_STATUS, 2, 0, kOk, 12},
        {STEP_CMD_GET_INPUT_ACTIVE_HIGH, 0, 0, kOk, 12},
        {STEP_CMD_GET_AXIS_POSITION, 1, 0, kOk, 16},
        {STEP_CMD_GET_AXIS_POSITIONS, 3, 0, kOk, 32},
        {STEP_CMD_GET_AXIS_POSITIONS, 9, 0, kInvalidArg, 0},
        {STEP_CMD_GET_DRIVER_MODE, 0, 0, kOk, 8},
        {STEP_CMD_GET_SELF_TEST_RESULTS, 0, 0, kOk, 8},
        {STEP_CMD_GET_INPUTS, 0, 0, kOk, 12},
        {STEP_CMD_GET_OUTPUTS, 0, 0, kOk, 16},
        {STEP_CMD_GET_OUTPUT, 0, 0, kOk, 12},
        {STEP_CMD_NOP, 0, 0, kOk, 0},
        {STEP_CMD_BUFFER_OUTPUT, 1, 70, kOk, 0},
        {STEP_CMD_STOP, 9, 0, kOk, 0},
        {STEP_CMD_GET_FEEDRATE_OVERRIDE, 0, 0, kOk, 0},
        {STEP_CMD_GET_BACKLASH, 0, 0, kOk, 136},
        {STEP_CMD_CONFIGURE_AXIS_HOMING, 5, 0, kInvalidArg, 0},
        {STEP_CMD_GET_FEEDHOLD, 0, 0, kOk, 0},
    };
    for (const Case& c : cases) {
        StepCustomAction b = block(c.code, c.w1, c.w2);
        unsigned long reply = 0;
        EXPECT_EQ(send(b, &reply), c.result) << "code " << c.code;
        EXPECT_EQ(reply, c.reply) << "code " << c.code;
    }
}

TEST_F(DispatchTest, ParametersAnswerAndReadOnlyOnesOnlyWarn) {
    // The capture has to exist before the request that warns, and it takes in the warning level
    // alone.
    TraceCapture warnings(platform::log_level_bit(platform::LOG_WARNING));
    StepCustomAction b = block(STEP_CMD_GET_PARM, SPARM_API_VERSION);
    send(b);
    EXPECT_EQ(b.wide(8), kApiVersion);
    b = block(STEP_CMD_SET_PARM, SPARM_NUM_AXES, 9);
    // Writing a read-only parameter succeeds for the caller. The warning and the unchanged count
    // of 4 read back below are the only signs that the 9 was dropped.
    EXPECT_EQ(send(b), kOk);
    EXPECT_TRUE(warnings.contains("Attempt to Set Read-Only Parm 2"));
    b = block(STEP_CMD_GET_PARM, SPARM_NUM_AXES);
    send(b);
    EXPECT_EQ(b.word(2), 4u);
    b = block(STEP_CMD_SET_PARM, SPARM_MOTOR_ENABLE_DELAY, 250);
    send(b);
    b = block(STEP_CMD_GET_PARM, SPARM_MOTOR_ENABLE_DELAY);
    send(b);
    EXPECT_EQ(b.wide(8), 250u);
}

TEST_F(DispatchTest, IdleCountsQueuedMovesOnly) {
    auto idle = [&] {
        StepCustomAction b = block(STEP_CMD_GET_PARM, SPARM_IS_IDLE);
        send(b);
        return b.bytes[8];
    };
    // The output stays in the queue because nothing steps the card, and yet the card still counts
    // as idle.
    card_.bufferOutput(1, 0, true);
    EXPECT_EQ(idle(), 1);
    StepCustomAction m = block(STEP_CMD_BUFFER_LINEAR, 2, 0x01);
    m.set_real(12, 5.0);
    // The feed follows the eight position slots: 12 + 8 * 8 = 76.
    m.set_real(76, 1.0);
    send(m);
    EXPECT_EQ(idle(), 0);
}

TEST_F(DispatchTest, BufferLinearReadsOnlyTheSlotsOfItsAxes) {
    // Mask 0x05 is axes 0 and 2. An axis has its slot at 12 + 8 * axis, so they use offsets 12 and
    // 28, and a NaN read from offset 20 would spoil axis 1's expected 0.0.
    StepCustomAction m = block(STEP_CMD_BUFFER_LINEAR, 3, 0x05);
    m.set_real(12, 4.0);
    m.set_real(20, std::nan(""));  // axis 1 is not in the mask
    m.set_real(28, 6.0);
    m.set_real(76, 1.0);
    send(m);
    card_.step();
    card_.step();
    StepCustomAction p = block(STEP_CMD_GET_AXIS_POSITIONS, 3);
    unsigned long reply = 0;
    ASSERT_EQ(send(p, &reply), kOk);
    EXPECT_EQ(reply, 32u);
    EXPECT_EQ(p.word(1), 3u);  // word 1 unchanged
    EXPECT_EQ(p.real(8), 4.0);
    EXPECT_EQ(p.real(16), 0.0);
    EXPECT_EQ(p.real(24), 6.0);
}

TEST_F(DispatchTest, ActiveLowInputFlipsThePublishedImageAtOnce) {
    card_.inputs = 0x20;
    card_.step();
    StepCustomAction in = block(STEP_CMD_GET_INPUT, 5);
    unsigned long reply = 0;
    send(in, &reply);
    EXPECT_EQ(in.word(2), 0xFFFFFFFFu);
    EXPECT_EQ(reply, 12u);
    StepCustomAction set = block(STEP_CMD_SET_INPUT_ACTIVE_HIGH);
    set.set_wide(4, ~0x20ull);  // input 5 active low
    send(set);
    // No step comes between the request and this check, so the request itself must renew the
    // published image. The raw input is still high, and only its meaning has changed.
    EXPECT_EQ(card_.publishedIn() & 0x20, 0u);
    StepCustomAction get = block(STEP_CMD_GET_INPUT_ACTIVE_HIGH);
    send(get);
    EXPECT_EQ(get.wide(4), ~0x20ull);
}

TEST_F(DispatchTest, HomedMaskAllOrNothingAndPerAxis) {
    auto homed = [&] {
        StepCustomAction b = block(STEP_CMD_GET_AXES_HOMED_MASK);
        send(b);
        return b.word(1);
    };
    // The argument is a switch and not a mask: 2 marks all axes, not just axis 1.
    StepCustomAction all = block(STEP_CMD_SET_AXES_HOMED_MASK, 2);
    send(all);
    EXPECT_EQ(homed(), 0xFFFFFFFFu);  // all 32 axes
    // Here word 1 is a mask and word 2 the new state, so 0x02 with 0 clears axis 1 alone and
    // leaves 0xFFFFFFFD.
    StepCustomAction one = block(STEP_CMD_SET_AXES_HOMED, 0x02, 0);
    send(one);
    EXPECT_EQ(homed(), 0xFFFFFFFDu);
    StepCustomAction none = block(STEP_CMD_SET_AXES_HOMED_MASK, 0);
    send(none);
    EXPECT_EQ(homed(), 0u);
}

TEST_F(DispatchTest, BacklashAndOverrideRoundTrip) {
    // Two rows of eight reals follow the mask, at 8 + 8 * axis and 72 + 8 * axis. Axis 2 therefore
    // uses 24 and 88, and the full reply is 8 + 64 + 64 = 136 bytes.
    StepCustomAction set = block(STEP_CMD_SET_BACKLASH, 0x05);
    set.set_real(8, 0.01);
    set.set_real(24, 0.03);
    set.set_real(72, 2.0);
    set.set_real(88, 4.0);
    send(set);
    StepCustomAction get = block(STEP_CMD_GET_BACKLASH);
    send(get);
    EXPECT_EQ(get.word(1), 0x05u);
    EXPECT_EQ(get.real(24), 0.03);
    EXPECT_EQ(get.real(88), 4.0);
    StepCustomAction fro = block(STEP_CMD_SET_FEEDRATE_OVERRIDE, 80);
    send(fro);
    StepCustomAction read = block(STEP_CMD_GET_FEEDRATE_OVERRIDE);
    send(read);
    EXPECT_EQ(read.word(1), 80u);
}

}  // namespace
}  // namespace pravo
