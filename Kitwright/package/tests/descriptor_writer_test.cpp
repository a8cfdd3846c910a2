// Writing a package descriptor from its template and the archive manifest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Kitwright/common/tests/temp_tree.h"
#include "Kitwright/package/descriptor_reader.h"
#include "Kitwright/package/descriptor_writer.h"
#include "Kitwright/package/package_manifest.h"
#include "platform/profile/profile_file.h"
#include "platform/testing/time_zone.h"

namespace kitwright {
namespace {

using testing::TempTree;

// Holds one sample of each thing the writer must handle: the version it accepts, old values to
// replace (SN and the name in Option2), keys to leave alone (Keep, Silent and the MAKE_DEFAULT
// action) and a leading comment.
const char* const kTemplate =
    "; descriptor template\r\n"
    "[MCI]\r\nVersion=0x300\r\n"
    "[Settings]\r\nSN=old\r\nKeep=1\r\n"
    "[Option1]\r\nName=Configuration\r\nSilent=Y\r\n"
    "[Option2]\r\nName=old\r\nAction0=MAKE_DEFAULT,\r\n";

// The fields are, in order, serial number, model, package files, the name and description that go
// into Option2, and the extra options, here none.
DescriptorContent bare_package() {
    return {"SN1234", "ORVALO", {"Machine.MCI", "Machine.mcf", "Machine.mcf.Fact"}, {"Orvalo 6000", "The mill"}, {}};
}

// Each package file becomes a COPY_SN action in Option1, numbered from 0 in list order:
// Machine.MCI is Action0 and Machine.mcf.Fact, the third file, is Action2.
TEST(DescriptorWriter, BarePackageHasThreeCopyActions) {
    TempTree tree;
    const std::string target = tree.path("Machine.MCI");
    ASSERT_EQ(write_descriptor(tree.write("Default.MCI", kTemplate), target, bare_package()),
              DescriptorResult::kWritten);
    const platform::ProfileFile file(target);
    EXPECT_EQ(file.GetString("Settings", "SN"), "SN1234");
    EXPECT_EQ(file.GetString("Settings", "Model"), "ORVALO");
    EXPECT_EQ(file.GetString("Settings", "Keep"), "1");
    EXPECT_EQ(file.GetString("Option2", "Name"), "Orvalo 6000");
    EXPECT_EQ(file.GetString("Option2", "Desc"), "The mill");

    const DescriptorOption option1 = read_descriptor_option(target, "OPTION1");
    ASSERT_EQ(option1.actions.size(), 3u);
    EXPECT_EQ(option1.actions[2].verb, kVerbCopySn);
    EXPECT_EQ(option1.actions[2].arguments, "Machine.mcf.Fact");
    EXPECT_EQ(file.GetString("Option1", "Action0"), "COPY_SN,Machine.MCI");
    EXPECT_TRUE(option1.silent);  // the template's own keys stay
    // The one action is the template's own MAKE_DEFAULT line; the writer changes the name and
    // description in Option2 and adds no action there.
    EXPECT_EQ(read_descriptor_option(target, "OPTION2").actions.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test: the template's
    // comment must still open the file.
    EXPECT_EQ(TempTree::read(target).rfind("; descriptor template", 0), 0u);
}

// Option1 holds the copy actions and Option2 the machine itself, so the first extra option, index
// 0, becomes Option3 and the next Option4.
TEST(DescriptorWriter, OptionsNumberedFromThree) {
    TempTree tree;
    DescriptorContent content = bare_package();
    // This is the fourth package file, index 3, and so it must turn up as Action3 with its
    // subfolder kept.
    content.package_files.push_back("Options\\Probe.opt");
    content.options = {{"Probe", "Tool probe"}, {"ATC", "Tool changer"}};
    const std::string target = tree.path("Machine.MCI");
    ASSERT_EQ(write_descriptor(tree.write("Default.MCI", kTemplate), target, content), DescriptorResult::kWritten);
    EXPECT_EQ(list_option_sections(target), (std::vector<std::string>{"OPTION1", "OPTION2", "OPTION3", "OPTION4"}));
    const platform::ProfileFile file(target);
    EXPECT_EQ(file.GetString("Option3", "Name"), "Probe");
    EXPECT_EQ(file.GetString("Option4", "Desc"), "Tool changer");
    EXPECT_EQ(file.GetString("Option1", "Action3"), "COPY_SN,Options\\Probe.opt");
}

// A template that can be read but has the wrong version gives a different result from one that
// can't be read. In each case the target must not exist afterwards, so the refusal has to come
// before anything is written.
TEST(DescriptorWriter, WrongOrMissingTemplateIsRefused) {
    TempTree tree;
    const std::string target = tree.path("Machine.MCI");
    EXPECT_EQ(write_descriptor(tree.write("v2.MCI", "[MCI]\r\nVersion=0x200\r\n"), target, bare_package()),
              DescriptorResult::kWrongVersion);
    // A template with no version at all counts as the wrong version, not as unreadable.
    EXPECT_EQ(write_descriptor(tree.write("none.MCI", "[Settings]\r\n"), target, bare_package()),
              DescriptorResult::kWrongVersion);
    EXPECT_EQ(write_descriptor(tree.path("missing.MCI"), target, bare_package()),
              DescriptorResult::kTemplateUnreadable);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The dates are compared as text, so each test runs with the time zone set to UTC; the member sets
// it before the test body starts.
class ManifestTest : public ::testing::Test {
protected:
    platform::test::ScopedTimeZone utc_{"UTC0"};
    // 2026-03-04 05:06:07 UTC
    static WallTime moment() { return std::chrono::system_clock::from_time_t(1772600767); }
};

TEST_F(ManifestTest, FileTimeAndDateForms) {
    // File times count steps of 100 ns from 1601, which is 11644473600 seconds before the Unix
    // epoch. Multiplied by 10000000 that gives the value for time zero.
    EXPECT_EQ(to_file_time(std::chrono::system_clock::from_time_t(0)), 116444736000000000LL);
    EXPECT_EQ(to_file_time(moment()), (1772600767LL + 11644473600LL) * 10000000LL);
    EXPECT_EQ(format_manifest_date(moment()), "26/03/04 05:06:07");
}

// Entries are numbered from 0, so with a Count of 3 the last one is File2. An empty description
// writes no Desc key at all, which the fallback value "absent" brings out.
TEST_F(ManifestTest, DetailsAndFileList) {
    TempTree tree;
    const std::string path = tree.path("Manifest.ini");
    ManifestContent content{
        "SN1234",
        "Orvalo",
        moment(),
        {{"Machine.MCI", "Machine Configuration Files"}, {"Machine.mcf", ""}, {"Machine.mcf.Fact", ""}}};
    ASSERT_TRUE(write_manifest(path, content));
    const platform::ProfileFile file(path);
    EXPECT_EQ(file.GetString("Details", "SN"), "SN1234");
    EXPECT_EQ(file.GetString("Details", "Platform"), "Orvalo");
    EXPECT_EQ(file.GetString("Details", "CreateDate"), "26/03/04 05:06:07");
    EXPECT_EQ(file.GetString("Details", "CreateTime64"), std::to_string(to_file_time(moment())));
    EXPECT_EQ(file.GetInt("Files", "Count", -1), 3);
    EXPECT_EQ(file.GetString("Files", "File2"), "Machine.mcf.Fact");
    EXPECT_EQ(file.GetString("Files", "Desc0"), "Machine Configuration Files");
    EXPECT_EQ(file.GetString("Files", "Desc1", "absent"), "absent");
    // The disk date is missing until write_manifest_disk_date adds it, so a new manifest shows
    // that no disk has been made yet.
    EXPECT_EQ(file.GetString("Details", "LastConfigDiskDate", "absent"), "absent");

    // Adding 25 hours moves both the day and the hour, from 04 05:06:07 to 05 06:06:07. The serial
    // number must survive the update, and the same ProfileFile object has to see the new key.
    ASSERT_TRUE(write_manifest_disk_date(path, moment() + std::chrono::hours(25)));
    EXPECT_EQ(file.GetString("Details", "LastConfigDiskDate"), "26/03/05 06:06:07");
    EXPECT_EQ(file.GetString("Details", "SN"), "SN1234");
}

}  // namespace
}  // namespace kitwright
