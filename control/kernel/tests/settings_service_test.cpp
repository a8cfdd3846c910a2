/*
 * Checks how settings are looked up, written and located across two layers, an overrides file (A)
 * over a base file (B), with the caller's default last. Most tests write both files through the
 * fixture and then query the shared settings service, so each one sets up the layers or folders it
 * depends on first. The last three cover how folder choices decide the layer paths and where
 * machine and program files are found.
 */
#include <sys/stat.h>

#include "control/kernel/core/settings_service.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

using control_test::SettingsFixture;

class SettingsServiceTest : public SettingsFixture {};

struct IntCase {
    const char* overrides;  // layer A value line ("" = no entry)
    int expected;
};

// Layer B always holds Value=7; the default is 99.
TEST_F(SettingsServiceTest, IntegerLookupFallsThroughOnMissingEmptyOrNonNumbers) {
    // Numbers follow C prefixes, so 0x10 reads as 16 and 010 as octal 8, and trailing text is
    // dropped, so 12abc gives 12. An entry without leading digits falls through to layer B's 7,
    // and so does -987612345, although it is a well-formed number.
    const IntCase cases[] = {
        {"", 7},         {"Value=0x10\n", 16}, {"Value=010\n", 8},    {"Value=abc\n", 7},
        {"Value=\n", 7}, {"Value=-3\n", -3},   {"Value=12abc\n", 12}, {"Value=-987612345\n", 7},
    };
    for (const auto& c : cases) {
        // The first argument is the base file, the second the overrides.
        WriteLayers("[Settings]\nValue=7\n", std::string("[Settings]\n") + c.overrides);
        EXPECT_EQ(app_settings().GetSettingInt("Value", 99), c.expected) << c.overrides;
    }
    // With no entry in either layer, the caller's 99 comes back.
    WriteLayers("[Settings]\n", "");
    EXPECT_EQ(app_settings().GetSettingInt("Value", 99), 99);
}

// Unlike the integer lookup, an empty text entry counts as a value: it hides "built" below it, and
// the default is not used either. Only a missing key falls through.
TEST_F(SettingsServiceTest, TextLookupStopsAtAnEmptyOverride) {
    WriteLayers("[Settings]\nName=built\n", "[Settings]\nName=\n");
    EXPECT_EQ(app_settings().GetSettingString("Name", "dflt"), "");
    WriteLayers("[Settings]\nName=built\n", "[Settings]\nOther=1\n");
    EXPECT_EQ(app_settings().GetSettingString("Name", "dflt"), "built");
    WriteLayers("", "");
    EXPECT_EQ(app_settings().GetSettingString("Name", "dflt"), "dflt");
}

TEST_F(SettingsServiceTest, LongAndDoubleReadsUseTheTextLookup) {
    WriteLayers("[Settings]\nFlags=0x30\nFeed=2.5\nJunk=abc\n");
    SettingsService& s = app_settings();
    EXPECT_EQ(s.GetSettingLong("Flags", 1), 0x30);
    EXPECT_EQ(s.GetSettingLong("Missing", 19), 19);
    // Text that is no number gives the default for a long, but 0.0 for a double.
    EXPECT_EQ(s.GetSettingLong("Junk", 19), 19);
    EXPECT_DOUBLE_EQ(s.GetSettingDouble("Feed", 1.0), 2.5);
    EXPECT_DOUBLE_EQ(s.GetSettingDouble("Missing", 1.0), 1.0);
    EXPECT_DOUBLE_EQ(s.GetSettingDouble("Junk", 1.0), 0.0);  // strtod of no number
}

TEST_F(SettingsServiceTest, SectionsAreReadInTheCurrentSectionAndRestored) {
    WriteLayers("[Settings]\nV=1\n[Axis0]\nV=2\n");
    {
        // The scope changes the service's current section, which is shared state. Leaving the
        // block must put "Settings" back, or later reads would look in Axis0.
        SettingSectionScope scope("Axis0");
        EXPECT_EQ(app_settings().GetSettingInt("V", 0), 2);
    }
    EXPECT_EQ(app_settings().SettingSection(), "Settings");
    EXPECT_EQ(app_settings().GetSettingInt("V", 0), 1);
}

TEST_F(SettingsServiceTest, DoubleWritesDropTrailingZeros) {
    WriteLayers("");
    // Values are rounded to six decimals before the trailing zeros go: 1.0000004 becomes 1.000000
    // and then "1", while 12.3456789 keeps all six places as 12.345679.
    const std::pair<double, const char*> cases[] = {{2.5, "2.5"},       {3.0, "3"},       {0.0, "0"},
                                                    {-0.125, "-0.125"}, {1.0000004, "1"}, {12.3456789, "12.345679"}};
    for (const auto& [value, text] : cases) {
        app_settings().WriteSettingDouble("D", value);
        EXPECT_EQ(app_settings().GetSettingString("D", ""), text) << value;
    }
}

TEST_F(SettingsServiceTest, WritesGoToTheRequestedLayer) {
    WriteLayers("[Settings]\nA=1\n");
    app_settings().WriteSettingInt("A", 5);
    // The third argument sends the write to the base file; without it, writes go to the overrides.
    app_settings().WriteSettingInt("B", 6, true);
    EXPECT_NE(folder.read("Machine.ini").find("A=5"), std::string::npos);
    EXPECT_NE(folder.read("Machine.cfg").find("B=6"), std::string::npos);
    EXPECT_EQ(folder.read("Machine.cfg").find("A=5"), std::string::npos);
}

TEST_F(SettingsServiceTest, SuppressedWritesLeaveTheFileUnchanged) {
    WriteLayers("[Settings]\nA=1\n", "[Settings]\nA=2\n");
    app_settings().SetWritesSuppressed(true);
    // A suppressed write still returns 1, so callers cannot tell from the result that nothing was
    // stored.
    EXPECT_EQ(app_settings().WriteSettingInt("A", 9), 1);
    EXPECT_EQ(app_settings().WriteSettingString("T", "x"), 1);
    EXPECT_EQ(app_settings().WriteSettingDouble("D", 1.5), 1);
    EXPECT_EQ(folder.read("Machine.ini"), "[Settings]\nA=2\n");
}

TEST_F(SettingsServiceTest, AReadOnlyOverridesFileIsMadeWritableAndWritten) {
    WriteLayers("", "[Settings]\nA=2\n");
    // The write has to lift the read-only mode by itself; if it failed, the read below would still
    // give 2.
    chmod(folder.file("Machine.ini").c_str(), 0444);
    app_settings().WriteSettingInt("A", 3);
    EXPECT_EQ(app_settings().GetSettingInt("A", 0), 3);
}

TEST_F(SettingsServiceTest, LayersFollowTheOnlineOrOfflineChoice) {
    MachineFolders folders;
    folders.dataFolder = folder.path().string();
    folders.modelName = "Mill";
    folders.modelFolder = make_model_folder(folders.dataFolder, "Mill");
    folders.configFolder = make_config_folder(folders.modelFolder, "SN1");
    app_settings().SetFolders(folders);
    // The helpers add the "+" and "#" prefixes, the separators and the closing slash, even though
    // the data folder was passed without one. The layer paths below are built by appending a bare
    // file name, so they rely on that slash.
    EXPECT_EQ(folders.configFolder, folder.path().string() + "/+Mill/#SN1/");
    // True picks the MachineSim pair, false the Machine pair; both layers switch together.
    app_settings().SelectSettingsLayers(true);
    EXPECT_EQ(app_settings().LayerAPath(), folders.configFolder + "MachineSim.ini");
    EXPECT_EQ(app_settings().LayerBPath(), folders.configFolder + "MachineSim.cfg");
    app_settings().SelectSettingsLayers(false);
    EXPECT_EQ(app_settings().LayerAPath(), folders.configFolder + "Machine.ini");
    EXPECT_EQ(app_settings().LayerBPath(), folders.configFolder + "Machine.cfg");
}

TEST_F(SettingsServiceTest, MachineFilesAreFoundConfigurationFirstWithoutCase) {
    MachineFolders folders;
    folders.dataFolder = folder.path().string() + "/";
    folders.modelFolder = folders.dataFolder + "+M/";
    folders.configFolder = folders.modelFolder + "#1/";
    std::filesystem::create_directories(folders.configFolder);
    app_settings().SetFolders(folders);
    folder.write("+M/machine.cod", "model");
    folder.write("tools.ini", "data");
    // The result carries the name as spelled on disk, not as requested, so it can be opened on a
    // case-sensitive file system.
    EXPECT_EQ(app_settings().FindMachineFile("Machine.COD"), folders.modelFolder + "machine.cod");
    // Once the configuration folder has a copy, it wins over the model's, which is still there.
    folder.write("+M/#1/MACHINE.COD", "config");
    EXPECT_EQ(app_settings().FindMachineFile("Machine.COD"), folders.configFolder + "MACHINE.COD");
    EXPECT_EQ(app_settings().FindMachineFile("Tools.INI"), folders.dataFolder + "tools.ini");
    EXPECT_FALSE(app_settings().FindMachineFile("None.txt").has_value());
}

// Firmware that comes with the program is found beside it, unless the
// machine's folders hold their own copy.
TEST_F(SettingsServiceTest, ProgramFilesAreFoundAfterTheMachinesFolders) {
    MachineFolders folders;
    folders.programFolder = folder.path().string() + "/bin/";
    folders.dataFolder = folder.path().string() + "/data/";
    folders.modelFolder = folders.dataFolder + "+M/";
    folders.configFolder = folders.modelFolder + "#1/";
    std::filesystem::create_directories(folders.configFolder);
    std::filesystem::create_directories(folders.programFolder);
    app_settings().SetFolders(folders);
    folder.write("bin/NMPCI.OUT", "shipped");
    // The plain machine lookup does not search the program folder; only FindMachineOrProgramFile
    // goes on to it.
    EXPECT_FALSE(app_settings().FindMachineFile("NMPCI.OUT").has_value());
    EXPECT_EQ(app_settings().FindMachineOrProgramFile("nmpci.out"), folders.programFolder + "NMPCI.OUT");
    // A copy in the model folder now takes precedence over the one in bin.
    folder.write("data/+M/NMPCI.OUT", "model");
    EXPECT_EQ(app_settings().FindMachineOrProgramFile("NMPCI.OUT"), folders.modelFolder + "NMPCI.OUT");
    EXPECT_FALSE(app_settings().FindMachineOrProgramFile("None.txt").has_value());
}

}  // namespace
