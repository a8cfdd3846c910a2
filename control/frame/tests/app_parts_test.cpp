// The application's smaller parts: the worker-thread list, window
// placements, preferences, the tool-library check at start and the kinds
// of document.

#include <gtest/gtest.h>

#include <QWidget>

#include "control/kernel/core/control_context.h"
#include "control/frame/app_preferences.h"
#include "control/frame/app_strings.h"
#include "control/frame/doc_templates.h"
#include "control/frame/thread_registry.h"
#include "control/frame/tool_library_port.h"
#include "control/frame/window_placement.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "platform/time/clock.h"

namespace {

using shell::testing::write_text;

// Register answers 1 for a handle it took and 0 for one it refused. WaitAll answers how many
// threads had not ended by the deadline.
TEST(ThreadRegistry, HoldsFifteenAndWaitsBoundedForThoseThatDoNotEnd) {
    // The scoped clock replaces real time, so the ten-second wait below need not take ten real
    // seconds.
    platform::ManualClock clock(0, true);
    platform::ScopedClock scoped(clock);
    ThreadRegistry registry;
    std::vector<ThreadHandle> handles;
    for (int i = 0; i < ThreadRegistry::kMaxThreads; ++i) {
        handles.push_back(make_thread_handle());
        EXPECT_EQ(registry.Register(handles.back()), 1);
    }
    // The list is full here, so one more handle is turned away.
    EXPECT_EQ(registry.Register(make_thread_handle()), 0);
    EXPECT_EQ(registry.Register(nullptr), 0);
    // Ends all but the last two: with 15 handles i runs from 0 to 12. Adding 2 to i avoids the
    // unsigned wrap that size() - 2 would risk on a short list.
    for (size_t i = 0; i + 2 < handles.size(); ++i) {
        // The guard's destructor marks the handle as ended at the close of each pass.
        ThreadEndGuard guard(handles[i]);  // the thread body left
    }
    const uint64_t before = platform::now_ms();
    EXPECT_EQ(registry.WaitAll(10000), 2);
    // A separate deadline for each of the two remaining threads would add up to 20000.
    EXPECT_LE(platform::now_ms() - before, 10000u);  // one deadline for all of them
    // Threads that did not end are dropped from the list as well.
    EXPECT_EQ(registry.Count(), 0);
}

TEST(WindowPlacement, TenNumbersOrNothing) {
    WindowPlacement p;
    p.flags = 2;
    p.showCommand = 3;
    p.left = 10, p.top = 20, p.right = 810, p.bottom = 620;
    // The four -1 values are the fields left at their defaults; the rectangle comes last, as left,
    // top, right, bottom.
    EXPECT_EQ(format_window_placement(p), "2,3,-1,-1,-1,-1,10,20,810,620");
    EXPECT_EQ(parse_window_placement(format_window_placement(p)), p);
    // Empty, too short, not numeric, and ten good numbers with a stray character at the end. A
    // trailing blank, checked after the loop, is still accepted.
    for (const char* bad : {"", "1,2,3", "a,b,c,d,e,f,g,h,i,j", "2,3,-1,-1,-1,-1,10,20,810,620x"})
        EXPECT_FALSE(parse_window_placement(bad).has_value()) << bad;
    EXPECT_TRUE(parse_window_placement("2,3,-1,-1,-1,-1,10,20,810,620 ").has_value());
}

// Gives each test its own set of preference files in a temporary folder. Nothing is written
// beforehand, so a first Load shows the defaults.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        files.userIni = (folder / "App.ini").string();
        std::filesystem::create_directories(folder / "cfg");
        files.configIni = (folder / "cfg/App.ini").string();
        files.modelIni = (folder / "Model.ini").string();
        files.securityFile = (folder / "Security.dat").string();
        files.dataFolder = folder.folder();
        files.modelDocsFolder = folder.folder() + "SimMill3/";
    }
    // Clears the profile cache first, so the values come from the files and not from an earlier
    // read.
    void Load() {
        platform::profile_cache_clear();
        LoadSavePreferences(false, prefs, files, table, &context, appFlags);
    }

    shell::testing::TempDir folder;
    PreferenceFiles files;
    AppPreferences prefs;
    shell::CommandAccessTable table;
    ControlContext context;
    uint32_t appFlags = 0;
};

TEST_F(PreferencesTest, DefaultsWithoutFilesAndFallbackFolders) {
    // One flag that is not a preference and one that is: loading must leave RUN_HOMED alone and
    // clear RUN_SUBPROGRAMS, whose default is off.
    context.runFlags = RUN_HOMED | RUN_SUBPROGRAMS;
    Load();
    EXPECT_EQ(prefs.autoSave, 1);
    EXPECT_EQ(prefs.autoSaveDelay, 5);
    EXPECT_EQ(prefs.defaultExt, "NC");
    EXPECT_EQ(prefs.defaultDir, files.modelDocsFolder + "Samples");
    EXPECT_EQ(prefs.autoSaveDir, files.dataFolder);
    EXPECT_EQ(prefs.initialMode, 1);
    EXPECT_EQ(table.GetAllowAll(), 1);
    EXPECT_GT(table.GetCount(), 0);
    // The kept run flags take their default; the others stay as they were.
    EXPECT_EQ(context.runFlags.load(), RUN_HOMED | RUN_VERIFY_WHILE_RUNNING | RUN_RESTORE_UNITS);

    // Nothing has been saved by the test, so only the default changes: the initial mode and the
    // allow-all switch both go from 1 to 0.
    files.userModeDefault = true;
    Load();
    EXPECT_EQ(prefs.initialMode, 0);
    EXPECT_EQ(table.GetAllowAll(), 0);
}

TEST_F(PreferencesTest, SavedValuesComeBackAndOnlyTheKeptRunFlagsAreStored) {
    Load();
    prefs.autoSaveDelay = 12;
    prefs.defaultExt = "TAP";
    appFlags = 0x30;
    // RUN_HOMED is machine state and must not reach the file; the other two are kept flags and
    // must.
    context.runFlags = RUN_HOMED | RUN_SUBPROGRAMS | RUN_WARNINGS_AS_ERRORS;
    LoadSavePreferences(true, prefs, files, table, &context, appFlags);
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(platform::get_private_profile_int("Preferences", "RunPrefs", -1, files.modelIni),
              static_cast<int>(RUN_SUBPROGRAMS | RUN_WARNINGS_AS_ERRORS));

    // Fresh objects, so that matching values can only have come from the files.
    AppPreferences fresh;
    uint32_t freshFlags = 0;
    // RUN_RESTORE_UNITS is set here but not in the saved value, so loading has to clear it, while
    // RUN_HOMED has to survive.
    context.runFlags = RUN_HOMED | RUN_RESTORE_UNITS;
    platform::profile_cache_clear();
    LoadSavePreferences(false, fresh, files, table, &context, freshFlags);
    EXPECT_EQ(fresh.autoSaveDelay, 12);
    EXPECT_EQ(fresh.defaultExt, "TAP");
    EXPECT_EQ(freshFlags, 0x30u);
    EXPECT_EQ(context.runFlags.load(), RUN_HOMED | RUN_SUBPROGRAMS | RUN_WARNINGS_AS_ERRORS);
}

// A library whose load result and problem bits the test chooses. AddMaterial joins its arguments
// into one string; std::to_string writes a double with six decimals, so a factor of 1 reads
// "1.000000".
class FakeToolLibrary : public ToolLibraryPort {
public:
    bool Load(const std::string& path) override { return loads && !path.empty(); }
    unsigned ValidateMaterials() override { return problems; }
    void AddMaterial(const std::string& name, int category, double factor) override {
        added = name + "/" + std::to_string(category) + "/" + std::to_string(factor);
    }
    bool IsModified() const override { return false; }
    bool Save(const std::string&) override { return true; }

    bool loads = true;
    unsigned problems = 0;
    std::string added;
};

TEST(ToolLibraryAtStart, TellsWhatIsWrongAndAddsTheDefaultMaterial) {
    // The expected messages are application strings, so these are registered before the check
    // looks them up.
    register_app_strings();
    // The third case sets both problem bits yet expects one message: having no materials takes
    // precedence over undefined ones, and it is the only case that adds a material.
    struct Case {
        bool loads;
        unsigned problems;
        std::vector<std::string> messages;
        std::string added;
    } cases[] = {
        {true, 0, {}, ""},
        {false,
         0,
         {"Error loading tool library. You should verify the tool definitions before running a program."},
         ""},
        {true,
         ToolLibraryPort::kNoMaterials | ToolLibraryPort::kUndefinedMaterial,
         {"Warning: No tool material types are defined.  A default one will be created.\n\nYou should verify "
          "your tool library and its tool materials."},
         "High Speed Steel/0/1.000000"},
        {true,
         ToolLibraryPort::kUndefinedMaterial,
         {"Warning: Some tools have undefined material types.\nThis can cause Feed and Speed calculations in CAM "
          "to be incorrect\n\nYou should verify your tool library and its tool materials."},
         ""},
    };
    for (const Case& c : cases) {
        // A new presenter and library for each case, so messages and materials do not carry over
        // to the next.
        shell::testing::RecordingPresenter presenter;
        FakeToolLibrary library;
        library.loads = c.loads;
        library.problems = c.problems;
        load_tool_library(library, "/machine/Tools.INI");
        EXPECT_EQ(presenter.texts(), c.messages);
        EXPECT_EQ(library.added, c.added);
    }
}

TEST(DocumentTemplates, TheThreeKindsKeepAnOpenerRegisteredBeforeThem) {
    DocumentTemplates templates;
    // This opener returns no window; the test only asks whether it is still there after
    // RegisterStandard.
    templates.Add({DocumentTemplates::kProgram, "Program", [](const std::string&) -> QWidget* { return nullptr; }});
    templates.RegisterStandard();
    // Three and not four: the standard program entry did not become a second one beside the entry
    // added first.
    ASSERT_EQ(templates.All().size(), 3u);
    EXPECT_TRUE(static_cast<bool>(templates.Find(DocumentTemplates::kProgram)->open));
    EXPECT_FALSE(static_cast<bool>(templates.Find(DocumentTemplates::kMachine3D)->open));
    EXPECT_EQ(templates.Find(12345), nullptr);
}

}  // namespace
