/*
 * Follows a start of the program from its command line to a restart. The parsing tests turn words
 * into a CMyCommandLineInfo; the startup tests hand that to handle_command_line and look at the
 * settings it stores, the messages it shows and whether the instance goes on or ends. Where
 * another process is started, a probe program writes probe.out, and wait_for_file polls for it.
 * The last tests cover the launcher's wait for the instance lock and the lookup of program file
 * names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "control/services/cmdline/command_line_info.h"
#include "control/services/cmdline/command_line_startup.h"
#include "control/services/cmdline/process_start.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/services/cmdline/single_instance.h"
#include "control/services/common/folder_name.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/process/self.h"
#include "platform/profile/profile.h"

namespace shell {
namespace {

using testing::read_text;
using testing::write_text;

// Waits (in real time, briefly) for a file a started program writes.
std::string wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right even if the system time is set meanwhile. On a
    // timeout the missing file is read anyway, which the launcher test expects to give an empty
    // text.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return read_text(path);
}

TEST(CommandLineParse, Switches) {
    testing::TempDir docs;
    // The upper-case extension differs from the -L:Job.wsp row below, which must still find the
    // file and return its name as it is on disk.
    write_text(docs / "Job.WSP", "workspace");
    using Info = CMyCommandLineInfo;
    // Each expect function edits a default Info, so a field it does not mention must keep its
    // default. In the third row the value " #1 " becomes " 1": it is trimmed first and '#' turns
    // into a space afterwards; the other order would lose that space. The -L:job row loads nothing
    // although Job.WSP exists, and of two plain words the first becomes the file name.
    struct Case {
        std::vector<std::string> words;
        void (*expect)(Info&);
    } cases[] = {
        {{"-M:Orvalo", "-C:SN#0042"}, [](Info& e) { e.Model = "ORVALO", e.Config = "SN 0042"; }},
        {{"/t", "-e", "-F", "-X:fanuc"}, [](Info& e) { e.OnTop = e.Elearning = e.Restarted = 1, e.Emul = "FANUC"; }},
        {{"-M: Tarkelix ", "-C: #1 "}, [](Info& e) { e.Model = "TARKELIX", e.Config = " 1"; }},
        {{"-Lab"}, [](Info&) {}},
        {{"-L:job"}, [](Info&) {}},
        {{"-L:Job.wsp"}, [](Info& e) { e.Load = 1, e.WorkspaceName = "<docs>/Job.WSP"; }},
        {{"-L:/abs/Plan.wsp"}, [](Info& e) { e.Load = 1, e.WorkspaceName = "/abs/Plan.wsp"; }},
        {{"/home/op/+Orvalo/#SN 1/Machine.mcf", "second"},
         [](Info& e) { e.FileName = "/home/op/+Orvalo/#SN 1/Machine.mcf"; }},
        {{"-Q:ignored", "prog.nc"}, [](Info& e) { e.FileName = "prog.nc"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        const CMyCommandLineInfo got = parse_command_line(c.words, docs.folder());
        Info expected;
        c.expect(expected);
        // The expect functions capture nothing and cannot know the temporary folder, so "<docs>/"
        // stands in for it; 7 is the length of that prefix.
        if (expected.WorkspaceName.rfind("<docs>/", 0) == 0)
            expected.WorkspaceName = (docs / expected.WorkspaceName.substr(7)).string();
        EXPECT_EQ(got.Model, expected.Model);
        EXPECT_EQ(got.Config, expected.Config);
        EXPECT_EQ(got.OnTop, expected.OnTop);
        EXPECT_EQ(got.Elearning, expected.Elearning);
        EXPECT_EQ(got.Restarted, expected.Restarted);
        EXPECT_EQ(got.Emul, expected.Emul);
        EXPECT_EQ(got.Load, expected.Load);
        EXPECT_EQ(got.WorkspaceName, expected.WorkspaceName);
        EXPECT_EQ(got.FileName, expected.FileName);
    }
}

TEST(CommandLineSwitches, LookupInSavedWords) {
    // Word 0 is the program name. A saved switch matches by its beginning, so -DSX answers to DS,
    // but a word without a dash or slash is no switch.
    save_argv({"zazi", "/offline", "prog.nc", "-DSX"});
    EXPECT_TRUE(saved_switch("OFFLINE"));
    EXPECT_TRUE(saved_switch("DS"));
    EXPECT_FALSE(saved_switch("SIMATC"));
    save_argv({"zazi", "-OFFLINEX"});
    EXPECT_TRUE(saved_switch("OFFLINE"));
    save_argv({"zazi", "OFFLINE"});
    EXPECT_FALSE(saved_switch("OFFLINE"));
    // The saved words are shared by the whole process and would reach later tests.
    clear_saved_argv();

    const std::vector<std::string> words = {"-SIMATC", "/home/op/a.nc", "-DS"};
    std::string value;
    // An empty name asks for the first plain word. The path counts as one although it starts with
    // a slash, as the switch /offline does.
    EXPECT_TRUE(find_switch(words, "", &value));
    EXPECT_EQ(value, "/home/op/a.nc");
    // With a buffer the name may be just the start of the word, in either case; the rest, here
    // ATC, is the value.
    EXPECT_TRUE(find_switch(words, "sim", &value));
    EXPECT_EQ(value, "ATC");
    EXPECT_FALSE(find_switch(words, "SIM"));  // without a buffer the name must be whole
    EXPECT_TRUE(find_switch(words, "ds"));

    // New words are appended to those given, and runs of spaces produce no empty words. In the
    // next check the quotes hold "My Data" together and are dropped.
    EXPECT_EQ(split_command_line({"zazi"}, "  -M:A   -C:B "), (std::vector<std::string>{"zazi", "-M:A", "-C:B"}));
    EXPECT_EQ(split_command_line({}, "divuz -OFFLINE \"/tmp/My Data/+SimLathe2/#1/Machine.mcf\" -T"),
              (std::vector<std::string>{"divuz", "-OFFLINE", "/tmp/My Data/+SimLathe2/#1/Machine.mcf", "-T"}));
    // The surplus words are cut off, so kMaxSavedWords must not exceed 40 for this check to hold.
    std::vector<std::string> many(40, "-T");
    save_argv(many);
    EXPECT_EQ(get_saved_argv().size(), kMaxSavedWords);
    clear_saved_argv();
}

TEST(FolderNames, UnsafeNamesAreRefused) {
    // The result is the reason for refusal, or empty for a usable name. Both kinds of slash, a
    // double dot anywhere and control characters are refused; a single dot, as in Mill-3.1, is
    // fine.
    for (const char* bad : {"", "..", "a/b", "a\\b", "x..y", "tab\there", "\x7f"})
        EXPECT_FALSE(folder_name_problem(bad).empty()) << bad;
    for (const char* good : {"SN 0042", "ORVALO", "#1", "Mill-3.1"}) EXPECT_EQ(folder_name_problem(good), "") << good;
}

class CommandLineStartupTest : public ::testing::Test {
protected:
    // The lock of the one running instance lives in the runtime folder; a
    // folder of the test's own keeps a control the user has open (and the
    // restarted probe, which inherits it) from seeing the test's lock.
    void SetUp() override {
        // Copied at once, because the setenv below may invalidate the pointer. The optional tells
        // a variable that was not set from an empty one, so TearDown can restore either.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) saved_runtime = runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime_dir.folder().c_str(), 1);
        platform::profile_cache_clear();
        // An empty file is enough for the name ZAZI in the context to be matched to a program
        // called zazi.
        write_text(program / "zazi", "");
        context = {(data / "App.ini").string(), program.folder(), "ZAZI"};
    }
    // Puts the probe where the launcher is expected, so a test sees the arguments the launcher
    // would get. Tests that do not call this have no launcher at all.
    void install_launcher() {
        std::filesystem::create_symlink(platform::executable_folder() / "services_launch_probe", program / "Tolvane");
    }
    std::string setting(const char* section, const char* key) {
        return platform::get_private_profile_string(section, key, "<none>", data / "App.ini");
    }

    void TearDown() override {
        if (saved_runtime)
            ::setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    testing::TempDir runtime_dir;
    std::optional<std::string> saved_runtime;
    testing::TempDir program;
    testing::TempDir data;
    testing::RecordingPresenter presenter;
    CommandLineContext context;
};

TEST_F(CommandLineStartupTest, ModelAndConfigurationAreStoredAndTheProgramRestarts) {
    install_launcher();
    CMyCommandLineInfo info = parse_command_line({"-M:Orvalo", "-C:SN#0042", "-T", "-X:Fanuc"});
    EXPECT_EQ(handle_command_line(info, context), CommandLineAction::end_instance);
    EXPECT_EQ(setting("Settings", "ActiveModel"), "ORVALO");
    EXPECT_EQ(setting("Settings", "ActiveConfig"), "SN 0042");
    EXPECT_EQ(setting("ComandLine", "OnTop"), "1");
    EXPECT_EQ(setting("ComandLine", "Load"), "0");
    EXPECT_EQ(setting("ComandLine", "Emul"), "FANUC");
    // The probe writes its arguments one per line and then the state of the lock. The first
    // argument is the whole command line for the next start; its /F marks that start as a restart.
    EXPECT_EQ(wait_for_file(program / "probe.out", std::chrono::seconds(10)), "zazi /F\nMivoAppMutex\nlock:free\n");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(CommandLineStartupTest, RestartedStartTakesTheSavedValuesBack) {
    write_text(data / "App.ini",
               "[Settings]\r\nActiveModel=A\r\nActiveConfig=B\r\n"
               "[ComandLine]\r\nElearning=1\r\nOnTop=0\r\nLoad=1\r\nWorkspaceName=/w/Job.wsp\r\nEmul=FANUC\r\n");
    // The -F makes the stored [ComandLine] values count and the names be ignored: ActiveModel
    // stays A and the program goes on. If the names were handled again here, it would restart once
    // more.
    CMyCommandLineInfo info = parse_command_line({"-F", "-M:Other", "-C:Machine"});
    EXPECT_EQ(handle_command_line(info, context), CommandLineAction::go_on);
    EXPECT_EQ(info.Elearning, 1);
    EXPECT_EQ(info.Load, 1);
    EXPECT_EQ(info.WorkspaceName, "/w/Job.wsp");
    EXPECT_EQ(info.Emul, "FANUC");
    EXPECT_EQ(setting("Settings", "ActiveModel"), "A");
}

TEST_F(CommandLineStartupTest, NothingIsStoredWithoutBothNamesOrWithUnsafeNames) {
    // A model without a configuration is passed over silently, while an unsafe name on either side
    // gives one message. In all three cases the program goes on with its settings untouched.
    struct Case {
        std::vector<std::string> words;
        size_t messages;
    } cases[] = {
        {{"-M:Orvalo"}, 0},
        {{"-M:..", "-C:1"}, 1},
        {{"-M:Orvalo", "-C:../../etc"}, 1},
    };
    for (const auto& c : cases) {
        // The presenter serves all cases, so earlier messages would be counted again.
        presenter.shown.clear();
        CMyCommandLineInfo info = parse_command_line(c.words);
        EXPECT_EQ(handle_command_line(info, context), CommandLineAction::go_on) << c.words[0];
        EXPECT_EQ(presenter.shown.size(), c.messages) << c.words[0];
        EXPECT_EQ(setting("Settings", "ActiveModel"), "<none>");
    }
}

TEST_F(CommandLineStartupTest, MissingLauncherIsReportedAndTheInstanceEnds) {
    // The names are good but no launcher was installed, so the restart fails. The instance ends
    // all the same, and the message tells the user to start it by hand.
    CMyCommandLineInfo info = parse_command_line({"-M:Orvalo", "-C:1"});
    EXPECT_EQ(handle_command_line(info, context), CommandLineAction::end_instance);
    ASSERT_EQ(presenter.shown.size(), 1u);
    // Only the beginning and the closing advice are fixed; the text between them may vary.
    EXPECT_EQ(presenter.texts()[0].rfind("Error running Restart Helper App: ", 0), 0u);
    EXPECT_NE(presenter.texts()[0].find("\nYou must manually restart the application."), std::string::npos);
}

TEST(RestartLauncher, StartsTheProgramOnlyOnceTheLockIsFree) {
    testing::TempDir program;
    const auto bin = platform::executable_folder();
    // Here the real launcher runs, with the probe beside it as the program to start. The command
    // below calls it probe.EXE, so the lookup must ignore both case and extension.
    std::filesystem::copy_file(bin / "Tolvane", program / "Tolvane");
    std::filesystem::copy_file(bin / "services_launch_probe", program / "Probe");
    // The process id keeps test runs at the same time from blocking each other.
    const std::string lock_name = "ShellLauncherTest-" + std::to_string(platform::current_process_id());

    InstanceLock lock = InstanceLock::acquire(lock_name, 0);
    ASSERT_TRUE(lock);
    // Zero means success here, unlike launch_process below, where zero comes with the failure
    // message. The lock name appears twice: once for the probe to test and once for the launcher
    // to wait on.
    ASSERT_EQ(start_restart_launcher(program.folder(), {"probe.EXE --x " + lock_name, lock_name}), 0);
    // While this instance holds the lock the program must not start.
    EXPECT_EQ(wait_for_file(program / "probe.out", std::chrono::milliseconds(300)), "");
    lock.release();
    EXPECT_EQ(wait_for_file(program / "probe.out", std::chrono::seconds(10)), "--x\n" + lock_name + "\nlock:free\n");
    // The lock's file stays by design; a name made for one run goes with it.
    std::error_code ignored;
    std::filesystem::remove(instance_lock_path(lock_name), ignored);
}

TEST(ProcessStart, ProgramFileNamesAndFailures) {
    testing::TempDir program;
    write_text(program / "divuz", "");
    // The extension is dropped and the spelling on disk wins. Without a matching file, as for
    // ZAZI, the name comes back as given.
    EXPECT_EQ(program_file_name(program.folder(), "Divuz.exe"), "divuz");
    EXPECT_EQ(program_file_name(program.folder(), "ZAZI"), "ZAZI");
    // The lathe edition restarts itself by its edition string.
    EXPECT_EQ(program_file_name(program.folder(), "LATHE.exe"), "divuz");
    EXPECT_EQ(program_file_name(program.folder(), "lathe"), "divuz");
    // The edition string is passed on unchanged and is not turned into divuz here; the flag only
    // decides whether /F is added.
    EXPECT_EQ(restart_arguments("LATHE.exe", true), (std::vector<std::string>{"LATHE.exe /F", "MivoAppMutex"}));
    EXPECT_EQ(restart_arguments("divuz", false), (std::vector<std::string>{"divuz", "MivoAppMutex"}));

    testing::RecordingPresenter presenter;
    EXPECT_EQ(launch_process(program.folder(), {"no-such-program"}), 0);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"CreateProcess Failed!"});
}

}  // namespace
}  // namespace shell
