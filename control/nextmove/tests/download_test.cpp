// Firmware in both forms and resident programs, downloaded to the card.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>

#include "control/nextmove/nm_base.h"
#include "control/nextmove/nm_win32.h"
#include "hwsim/nextmove/testing/card_fixture.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Counts the names that begin with "wb3". The iterator throws if the subfolder does not exist, so
// a download must have created it before this is called.
int leftover_temporary_files(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "mivo-nextmove")) {
        if (entry.path().filename().string().rfind("wb3", 0) == 0) ++count;
    }
    return count;
}

TEST(FirmwareDownload, BothFormsReachTheCard) {
    // Each form gets a fresh card and its own version number, so the version read back shows that
    // this pass's file was the one loaded.
    for (bool packed : {false, true}) {
        RunningCard bench(false, 0x320);
        ASSERT_TRUE(bench.started());
        CNextMovePC card(0, 0x320);
        int stages = 0;
        const auto file = bench.firmware(packed ? 1217 : 1208, packed);
        EXPECT_EQ(card.DownloadFirmware(
                      file, 3, 1, 0, [&](int32_t, float) { ++stages; }, nullptr, 0),
                  kOk);
        EXPECT_EQ(stages, 3);
        int32_t version = 0;
        EXPECT_EQ(card.GetFirmwareVersion(&version), kOk);
        EXPECT_EQ(version, packed ? 1217 : 1208);
        EXPECT_EQ(leftover_temporary_files(bench.folder()), 0);
    }
}

// Damages one valid firmware file in different ways and expects a separate status for each, which
// shows that the intended check refused it and not an earlier one.
TEST(FirmwareDownload, BadFilesAreRefused) {
    RunningCard bench;
    ASSERT_TRUE(bench.started());
    CNextMovePCI1 card(0, 0);
    auto coff = make_firmware_coff(1208, 0x2000, 10);
    auto version3 = make_packed_image(coff, 3);
    auto broken = make_packed_image(coff);
    broken[12 + 16 + 4] = 0xFF;  // packed length beyond the file
    auto unsigned_firmware = coff;
    // The offset is 128. XOR with 0xFF flips all eight bits, so the byte changes whatever its
    // value was.
    unsigned_firmware[20 + 28 + 80] ^= 0xFF;  // signature no longer ours
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t status;
    };
    const Case cases[] = {
        {"v3.out", version3, kFileFailed},
        {"broken.out", broken, kBadPackedImage},
        {"nosig.out", unsigned_firmware, kFirmwareFailed},
        {"text.out", {'h', 'e', 'l', 'l', 'o'}, kBadObjectFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card.DownloadFirmware(bench.write(c.name, c.bytes), 3, 1, 0, nullptr, nullptr, 0), c.status)
            << c.name;
    }
    EXPECT_EQ(card.DownloadFirmware(bench.folder() / "missing.out", 3, 1, 0, nullptr, nullptr, 0), kFileFailed);
    // One count at the end covers the five refused downloads together.
    EXPECT_EQ(leftover_temporary_files(bench.folder()), 0);
}

TEST(FirmwareDownload, ThroughTheBootLoaderInDualPortMemory) {
    RunningCard bench(false, 0x320);
    ASSERT_TRUE(bench.started());
    // The address must equal the one given to the bench, because CNMStd finds the card's memory
    // image by a name made from it.
    CNMStd card(0, 0x320);
    EXPECT_EQ(card.DownloadFirmware(bench.firmware(1219), 3, 1, 0, nullptr, nullptr, 0), kOk);
    int32_t version = 0;
    EXPECT_EQ(card.GetFirmwareVersion(&version), kOk);  // through the mailbox
    EXPECT_EQ(version, 1219);
}

TEST(ProgramDownload, LineLengthLimitThroughTheDriver) {
    RunningCard bench;
    ASSERT_TRUE(bench.started());
    CNextMovePCI1 card(0, 0);
    // The program tests below need running firmware, so a failure here ends the test at once.
    ASSERT_EQ(card.DownloadFirmware(bench.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    // Two lines exactly at the limit of 255 characters, newline not counted; one character more is
    // refused below.
    const std::string ok = std::string(255, 'A') + "\n" + std::string(255, 'B') + "\n";
    int32_t line = 0;
    EXPECT_EQ(card.DownloadProgram(bench.write_text("ok.mnt", ok), 1, nullptr, nullptr, &line, nullptr), kOk);
    EXPECT_EQ(bench.card().program_text(), ok);
    const std::string long_line = "PRINT 1\n" + std::string(256, 'C') + "\nEND\n";
    EXPECT_EQ(card.DownloadProgram(bench.write_text("long.mnt", long_line), 1, nullptr, nullptr, &line, nullptr),
              kLineTooLong);
    // The long line is the second in the file, and counting starts at 1.
    EXPECT_EQ(line, 2);
    // The card still holds the first program because the line check runs over the whole file
    // before the transfer.
    EXPECT_EQ(bench.card().program_text(), ok);  // nothing sent
    EXPECT_EQ(card.UploadProgram(bench.folder() / "back.mnt", 1, nullptr, nullptr, nullptr), kOk);
    // That is 512 bytes, twice 255 characters and a newline; the closing byte 26 added for the
    // download is not in the file written back.
    EXPECT_EQ(std::filesystem::file_size(bench.folder() / "back.mnt"), ok.size());
}

// A folder opens like a file and fails at its first read: every download,
// of firmware or of a program, through the driver or the dual-port memory,
// refuses it as it refuses a file that is missing.
TEST(FileDownload, AFolderIsRefusedLikeAMissingFile) {
    RunningCard bench(false, 0x320);
    ASSERT_TRUE(bench.started());
    // Both paths end in ".out", so the extension cannot account for a difference between the two
    // results.
    const std::filesystem::path folder = bench.folder() / "folder.out";
    std::filesystem::create_directory(folder);
    const std::filesystem::path missing = bench.folder() / "missing.out";
    CNextMovePC driver(0, 0x320);
    CNMStd dualPort(0, 0x320);
    struct Download {
        const char* name;
        std::function<uint16_t(const std::filesystem::path&)> run;
    };
    // The lambdas hold `driver` and `dualPort` by reference, so both objects must be declared
    // before this table and outlive it.
    const Download downloads[] = {
        {"firmware through the driver",
         [&](const auto& file) { return driver.DownloadFirmware(file, 3, 1, 0, nullptr, nullptr, 0); }},
        {"firmware through the boot loader",
         [&](const auto& file) { return dualPort.DownloadFirmware(file, 3, 1, 0, nullptr, nullptr, 0); }},
        {"program through the driver",
         [&](const auto& file) { return driver.DownloadProgram(file, 1, nullptr, nullptr, nullptr, nullptr); }},
        {"program through the console",
         [&](const auto& file) { return dualPort.DownloadProgram(file, 1, nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const Download& d : downloads) {
        SCOPED_TRACE(d.name);
        const uint16_t refused = d.run(missing);
        // Without this check, two downloads that both succeeded would also satisfy the comparison
        // below.
        EXPECT_NE(refused, kOk);
        // The comparison is with the same route's answer for a missing file, since the routes need
        // not share one status.
        EXPECT_EQ(d.run(folder), refused);
    }
}

}  // namespace
}  // namespace nextmove
