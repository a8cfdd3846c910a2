/*
 * Drives the old card's engine against a simulated card and checks both ends: the bytes written to
 * each port and the positions its motors reach. Most tests call the engine directly on a manual
 * clock, so a move advances only as far as the test lets time pass. The usual path is to configure
 * mode 3, load counts with StartMotion, give rates with UpdateFeedSteps, move the clock and then
 * read status or positions. The self-test cases use the real clock instead, because the engine's
 * own thread does the work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "PravoAPI/tests/sim_card_fixture.h"
#include "PravoAPI/tests/trace_capture.h"

namespace pravo {
namespace {

using Bytes = std::vector<std::uint8_t>;

class OldCardEngineTest : public SimCardTest {};

// The self test as the host runs it: command 26 puts the engine thread in
// mode 2, command 27 reads the result, on the real clock.
class OldCardSelfTest : public SimCardTest {
protected:
    void SetUp() override {
        // The fixture's member initializer has already installed the manual clock. It is removed
        // before the base opens the device, so that the engine thread runs on real time from the
        // start.
        scoped_.reset();
        SimCardTest::SetUp();
    }
    std::int32_t selfTest(COldPCIStepper* engine) {
        pravo03::StepCustomAction b;
        b.set_word(0, pravo03::STEP_CMD_SELF_TEST);
        unsigned long reply = 0;
        engine->dispatchRequest(&b, reply);
        // Polls for at least 5 s (500 waits of 10 ms). Results 0 and 1 both mean there is no
        // verdict yet; after the last try whatever was read is returned, so a hang shows up as a
        // failed comparison.
        for (int i = 0; i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            b.set_word(0, pravo03::STEP_CMD_GET_SELF_TEST_RESULTS);
            engine->dispatchRequest(&b, reply);
            if (b.word(1) != 1 && b.word(1) != 0) break;
        }
        // Failure codes are negative, such as -0x100, but travel in an unsigned word.
        return static_cast<std::int32_t>(b.word(1));
    }
};

TEST_F(OldCardEngineTest, RunModeProgramsTimersPortsAndSpindle) {
    engine_->_doConfigureForMode(3);
    EXPECT_EQ(card_->writes_to(10), Bytes{3});  // divisor 16
    EXPECT_EQ(card_->writes_to(3), (Bytes{0x34, 0x74, 0xB4}));
    EXPECT_EQ(card_->writes_to(7), (Bytes{0x30, 0x70, 0xB0}));
    EXPECT_EQ(card_->writes_to(12), Bytes{6});
    EXPECT_EQ(card_->writes_to(15), Bytes{0});
    // writes_to gives the writes since the last clear, so the log is emptied to see only what mode
    // 1 sends.
    card_->clear_write_log();
    engine_->_doConfigureForMode(1);
    EXPECT_EQ(card_->writes_to(12), Bytes{0});
}

TEST_F(OldCardEngineTest, OutputsLandOnTheirPortBits) {
    engine_->SetOutput(4, true);
    // Output numbers are not bit numbers: output 4 is bit 0x10 of port 10, while output 3 is the
    // same bit of port 8.
    EXPECT_EQ(card_->port(10) & 0x10, 0x10);
    EXPECT_TRUE(card_->writes_to(8).empty());  // port B untouched
    engine_->SetOutput(3, true);
    EXPECT_EQ(card_->port(8), 0x10);
}

TEST_F(OldCardEngineTest, SpindleValueIsClampedAndWrittenOnce) {
    // 300 is clamped to 255, so the second call asks for the value already sent and causes no
    // write.
    engine_->SetSpindleSpeed(300);
    engine_->SetSpindleSpeed(255);
    EXPECT_EQ(card_->writes_to(15), Bytes{255});
}

TEST_F(OldCardEngineTest, OutputZeroCarriesTheSpindleValue) {
    engine_->SetOutput(0, true);
    EXPECT_EQ(card_->writes_to(15), Bytes{254});
    engine_->SetOutput(0, false);
    EXPECT_EQ(card_->writes_to(15), (Bytes{254, 0}));
}

TEST_F(OldCardEngineTest, BufferedPortWritesGoOutTogetherAndOnlyWhenChanged) {
    engine_->BufferData(true);
    engine_->SetPortA(0x21);
    engine_->SetPortC(0x00);  // as last written: nothing to send
    EXPECT_TRUE(card_->writes_to(12).empty());
    // Ending the buffering is followed by UpdateAll, which sends the changed port A value to
    // address 12; port C, at address 10, still has nothing new.
    engine_->BufferData(false);
    engine_->UpdateAll();
    EXPECT_EQ(card_->writes_to(12), Bytes{0x21});
    EXPECT_TRUE(card_->writes_to(10).empty());
}

TEST_F(OldCardEngineTest, StartMotionLoadsStepsLessOneWithDirections) {
    std::int32_t steps[8] = {100, 0, 5};
    engine_->StartMotion(steps, 0x04, 0x05, 0);
    // 100 steps are loaded as 99, or 0x63, low byte first. Motor 2's 5 steps become 4 in the same
    // way at address 6.
    EXPECT_EQ(card_->writes_to(4), (Bytes{0x63, 0x00}));
    EXPECT_EQ(card_->writes_to(6), (Bytes{0x04, 0x00}));
    EXPECT_EQ(card_->port(12), 0x08);  // motor 2 backwards, clock off
}

TEST_F(OldCardEngineTest, StepRatesMoveTheSimulatedMotorsToTheirCounts) {
    engine_->_doConfigureForMode(3);
    std::int32_t steps[8] = {100, 40};
    engine_->StartMotion(steps, 0x02, 0x03, 0);
    std::int32_t rates[8] = {50, 80};
    // StartMotion has loaded counts and directions; the rates given here let the motors step as
    // the clock moves on.
    engine_->UpdateFeedSteps(rates, 0, 0x03);
    EXPECT_TRUE(engine_->StillMoving(0x03));
    clock_.advance(1000);
    EXPECT_FALSE(engine_->StillMoving(0x03));
    EXPECT_EQ(card_->motor_position(0), 100);
    EXPECT_EQ(card_->motor_position(1), -40);
}

TEST_F(OldCardEngineTest, InputsNeedTwoEqualScans) {
    engine_->enableAxis(0, true);
    card_->add_switch({0, 1, true, 0x02});  // input 0 at motor 0 position 1
    BitMap64 inputs = 0;
    // This first scan sets the open state as the baseline. The move then takes motor 0 to step 2,
    // past position 1 where the switch closes.
    engine_->ScanInputs(inputs);
    EXPECT_EQ(inputs, 0u);
    engine_->_doConfigureForMode(3);
    std::int32_t steps[8] = {2};
    engine_->StartMotion(steps, 0, 0x01, 0);
    std::int32_t rates[8] = {10};
    engine_->UpdateFeedSteps(rates, 0, 0x01);
    clock_.advance(100);
    engine_->ScanInputs(inputs);
    EXPECT_EQ(inputs & 1, 0u);  // one scan only
    engine_->ScanInputs(inputs);
    EXPECT_EQ(inputs & 1, 1u);
}

TEST_F(OldCardSelfTest, PassesOnASoundCard) { EXPECT_EQ(selfTest(engine_), 2); }

TEST_F(OldCardSelfTest, NamesTheFaultyChip) {
    struct Case {
        int chip;
        std::int32_t result;
    };
    // Each case needs its own card, since the broken timer stays with it. set_cards replaces the
    // device list, so Open(0) finds this card and not the fixture's.
    for (const Case c : {Case{1, -0x100}, Case{0, -0x200}}) {
        auto card = std::make_shared<hwsim::pravo::OldStepCard>();
        card->break_timer(c.chip);
        hwsim::pravo::set_cards({card});
        std::unique_ptr<CStepDevice> device = CStepDevice::create();
        ASSERT_EQ(device->Open(0), kOk);
        EXPECT_EQ(selfTest(static_cast<COldPCIStepper*>(device->getEngine())), c.result) << "chip " << c.chip;
    }
}

// The test clears the ports behind the shadows; an output asked for again
// afterwards must still reach its port.
TEST_F(OldCardSelfTest, OutputsAskedForAgainReachThePorts) {
    struct Case {
        int output;
        int port;
        std::uint8_t bit;
    };
    // One output on each of the two ports, so that both shadows are tried.
    const Case cases[] = {{1, 8, 0x04}, {4, 10, 0x10}};
    for (const Case& c : cases) engine_->SetOutput(c.output, true);
    ASSERT_EQ(selfTest(engine_), 2);
    // Without proof that the self test cleared the bits, the last check could pass on values left
    // over from the first SetOutput.
    for (const Case& c : cases) ASSERT_EQ(card_->port(c.port) & c.bit, 0) << "output " << c.output;
    for (const Case& c : cases) {
        engine_->SetOutput(c.output, true);
        EXPECT_EQ(card_->port(c.port) & c.bit, c.bit) << "output " << c.output;
    }
}

TEST_F(OldCardEngineTest, StatusWalkCoversAGapInTheEnabledAxes) {
    engine_->enableAxis(0, true);
    engine_->enableAxis(2, true);
    engine_->_doConfigureForMode(3);
    std::int32_t steps[8] = {0, 0, 30};
    engine_->StartMotion(steps, 0, 0x04, 0);
    std::int32_t rates[8] = {0, 0, 20};
    engine_->UpdateFeedSteps(rates, 0, 0x04);
    // Time moves just far enough to catch the axis in the middle of its move; a longer step would
    // let it finish and report nothing.
    clock_.advance(1);  // about 15 of the 30 steps
    std::int32_t positions[8] = {};
    std::uint32_t status[8] = {};
    const std::uint32_t moving = engine_->GetAxesStatus(0x04, positions, nullptr, nullptr, status);
    EXPECT_EQ(moving, 0x04u);
    EXPECT_EQ(status[2], 4u);  // axis 2 reported as moving, past the count of enabled axes
}

// Runs a take-up while another thread moves the clock on: the engine polls
// the card without sleeping, and the card's counters run on meanwhile.
bool takeUpWhileTimePasses(platform::ManualClock& clock, COldPCIStepper* engine, std::uint32_t axes,
                           std::uint32_t dirMask) {
    // Shared by both threads, hence atomic; it must be set before the join, or the ticker would
    // never leave its loop.
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            clock.advance(1);
            std::this_thread::yield();
        }
    });
    bool ok = false;
    {
        // The take-up runs with the engine lock held, and the inner scope frees it before the
        // ticker is joined.
        CSLock lock(engine->getEngineLock());
        ok = engine->doBacklash(axes, dirMask);
    }
    done = true;
    ticker.join();
    return ok;
}

// Axis 1's play (0.4 steps) rounds to none; a count of 0 would run its
// counter through its whole range.
TEST_F(OldCardEngineTest, APlayOfNoStepsIsNotTakenUp) {
    for (std::uint32_t a = 0; a < 2; ++a) {
        engine_->enableAxis(a, true);
        // At 200 steps per unit a play of 0.05 is 10 steps, while 0.002 is 0.4 of a step.
        engine_->configureAxis(a, 200, 100, 1, 0, 0, 100, false, 0, 0);
    }
    engine_->_doConfigureForMode(3);
    const CPVFloat dist[8] = {CPVFloat::fromDouble(0.05), CPVFloat::fromDouble(0.002)};  // 10 steps, 0
    const CPVFloat feed[8] = {CPVFloat(100), CPVFloat(100)};
    engine_->setBacklash(0x03, dist, feed);
    EXPECT_TRUE(takeUpWhileTimePasses(clock_, engine_, 0x03, 0));
    EXPECT_EQ(card_->motor_position(0), 10);
    EXPECT_EQ(card_->motor_position(1), 0);
    // Axis 1 must count as taken up although it never moved, or its play would stay pending.
    EXPECT_EQ(engine_->backlashPending(0x03, 0), 0u);
    // Created only now, so it watches the second take-up, where no axis has a step to make.
    TraceCapture trace;
    EXPECT_TRUE(takeUpWhileTimePasses(clock_, engine_, 0x02, 0x02));  // axis 1 alone turns back
    EXPECT_EQ(card_->motor_position(1), 0);
    EXPECT_EQ(engine_->backlashPending(0x02, 0x02), 0u);
    EXPECT_FALSE(trace.contains("ASSERTION FAILED"));
}

}  // namespace
}  // namespace pravo
