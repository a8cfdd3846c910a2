// Drive access against the simulated drive: discovery, every command block,
// capabilities, disc types and the write parameters page.

#include <gtest/gtest.h>

#include <functional>

#include "Kitwright/cdwriter/drive_context.h"
#include "Kitwright/cdwriter/mmc_commands.h"
#include "hwsim/cdwriter/simulated_drive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Calls the command functions directly on a DriveContext, with no burner in between, and compares
// what the simulated drive received or what the context now holds. attach() has to come before a
// command is sent, except in the discovery tests, which fill the bus themselves. The context is
// kept for the whole test, and a further attach() moves it to the newest drive.
struct DriveFixture : ::testing::Test {
    std::shared_ptr<hwsim::SimulatedBus> bus = std::make_shared<hwsim::SimulatedBus>();
    std::shared_ptr<hwsim::SimulatedDrive> drive;
    cdw::DriveContext context{bus};

    void attach(hwsim::SimulatedDriveSettings settings = {}) {
        drive = std::make_shared<hwsim::SimulatedDrive>(settings);
        // Named by the number of devices already there: the first becomes /dev/sr0, the next
        // /dev/sr1, so a test can attach several in turn.
        bus->attach("/dev/sr" + std::to_string(bus->devices().size()), drive);
        ASSERT_TRUE(cdw::cdw_discover_drives(context));
        // The newest drive is the last in the list, so its settings are the ones the test then
        // sees. Clearing the record afterwards removes the commands of discovery and selection.
        ASSERT_TRUE(cdw::cdw_select_drive(context, context.drives.size() - 1));
        drive->clear_commands();
    }
    // Needs at least one command since the record was cleared; back() on an empty list is
    // undefined.
    Bytes last_command() { return drive->commands().back(); }
};

TEST_F(DriveFixture, DiscoveryListsCdDrivesInOrderWithLettersAndDescriptions) {
    hwsim::SimulatedDriveSettings disk;
    disk.peripheral_type = 0;  // a disk answers INQUIRY but is no CD drive
    hwsim::SimulatedDriveSettings second;
    second.vendor = "ACME\x01";
    second.product = "WRITER";
    bus->attach("/dev/sr0", std::make_shared<hwsim::SimulatedDrive>());
    bus->attach("/dev/sr1", std::make_shared<hwsim::SimulatedDrive>(disk));
    bus->attach("/dev/sr2", std::make_shared<hwsim::SimulatedDrive>(second));
    // The last argument attaches the drive without an address, so discovery must give it one of
    // its own.
    bus->attach("/dev/sr3", std::make_shared<hwsim::SimulatedDrive>(), false);
    ASSERT_TRUE(cdw::cdw_discover_drives(context));
    ASSERT_EQ(context.drives.size(), 3u);
    // The vendor is padded to 8 characters and the product to 16, each followed by a blank.
    // Letters start at D and count listed drives only: the disk in between takes no letter, though
    // the next CD drive keeps its address 1:2:0.
    EXPECT_EQ(context.drives[0].description, "1:0:0,D: MIVOSIM  CD-RW SIMULATOR  1.00 ");
    // Characters below 32 show as blanks.
    EXPECT_EQ(context.drives[1].description, "1:2:0,E: ACME     WRITER           1.00 ");
    // A drive without an address follows, on the next host adapter.
    EXPECT_EQ(context.drives[2].description, "2:0:0,F: MIVOSIM  CD-RW SIMULATOR  1.00 ");
    EXPECT_EQ(cdw::cdw_drive_letter(context, 2), 'F');
    // Three drives have the indexes 0 to 2, so 3 is the first one out of range: no letter and no
    // selection.
    EXPECT_EQ(cdw::cdw_drive_letter(context, 3), 0);
    EXPECT_FALSE(cdw::cdw_select_drive(context, 3));
}

TEST_F(DriveFixture, NoDeviceGivesAnEmptyList) {
    // Finding nothing counts as success, so callers must look at the list and not only at the
    // result.
    EXPECT_TRUE(cdw::cdw_discover_drives(context));
    EXPECT_TRUE(context.drives.empty());
}

TEST_F(DriveFixture, EveryCommandBlockIsSentByteForByte) {
    attach();
    uint8_t buffer[64 * 1024] = {};
    uint8_t params[32] = {};
    // A MODE SELECT(10) list starts with an 8-byte header, so the page begins at byte 8: code 5,
    // then a length of 2. Header, these two bytes and two of content make the 12 bytes sent below.
    params[8] = 0x05;
    params[9] = 2;
    struct Case {
        const char* name;
        std::function<void()> send;
        Bytes cdb;
    };
    cdw::DriveContext& c = context;
    // Multi-byte fields go out high byte first: 512 becomes 2, 0. Asking for default values sets
    // the top bit of the page code, 0x2A to 0xAA. Speed 0 stands for the fastest and is sent as
    // 0xFFFF, while 8x is 8 x 176 = 1408, or 5 and 0x80.
    const std::vector<Case> cases = {
        {"TEST UNIT READY", [&] { cdw::cdw_test_unit_ready(c); }, {0, 0, 0, 0, 0, 0}},
        {"REZERO UNIT", [&] { cdw::cdw_rezero_unit(c); }, {1, 0, 0, 0, 0, 0}},
        {"INQUIRY", [&] { cdw::cdw_inquiry(c, buffer, 32); }, {0x12, 0, 0, 0, 32, 0}},
        {"START STOP load", [&] { cdw::cdw_start_stop_unit(c, true, true); }, {0x1B, 1, 0, 0, 3, 0}},
        {"START STOP eject", [&] { cdw::cdw_start_stop_unit(c, false, false); }, {0x1B, 0, 0, 0, 2, 0}},
        {"PREVENT", [&] { cdw::cdw_prevent_allow_removal(c, true); }, {0x1E, 0, 0, 0, 1, 0}},
        {"READ(10)", [&] { cdw::cdw_read10(c, 0x01020304, 3, buffer); }, {0x28, 0, 1, 2, 3, 4, 0, 0, 3, 0}},
        {"WRITE(10)",
         [&] { cdw::cdw_write10(c, 0x0A0B0C0D, 0x0102, buffer); },
         {0x2A, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 1, 2, 0}},
        {"SYNCHRONIZE CACHE", [&] { cdw::cdw_synchronize_cache(c, true); }, {0x35, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"READ TOC ATIP", [&] { cdw::cdw_read_toc(c, true, 4, 7, buffer, 30); }, {0x43, 2, 4, 0, 0, 0, 7, 0, 30, 0}},
        {"GET CONFIGURATION",
         [&] { cdw::cdw_get_configuration(c, true, 0x2F, buffer, 0x0123); },
         {0x46, 2, 0, 0x2F, 0, 0, 0, 0x01, 0x23, 0}},
        {"READ DISC INFORMATION",
         [&] { cdw::cdw_read_disc_information(c, buffer, 66); },
         {0x51, 0, 0, 0, 0, 0, 0, 0, 66, 0}},
        {"READ TRACK INFORMATION",
         [&] { cdw::cdw_read_track_information(c, 255, buffer); },
         {0x52, 1, 0, 0, 0, 255, 0, 0, 38, 0}},
        {"RESERVE TRACK", [&] { cdw::cdw_reserve_track(c, 0x01020304); }, {0x53, 0, 0, 0, 0, 1, 2, 3, 4, 0}},
        {"MODE SELECT(10)", [&] { cdw::cdw_mode_select10(c, params, 12); }, {0x55, 0x10, 0, 0, 0, 0, 0, 0, 12, 0}},
        {"MODE SENSE(10) defaults",
         [&] { cdw::cdw_mode_sense10(c, 0x2A, true, buffer, 128); },
         {0x5A, 0, 0xAA, 0, 0, 0, 0, 0, 128, 0}},
        {"MODE SENSE(10) current",
         [&] { cdw::cdw_mode_sense10(c, 0x05, false, buffer, 512); },
         {0x5A, 0, 0x05, 0, 0, 0, 0, 2, 0, 0}},
        {"CLOSE TRACK", [&] { cdw::cdw_close_track_session(c, true, false); }, {0x5B, 1, 1, 0, 0, 0xFF, 0, 0, 0, 0}},
        {"CLOSE SESSION", [&] { cdw::cdw_close_track_session(c, false, true); }, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"READ BUFFER CAPACITY", [&] { cdw::cdw_read_buffer_capacity(c, buffer); }, {0x5C, 0, 0, 0, 0, 0, 0, 0, 32, 0}},
        {"BLANK fast", [&] { cdw::cdw_blank(c, true); }, {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"BLANK whole", [&] { cdw::cdw_blank(c, false); }, {0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"FORMAT UNIT", [&] { cdw::cdw_format_unit(c, params); }, {0x04, 0x11, 0, 0, 0, 0}},
        {"SET STREAMING", [&] { cdw::cdw_set_streaming(c, params); }, {0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0}},
        {"SET CD SPEED fastest",
         [&] { cdw::cdw_set_cd_speed(c, 0, 0); },
         {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED 8x",
         [&] { cdw::cdw_set_cd_speed(c, 0, 8); },
         {0xBB, 0, 0xFF, 0xFF, 1408 >> 8, 1408 & 0xFF, 0, 0, 0, 0, 0, 0}},
        {"SEND DVD STRUCTURE",
         [&] { cdw::cdw_send_dvd_structure(c, params, 20); },
         {0xBF, 0, 0, 0, 0, 0, 0, 0x0F, 0, 20, 0, 0}},
        {"READ FORMAT CAPACITIES",
         [&] { cdw::cdw_read_format_capacities(c, buffer); },
         {0x23, 0, 0, 0, 0, 0, 0, 0, 248, 0}},
    };
    for (const Case& test : cases) {
        test.send();
        // Only the bytes sent are compared. The result of the call is ignored, so a case doesn't
        // depend on the drive accepting the command.
        EXPECT_EQ(last_command(), test.cdb) << test.name;
    }
}

TEST_F(DriveFixture, MediumChangeReopensAndSendsOnce) {
    attach();
    const int opens = drive->opens();
    drive->change_medium();
    EXPECT_TRUE(cdw::cdw_test_unit_ready(context));
    // The first block met the medium change and the second is its repeat; the caller sees a single
    // success.
    EXPECT_EQ(drive->commands().size(), 2u);
    EXPECT_EQ(drive->opens(), opens + 2);  // the handle that saw the change, then a fresh one
}

TEST_F(DriveFixture, FailedCommandKeepsSenseAndBusy) {
    attach();
    uint8_t block[2048] = {};
    // At this level nothing is repeated: one refusal is one failed call. Sending the block again
    // is left to the writer.
    drive->not_ready_writes(1);
    EXPECT_FALSE(cdw::cdw_write10(context, 0, 1, block));
    // The qualifier is the high byte: 0x08 x 256 + 0x04. Comparisons with this field must use that
    // order, not the usual 04/08.
    EXPECT_EQ(context.last_sense_code, 0x0804);  // byte 13 x 256 + byte 12
    EXPECT_FALSE(context.busy);
    drive->busy_writes(1);
    EXPECT_FALSE(cdw::cdw_write10(context, 0, 1, block));
    // Busy is kept apart from sense data, and each command sets it anew: the successful write that
    // follows clears it.
    EXPECT_TRUE(context.busy);
    EXPECT_TRUE(cdw::cdw_write10(context, 0, 1, block));
    EXPECT_FALSE(context.busy);
}

TEST_F(DriveFixture, CapabilitiesAtEitherOffsetWithSpeedsRoundedUp) {
    // With a block descriptor the page starts further into the answer. Both rounds must give the
    // same figures, and page[0] shows that the start was found.
    for (bool block_descriptor : {false, true}) {
        hwsim::SimulatedDriveSettings settings;
        settings.block_descriptor = block_descriptor;
        settings.max_read_kbps = 1765;   // 10.002x: rounded up to 11
        // Both results hold only for a divisor from 176.375 up to just under 176.5. With the 176
        // that SET CD SPEED multiplies by, 1411 would be rounded up to 9.
        settings.max_write_kbps = 1411;  // 7.996x: 8
        // Bits 0, 1 and 4 (1 + 2 + 16) stand for writing CD-R, CD-RW and DVD-R, the three flags
        // checked together below.
        settings.write_bits = 0x13;
        attach(settings);
        const cdw::Capabilities& caps = context.capabilities;
        EXPECT_EQ(caps.page[0], 0x2A) << block_descriptor;
        EXPECT_EQ(caps.max_read_speed, 11);
        EXPECT_EQ(caps.max_write_speed, 8);
        EXPECT_TRUE(caps.underrun_protection);
        EXPECT_TRUE(caps.write_cdr && caps.write_cdrw && caps.write_dvdr);
        EXPECT_TRUE(caps.write_dvdrw);  // from feature 2Fh
        EXPECT_FALSE(caps.read_dvdplusrw);
        EXPECT_TRUE(cdw::cdw_can_write(context));
    }
}

TEST_F(DriveFixture, DiscTypeFromProfileElseAtip) {
    attach();
    const std::vector<std::pair<uint16_t, int>> profiles = {
        {0x0008, 1}, {0x0009, 2},  {0x000A, 3},  {0x0010, 4},  {0x0011, 5},  {0x0012, 6},  {0x0013, 8},
        {0x0014, 9}, {0x001A, 10}, {0x001B, 11}, {0x0020, 12}, {0x0021, 13}, {0x0022, 14}, {0x0040, 0}};
    for (auto [profile, type] : profiles) {
        hwsim::SimulatedDisc disc;
        disc.profile = profile;
        // The drive isn't selected again between discs, so the type has to be asked of the disc
        // each time and not remembered.
        drive->load(disc);
        EXPECT_EQ(cdw::cdw_disc_type(context), type) << std::hex << profile;
    }
    // Without GET CONFIGURATION the type comes from byte 6 of the ATIP: 0xC0, with the erasable
    // bit 0x40, is CD-RW, 0x80 is CD-R, and 0 leaves a disc that can't be written.
    for (auto [atip, type] : std::vector<std::pair<uint8_t, int>>{{0xC0, 3}, {0x80, 2}, {0x00, 1}}) {
        hwsim::SimulatedDriveSettings old_drive;
        old_drive.knows_get_configuration = false;
        old_drive.atip_byte6 = atip;
        attach(old_drive);
        EXPECT_EQ(cdw::cdw_disc_type(context), type) << int(atip);
    }
}

TEST_F(DriveFixture, WriteParametersPageByDiscType) {
    attach();
    struct Case {
        int disc_type;
        bool test, underrun, multi;
        uint8_t byte2, byte3;
    };
    // Byte 2 is the write type plus 0x40 for underrun protection and 0x10 for a test write: 1 +
    // 0x40 + 0x10 = 0x51 in the second case. Byte 3 is the track mode plus 0xC0 when a further
    // session is allowed. That second case asks for one too but gets 0x04, since a test write
    // leaves those bits out.
    const std::vector<Case> cases = {
        {2, false, true, false, 0x41, 0x04},   {2, true, true, true, 0x51, 0x04},
        {2, false, false, true, 0x01, 0xC4},   {3, false, true, true, 0x41, 0xC4},
        {5, false, true, false, 0x42, 0x05},   {9, false, false, true, 0x02, 0xC5},
        {13, false, false, false, 0x02, 0x05}, {10, false, false, false, 0x01, 0x04},
    };
    for (const Case& test : cases) {
        // The cases run on the same drive one after another, so bits set by one case must be
        // cleared again by the next.
        ASSERT_TRUE(cdw::cdw_set_write_parameters(context, test.test, test.underrun, test.multi, test.disc_type));
        EXPECT_EQ(drive->write_parameters_byte(0), 0x05);
        // The length byte doesn't count itself or the page code: 0x32 is 50, so the whole page has
        // 52 bytes.
        EXPECT_EQ(drive->write_parameters_byte(1), 0x32);
        EXPECT_EQ(drive->write_parameters_byte(2), test.byte2) << test.disc_type;
        EXPECT_EQ(drive->write_parameters_byte(3), test.byte3) << test.disc_type;
        EXPECT_EQ(drive->write_parameters_byte(4), 8);
    }
}

}  // namespace
