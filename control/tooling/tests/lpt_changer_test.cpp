// The parallel-port changer speaking the box protocol to the simulated box.
#include <gtest/gtest.h>

#include "control/tooling/atc4_station_lpt.h"
#include "control/tooling/lpt_port.h"
#include "control/tooling/tests/atc_kind_fixture.h"
#include "control/tooling/tests/atc_test_support.h"
#include "hwsim/lptbox/lpt_box.h"

namespace {

// The box behind the port layer.
class BoxDevice : public LptDevice {
public:
    explicit BoxDevice(hwsim::LptBox& box) : box_(box) {}
    bool Open() override { return true; }
    void WriteData(uint8_t v) override { box_.WriteData(v); }
    void WriteControl(uint8_t v) override { box_.WriteControl(v); }
    uint8_t ReadStatus() override { return box_.ReadStatus(); }
    uint8_t ReadData() override { return box_.ReadData(); }
    uint8_t ReadControl() override { return box_.ReadControl(); }

private:
    hwsim::LptBox& box_;
};

class LptChanger : public atc_test::ChangerFixture {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        lpt_set_device_factory([this](int) { return std::make_unique<BoxDevice>(box); });
        atc_operator().statusText = [this](const std::string& text) { statusTexts.push_back(text); };
        StartMill("Capabilities=67\nEnableATC=1\nATCType=4StationLPT\nATCPort=1\n");
        lpt = dynamic_cast<CAtc4StationLPT*>(ctx->toolChanger);
        ASSERT_NE(lpt, nullptr);
        rack = lpt;
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
    }
    void TearDown() override {
        ChangerFixture::TearDown();
        lpt_close(1);
        lpt_set_device_factory(nullptr);
    }
    hwsim::LptBox box{6};
    hwsim::LptBox stuck{1000};  // never unlocks within MaxUnlockAttempts
    CAtc4StationLPT* lpt = nullptr;
    std::vector<std::string> statusTexts;
};

TEST_F(LptChanger, OpeningUnlocksTheBoxTwiceAndCountsTheClocks) {
    EXPECT_TRUE(lpt->active);
    EXPECT_FALSE(box.Locked());
    // After the reset the first clock (data 15 once more) still counts as the
    // reset's, so the second unlock takes one clock more.
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Unlocked in 6 clocks", "Unlocked in 7 clocks"}));
}

TEST_F(LptChanger, OutputsReachTheBoxAndInputsReadBack) {
    EXPECT_EQ(lpt->SetStationUp(2, 1), 1);
    EXPECT_TRUE(box.Output(CAtc4StationLPT::OUT_STATION_UP + 2));
    EXPECT_EQ(lpt->IsStationUp(2), 1);
    EXPECT_EQ(lpt->SetDrawbar(1), 1);
    EXPECT_EQ(lpt->GetColletState(), COLLET_OPEN_OR_UNKNOWN);
    EXPECT_EQ(lpt->SetDrawbar(0), 1);
    EXPECT_EQ(lpt->GetColletState(), COLLET_HOLDING);
}

TEST_F(LptChanger, TheSecondInputOfAGroupReadsThroughTheInvertedLine) {
    box.SetInput(5, true);  // tool not in position: group 1, second line
    box.WriteData(1);
    EXPECT_EQ(box.ReadStatus() & 0x80, 0) << "the port shows the line inverted";
    EXPECT_EQ(lpt->ReadInput(5), 1);
    EXPECT_EQ(lpt->IsToolInPosition(), 0);
    box.SetInput(5, false);
    EXPECT_EQ(lpt->IsToolInPosition(), 1);
}

TEST_F(LptChanger, ABoxThatResetIsReopenedAtRunStart) {
    box.PowerCycle();
    ASSERT_TRUE(box.Locked());
    EXPECT_EQ(lpt->CheckInterface(), 1);
    EXPECT_FALSE(box.Locked());
}

TEST_F(LptChanger, AMuteBoxIsReportedAndRefused) {
    lpt_close(1);
    lpt_set_device_factory([this](int) { return std::make_unique<BoxDevice>(stuck); });
    ASSERT_EQ(lpt_open(1), 1);
    EXPECT_EQ(lpt->CheckInterface(), 0);
    EXPECT_TRUE(stuck.Locked());
}

TEST_F(LptChanger, AToolNotInPositionStopsTheChange) {
    for (int i = 0; i < 4; ++i) rack->SetStationTool(i, i + 1);
    rack->SetCurrentStation(0);
    ctx->currentTool = 1;
    rack->SetConfigVerified(1);
    box.SetInput(5, true);
    EXPECT_EQ(Change({"M6T2"}), STOP_TOOL_NOT_IN_POSITION);
}

// A port that cannot be had: the device file is missing or not ours.
class RefusingPort : public LptDevice {
public:
    explicit RefusingPort(std::string why) : why_(std::move(why)) {}
    bool Open() override { return false; }
    std::string Failure() const override { return why_; }
    void WriteData(uint8_t) override {}
    void WriteControl(uint8_t) override {}
    uint8_t ReadStatus() override { return 0; }
    uint8_t ReadData() override { return 0; }
    uint8_t ReadControl() override { return 0; }

private:
    std::string why_;
};

class LptChangerWithoutPort : public atc_test::KindFixture {
protected:
    void TearDown() override {
        KindFixture::TearDown();
        lpt_set_device_factory(nullptr);
    }
    bool Saw(const std::string& part) const {
        for (const std::string& t : presenter.texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

// The run is refused naming the port's device and how to get it, not with
// the lowered-stations text a port of zeros would give.
TEST_F(LptChangerWithoutPort, AnInaccessibleDeviceIsNamedWithTheReason) {
    lpt_set_device_factory([](int) { return std::make_unique<RefusingPort>("Permission denied"); });
    StartKind("4StationLPT", atc_test::kTaughtAtcCfg);
    ASSERT_NE(dynamic_cast<CAtc4StationLPT*>(changer), nullptr);
    EXPECT_EQ(changer->CheckReadyToRun(), 0);
    EXPECT_TRUE(Saw("parallel port /dev/parport0 could not be opened: Permission denied"));
    EXPECT_TRUE(Saw("modprobe ppdev"));
    EXPECT_FALSE(Saw("All Tool Stations must first be lowered"));
}

TEST_F(LptChangerWithoutPort, AMissingDeviceIsNamed) {
    lpt_set_device_factory([](int) { return std::unique_ptr<LptDevice>(); });
    StartKind("4StationLPT", atc_test::kTaughtAtcCfg);
    EXPECT_EQ(changer->CheckReadyToRun(), 0);
    EXPECT_TRUE(Saw("parallel port /dev/parport0 could not be opened: no such port"));
    EXPECT_FALSE(Saw("All Tool Stations must first be lowered"));
}

// "simulated" as the port's device: the box simulated in the program, as the
// sample machine uses it. It unlocks, moves and keeps its state across a
// close and reopen of the port.
TEST_F(LptChangerWithoutPort, TheSimulatedBoxStandsBehindASimulatedPort) {
    folder.write("ATC.CFG", atc_test::kTaughtAtcCfg);
    std::string config = exec_test::kMill;
    config.insert(config.find('\n') + 1, "Capabilities=67\nEnableATC=1\nATCType=4StationLPT\nATCPort=1\n");
    Start(config + "\n[ParallelPorts]\nPort1=simulated\n");
    auto* lpt = dynamic_cast<CAtc4StationLPT*>(ctx->toolChanger);
    ASSERT_NE(lpt, nullptr);
    ctl_set_run_flags(ctx, RUN_HOMED, 1);
    ASSERT_TRUE(lpt_is_open(1));
    EXPECT_EQ(lpt->IsLocked(), 0);
    EXPECT_EQ(lpt->CheckSafeState(), 0);
    EXPECT_TRUE(presenter.texts.empty()) << presenter.texts.front();
    EXPECT_EQ(lpt->SetStationUp(1, 1), 1);
    EXPECT_EQ(lpt->IsStationUp(1), 1);
    EXPECT_EQ(lpt->ClosePort(), 1);
    EXPECT_EQ(lpt->OpenPort(1), 1);
    EXPECT_EQ(lpt->IsStationUp(1), 1) << "the box kept its station up";
    EXPECT_EQ(lpt->SetStationUp(1, 0), 1);
    lpt->ClosePort();
}

}  // namespace
