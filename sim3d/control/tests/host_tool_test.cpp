#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/tests/test_folder.h"
#include "platform/testing/test_locales.h"
#include "platform/testing/run_command.h"

namespace {

using platform::test::shell_quoted;

// The host tool's output for the given input lines, run as its own process.
std::string run_host(const std::string& input, const std::string& arguments = "", const std::string& environment = "") {
    const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host";
    const std::string command = "printf '" + input + "' | " + environment + " timeout 30 " +
                                shell_quoted(tool.string()) + " " + arguments + " 2>/dev/null";
    return platform::test::run_output(command);
}

TEST(Ko3DSimHost, HostsTheControlByClassIdAndPrintsWhatItGetsBack) {
    const std::string output = run_host("init 1 2\\nfoo\\nxy\\ncall GetNewIntID\\ncall EscapeAll 5\\n");
    EXPECT_EQ(output,
              "result: 1\n"
              "window: CellSimulation1\n"
              "reply: INPUT_DIGITAL 1 \n"  // switching to INIT state 1 reports the (undefined) inputs
              "reply: LINEMSG Cannot process: FOO\n"
              "result: 1\n"
              "error: EscapeAll failed (0x8002000e)\n");
}

TEST(Ko3DSimHost, PrintsTheControlsMessageBoxes) {
    const std::string output = run_host("call Load3DFile " + std::string(300, 'x') + "\\n");
    EXPECT_NE(output.find("box: Ko3DSim: Error: The file name is too long: xxx"), std::string::npos) << output;
    EXPECT_NE(output.find("\nresult: 0\n"), std::string::npos) << output;
}

TEST(Ko3DSimHost, CreatesNamesAndColoursCatalogueObjects) {
    const std::string output = run_host(
        "call CreateAtLocation \"BOX Crate 5 scale=0.1,0.1,0.1\" 0.5 0 0 1\\n"
        "call CreateAtLocation \"ANALOGREP Box 6\" 0 0 0 0\\n"
        "call GetNewName \"Crate\"\\n"
        "call SetObjectName 5 \"Box\"\\n"
        "call SetExternalID 5 7\\n"
        "call SetObjectColor 5 255\\n"
        "call CreateOnNextClick \"table T 9\"\\n",
        "--mode 2");
    EXPECT_EQ(output,
              "result: 1\n"
              "window: Kelvast1\n"
              "result: 1\n"
              "result: 1\n"
              "result: Crate1\n"
              "box: Ko3DSim: Error: The name Box already exist. Cannot rename object Crate.\n"
              "result: 0\n"
              "result: 1\n"
              "result: 1\n"
              "box: Ko3DSim: Error: The type table is not defined.  Cannot create on next click.\n"
              "result: 0\n"
              "message: 0x8000 wParam 0 lParam 5\n"
              "message: 0x8000 wParam 0 lParam 6\n");
}

// The sample cell copied where the test may write, opened in its kind's mode,
// by a user of the given locale.
void open_move_and_save_the_sample_cell(const std::string& environment) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ko3d_host_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cell = folder / "SampleCell.3DC";
    std::filesystem::copy_file(KO3D_SAMPLE_DIR "/SampleCell.3DC", cell,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string output = run_host(
        "call SetObjectPosition 7 -1 0 0.5 0\\n"
        "call SetFloorSize 5 3\\n"
        "call Save3DFile \"\"\\n"
        "call IsDemoRun\\n",
        shell_quoted(cell.string()), environment);
    EXPECT_EQ(output.rfind("reply: LINEMSG LoadingFrom\nresult: 1\nwindow: CellSimulation1\n", 0), 0u) << output;
    EXPECT_EQ(output.find("box:"), std::string::npos) << output;
    EXPECT_NE(output.find("message: 0x8000 wParam 0 lParam 9\n"), std::string::npos) << output;
    std::ifstream in(cell);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(saved.find("Count=9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FloorSize=5.00 3.00"), std::string::npos) << saved;
    EXPECT_NE(saved.find("OB7=Mill1,1000VDR,7,0,1.000000,0.000000,0.500000,"), std::string::npos) << saved;

    const std::filesystem::path list = folder / "SampleObjects.3DO";
    std::filesystem::copy_file(KO3D_SAMPLE_DIR "/SampleObjects.3DO", list,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run_host("", shell_quoted(list.string()), environment).rfind("result: 1\nwindow: Kelvast1\n", 0), 0u);
    std::filesystem::remove_all(folder);
}

TEST(Ko3DSimHost, OpensTheSampleCellMovesAnObjectAndSavesTheScene) { open_move_and_save_the_sample_cell(""); }

// Scenes keep their points where the user's numbers have a comma.
TEST(Ko3DSimHost, ReadsAndSavesScenesAlikeUnderAForeignLocale) {
    if (!platform::test::has_foreign_locales()) GTEST_SKIP() << "the test locales could not be compiled here";
    open_move_and_save_the_sample_cell(platform::test::foreign_locale_environment());
}

// The robot cell and its script of JOINT and GRIPPER lines: the KO4 takes
// the box from the bench (closing to its 20 mm) and lets it go over the table.
TEST(Ko3DSimHost, RunsTheRobotCellsPickAndPlaceScript) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ko3d_host_robot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cell = folder / "RobotCell.3DC";
    std::filesystem::copy_file(KO3D_SAMPLE_DIR "/RobotCell.3DC", cell,
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(KO3D_SAMPLE_DIR "/RobotCell.txt");
    std::string script, line;
    while (std::getline(in, line)) script += line + "\\n";
    const std::string output = run_host(script, shell_quoted(cell.string()));
    const std::string grips =
        "reply: SETGRIPPER 1 69.999000 0 \nreply: SETGRIPPER 1 20.000000 0 \n"
        "reply: SETGRIPPER 1 69.999000 0 \n";
    EXPECT_NE(output.find(grips), std::string::npos) << output;
    EXPECT_EQ(output.find("IMPACT"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

// The feeder cell: the box standing in the feeder at loading is its stock;
// output 1 pushes a copy out, the KO4 takes it (20 mm) and sets it down,
// and the next push comes out once the exit is clear.
TEST(Ko3DSimHost, RunsTheFeederCellsPushPickAndPlaceScript) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ko3d_host_feeder_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cell = folder / "FeederCell.3DC";
    std::filesystem::copy_file(KO3D_SAMPLE_DIR "/FeederCell.3DC", cell,
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(KO3D_SAMPLE_DIR "/FeederCell.txt");
    std::string script, line;
    while (std::getline(in, line)) script += line + "\\n";
    const std::string output = run_host(script, shell_quoted(cell.string()));
    const std::string run =
        "reply: LINEMSG  \nreply: SETGRIPPER 1 69.999000 0 \nreply: SETGRIPPER 1 20.000000 0 \n"
        "reply: SETGRIPPER 1 69.999000 0 \nreply: LINEMSG  \n";
    EXPECT_NE(output.find(run), std::string::npos) << output;
    EXPECT_EQ(output.find("IMPACT"), std::string::npos) << output;
    EXPECT_EQ(output.find("CannotPlacePart"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

// The XYZ line and the joint echo exclude each other, whatever robot id
// the host names.
TEST(Ko3DSimHost, RobotDisplaysSwitchByAutomation) {
    const std::string output = run_host(
        "call ShowRobotXYZ 5 1\\ncall GetShowRobotXYZ 5\\ncall ShowRobotJoints 2 1\\ncall GetShowRobotXYZ 5\\n"
        "call GetShowRobotJoints 1\\ncall ShowRobotPath 3 1\\ncall GetShowRobotPath 1\\ncall ClearRobotPath 1\\n");
    EXPECT_EQ(output,
              "result: 1\nwindow: CellSimulation1\nresult: 1\nresult: 1\nresult: 1\nresult: 0\nresult: 1\n"
              "result: 1\nresult: 1\nresult: 1\n");
}

// The host tool's run in `folder`, what it says on both outputs, and its status.
platform::test::CommandRun run_host_in(const std::filesystem::path& folder, const std::string& input,
                                       const std::string& arguments) {
    const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host";
    return platform::test::run_command("cd " + shell_quoted(folder.string()) + " && printf '" + input +
                                       "' | timeout 30 " + shell_quoted(tool.string()) + " " + arguments + " 2>&1");
}

// A scene named on the command line is the user's: a bare name is found in
// the current folder (not the program's, which has no such cell), and the
// scene saves back there. One that cannot be opened ends the tool.
TEST(Ko3DSimHost, OpensASceneNamedBareFromTheCurrentFolder) {
    platform::test::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    std::filesystem::create_directories(folder / "Folder.3DC");
    std::filesystem::copy_file(KO3D_SAMPLE_DIR "/SampleCell.3DC", folder / "BareCell.3DC",
                               std::filesystem::copy_options::overwrite_existing);
    const auto loaded = run_host_in(folder, "call GetNewIntID\\n", "BareCell.3DC");
    ASSERT_NE(loaded.output.find("window: CellSimulation1\n"), std::string::npos) << loaded.output;
    ASSERT_NE(loaded.output.find("\nresult: 10\n"), std::string::npos) << "the cell's nine objects\n" << loaded.output;
    const auto saved = run_host_in(folder, "call SetFloorSize 5 3\\ncall Save3DFile \"\"\\n", "BareCell.3DC");
    EXPECT_EQ(saved.status, 0) << saved.output;
    std::ifstream in(folder / "BareCell.3DC");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("FloorSize=5.00 3.00"), std::string::npos);
    for (const char* scene : {"Nowhere.3DC", "Folder.3DC"}) {
        SCOPED_TRACE(scene);
        const auto refused = run_host_in(folder, "call GetNewIntID\\n", scene);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.output.find(std::string("the scene ") + scene + " cannot be opened"), std::string::npos)
            << refused.output;
        EXPECT_EQ(refused.output.find("window:"), std::string::npos) << refused.output;
    }
}

TEST(Ko3DSimHost, ModeOutsideTheFiveOpensNoWindow) {
    EXPECT_EQ(run_host("call GetNewIntID\\n", "--mode 6"), "result: 0\nresult: 0\n");
}

}  // namespace

namespace {

// The sample line in the production-line window: its conveyors and objects
// are told to the host, its robots take speed commands, the connection and
// envelope members answer, and a conveyor given as text waits for a click.
TEST(Ko3DSimHost, RunsTheSampleLineWithItsConveyorsAndMembers) {
    const std::string line = std::string(KO3D_SAMPLE_DIR) + "/SampleLine.O2B";
    const std::string output = run_host(
        "SETSPEED 1 2\\n"
        "call IsStationCanConnected 1 \"20:1:255\"\\n"
        "call Set2DConnectionShow 1 2 \"20:1:255,21:2:65280\"\\n"
        "call Get2DConnectionShow 1\\n"
        "call SetEnv 0 1 1\\n"
        "call GetEnv 0 1\\n"
        "call SetLabelAll 4\\n"
        "call CreateCnvOnNextClick \"Belt3 30 parts=0,3,2\"\\n"
        "call CreateCnvOnNextClick \"Belt3 30 parts=0,3,2,1 points=0.3:0:1\"\\n"
        "call GetNextClick 0\\n",
        "\"" + line + "\"");
    EXPECT_EQ(output.substr(0, output.find("message: 0x8000")), "reply: LINEMSG Loading from " + line +
                                                                    "...\n"
                                                                    "result: 1\n"
                                                                    "window: CIMSimulation1\n"
                                                                    "message: 0x8002 wParam 0 lParam 20\n"
                                                                    "message: 0x8002 wParam 0 lParam 21\n")
        << output;
    const std::string answers = output.substr(output.rfind("lParam 3\n") + 9);
    EXPECT_EQ(answers,
              "result: 0\n"  // Belt1's station 1 lies 1.4 m from the robot, past its reach of 0.6
              "result: 1\n"
              "result: 1\n"
              "result: 1\n"
              "result: 1\n"
              "result: 1\n"
              "result: 0\n"  // three part items are refused without a word
              "result: 1\n"
              "result: 2\n")  // the next click places it
        << output;
}

}  // namespace
