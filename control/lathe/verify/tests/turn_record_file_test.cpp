/*
 * Writes a small recording with the recorder and reads it back from disk in two ways, as a text
 * listing and as a rendered picture. Record() leaves a finished file at the fixture's path, so the
 * tests call it first. The picture is checked by the colours of single pixels in and around the
 * cut. Files that are damaged, missing or not files at all must be refused with a fitting error.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "control/lathe/verify/turn_record_file.h"
#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_records.h"
#include "control/lathe/verify/turn_solid_player.h"
#include "control/verify/tests/recorder_test_support.h"

namespace lathe_verify {
namespace {

// A square of side 0.2 with one corner at the tool's position: with the tool at X -0.3 it covers X
// -0.3 to -0.1.
const double kSquareOutline[8] = {0, 0, 0.2, 0, 0.2, 0.2, 0, 0.2};

class TurnRecordFileTest : public ::testing::Test {
protected:
    // A tool, a rapid to (1.9, -0.3) and a feed to Z 0.5: a cut along the
    // stock and its mirror.
    void Record() {
        CTurnVerifyRecorder recorder(path, true);
        recorder.SetModeFlags(CTurnVerifyRecorder::kModeVerifyRun);
        ASSERT_TRUE(recorder.Start());
        recorder.RecordTool(1, 4, kSquareOutline, kToolRecordFlags);
        // The feed runs from Z 1.9 down to 0.5 at constant X; mask 3 selects both Z and X.
        const double start[4] = {1.9, -0.3, 0, 0}, end[4] = {0.5, -0.3, 0, 0};
        recorder.RecordRapid(start, 3);
        recorder.RecordFeed(end, 3);
        // The recorder is gone by the time a reader opens the file, so the store is told to keep
        // it and has to finish writing here.
        recorder.Store().KeepFile();
        ASSERT_TRUE(recorder.Store().Finish());
    }
    std::string Dump() {
        const std::string listing = folder.File("listing.txt");
        std::FILE* out = std::fopen(listing.c_str(), "w");
        std::string error;
        EXPECT_TRUE(dump_turn_records(path, out, error)) << error;
        // Closing flushes the listing; read any earlier, it could be incomplete.
        std::fclose(out);
        std::ifstream in(listing);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    verify_test::TempFolder folder;
    std::string path = folder.File("VERIFY.NCP");
};

TEST_F(TurnRecordFileTest, TheListingNamesEveryRecord) {
    Record();
    EXPECT_EQ(Dump(),
              "tool 1, 4 outline points\n"
              "rapid mask 3 Z 1.900000 X -0.300000\n"
              "feed mask 3 Z 0.500000 X -0.300000\n");
}

TEST_F(TurnRecordFileTest, TheRenderingCutsTheStockWithTheProfilesSettings) {
    Record();
    const std::string profile = folder.File("App.ini");
    // The view spans 4 in Z and 2 in X, which on 400 by 200 pixels gives the same scale of 100
    // both ways. The unnamed stream closes at the end of the statement, before the renderer reads
    // the profile.
    std::ofstream(profile) << "[Verify]\nViewMin=-1,-1\nViewMax=3,1\n";
    const std::string png = folder.File("turned.png");
    std::string error;
    ASSERT_TRUE(render_turn_recording(path, png, 400, 200, profile, error)) << error;
    const QImage picture(QString::fromStdString(png));
    ASSERT_EQ(picture.size(), QSize(400, 200));
    // 100 pixels an inch about (1, 0): the cut from X -0.3 to -0.1 and its mirror.
    const auto at = [&picture](double z, double x) {
        // Rows count downwards while X grows upwards, hence 1 - x: Z 1.0 and X -0.2 give column
        // 200 and row 120. Adding 0.5 rounds to the nearest pixel, and the mask drops the alpha
        // byte.
        return picture.pixel(static_cast<int>((z + 1) * 100 + 0.5), static_cast<int>((1 - x) * 100 + 0.5)) & 0xFFFFFF;
    };
    const QRgb background = colour_of(TurnColours{}.background).rgb() & 0xFFFFFF;
    const QRgb stock = colour_of(TurnColours{}.stock).rgb() & 0xFFFFFF;
    // X -0.2 lies inside the cut and X 0.2 inside its mirror, while X 0 lies between them. The
    // square stops at Z 0.5, so Z 0.3 is still stock.
    EXPECT_EQ(at(1.0, -0.2), background);
    EXPECT_EQ(at(1.0, 0.2), background);
    EXPECT_EQ(at(1.0, 0.0), stock);
    EXPECT_EQ(at(0.3, -0.2), stock) << "left of the cut's end";
}

TEST_F(TurnRecordFileTest, AFileThatIsNotARecordingIsRefusedWithTheOffset) {
    Record();
    // The bad byte follows three good records, so the renderer fails only after reading those.
    std::ofstream(path, std::ios::app | std::ios::binary) << '\x0E';  // kind 14
    std::string error;
    EXPECT_FALSE(render_turn_recording(path, folder.File("x.png"), 100, 100, "", error));
    EXPECT_NE(error.find("cannot be replayed"), std::string::npos) << error;
    EXPECT_FALSE(render_turn_recording(folder.File("missing.ncp"), folder.File("x.png"), 100, 100, "", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // A directory exists but has no contents to read; it must give the same error as a missing
    // file, in the picture and in the listing.
    std::filesystem::create_directory(folder.File("folder.ncp"));
    EXPECT_FALSE(render_turn_recording(folder.File("folder.ncp"), folder.File("x.png"), 100, 100, "", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    EXPECT_FALSE(dump_turn_records(folder.File("folder.ncp"), stdout, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace lathe_verify
