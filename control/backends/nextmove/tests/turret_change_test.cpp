// M6 on the sample NextMove mill with a serial turret: the simulated card
// moves the axes and the turret spindle, the simulated turret board at the
// end of a pseudo-terminal carries out the turret steps, and the status
// worker's "ready" ends each wait for the tool changer.
#include <filesystem>
#include <fstream>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/tooling/atc_xt.h"
#include "hwsim/turret/turret_board.h"
#include "platform/testing/run_command.h"

namespace nextmove::testing {
namespace {

std::string turret_cfg() {
    std::string text =
        "Settings for Automatic Tool Changer\n{\nX:\t\t\t0\nY:\t\t\t0\nZ:\t\t\t-1\n"
        "KP:\t\t\t1\nKI:\t\t\t1\nKD:\t\t\t1\nIL:\t\t\t1\nVEL:\t\t\t1\nACC:\t\t\t1\n"
        "OriginOffset:\t\t0\nFlags:\t\t\t16384\n";
    for (int i = 1; i <= 20; ++i) text += "StnOff" + std::to_string(i) + ":\t\t0\n";
    return text + "DZ:\t\t\t\t0.5\n}";
}

class NmTurret : public NmRun {
protected:
    void StartTurret() {
        ASSERT_TRUE(board.Start());
        board.SetConfigWord(0x40);
        board.SetMoveTimeMs(40);
        const auto folder = card_.folder() / "machine";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Turret.CFG") << turret_cfg();
        Start(
            "[Settings]\nCapabilities=67\nEnableATC=1\nATCType=20StationTurret\nATCConfigFile=Turret.CFG\n"
            "[Spindle]\nTechnology=1\n[XTSettings]\nATCPort=3\n[SerialPorts]\nCOM3=" +
            board.DevicePath() + "\n");
        turret = dynamic_cast<CAtcXT*>(ctx_->toolChanger);
        ASSERT_NE(turret, nullptr);
        ASSERT_TRUE(turret->active);
        // The ready check reads the status the worker polls.
        for (int i = 0; i < 300 && turret->statusWord.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(turret->statusWord.load(), 0u);
    }
    // The board's tool-change commands, in order.
    std::vector<int> ChangeCommands() const {
        std::vector<int> codes;
        for (const auto& c : board.Commands()) {
            if (c.code < 14 || c.code == 39 || (c.code > 19 && c.code < 25) || (c.code > 29 && c.code != 40)) continue;
            codes.push_back(c.args.empty() ? c.code : c.code * 100 + c.args[0]);
        }
        return codes;
    }

    hwsim::TurretBoard board;
    CAtcXT* turret = nullptr;
};

TEST_F(NmTurret, M6LoadsTheEmptySpindleThenChangesThroughTheBoard) {
    StartTurret();
    board.ClearCommands();
    const RunOutcome outcome = Run("G90 G20\nT1 M6\nT2 M6\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << int(outcome.stopCode) << " " << outcome.text;
    // T1: to station 1 (26), push the tool up (28), clamp (18), changer in
    // (14), fork down (29); T2: unload into station 1 (25, 27, 40, 14), then
    // the same load from station 2.
    EXPECT_EQ(ChangeCommands(), (std::vector<int>{2601, 28, 18, 14, 29, 2501, 27, 40, 14, 2602, 28, 18, 14, 29}));
    EXPECT_TRUE(SawStatus("Waiting for Tool Changer..."));
    // The sample's card has no tool-detect switch: the board's spindle
    // sensor answers each load's collet check.
    EXPECT_FALSE(SawStatus("Tool not detected"));
    EXPECT_EQ(pauses_, 1) << "only the place prompt paused the run";
    EXPECT_EQ(turret->GetColletState(), COLLET_HOLDING) << "T2 is held";
    board.ClearCommands();
    const RunOutcome unload = Run("G90 G20\nT0 M6\nM2\n");
    EXPECT_EQ(unload.stopCode, STOP_NORMAL) << int(unload.stopCode) << " " << unload.text;
    EXPECT_TRUE(platform::testing::eventually([&] { return !nm_device(ctx_)->IsStatusBitSet(111); }))
        << "T2 put back: the spindle is empty";
}

TEST_F(NmTurret, HomingSetsTheCarouselsHomeFirstAndWaitsForTheBoardAtTheEnd) {
    StartTurret();
    board.ClearCommands();
    std::vector<std::string> order;
    onStatus = [&](const std::string& text) {
        if (text.find("Reference Position") != std::string::npos || text.find("Tool Changer") != std::string::npos)
            order.push_back(text);
    };
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    ASSERT_FALSE(board.Commands().empty());
    EXPECT_EQ(board.Commands().front().code, 22);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "Waiting for Tool Changer...");
}

TEST_F(NmTurret, ABoardThatRefusesATurretStepEndsTheRunWithTheChangersError) {
    StartTurret();
    board.RejectFrames(-1);
    const RunOutcome outcome = Run("G90 G20\nT1 M6\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_ATC_ERROR) << int(outcome.stopCode) << " " << outcome.text;
    EXPECT_GE(board.Resyncs(), 3) << "each refused step is tried three times";
}

}  // namespace
}  // namespace nextmove::testing

#if defined(NCRUN_PATH)
namespace nextmove::testing {
namespace {

// The sample turret machine as ncrun runs it, its board's device named in
// a Machine.ini layer over a copy of the sample.
TEST(NcrunTurret, TheSampleTurretMillChangesToolsThroughNcrun) {
    nmcard::testing::RunningCard card;
    ASSERT_TRUE(card.started());
    hwsim::TurretBoard board;
    ASSERT_TRUE(board.Start());
    board.SetConfigWord(0x40);
    board.SetMoveTimeMs(40);
    namespace fs = std::filesystem;
    const fs::path folder = card.folder() / "turret-mill";
    fs::copy(fs::path(SOURCE_DIR) / "data/+NMMill3/#NM0002", folder, fs::copy_options::recursive);
    std::ofstream(folder / "Machine.ini") << "[SerialPorts]\nCOM3=" << board.DevicePath() << "\n";
    const auto program = card.write_text("m6.nc", "G90 G20\nT1 M6\nT2 M6\nM2\n");
    const auto run =
        platform::test::run_command("timeout 120 " + platform::test::shell_quoted(NCRUN_PATH) + " --config " +
                                    platform::test::shell_quoted(folder.string()) + " --controller " +
                                    platform::test::shell_quoted(program.string()) + " 2>&1");
    const std::string& out = run.output;
    EXPECT_EQ(run.status, 0) << out;
    EXPECT_NE(out.find("Normal Program Stop"), std::string::npos) << out;
    int loads = 0;
    for (const auto& c : board.Commands()) loads += c.code == 28;
    EXPECT_EQ(loads, 2) << out;
    EXPECT_EQ(out.find("Tool not detected"), std::string::npos) << out;
}

}  // namespace
}  // namespace nextmove::testing
#endif
