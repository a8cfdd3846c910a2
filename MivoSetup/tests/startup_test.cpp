/*
 * Starts the program against small sets of sample files and checks which configuration it picks,
 * which page comes first, which messages appear and what is recorded. The configuration can come
 * from a machine file on the command line, the user's record, Mivo.ini, the only sample present or
 * the chooser. The fixture's chooser, mouse state and onSheet hook supply the answers, so they are
 * set before Start, and its message list keeps what was shown. Reached tells at which stage a
 * refused start stopped, and ExitInstance is called where a restart is tested.
 */
#include <gtest/gtest.h>

#include "MivoSetup/app/setup_strings.h"
#include "MivoSetup/tests/setup_fixture.h"
#include "control/services/cmdline/single_instance.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"
#include "platform/testing/eventually.h"

namespace setup::testing {
namespace {

using shell::testing::read_text;
using shell::testing::write_text;

// A warning and not an end: startup goes on to take the only configuration or to ask with the
// chooser.
constexpr const char* kUnableToLocate = "Unable to locate last machine configuration used.";

class StartupTest : public SetupFixture {};

TEST_F(StartupTest, TheRecordedSampleOpensTheSheetOnTheWelcomePage) {
    const std::string folder = AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    ASSERT_TRUE(Start());
    // The text after << is evaluated only when the check fails, that is when there is a message,
    // so front() has an element to return.
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().front();
    EXPECT_EQ(start_page, kWelcomePage);
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_EQ(app->MachineInfo()->GetConfigFolder(), folder);
    EXPECT_EQ(app->ToolsIni(), folder + "Tools.INI");
    EXPECT_EQ(app->Layers().LayerAPath(), folder + "Machine.ini");
}

TEST_F(StartupTest, MachineDefaultsBecomeTheConfigurationProfileOnlyOnce) {
    const std::string folder = AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    // Read before Start, so the copy is compared with the defaults as they were.
    const std::string defaults = read_text(data + "+SimMill3/MachineDefaults.ini");
    ASSERT_TRUE(Start());
    EXPECT_EQ(read_text(folder + "App.ini"), defaults);
    // The sheet saves into this file later, so the copy must be writable.
    EXPECT_FALSE(platform::is_read_only(folder + "App.ini"));

    // A profile that already exists must survive the next start; copying the defaults again would
    // lose the operator's settings.
    write_text(folder + "App.ini", "[Settings]\r\nRunOffline=1\r\n");
    platform::profile_cache_clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(read_text(folder + "App.ini"), "[Settings]\r\nRunOffline=1\r\n");
    EXPECT_EQ(app->Layers().LayerAPath(), folder + "MachineSim.ini");  // offline layers
}

TEST_F(StartupTest, ASecondInstanceEndsAtOnceWithItsMessage) {
    AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    // The test holds the program's own lock in a local variable, so it stays taken while Start
    // runs.
    const auto other = shell::InstanceLock::acquire(shell::kAppMutexName, 0);
    ASSERT_TRUE(other);
    EXPECT_FALSE(Start());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Message(IDS_ALREADY_RUNNING)});
    // The start stopped at the lock stage.
    EXPECT_EQ(app->Reached(), CTARKSetupApp::Stage::lock);
}

TEST_F(StartupTest, WithoutAConfigurationOrAChoiceTheProgramEnds) {
    EXPECT_FALSE(Start());
    // back() needs at least one element, so an empty list has to end the test here.
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, Message(IDS_NO_CONFIGURATIONS));

    // With two samples the only-configuration shortcut does not apply, and the chooser is asked.
    AddSample("SimMill3", "SIM0001");
    AddSample("SimMill3", "SIM0002");
    chooser.answer = std::nullopt;  // Cancel
    messages.shown.clear();
    EXPECT_FALSE(Start());
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{kUnableToLocate, Message(IDS_NO_CONFIGURATIONS)}));
}

TEST_F(StartupTest, TheOnlyConfigurationIsTakenAndRecordedAfterTheWarning) {
    AddSample("SimMill3", "SIM0002");
    ASSERT_TRUE(Start());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kUnableToLocate});
    EXPECT_EQ(chooser.calls, 0);
    const platform::ProfileFile user(data + "App.ini");
    // The choice is written to the user's file, where a later start finds it as the record.
    EXPECT_EQ(user.GetString("Settings", "ActiveModel"), "SimMill3");
    EXPECT_EQ(user.GetString("Settings", "ActiveConfig"), "SIM0002");
}

TEST_F(StartupTest, BothMouseButtonsForceTheChooserWithTheRecordPreselected) {
    AddSample("SimMill3", "SIM0001");
    const std::string second = AddSample("SimMill3", "SIM0002");
    RecordActive("SimMill3", "SIM0002");
    both_buttons = true;
    // The answer is an index into the configuration list: 0 stands for SIM0001. The preselected
    // value checked below is an index into the same list.
    chooser.answer = 0;
    ASSERT_TRUE(Start());
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(app->Configurations().List().at(chooser.preselected).folder, second);
    EXPECT_TRUE(messages.shown.empty());
    // The choice replaces the record, which named SIM0002 before.
    EXPECT_EQ(platform::ProfileFile(data + "App.ini").GetString("Settings", "ActiveConfig"), "SIM0001");
}

TEST_F(StartupTest, AnActiveConfigurationOfMivoIniIsCopiedToTheUser) {
    AddSample("SimMill3", "SIM0001");
    const std::string second = AddSample("SimMill3", "SIM0002");
    // There is no RecordActive call here, so the active configuration can come only from this
    // file.
    WriteMivoIni("[General]\r\nAllUsers=1\r\nActiveModel=SimMill3\r\nActiveConfig=SIM0002\r\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(app->MachineInfo()->GetConfigFolder(), second);
    EXPECT_EQ(platform::ProfileFile(data + "App.ini").GetString("Settings", "ActiveConfig"), "SIM0002");
}

TEST_F(StartupTest, UnmodifiableUserFilesAreListedBeforeTheInstallationHint) {
    const std::string folder = AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    const std::string user = data + "App.ini", tools = folder + "Tools.INI";
    // Each row sets the state of the two files and names those the message must list, the user
    // file before the tools file. For a missing tools file the listed name is spelled Tools.ini,
    // unlike the Tools.INI on disk.
    const struct {
        const char* name;
        bool user_read_only, tools_read_only, tools_missing;
        std::vector<std::string> listed;
    } cases[] = {
        {"tools read-only", false, true, false, {tools}},
        {"user read-only", true, false, false, {user}},
        {"both", true, true, false, {user, tools}},
        {"tools missing", false, false, true, {folder + "Tools.ini"}},
    };
    const std::string tools_text = read_text(tools);
    for (const auto& c : cases) {
        // The flag left by the row before is cleared first, because RecordActive writes to this
        // file.
        platform::clear_read_only(user);
        RecordActive("SimMill3", "SIM0001");
        // Brings the tools file back to its first text, also for a row that follows a removal.
        write_text(tools, tools_text);
        if (c.user_read_only) platform::set_read_only(user);
        if (c.tools_read_only) platform::set_read_only(tools);
        if (c.tools_missing) std::filesystem::remove(tools);
        messages.shown.clear();
        sheets = 0;
        EXPECT_FALSE(Start()) << c.name;
        // One single message is expected: the heading, a line with an arrow for each listed file,
        // a blank line and the hint.
        std::string expected = Message(IDS_FILES_NOT_MODIFIABLE);
        for (const auto& file : c.listed) expected += "\n-> " + file;
        expected += "\n\n" + Message(IDS_NOT_AN_INSTALLATION);  // its own line, not glued to the last file
        EXPECT_EQ(messages.texts(), std::vector<std::string>{expected}) << c.name;
        // Cleared here because the next row writes the file anew.
        platform::clear_read_only(tools);
    }
}

TEST_F(StartupTest, OptionsOpenFirstOnlyForTheSwitchAsAWord) {
    AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    // The whole argument must equal the switch, in either case. "/usr/include/x" and "/home/ian"
    // both hold "/i", so a search inside the text would wrongly open Options.
    const struct {
        std::vector<std::string> arguments;
        int page;
    } cases[] = {
        {{}, kWelcomePage},
        {{"/i"}, kOptionsPage},
        {{"/I"}, kOptionsPage},
        {{"/usr/include/x"}, kWelcomePage},  // a Linux path holding "/i"
        {{"/home/ian"}, kWelcomePage},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Start(c.arguments));
        EXPECT_EQ(start_page, c.page) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST_F(StartupTest, AMachineFileOnTheCommandLineLoadsItsFolder) {
    AddSample("SimMill3", "SIM0001");
    const std::string second = AddSample("SimMill3", "SIM0002");
    RecordActive("SimMill3", "SIM0001");
    // The named machine file wins over the record of SIM0001 and becomes the new record.
    ASSERT_TRUE(Start({second + "Machine.mcf"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(app->MachineInfo()->GetConfigFolder(), second);
    EXPECT_EQ(platform::ProfileFile(data + "App.ini").GetString("Settings", "ActiveConfig"), "SIM0002");

    const std::string missing = data + "+SimMill3/#NONE/Machine.mcf";
    // A missing file does not stop the start. After the message the record is used, which the
    // first start has changed to SIM0002.
    ASSERT_TRUE(Start({missing}));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Specified Configuration file not found (" + missing + ")"});
    EXPECT_EQ(app->MachineInfo()->GetConfigFolder(), second);  // the recorded one
}

TEST_F(StartupTest, MissingCommonFoldersStopTheStartWithMessage0006) {
    std::filesystem::remove_all(root.folder() + "docs");
    EXPECT_FALSE(Start());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Error #0006."), std::string::npos);
    // Without the common folders startup gets no further than the folders stage.
    EXPECT_EQ(app->Reached(), CTARKSetupApp::Stage::folders);
}

TEST_F(StartupTest, ARestartWithoutTheLauncherTellsTheOperator) {
    AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    // The hook sets the wish to restart during the start; the effect is looked for after
    // ExitInstance.
    onSheet = [](CTARKSetupApp& started) { started.SetRestart(true); };
    ASSERT_TRUE(Start());
    app->ExitInstance();
    ASSERT_EQ(messages.shown.size(), 1u);
    // Only the two ends of the text are compared, since the reason between them depends on the
    // system.
    EXPECT_TRUE(messages.shown[0].text.starts_with("Error running Restart Helper App: "));
    EXPECT_TRUE(messages.shown[0].text.ends_with("\nYou must manually restart the application."));
}

TEST_F(StartupTest, MakeActiveRestartsThroughTheLauncherWithProgramAndLock) {
    AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    write_text(program + "mivoconfig", "");
    const std::string record = root.folder() + "launcher-args";
    // The script writes its arguments, each followed by "|", and then its working directory. It
    // fills a .tmp file and renames it at the end, so the record never appears half written.
    write_text(program + "Tolvane", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record + ".tmp\"; pwd >> \"" + record +
                                        ".tmp\"; mv \"" + record + ".tmp\" \"" + record + "\"\n");
    std::filesystem::permissions(program + "Tolvane", std::filesystem::perms::owner_all);
    onSheet = [](CTARKSetupApp& started) { started.SetRestart(true); };
    ASSERT_TRUE(Start());
    app->ExitInstance();
    EXPECT_TRUE(messages.shown.empty());
    // The launcher is a process of its own and may finish after ExitInstance has returned, so the
    // test waits for its record.
    ASSERT_TRUE(platform::testing::eventually([&] { return std::filesystem::exists(record); }));
    // Both paths are compared in resolved form, as the temporary folder may lie behind a symbolic
    // link.
    EXPECT_EQ(read_text(record), "mivoconfig|MivoAppMutex|" + std::filesystem::canonical(program).string() + "\n");
}

}  // namespace
}  // namespace setup::testing
