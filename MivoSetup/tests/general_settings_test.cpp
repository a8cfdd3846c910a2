/*
 * Checks how the general settings travel between their files and the GeneralSettings structure.
 * Each fixture test installs the sample mill, starts the application on it and then calls the load
 * or save functions directly. Results are read back from disk through Value, so a check sees what
 * a later start would find. The inch unit is global state beside the structure and is set or
 * checked separately.
 */
#include <gtest/gtest.h>

#include "MivoSetup/app/general_settings.h"
#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/app/setup_layers.h"
#include "MivoSetup/tests/setup_fixture.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace setup::testing {
namespace {

using shell::testing::read_text;
using shell::testing::write_text;

class GeneralSettingsTest : public SetupFixture {
protected:
    // Starts on the sample and keeps the application for the test.
    void StartOn(const std::string& machine_type = {}) {
        // AddSample copies Model.dat afresh, so the machine type can only be written after it, and
        // before Start so that the application finds it.
        folder = AddSample("SimMill3", "SIM0001");
        if (!machine_type.empty())
            platform::ProfileFile(data + "+SimMill3/Model.dat").WriteString("Model", "MachineType", machine_type);
        RecordActive("SimMill3", "SIM0001");
        ASSERT_TRUE(Start());
        ASSERT_TRUE(messages.shown.empty());
    }
    std::string Value(const std::string& file, const char* section, const char* key) {
        platform::profile_cache_clear();
        return platform::ProfileFile(file).GetString(section, key, "<none>");
    }
    std::string folder;
};

// Rounding to six decimals comes before trimming: 0.0000001 becomes 0.000000 and then "0", and
// 254.0000004 becomes "254". Zeros before the point stay, as in "10".
TEST(SixDecimals, TrailingZerosAndPointGo) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"}, {-1.0, "-1"}, {10.0, "10"}, {0.002, "0.002"}, {0.0000001, "0"}, {254.0000004, "254"}};
    for (const auto& c : cases) EXPECT_EQ(trimmed_six_decimals(c.value), c.text) << c.value;
}

TEST_F(GeneralSettingsTest, ValuesComeFromTheLayersAndTheirFiles) {
    StartOn();
    // These files replace the sample's after the start, so the cache has to be cleared before
    // loading. DefaultRunFeed is empty here and 30 in Machine.cfg, which makes 30 the expected
    // value.
    write_text(folder + "Machine.ini", "[Settings]\r\nUnits=1\r\nDefaultRunFeed=\r\n");
    write_text(folder + "Machine.cfg", "[Settings]\r\nDefaultLFactor=2.5\r\nDefaultRunFeed=30\r\n");
    write_text(data + "App.ini",
               "[Settings]\r\nActiveModel=SimMill3\r\nActiveConfig=SIM0001\r\n[FlowCtl]\r\nMaxSubs=7\r\n");
    platform::profile_cache_clear();
    const GeneralSettings values = load_general_settings(*app);
    EXPECT_EQ(values.defaultLFactor, 2.5);  // from Machine.cfg: Machine.ini lacks it
    EXPECT_EQ(values.defaultRunFeed, 30);   // an empty entry counts as missing
    // None of the files written above holds this key, nor MaxSubDepth or ValueDispPrec.
    EXPECT_EQ(values.maxArcRadiiDif, 0.002);
    EXPECT_EQ(values.maxSubs, 7);
    EXPECT_EQ(values.maxSubDepth, 20);
    EXPECT_EQ(values.valueDispPrec, 4);
    EXPECT_EQ(inch_units(), 0);  // Units=1: millimetres
}

TEST_F(GeneralSettingsTest, SavingWritesEachValueWhereTheNextStartReadsIt) {
    const struct {
        const char* name;
        const char* machine_type;
        int offline;
        int inches;
        const char* layer;
        const char* units;
        bool shaft_height_written;
    } cases[] = {
        {"online mill in inches", nullptr, 0, 1, "Machine.ini", "0", true},
        {"offline mill in mm", nullptr, 1, 0, "MachineSim.ini", "1", true},
        {"lathe", "LATHE", 0, 1, "Machine.ini", "0", false},
        {"lathe edition", "divuz", 1, 1, "MachineSim.ini", "0", false},
    };
    for (const auto& c : cases) {
        // The configuration folder is copied without overwriting, so the one from the previous
        // case must be gone before StartOn adds it again.
        std::filesystem::remove_all(data + "+SimMill3");
        StartOn(c.machine_type ? c.machine_type : "");
        GeneralSettings values;
        values.runOffline = c.offline;
        values.defaultRunFeed = 12.5;
        values.maxSubs = 33;
        values.shaftHeight = 2.25;
        // The stored Units value runs the other way round: inch_units 1 is saved as "0", and 0 as
        // "1".
        set_inch_units(c.inches);
        EXPECT_TRUE(save_general_settings(*app, values).empty()) << c.name;
        const std::string layer = folder + c.layer;
        EXPECT_EQ(Value(layer, "Settings", "DefaultRunFeed"), "12.5") << c.name;
        // This value and MaxArcRadiiDif were not set above, so the defaults of GeneralSettings are
        // what gets written.
        EXPECT_EQ(Value(layer, "Settings", "DefaultLFactor"), "-1") << c.name;
        EXPECT_EQ(Value(layer, "Settings", "MaxArcRadiiDif"), "0.002") << c.name;
        EXPECT_EQ(Value(layer, "Settings", "Units"), c.units) << c.name;
        EXPECT_EQ(Value(folder + "App.ini", "Settings", "RunOffline"), c.offline ? "1" : "0") << c.name;
        EXPECT_EQ(Value(data + "App.ini", "FlowCtl", "MaxSubs"), "33") << c.name;
        EXPECT_EQ(Value(data + "App.ini", "FlowCtl", "MaxSubDepth"), "20") << c.name;
        EXPECT_EQ(Value(data + "App.ini", "Defaults", "ValueDispPrec"), "4") << c.name;
        // For the lathes this only asks that the stored height is not 2.25; whatever else the file
        // holds is accepted.
        EXPECT_EQ(Value(folder + "Tools.INI", "Tools", "ShaftHeight") == "2.25", c.shaft_height_written) << c.name;
    }
}

TEST_F(GeneralSettingsTest, ReadOnlyFilesKeepTheirValuesAndAreReported) {
    StartOn();
    write_text(folder + "Machine.ini", "[Settings]\r\nDefaultRunFeed=40\r\n");
    platform::set_read_only(folder + "Machine.ini");
    platform::set_read_only(folder + "Tools.INI");
    GeneralSettings values;
    values.shaftHeight = 3;  // a value already stored needs no write
    const std::vector<std::string> unwritten = save_general_settings(*app, values);
    // Only the two protected files are listed; the App.ini files stay writable and are saved as
    // usual.
    EXPECT_EQ(unwritten, (std::vector<std::string>{folder + "Machine.ini", folder + "Tools.INI"}));
    EXPECT_EQ(Value(folder + "Machine.ini", "Settings", "DefaultRunFeed"), "40");
    EXPECT_TRUE(platform::is_read_only(folder + "Machine.ini"));  // one attempt, not made writable

    report_unwritten_files(unwritten);
    // One message names all the files, each on its own line after an arrow.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The settings could not be saved to the following file(s):\n-> " + folder +
                                          "Machine.ini\n-> " + folder + "Tools.INI");
    platform::clear_read_only(folder + "Machine.ini");
    platform::clear_read_only(folder + "Tools.INI");
}

}  // namespace
}  // namespace setup::testing
