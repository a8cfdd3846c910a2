// The mivocfg tool, run as a user would run it.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include "MivoCfg/tests/temp_folder.h"
#include "platform/process/self.h"
#include "platform/testing/run_command.h"

namespace mivocfg {
namespace {

using testing::TempFolder;

using ToolRun = platform::test::CommandRun;

// Each test starts the built mivocfg program through the shell and compares its printed text, its
// exit status and the files it leaves in a temporary folder. Exit status 0 means that all steps
// succeeded, 1 that something failed and 2 that the command line was not understood. Files are
// compared byte for byte, line endings included.
std::string quoted(const std::string& text) { return platform::test::shell_quoted(text); }

// The tool is looked for beside the test's own executable. Only its path is quoted here: callers
// must quote arguments holding spaces or shell characters. Standard error is merged in, so
// run.output also holds the tool's messages.
ToolRun run_tool(const std::string& arguments) {
    return platform::test::run_command(quoted((platform::executable_folder() / "mivocfg").string()) + " " + arguments +
                                       " 2>&1");
}

TEST(CfgTool, CallsMembersByNameInOneObject) {
    TempFolder folder;
    folder.write("m.ini", "[Axis]\nSteps=010\n");
    // All steps work on the same object, so each sees what the earlier ones loaded or set;
    // GetSectionValue relies on the Section put just before it.
    const ToolRun run = run_tool("call MivoCfg.MivoINI LoadINI " + quoted(folder / "m.ini") +
                                 " -- GetLong axis steps 0 -- SetDWord Axis Mask -1 -- GetDWord Axis Mask 0"
                                 " -- Section= Axis -- GetSectionValue Mask -- MergeSection a b -- SaveINI " +
                                 quoted(folder / "out.ini"));
    // "010" is read as octal, 1 * 8 + 0 = 8. The mask -1 is stored as 0xffffffff and read back as
    // -1. MergeSection fails, yet SaveINI still runs.
    EXPECT_EQ(run.output,
              "LoadINI: 1\nGetLong: 8\nSetDWord: \nGetDWord: -1\nSection: set\nGetSectionValue: 0xffffffff\n"
              "MergeSection: failed 0x80004005\nSaveINI: 1\n");
    // One failed step is enough for status 1, even though the last step succeeded.
    EXPECT_EQ(run.status, 1);
    // Steps keeps its original text "010", since reading it as a number does not rewrite it. Lines
    // are written with CRLF whatever the input used.
    EXPECT_EQ(folder.read("out.ini"), "[Axis]\r\nSteps=010\r\nMask=0xffffffff\r\n\r\n");
}

// A file that cannot be read or written is answered by a result of 0 with a
// success code: the tool must still exit with 1, whatever step it was.
TEST(CfgTool, AFileNotReadOrWrittenExitsWithOne) {
    TempFolder folder;
    folder.write("m.ini", "[Axis]\nSteps=1\n");
    const ToolRun unwritable = run_tool("call MivoCfg.MivoINI LoadINI " + quoted(folder / "m.ini") + " -- SaveINI " +
                                        quoted(folder / "no/such/folder/out.ini"));
    EXPECT_EQ(unwritable.output, "LoadINI: 1\nSaveINI: 0\n");
    EXPECT_EQ(unwritable.status, 1);
    const ToolRun unreadable = run_tool("call MivoCfg.MivoINI LoadINI " + quoted(folder / "none.ini"));
    EXPECT_EQ(unreadable.output, "LoadINI: 0\n");
    EXPECT_EQ(unreadable.status, 1);
    // The same load with a readable file gives 0, so the statuses above come from the file and not
    // from the command.
    EXPECT_EQ(run_tool("call MivoCfg.MivoINI LoadINI " + quoted(folder / "m.ini")).status, 0);
}

TEST(CfgTool, ListsOptionsAndValidation) {
    TempFolder folder;
    folder.write("prog/Options/Probe.mop", "[Info]\nPlatform=NM\n[Dependencies]\nRequiredGroups=Axis\n");
    folder.write("prog/Options/Axis3.mop", "[Info]\nGroup=Axis\nPlatform=NM\n");
    folder.write("prog/NM.mop", "[Info]\nGroup=Platform\nPlatform=NM\n");
    // Axis3 is left out, so it is listed without "installed" or "enabled", and the group Probe
    // requires stays unfilled.
    folder.write("cfg/Machine.mcf", "[Options]\nNM=1\nProbe=1\n");
    const ToolRun run = run_tool("options " + quoted(folder / "prog") + " " + quoted(folder / "cfg/Machine.mcf"));
    // The enabled options come first and Axis3 last. NM is found although its file lies in the
    // program folder itself, not in Options.
    EXPECT_EQ(run.output,
              "NM installed enabled platform=NM\nProbe installed enabled platform=NM\nAxis3 platform=NM\n"
              "You must install and enable an 'Axis' Option.\n");
    EXPECT_EQ(run.status, 1);

    // A base file that cannot be read gives 1, like an invalid selection; an unknown command gives
    // 2 with the usage text.
    EXPECT_EQ(run_tool("options " + quoted(folder / "prog") + " " + quoted(folder / "none.mcf")).status, 1);
    EXPECT_EQ(run_tool("frobnicate").status, 2);
}

TEST(CfgTool, WritesACodeTable) {
    TempFolder folder;
    // "(;" and the entry text are quoted for the shell, which would otherwise act on the
    // parentheses and the semicolon.
    const ToolRun run = run_tool(
        "call MivoCfg.MivoCustomCOD CommentChars= \"(;\" -- AddEntry M \"(8 'M' 8)\""
        " -- AddMacroEntry G 65 P9000 -- WriteFile " +
        quoted(folder / "Custom.cod"));
    // The two Add members return no value, so nothing follows their colon. WriteFile answers -1;
    // the tool takes only 0 as not done.
    EXPECT_EQ(run.output, "CommentChars: set\nAddEntry: \nAddMacroEntry: \nWriteFile: -1\n");
    EXPECT_EQ(run.status, 0);
    // M was added before G but is written after it. The AddEntry text appears as given, while the
    // macro name is put in quotes.
    EXPECT_EQ(folder.read("Custom.cod"),
              "{\r\nComments: \"(;\"\r\n{\r\n\t'G'\r\n\t65 \"P9000\"\r\n}\r\n{\r\n\t'M'\r\n\t(8 'M' 8)\r\n}\r\n}\r\n");
}

TEST(CfgTool, ShowsARenderersLookupErrorsAndRendersIntoAFile) {
    TempFolder folder;
    folder.write("m.cfg", "[Settings]\nNumAxes=3\n");
    // The shell joins ini: and the quoted path into one argument. The tool loads that file into an
    // INI object, passes it to RenderConfiguration and saves it after the last step.
    const ToolRun run = run_tool(
        "call MivoCfg.MivoPVConfig MapOutput Coolant STEPPER PULSE0 -- MapInput User8 DIGITAL 1"
        " -- MapInput XHome DIGITAL 3 -- RenderConfiguration ini:" +
        quoted(folder / "m.cfg"));
    // 0x80020009 is DISP_E_EXCEPTION, the code for which the tool adds the member's own reason in
    // parentheses.
    EXPECT_EQ(run.output,
              "MapOutput: failed 0x80020009 (Invalid MapTo Type!)\n"
              "MapInput: failed 0x80020009 (Invalid VirtualInput Name!)\nMapInput: -1\nRenderConfiguration: \n");
    EXPECT_EQ(run.status, 1);
    // Only the accepted XHome mapping leaves a line, InMap0; the two refused ones leave none.
    // NumAxes drops from 3 to 0 because the renderer was given no axes.
    EXPECT_EQ(
        folder.read("m.cfg"),
        "[Settings]\r\nNumAxes=0\r\nOptions=0x0\r\nExtraFlags=0x0\r\n\r\n"
        "[PVCONFIG]\r\nInMap0=100 1 4\r\nActiveInLevel=0xffffffffffffffff\r\nActiveOutLevel=0xffffffffffffffff\r\n"
        "AxisMap=\r\nSPU=\r\nAxisAccel=\r\n\r\n");
}

}  // namespace
}  // namespace mivocfg

namespace mivocfg {
namespace {

TEST(CfgTool, BuildReproducesTheSampleMillsBuiltFiles) {
    const std::filesystem::path sample = std::filesystem::path(MIVOCFG_DATA_DIR) / "+SimMill3" / "#SIM0001";
    TempFolder folder;
    // The build runs on copies, so its output lands in the temporary folder and the sample's own
    // files stay as the reference.
    std::filesystem::copy_file(sample / "Machine.mcf", folder.path() / "Machine.mcf");
    std::filesystem::copy(sample / "Options", folder.path() / "Options");
    const ToolRun run = run_tool("build " + quoted(folder.path().string() + "/") + " " +
                                 quoted(folder / "Machine.mcf") + " " + quoted(folder / "Machine.cfg"));
    EXPECT_EQ(run.status, 0) << run.output;
    // MachineSim.cfg is not named on the command line: the build writes it beside the output file.
    for (const char* name : {"Machine.cfg", "MachineSim.cfg"}) {
        std::string committed;
        ASSERT_TRUE(platform::read_file(sample / name, committed)) << name;
        EXPECT_EQ(folder.read(name), committed) << name;
    }
}

TEST(CfgTool, AFailedBuildShowsTheScriptErrorAndExitsWithOne) {
    TempFolder folder;
    // The script line breaks off after the division sign, where an operand has to follow.
    folder.write("Machine.mcf", "[Settings]\nModel=Mill\n[Install]\n;x = 1 /\n");
    const ToolRun run = run_tool("build " + quoted(folder.path().string() + "/") + " " +
                                 quoted(folder / "Machine.mcf") + " " + quoted(folder / "Machine.cfg"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Error 'Expected expression'\nOn Line 1"), std::string::npos) << run.output;
    // A failed script must not leave an output file that could be taken for a finished
    // configuration.
    EXPECT_FALSE(std::filesystem::exists(folder / "Machine.cfg"));
}

}  // namespace
}  // namespace mivocfg
