// The simulated card as the back-end sees it: axes moving over time on the
// card's clock, the move buffer, inputs, outputs, ADC, CAN nodes, axis
// errors, position capture by the resident program, and unknown commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/eventually.h"
#include "platform/testing/run_command.h"
#include "platform/time/clock.h"

namespace nmcard {
namespace {

using namespace nextmove;
using testing::RunningCard;

class CardOnTheClock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started());
        pci_ = std::make_unique<CNextMovePCI1>(0, 0);
        ASSERT_EQ(pci_->DownloadFirmware(bench_.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
        clock_.set_auto_advance(false);
        scoped_ = std::make_unique<platform::ScopedClock>(clock_);
        bench_.card().control("dump");  // the card notes the clock's start
    }
    double position(int16_t axis) {
        int32_t bits = 0;
        EXPECT_EQ(pci_->GetPosition(axis, &bits), kOk);
        return bits_float(static_cast<uint32_t>(bits));
    }
    int16_t move_id(int16_t axis) {
        int16_t id = -1;
        EXPECT_EQ(pci_->GetMoveBufferID(axis, &id), kOk);
        return id;
    }
    RunningCard bench_;
    std::unique_ptr<CNextMovePCI1> pci_;
    platform::ManualClock clock_{1000};
    std::unique_ptr<platform::ScopedClock> scoped_;
};

TEST_F(CardOnTheClock, QueuedMovesRunAfterGoAtTheFeedRate) {
    ASSERT_EQ(pci_->SetFeedrate(0, 5.0f), kOk);
    ASSERT_EQ(pci_->SetMoveBufferID(0, 7), kOk);
    const int16_t axes[2] = {0, 1};
    const float targets[2] = {3.0f, 4.0f};
    ASSERT_EQ(pci_->MoveVector(2, axes, targets), kOk);  // 5 units long: one second
    ASSERT_EQ(pci_->SetMoveBufferID(0, 8), kOk);
    ASSERT_EQ(pci_->MoveRelative(0, -3.0f), kOk);
    clock_.advance(500);
    EXPECT_EQ(position(0), 0.0);  // nothing moves before Go
    EXPECT_EQ(move_id(0), 7);
    ASSERT_EQ(pci_->Go(1, axes), kOk);
    clock_.advance(500);
    EXPECT_NEAR(position(0), 1.5, 1e-4);
    EXPECT_NEAR(position(1), 2.0, 1e-4);
    int32_t bits = 0;
    EXPECT_EQ(pci_->GetVelocity(1, &bits), kOk);
    EXPECT_NEAR(bits_float(static_cast<uint32_t>(bits)), 4.0, 1e-4);
    int16_t completion = -1;
    EXPECT_EQ(pci_->GetParam275(0, &completion), kOk);
    EXPECT_EQ(completion & 0x8, 0);
    clock_.advance(700);  // first move done, second 0.2 s in
    EXPECT_EQ(move_id(0), 8);
    EXPECT_NEAR(position(0), 2.0, 1e-4);
    clock_.advance(1000);
    EXPECT_EQ(move_id(0), 0);
    EXPECT_NEAR(position(0), 0.0, 1e-4);
    EXPECT_EQ(pci_->GetParam275(0, &completion), kOk);
    EXPECT_EQ(completion & 0x8, 0x8);
}

// Each buffered move keeps the feed set before it was queued, as the card's
// move buffer does; the feed set for the next move changes neither the one
// waiting nor the one running, and the card's record shows both.
TEST_F(CardOnTheClock, EachBufferedMoveRunsAtTheFeedSetBeforeIt) {
    const int16_t axes[1] = {0};
    ASSERT_EQ(pci_->SetFeedrate(0, 1.0f), kOk);
    ASSERT_EQ(pci_->SetMoveBufferID(0, 1), kOk);
    ASSERT_EQ(pci_->MoveRelative(0, 1.0f), kOk);
    ASSERT_EQ(pci_->Go(1, axes), kOk);
    clock_.advance(500);
    ASSERT_EQ(pci_->SetFeedrate(0, 4.0f), kOk);
    ASSERT_EQ(pci_->SetMoveBufferID(0, 2), kOk);
    ASSERT_EQ(pci_->MoveRelative(0, 2.0f), kOk);
    ASSERT_EQ(pci_->Go(1, axes), kOk);
    clock_.advance(250);
    EXPECT_NEAR(position(0), 0.75, 1e-4);  // still at 1 unit per second
    clock_.advance(750);                   // 0.25 s to the end of the first, then 0.5 s at 4
    EXPECT_NEAR(position(0), 3.0, 1e-4);
    const std::vector<MoveRun> runs = bench_.card().moves_run();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].id, 1);
    EXPECT_DOUBLE_EQ(runs[0].speed, 1.0);
    EXPECT_EQ(runs[1].id, 2);
    EXPECT_DOUBLE_EQ(runs[1].speed, 4.0);
    EXPECT_EQ(bench_.card().control("moves"), "move 1 feed 60 override 100\nmove 2 feed 240 override 100\n");
}

TEST_F(CardOnTheClock, ArcFollowsItsCircle) {
    ASSERT_EQ(pci_->SetPosition(0, static_cast<int32_t>(float_bits(10.0f))), kOk);
    ASSERT_EQ(pci_->SetFeedrate(0, 3.14159265f), kOk);
    ASSERT_EQ(pci_->MoveArc(0, 1, 0.0f, 0.0f, 90.0f), kOk);  // quarter circle of radius 10
    const int16_t axes[1] = {0};
    ASSERT_EQ(pci_->Go(1, axes), kOk);
    clock_.advance(2500);
    EXPECT_NEAR(position(0), 10.0 * std::cos(3.14159265 / 4), 1e-3);
    EXPECT_NEAR(position(1), 10.0 * std::sin(3.14159265 / 4), 1e-3);
    clock_.advance(2600);
    EXPECT_NEAR(position(0), 0.0, 1e-3);
    EXPECT_NEAR(position(1), 10.0, 1e-3);
}

TEST_F(CardOnTheClock, BufferFullAndCancel) {
    for (int i = 0; i < 16; ++i) ASSERT_EQ(pci_->MoveRelative(2, 1.0f), kOk);
    platform::ManualClock quick(clock_.now_ms());  // lets the retries time out at once
    platform::ScopedClock fast(quick);
    EXPECT_EQ(pci_->MoveRelative(2, 1.0f), kTimeout);
    EXPECT_EQ(pci_->CancelAll(), kOk);
    EXPECT_EQ(pci_->MoveRelative(2, 1.0f), kOk);
}

TEST_F(CardOnTheClock, InputsOutputsAdcAndCanNodes) {
    bench_.card().control("input 5 1");
    bench_.card().control("adc 2 1234");
    ASSERT_EQ(pci_->SetDigitalOutput(3, 1), kOk);
    ASSERT_EQ(pci_->SetDriveEnable(0, 1), kOk);
    uint32_t word = 0;
    for (int i = 0; i < 200; ++i) {  // published on the card's next service pass
        ASSERT_EQ(pci_->ReadDpr(kDprOutputs, &word), kOk);
        if (word == 0x1008u) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(word, 0x1008u);
    ASSERT_EQ(pci_->ReadDpr(kDprInputs, &word), kOk);
    EXPECT_EQ(word, 0x20u);
    ASSERT_EQ(pci_->ReadDpr(kDprAdc + 2, &word), kOk);
    EXPECT_EQ(word, 1234u);

    int32_t inputs = 0;
    EXPECT_EQ(pci_->ReadCanInputs(2, 4, &inputs), kNoCanNode);
    ASSERT_EQ(pci_->SetCanNodeType(2, 4, 1), kOk);
    bench_.card().control("can-input 4 77");
    EXPECT_EQ(pci_->ReadCanInputs(2, 4, &inputs), kOk);
    EXPECT_EQ(inputs, 77);
    EXPECT_EQ(pci_->WriteCanOutputs(2, 4, 0, 0x55), kOk);
    EXPECT_EQ(pci_->ReadCanOutputs(2, 4, &inputs), kOk);
    EXPECT_EQ(inputs, 0x55);
}

TEST_F(CardOnTheClock, AxisErrorsInTheSystemBlock) {
    bench_.card().control("axis-error 1 32");
    int32_t block[26] = {};
    ASSERT_EQ(pci_->ReadSystemBlock(block), kOk);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[3], 32);
    int32_t error = 0;
    EXPECT_EQ(pci_->GetAxisError(1, &error), kOk);
    EXPECT_EQ(error, 32);
    const int32_t zero[26] = {};
    ASSERT_EQ(pci_->WriteSystemBlock(zero), kOk);
    ASSERT_EQ(pci_->ReadSystemBlock(block), kOk);
    EXPECT_EQ(block[0], 0);
}

TEST_F(CardOnTheClock, ResidentProgramLatchesThePosition) {
    ASSERT_EQ(
        pci_->DownloadProgram(bench_.write_text("probe.mnt", "LOOP\nENDL\n"), 1, nullptr, nullptr, nullptr, nullptr),
        kOk);
    ASSERT_EQ(pci_->RunProgram(1000), kOk);
    ASSERT_EQ(pci_->SetPosition(2, static_cast<int32_t>(float_bits(-1.25f))), kOk);
    ASSERT_EQ(pci_->SetLatchInput(2, 9), kOk);
    ASSERT_EQ(pci_->SetLatchMode(2, 3), kOk);
    // The console takes "RUN" on its next pass.
    EXPECT_TRUE(platform::testing::eventually([&] {
        int16_t running = 0;
        pci_->IsProgramRunning(&running);
        return running != 0;
    }));
    bench_.card().control("input 9 1");
    float flag = 0.0f, value = 0.0f;
    platform::testing::eventually([&] { return pci_->ReadSharedValue(1, &flag) != kOk || flag != 0.0f; });
    ASSERT_EQ(pci_->ReadSharedValue(1, &flag), kOk);
    EXPECT_EQ(flag, 1.0f);
    ASSERT_EQ(pci_->ReadSharedValue(2 + 2, &value), kOk);
    EXPECT_EQ(value, -1.25f);
}

// A home search runs at the home speed toward the axis' switch and stands
// on it; an axis without a switch is done at once.
TEST_F(CardOnTheClock, HomeSearchRunsToTheSwitchAtTheHomeSpeed) {
    ASSERT_EQ(pci_->SetPosition(2, static_cast<int32_t>(float_bits(-1.5f))), kOk);
    EXPECT_EQ(bench_.card().control("home-switch 2 0.5"), "ok\n");
    EXPECT_EQ(bench_.card().control("home-switch 1 none"), "ok\n");
    ASSERT_EQ(pci_->SetParam191(2, 1.0f), kOk);  // one unit per second
    ASSERT_EQ(pci_->SetParam184(2, 3), kOk);
    ASSERT_EQ(pci_->SetParam184(1, 3), kOk);
    int32_t idle = 0;
    ASSERT_EQ(pci_->GetIdle(1, &idle), kOk);
    EXPECT_TRUE(idle);
    clock_.advance(1000);
    EXPECT_NEAR(position(2), -0.5, 1e-4);
    ASSERT_EQ(pci_->GetIdle(2, &idle), kOk);
    EXPECT_FALSE(idle);
    clock_.advance(1500);
    EXPECT_NEAR(position(2), 0.5, 1e-4);
    ASSERT_EQ(pci_->GetIdle(2, &idle), kOk);
    EXPECT_TRUE(idle);
    // A new count keeps the switch where it is on the machine.
    ASSERT_EQ(pci_->SetPosition(2, 0), kOk);
    ASSERT_EQ(pci_->SetParam184(2, 3), kOk);
    clock_.advance(100);
    EXPECT_NEAR(position(2), 0.0, 1e-4);
}

// The probe input turns on at the surface; an armed latch captures the
// surface's height exactly and stops the move there.
TEST_F(CardOnTheClock, ProbeSurfaceTurnsTheInputOnAndFiresTheLatch) {
    ASSERT_EQ(
        pci_->DownloadProgram(bench_.write_text("probe.mnt", "LOOP\nENDL\n"), 1, nullptr, nullptr, nullptr, nullptr),
        kOk);
    ASSERT_EQ(pci_->RunProgram(1000), kOk);
    for (int i = 0; i < 2000; ++i) {  // the console takes "RUN" on one of its passes
        int16_t running = 0;
        pci_->IsProgramRunning(&running);
        if (running) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(bench_.card().control("probe-surface 2 -0.75 9"), "ok\n");
    ASSERT_EQ(pci_->SetLatchInput(2, 9), kOk);
    ASSERT_EQ(pci_->SetLatchMode(2, 3), kOk);
    ASSERT_EQ(pci_->SetFeedrate(2, 1.0f), kOk);
    ASSERT_EQ(pci_->SetMoveBufferID(2, 1), kOk);
    ASSERT_EQ(pci_->MoveRelative(2, -1.0f), kOk);
    const int16_t axes[1] = {2};
    ASSERT_EQ(pci_->Go(1, axes), kOk);
    clock_.advance(500);
    EXPECT_EQ(bench_.card().control("dump").find("inputs 0x200"), std::string::npos);
    clock_.advance(600);
    EXPECT_NEAR(position(2), -0.75, 1e-4);
    EXPECT_NE(bench_.card().control("dump").find("inputs 0x200 "), std::string::npos);
    float flag = 0.0f, value = 0.0f;
    ASSERT_EQ(pci_->ReadSharedValue(1, &flag), kOk);
    EXPECT_EQ(flag, 1.0f);
    ASSERT_EQ(pci_->ReadSharedValue(2 + 2, &value), kOk);
    EXPECT_EQ(value, -0.75f);
    EXPECT_NE(bench_.card().control("probe-surface 2 x"), "ok\n");
}

TEST_F(CardOnTheClock, UnknownCommandIsALoggedCardError) {
    EXPECT_EQ(pci_->SendQ(7), kUnknownCommand);
    EXPECT_NE(bench_.card().control("errors").find("unknown command 7 "), std::string::npos);
}

}  // namespace
}  // namespace nmcard

namespace nmcard {
namespace {

TEST(CardEvents, HandlerRunsOnItsOwnThreadBetweenBeginAndEnd) {
    testing::RunningCard bench;
    ASSERT_TRUE(bench.started());
    nextmove::CNextMovePCI1 pci(0, 0);
    ASSERT_EQ(pci.DownloadFirmware(bench.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), nextmove::kOk);
    std::atomic<int32_t> seen{0};
    std::atomic<int> calls{0};
    auto handler = [&](nextmove::CController&, int32_t word1, int32_t) {
        seen = word1;
        ++calls;
    };
    ASSERT_EQ(pci.SetEventHandler(6, handler), nextmove::kOk);
    EXPECT_EQ(bench.card().last_request().code, 417);  // the kind's enable command
    EXPECT_EQ(pci.SetEventHandler(6, handler), nextmove::kHandlerInstalled);
    EXPECT_EQ(pci.SetEventHandler(8, handler), nextmove::kBadEventKind);
    EXPECT_EQ(bench.card().control("event 6 11 22"), "ok\n");
    EXPECT_TRUE(platform::testing::eventually([&] { return calls != 0; }));
    EXPECT_EQ(seen, 11);
    EXPECT_TRUE(platform::testing::eventually([&] { return bench.card().last_request().code == 520; }));
    EXPECT_EQ(bench.card().last_request().transmit, std::vector<uint32_t>{64});
    EXPECT_EQ(pci.SetEventHandler(6, nullptr), nextmove::kOk);
    EXPECT_NE(bench.card().control("event 6 1 2"), "ok\n");  // no handler any more
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace nmcard

namespace nmcard {
namespace {

// A second card on the device of a running one refuses to start and leaves
// the first card's endpoints alone.
TEST(CardEndpoints, SecondCardOnTheSameDeviceRefusesToStart) {
    testing::RunningCard first;
    ASSERT_TRUE(first.started());
    NextMoveCard second(CardOptions{true, 0});
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error().find("already runs"), std::string::npos) << second.error();
    second.stop();
    nextmove::CNextMovePCI1 pci(0, 0);
    EXPECT_EQ(pci.DownloadFirmware(first.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), nextmove::kOk);
}

#ifdef NMCARD_PATH
// The program: without commands it will not start beside a running card;
// with --control it gives them to the running card and ends.
TEST(CardEndpoints, NmcardGivesItsCommandsToTheRunningCard) {
    testing::RunningCard running;
    ASSERT_TRUE(running.started());
    const auto second =
        platform::test::run_tool(NMCARD_PATH, "", {.seconds = 20, .environment = {}, .keepErrors = true});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("already runs"), std::string::npos) << second.err;
    const auto control =
        platform::test::run_tool(NMCARD_PATH, "--control 'probe-surface 2 0.5 14' --control 'input 5 1'",
                                 {.seconds = 20, .environment = {}, .keepErrors = true});
    EXPECT_EQ(control.status, 0) << control.err;
    const std::string dump = running.card().control("dump");
    EXPECT_NE(dump.find("inputs 0x4020 "), std::string::npos)
        << dump;  // input 5, and the probe (14) on the surface above it
    const auto bad = platform::test::run_tool(NMCARD_PATH, "--control 'no-such-command'",
                                              {.seconds = 20, .environment = {}, .keepErrors = true});
    EXPECT_EQ(bad.status, 2);
}
#endif

}  // namespace
}  // namespace nmcard
