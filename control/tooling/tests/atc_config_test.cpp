// ATC.CFG read and written byte for byte, and each of its faults.
#include <gtest/gtest.h>

#include "control/kernel/machine/changer_view.h"
#include "control/services/common/message_box.h"
#include "control/tooling/tests/atc_test_support.h"

namespace {

using atc_test::ChangerFixture;

// Stands in for the operator: it keeps each message text in order and answers at once, so no test
// waits at a dialog.
class RecordingPresenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned type, unsigned) override {
        texts.push_back(text);
        // The low four bits of the type select the button set. Yes/no questions get the preset
        // answer, No unless a test changes it; other boxes get OK.
        return (type & 0xf) == shell::MB_YESNO ? answer : shell::IDOK;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

class AtcConfig : public ChangerFixture {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        shell::set_message_presenter(&presenter);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so the global pointer to it is withdrawn
        // before the fixture goes.
        shell::set_message_presenter(nullptr);
        ChangerFixture::TearDown();
    }
    RecordingPresenter presenter;
};

TEST_F(AtcConfig, ReadsAndWritesTheFileByteForByte) {
    StartChanger();
    EXPECT_DOUBLE_EQ(rack->cfg.y[3], -4);
    EXPECT_EQ(rack->cfg.delayPressure, 100u) << "delays read with the base of their prefix";
    // Set by hand so that the last check shows that writing the file clears it.
    rack->dirty = 1;
    ASSERT_EQ(rack->SerializeConfig(1), 1);
    std::string expected = atc_test::kTaughtAtcCfg;
    // The one expected difference: the taught file gives a delay as 0x64, which is read as 6 x 16
    // + 4 = 100 and written back in decimal.
    expected.replace(expected.find("0x64"), 4, "100");
    EXPECT_EQ(folder.read("ATC.CFG"), expected);
    EXPECT_EQ(rack->dirty, 0);
}

struct BadFile {
    const char* name;
    std::string text;  // empty: no file at all
    std::vector<std::string> messages;
};

class AtcConfigFaults : public AtcConfig, public ::testing::WithParamInterface<BadFile> {};

TEST_P(AtcConfigFaults, TheChangerStaysInactiveWithItsMessages) {
    // Clears away any file already in the folder; the case with empty text depends on there being
    // none when the mill starts.
    std::filesystem::remove(folder.path() / "ATC.CFG");
    if (!GetParam().text.empty()) folder.write("ATC.CFG", GetParam().text);
    StartMill("Capabilities=67\nEnableATC=1\nATCType=4Station\n");
    EXPECT_FALSE(ctx->toolChanger->active);
    // Compares the whole list, so a missing, additional or reordered message fails the test too.
    EXPECT_EQ(presenter.texts, GetParam().messages);
}

// Each case breaks the file in one way: no brace at all, the taught text short of its last
// character, or no file. The name of the case becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Files, AtcConfigFaults,
    ::testing::Values(
        BadFile{"NoOpeningBrace", "Settings for Automatic Tool Changer\n", {"ATC Not Enabled"}},
        BadFile{"NoClosingBrace",
                std::string(atc_test::kTaughtAtcCfg).substr(0, std::string(atc_test::kTaughtAtcCfg).size() - 1),
                {"ATC.CFG File is not valid.~Please restore from original.", "ATC Not Enabled"}},
        BadFile{"Missing", "", {"Unable to open ATC Setup file!", "ATC Not Enabled"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtcConfig, AStationNotTaughtAsksBeforeARun) {
    std::string text = atc_test::kTaughtAtcCfg;
    // The file counts stations from 1 and the code from 0, so Z[3] belongs to station 2, the one
    // asked about below. The 10 characters replaced are the label, three tabs and "-3"; a depth of
    // 0 makes the station count as not taught.
    text.replace(text.find("Z[3]:\t\t\t-3"), 10, "Z[3]:\t\t\t0");
    folder.write("ATC.CFG", text);
    StartChanger();
    rack->SetConfigVerified(1);
    EXPECT_EQ(rack->IsStationReady(2), 0);
    EXPECT_EQ(rack->CheckReadyToRun(), 0) << "No refuses the run";
    EXPECT_EQ(presenter.texts.back(),
              "One or more tool stations have not been taught.~Do you want to continue anyway?");
    // Only the answer changes between the two checks, so the operator's Yes alone lets the run go
    // ahead with the station still not taught.
    presenter.answer = shell::IDYES;
    EXPECT_EQ(rack->CheckReadyToRun(), 1);
}

// The refused call must leave x at its taught 8. Once the station is lowered, the same station
// accepts a position, and the file holds the new depth under Z[2] without the test asking for a
// save.
TEST_F(AtcConfig, TeachingARaisedStationIsRefusedAndChangesNothing) {
    StartChanger();
    rack->SetStationUp(1, 1);
    EXPECT_EQ(rack->SetStationPosition(1, 1, 2, 3), 0);
    EXPECT_EQ(presenter.texts.back(), "Station must be down when its offset is set.");
    EXPECT_DOUBLE_EQ(rack->cfg.x[1], 8);
    rack->SetStationUp(1, 0);
    ASSERT_EQ(rack->SetStationPosition(1, 1, 2, -2), 1);
    EXPECT_NE(folder.read("ATC.CFG").find("Z[2]:\t\t\t-2\n"), std::string::npos);
}

// What the 3D machine hears of the changer.
struct HeardChanges : ChangerView {
    void StationToolChanged(int station, int tool) override {
        calls.push_back("tool " + std::to_string(station) + " " + std::to_string(tool));
    }
    void CurrentStationChanged(int station) override { calls.push_back("station " + std::to_string(station)); }
    int CarouselPosition() const override { return -1; }
    void ShowCarousel(int) override {}
    void MechanicsMoved(int what, int on) override {
        calls.push_back("moved " + std::to_string(what) + " " + std::to_string(on));
    }
    std::vector<std::string> calls;
};

// A station's tool, the station at the spindle and a station's lift reach
// the 3D machine as they happen.
TEST_F(AtcConfig, TheThreeDMachineHearsOfEveryStationChange) {
    StartChanger();
    HeardChanges heard;
    set_changer_view(&heard);
    rack->SetStationTool(2, 5);
    rack->SetCurrentStation(2);
    rack->SetStationUp(1, 1);
    // The view is taken out before the last tool change, so tool 1 at station 3 must not appear in
    // the list. This also keeps the global pointer from outliving the local object.
    set_changer_view(nullptr);
    rack->SetStationTool(3, 1);
    // The lift of station 1 arrives as mechanics 0 with state 0, not as the numbers passed to
    // SetStationUp.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"tool 2 5", "station 2", "moved 0 0"}));
}

// This kind has no stations and counts as a manual change, yet it can still refuse a run: output
// 100 on gives 0, and switching it off gives 1 again.
TEST_F(ChangerFixture, TheDrawbarKindRefusesARunWithTheDrawbarOpen) {
    folder.write("ATC.CFG", "[Settings]\nAir Blast Delay=450\n");
    StartMill("Capabilities=67\nEnableATC=1\nATCType=ManualDrawbar\n");
    CATC* changer = ctx->toolChanger;
    ASSERT_TRUE(changer->active);
    EXPECT_EQ(changer->stationCount, 0);
    EXPECT_TRUE(changer->manualChange);
    ctx->outputs.Set(100, true);
    EXPECT_EQ(changer->CheckReadyToRun(), 0);
    ctx->outputs.Set(100, false);
    EXPECT_EQ(changer->CheckReadyToRun(), 1);
}

}  // namespace
