/*
 * Checks the command access table from hashing to disk. The first tests build tables in memory and
 * look at slot placement, permission flags and the rules that grey out commands; the
 * SecurityFileTest cases then save and load Security.dat in a temporary folder. Files that Save
 * would not produce are put together byte by byte in file_image, so Load is also tested against
 * damaged and older content. Message boxes go to a recording presenter instead of the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "control/services/security/command_access_table.h"
#include "control/services/testing/recording_presenter.h"
#include "control/services/tests/test_files.h"

namespace shell {
namespace {

using testing::read_text;
using testing::write_text;

// Layout: eight bytes of magic, a zero, a count byte, the ids with the low byte first, one flag
// byte per id, and the modulus in two bytes, low first. Three commands give 10 + 6 + 3 + 2 = 21
// bytes. A negative count means the real number of ids.
std::string file_image(const std::vector<uint16_t>& ids, const std::vector<uint8_t>& flags, unsigned modulus,
                       int count = -1) {
    std::string out("DXNSECv3", 8);
    out += '\0';
    out += static_cast<char>(count < 0 ? ids.size() : static_cast<size_t>(count));
    for (auto id : ids) {
        out += static_cast<char>(id & 0xFF);
        out += static_cast<char>(id >> 8);
    }
    for (auto f : flags) out += static_cast<char>(f);
    out += static_cast<char>(modulus & 0xFF);
    out += static_cast<char>(modulus >> 8);
    return out;
}

TEST(CommandAccessTable, LatheDefaultListHasTheTurretAndNoChangerStations) {
    CommandAccessTable table;
    build_default_access_table(table, true);
    EXPECT_EQ(table.GetCount(), 24);
    for (uint16_t id : lathe_default_access_commands()) {
        const int slot = table.Find(id);
        ASSERT_GE(slot, 0) << id;
        EXPECT_EQ(table.GetFlag(slot), 1) << id;
    }
    EXPECT_GE(table.Find(32973), 0);   // Operate Turret
    EXPECT_EQ(table.Find(32791), -1);  // Operate ATC
    EXPECT_EQ(table.Find(32985), -1);  // Init ATC Stations
    // Building again on the same table must replace the lathe list, not add to it.
    build_default_access_table(table, false);
    EXPECT_EQ(table.GetCount(), 25);
    EXPECT_GE(table.Find(32791), 0);
}

TEST(CommandAccessTable, DefaultListHashesEveryCommandToAFindableSlot) {
    CommandAccessTable table;
    ASSERT_EQ(table.Build(default_access_commands()), 1);
    EXPECT_EQ(table.GetCount(), 25);
    // With 25 commands and only 23 remainders, at least two commands must share a home slot, so
    // this list also exercises collisions.
    EXPECT_EQ(table.GetModulus(), 23);
    // 32828 % 23 is 7, as 23 * 1427 = 32821.
    EXPECT_EQ(table.GetId(32828 % 23), 32828u);  // first placed, home slot
    std::vector<int> slots;
    for (uint16_t id : default_access_commands()) {
        const int slot = table.Find(id);
        ASSERT_GE(slot, 0) << id;
        EXPECT_EQ(table.GetId(slot), id);
        slots.push_back(slot);
    }
    // After sorting, equal slots would be neighbours; std::unique returns the end only if no two
    // commands share a slot.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());
    EXPECT_EQ(table.Find(40000), -1);
}

TEST(CommandAccessTable, UserModeAllowsByFlagAndUnlistedAlways) {
    CommandAccessTable table;
    build_default_access_table(table);
    table.SetAllowAll(0);
    EXPECT_EQ(table.IsAllowed(32788), 1);
    table.SetAllowed(32788, 0);
    EXPECT_EQ(table.IsAllowed(32788), 0);
    EXPECT_EQ(table.IsAllowed(40000), 1);  // not in the table
    table.SetAllowAll(1);
    EXPECT_EQ(table.IsAllowed(32788), 1);

    // The flag of 32788 is still 0 from above, which is what the last rule depends on. 32773 is
    // still allowed, so its two refusals come from the running and wizard inputs alone.
    table.SetAllowAll(0);
    const CommandStateInput idle{}, running{true, false}, wizard{false, true};
    EXPECT_TRUE(command_idle_rule(table, 32773, idle));
    EXPECT_FALSE(command_idle_rule(table, 32773, running));
    EXPECT_FALSE(command_configuration_rule(table, 32773, wizard));
    EXPECT_FALSE(command_allowed_rule(table, 32788));
}

TEST(CommandAccessTable, TinyTablesStayInsideTheirSlots) {
    for (size_t n : {1u, 2u, 3u}) {
        std::vector<uint16_t> ids;
        // The ids lie near the top of the 16-bit range, up to 65532 for three entries.
        for (size_t i = 0; i < n; ++i) ids.push_back(static_cast<uint16_t>(65530 + i));
        CommandAccessTable table;
        ASSERT_EQ(table.Build(ids), 1) << n;
        for (auto id : ids) EXPECT_GE(table.Find(id), 0) << n;
    }
    CommandAccessTable table;
    // The count has one byte in the file, so 255 is the most it can state.
    EXPECT_EQ(table.Build(std::vector<uint16_t>(256, 1)), 0);
}

class SecurityFileTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "Security.dat"; }
    testing::TempDir dir;
    testing::RecordingPresenter presenter;
};

TEST_F(SecurityFileTest, SaveAndLoadRoundTrip) {
    CommandAccessTable saved;
    build_default_access_table(saved);
    saved.SetAllowed(32788, 0);
    saved.SetAllowed(32773, 0);
    ASSERT_EQ(saved.Save(file().string()), 1);
    EXPECT_EQ(saved.IsChanged(), 0);
    // Header, then two id bytes and one flag byte for each of 25 commands, then the modulus: 87
    // bytes.
    EXPECT_EQ(read_text(file()).size(), 10u + 3u * 25u + 2u);

    CommandAccessTable loaded;
    // Set before Load to show that loading leaves it alone; it also makes the flags decide in the
    // IsAllowed checks below.
    loaded.SetAllowAll(0);
    ASSERT_EQ(loaded.Load(file().string()), 1);
    EXPECT_EQ(loaded.GetAllowAll(), 0);  // not in the file
    EXPECT_EQ(loaded.IsAllowed(32788), 0);
    EXPECT_EQ(loaded.IsAllowed(32773), 0);
    EXPECT_EQ(loaded.IsAllowed(32828), 1);
    EXPECT_EQ(loaded.Serialize(), saved.Serialize());
}

TEST_F(SecurityFileTest, UnchangedTableDoesNotTouchTheFile) {
    CommandAccessTable table;
    build_default_access_table(table);
    table.Save(file().string());
    // The first Save left the table unchanged, so the second must report success without writing;
    // any write would replace this text.
    write_text(file(), "sentinel");
    EXPECT_EQ(table.Save(file().string()), 1);
    EXPECT_EQ(read_text(file()), "sentinel");
}

TEST_F(SecurityFileTest, BadFilesKeepThePreviousTable) {
    // The magic case swaps only the first eight bytes of an otherwise good image. The short one
    // stops at byte 16, right after the three ids, so flags and modulus are missing.
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"missing", ""},
        {"wrong magic", "DXNSECv2" + file_image({32773, 32774, 32788}, {1, 1, 1}, 1).substr(8)},
        {"modulus equals n", file_image({32773, 32774, 32788}, {1, 1, 1}, 3)},
        {"modulus zero", file_image({32773, 32774, 32788}, {1, 1, 1}, 0)},
        {"no commands", file_image({}, {}, 0)},
        {"short", file_image({32773, 32774, 32788}, {1, 1, 1}, 1).substr(0, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file());
        // Only the "missing" case goes without a file: the modulus cases also start with 'm' but
        // have an image.
        if (*c.what != 'm' || c.image.size()) write_text(file(), c.image);
        CommandAccessTable table;
        build_default_access_table(table);
        // Makes the table differ from the default list, so a Load that fell back to the defaults
        // would be noticed.
        table.SetAllowed(32788, 0);
        const auto before = table.Serialize();
        EXPECT_EQ(table.Load(file().string()), 0);
        EXPECT_EQ(table.Serialize(), before);
        EXPECT_EQ(table.IsChanged(), 0);
    }
}

TEST_F(SecurityFileTest, OldRunAndVerifyNumbersAreRenumbered) {
    // 32771 becomes 32773 and 32782 becomes 32774, each keeping its slot and flag. Modulus 1
    // leaves remainder 0 for old and new numbers alike, so renumbering does not change a home
    // slot.
    write_text(file(), file_image({32771, 32782, 32788}, {0, 1, 1}, 1));
    CommandAccessTable table;
    ASSERT_EQ(table.Load(file().string()), 1);
    EXPECT_EQ(table.GetId(0), 32773u);
    EXPECT_EQ(table.GetId(1), 32774u);
    table.SetAllowAll(0);
    EXPECT_EQ(table.IsAllowed(32773), 0);
}

TEST_F(SecurityFileTest, FailedSaveIsReportedAndStaysChanged) {
    CommandAccessTable table;
    build_default_access_table(table);
    // The parent folder does not exist, so the file cannot be created. The changed mark has to
    // survive, since an unchanged table would skip the next Save.
    EXPECT_EQ(table.Save((dir / "no-such-folder" / "Security.dat").string()), 0);
    EXPECT_EQ(table.IsChanged(), 1);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Error Saving Security Information"});
}

TEST(CommandNames, NameAndDescriptionFromTheStringTable) {
    EXPECT_EQ(get_command_name(32828), "Setup Offsets");
    EXPECT_EQ(get_command_description(32828), "Set up the tool offsets");
    EXPECT_EQ(get_command_name(12345), "Unknown");
}

}  // namespace
}  // namespace shell
