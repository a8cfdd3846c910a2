#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The host tool's output for the given input lines, run as its own process.
std::string run_host(const std::string& input, const std::string& arguments = "") {
    const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host";
    const std::string command =
        "printf '" + input + "' | timeout 30 " + tool.string() + " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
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

TEST(Ko3DSimHost, ModeOutsideTheFiveOpensNoWindow) {
    EXPECT_EQ(run_host("call GetNewIntID\\n", "--mode 6"), "result: 0\nresult: 0\n");
}

}  // namespace
