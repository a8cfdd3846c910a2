// The turnkit tool, run as a user would run it.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/files/tests/test_folder.h"
#include "platform/process/self.h"
#include "platform/testing/test_locales.h"
#include "platform/testing/run_command.h"

namespace turnkit {
namespace {

using platform::test::shell_quoted;
using platform::test::ToolRun;

// Runs the turnkit program that lies beside the test executable. The off-screen platform is
// appended to the given environment, so a test that must do without it builds its own command.
ToolRun run_tool(const std::string& arguments, const std::string& environment = "") {
    return platform::test::run_tool((platform::executable_folder() / "turnkit").string(), arguments,
                                    {.environment = environment + " QT_QPA_PLATFORM=offscreen"});
}

// For the triangle, Type=2, Angle and Extra1 are the two side angles; for the groove, Type=4,
// Extra1 is the width. CutRtoL=1 keeps the first outline unmirrored in x, which the expected
// points rely on.
constexpr char kLibrary[] =
    "[Tool01]\nType=2\nRadius=0.03\nAngle=30\nExtra1=30\nDesc=Rougher\nCutRtoL=1\n"
    "[Tool02]\nType=4\nExtra1=0.125\nRadius=0.01\nStation=2\n";

TEST(TurnkitTool, ListsDescribesAndPrintsPoints) {
    platform::test::TempFolder folder;
    const std::string path = (folder / "Tools.INI").string(), file = shell_quoted(path);
    platform::test::write_bytes(path, kLibrary);
    const ToolRun listed = run_tool("list " + file);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("Tool 00: Undefined Tool\nTool 01: Triangle - Outside\n    Description: Rougher\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("Tool 20: Undefined Tool\n"), std::string::npos);
    const ToolRun metric = run_tool("describe " + file + " 2 --metric");
    // Lengths in millimetres: 0.01 times 25.4 is 0.254, and 0.125 times 25.4 is 3.175. A missing
    // description still keeps its line.
    EXPECT_EQ(metric.out, "Grooving - Outside\nDescription: \nRadius: 0.254\nStation: 2\nWidth: 3.175\n");
    const ToolRun points = run_tool("points " + file + " 1");
    EXPECT_EQ(points.status, 0);
    // The outline starts where the left side meets the tip's arc: 0.03 times (-cos 30, sin 30) is
    // (-0.025981, 0.015). A printed line takes 19 characters here, so 38 cover the first two
    // points, which coincide.
    EXPECT_EQ(points.out.substr(0, 38), "-0.025981 0.015000\n-0.025981 0.015000\n");
    EXPECT_EQ(run_tool("points " + file + " 3").status, 0);  // an undefined tool: a tiny circle
    // With a single argument main stops at its count check, before the command's name is looked
    // at. Status 2 means wrong usage, 1 a failed run.
    EXPECT_EQ(run_tool("bogus").status, 2);
}

// The library's numbers and the printed ones keep their point for a user
// whose numbers have a comma.
TEST(TurnkitTool, ReadsAndPrintsTheSameUnderAForeignLocale) {
    if (!platform::test::has_foreign_locales()) GTEST_SKIP() << "the test locales could not be compiled here";
    const std::string environment = platform::test::foreign_locale_environment();
    platform::test::TempFolder folder;
    const std::string path = (folder / "Tools.INI").string(), file = shell_quoted(path);
    platform::test::write_bytes(path, kLibrary);
    // Under comma rules a number such as 0.01 would be read only up to its point, as 0, and 0.254
    // would be printed as 0,254.
    EXPECT_EQ(run_tool("describe " + file + " 2 --metric", environment).out,
              "Grooving - Outside\nDescription: \nRadius: 0.254\nStation: 2\nWidth: 3.175\n");
    EXPECT_EQ(run_tool("points " + file + " 1", environment).out.substr(0, 38),
              "-0.025981 0.015000\n-0.025981 0.015000\n");
}

// A library that cannot be read is not listed as if it were a library of
// undefined tools: the exit status says so.
TEST(TurnkitTool, ListFailsWhenTheLibraryCannotBeRead) {
    platform::test::TempFolder folder;
    std::filesystem::create_directories(folder / "folder.INI");
    // Neither name is a regular file, so open_library reports both as unread and list returns
    // before it prints anything.
    for (const char* name : {"absent.INI", "folder.INI"}) {
        const ToolRun listed = run_tool("list " + shell_quoted((folder / name).string()));
        EXPECT_EQ(listed.status, 1) << name;
        EXPECT_EQ(listed.out, "") << name;
    }
}

TEST(TurnkitTool, DrawsEachToolAndEachTypeToPictures) {
    platform::test::TempFolder folder;
    const std::string path = (folder / "Tools.INI").string();
    platform::test::write_bytes(path, kLibrary);
    EXPECT_EQ(run_tool("draw " + shell_quoted(path) + " " + shell_quoted((folder / "lib").string()) + " 120").status,
              0);
    // Only the two tools with a section in kLibrary get a picture; undefined ones are skipped. The
    // lib folder does not exist beforehand, so the program has to make it.
    EXPECT_EQ(platform::test::folder_names(folder / "lib"), (std::vector<std::string>{"Tool01.png", "Tool02.png"}));
    EXPECT_EQ(QImage(QString::fromStdString((folder / "lib/Tool01.png").string())).width(), 120);
    EXPECT_EQ(run_tool("samples " + shell_quoted((folder / "types").string())).status, 0);
    const auto names = platform::test::folder_names(folder / "types");
    // Six types plus an inside triangle, a facing diamond and an undefined tool make nine; the
    // loop checks the plain types by name.
    EXPECT_EQ(names.size(), 9u);
    for (const char* type : {"button.png", "diamond.png", "grooving.png", "thread.png", "trace.png", "triangle.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << type;
}

// Pictures asked into a plain file's place: a clear refusal, no abort.
TEST(TurnkitTool, APictureFolderThatCannotBeMadeIsNamed) {
    platform::test::TempFolder folder;
    const std::string path = (folder / "Tools.INI").string();
    platform::test::write_bytes(path, kLibrary);
    // The library file itself is given as the folder, so making the directory fails because a
    // plain file already holds that name.
    for (const std::string& command :
         {"samples " + shell_quoted(path), "draw " + shell_quoted(path) + " " + shell_quoted(path)}) {
        // Called directly instead of through run_tool above, because the message goes to standard
        // error, which keepErrors makes available in run.err.
        const ToolRun run = platform::test::run_tool((platform::executable_folder() / "turnkit").string(), command,
                                                     {.environment = "QT_QPA_PLATFORM=offscreen", .keepErrors = true});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("turnkit: cannot make the folder " + path), std::string::npos) << run.err;
    }
}

// A tool whose outline cannot be built (a triangle with a 90-degree side) is
// drawn as the label "Error": the text needs an application object, which
// the tool makes off screen itself, with no display and no platform named.
TEST(TurnkitTool, DrawsTheErrorLabelOfAToolWithoutOutlineWithoutADisplay) {
    platform::test::TempFolder folder;
    const std::string file = (folder / "Tools.INI").string();
    // At 90 degrees the side's cosine is practically zero, below the outline builder's limit of
    // 1e-12, so no curve comes back.
    platform::test::write_bytes(file, "[Tool01]\nType=2\nRadius=0.03\nAngle=90\nExtra1=30\n");
    // The variables are taken out of the inherited environment, so main's own off-screen default
    // has to take effect.
    const platform::test::CommandRun drawn = platform::test::run_command(
        "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
        shell_quoted((platform::executable_folder() / "turnkit").string()) + " draw " + shell_quoted(file) + " " +
        shell_quoted((folder / "lib").string()) + " 120 2>/dev/null");
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    const QImage picture(QString::fromStdString((folder / "lib/Tool01.png").string()));
    ASSERT_EQ(picture.width(), 120);
    int text = 0, outside = 0, red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c == QColor(Qt::white)) continue;
            // The strip covers x 20 to 99 and y 40 to 79, the middle third of the height. A pixel
            // that is not white counts either as text or as outside; a strongly red one is also
            // counted in red, wherever it lies.
            ++(y >= 40 && y < 80 && x >= 20 && x < 100 ? text : outside);
            red += c.red() > 150 && c.green() < 100;
        }
    EXPECT_GT(text, 20) << "the label, centred on one line";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(red, 0) << "no cut arrow";
}

}  // namespace
}  // namespace turnkit
