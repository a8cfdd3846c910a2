// The disk side of the Machine Configurations page: model order, removal
// and the serial numbers of a copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "MivoSetup/app/machine_configs.h"
#include "control/services/tests/test_files.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using shell::testing::write_text;

// The code is matched without regard to case, and a code with no display name of its own comes
// back unchanged.
TEST(MachineConfigs, DisplayNamesOfThePage) {
    const std::pair<const char*, const char*> cases[] = {{"ORVALO", "Orvalo 6000"}, {"orvalo", "Orvalo 6000"},
                                                         {"VEMMO", "Vemmo 8000"},   {"Ostrel", "Ostrel 7000"},
                                                         {"vettra", "Vettra 9000"}, {"SimMill3", "SimMill3"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(get_model_display_name(code), name) << code;
}

// Groups are sorted by model without case, and each keeps the spelling of its first record:
// "vemmo" comes before "Vemmo", so the group is called "vemmo". The records of a group are indexes
// into the input list, in input order.
TEST(MachineConfigs, ModelsSortedWithoutCaseKeepingTheFirstSpelling) {
    shell::testing::TempDir root;
    std::vector<shell::MachineIdent> records;
    const char* models[] = {"vemmo", "ORVALO", "Vemmo", "alpha", "orvalo"};
    for (size_t i = 0; i < std::size(models); ++i) {
        const std::string folder = root.folder() + "#C" + std::to_string(i) + "/";
        // One file has its name in capitals, so the lookup must find it in either spelling even
        // where file names are case-sensitive.
        write_text(folder + (i == 1 ? "MACHINE.MCF" : "Machine.mcf"),
                   std::string("[Settings]\r\nModel=") + models[i] + "\r\n");
        // The record does not carry the model, so group_by_model has to read it from the file in
        // the folder.
        records.push_back({"", "C" + std::to_string(i), "", folder});
    }
    const std::vector<ModelGroup> groups = group_by_model(records);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].code, "alpha");
    EXPECT_EQ(groups[1].code, "ORVALO");
    EXPECT_EQ(groups[1].display_name, "Orvalo 6000");
    EXPECT_EQ(groups[1].records, (std::vector<size_t>{1, 4}));
    EXPECT_EQ(groups[2].code, "vemmo");
    EXPECT_EQ(groups[2].records, (std::vector<size_t>{0, 2}));
}

// A missing slash at the end makes no difference either, and "./" stands for the data folder given
// as the third argument.
TEST(MachineConfigs, FoldersComparedWithoutCaseAndDataPrefix) {
    EXPECT_TRUE(same_config_folder("/d/+M/#A/", "/D/+m/#a", "/d/"));
    EXPECT_TRUE(same_config_folder("./+M/#A/", "/d/+M/#A/", "/d/"));
    EXPECT_FALSE(same_config_folder("/d/+M/#A/", "/d/+M/#B/", "/d/"));
}

// With false the folder stays and gets an empty Ignore.me; with true the whole tree goes. Success
// is 0, failure is -1 with a code in error.
TEST(MachineConfigs, RemovalMarksOrDeletes) {
    shell::testing::TempDir root;
    const std::string marked = root.folder() + "+M/#A/";
    write_text(marked + "Machine.mcf", "x");
    int error = -1;
    EXPECT_EQ(remove_configuration_folder(marked, false, &error), 0);
    EXPECT_EQ(fs::file_size(marked + "Ignore.me"), 0u);
    EXPECT_TRUE(fs::exists(marked + "Machine.mcf"));

    const std::string deleted = root.folder() + "+M/#B/";
    write_text(deleted + "Options/Locked.opt", "x");
    // Deleting must also cope with a read-only file in a subfolder.
    platform::set_read_only(deleted + "Options/Locked.opt");
    EXPECT_EQ(remove_configuration_folder(deleted, true, &error), 0);
    EXPECT_FALSE(fs::exists(deleted));

    // Marking a folder that does not exist is reported as a failure.
    EXPECT_EQ(remove_configuration_folder(root.folder() + "+M/#Missing/", false, &error), -1);
    EXPECT_NE(error, 0);
}

// The configuration name is what follows "#" in the last folder, and empty when that folder has no
// "#". The copy's folder takes the place of the last folder under the same parent.
TEST(MachineConfigs, CopyNamesAndSerialFilesInAnyCase) {
    EXPECT_EQ(config_name_of("/d/+M/#SIM1/"), "SIM1");
    EXPECT_EQ(config_name_of("/d/+M/plain/"), "");
    EXPECT_EQ(copy_folder_for("/d/+M/#SIM1/", "Copy of SIM1"), "/d/+M/#Copy of SIM1/");

    shell::testing::TempDir root;
    const std::string folder = root.folder() + "#NEW/";
    // Two of the five serial files exist beforehand, in mixed and in lower case. On a
    // case-sensitive file system a write to the capital names would leave a second file beside
    // each, with the old serial still in the first.
    write_text(folder + "Machine.mcf", "[Settings]\r\nSN=OLD\r\nModel=M\r\n");
    write_text(folder + "machine.cfg", "[Settings]\r\nSN=OLD\r\n");
    ASSERT_TRUE(write_copy_serial(folder, "NEW"));
    platform::profile_cache_clear();
    EXPECT_FALSE(fs::exists(folder + "MACHINE.MCF"));  // the existing spelling took the write
    EXPECT_FALSE(fs::exists(folder + "MACHINE.CFG"));
    // Only the serial is replaced; the other entries of an existing file survive.
    EXPECT_EQ(platform::ProfileFile(folder + "Machine.mcf").GetString("Settings", "Model"), "M");
    // The last three were not there before, so write_copy_serial must have created them.
    for (const char* file : {"Machine.mcf", "machine.cfg", "MACHINESIM.CFG", "MACHINE.MCI", "MACHINE.MCF.FACT"}) {
        EXPECT_EQ(platform::ProfileFile(folder + file).GetString("Settings", "SN"), "NEW") << file;
    }
}

}  // namespace
}  // namespace setup
