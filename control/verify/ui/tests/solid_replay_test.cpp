// A small recording through the real engine library: the set-up file, the
// command lines in order and a picture that shows the cut.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "control/verify/preview_lines.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/solid_replay.h"
#include "control/verify/verify_recorder.h"

namespace {

using namespace verify;

// Reads in binary so that line ends are compared as they stand on disk. A file that can't be
// opened gives an empty string, so a missing output shows up as a failed comparison.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SolidReplay, WritesSetupFileCommandLogAndPicture) {
    verify_test::TempFolder folder;
    const std::string record = folder.File("VERIFY.NCP");
    {
        // The inner block ends the recorder's life before replay_solid reads the same path.
        CFileRecorder recorder(nullptr, record, true);
        ASSERT_TRUE(recorder.Start());
        recorder.KeepFile();
        const double above[3] = {0.5, 1, 0.1}, down[3] = {0.5, 1, -0.25}, across[3] = {2.5, 1, -0.25};
        const double offsets[3] = {-1, 0, 0};
        ASSERT_TRUE(recorder.RecordTool({2, 2, 0, 0.5, 3, 0, 90}));
        ASSERT_TRUE(recorder.RecordRapid(above, 7));
        ASSERT_TRUE(recorder.RecordFeed(down, 7));
        ASSERT_TRUE(recorder.RecordFeed(across, 7));
        // The arc runs from the end of the last feed, (2.5, 1), back to the first point. Its
        // centre is given as an offset from that start: 2.5 - 1 = 1.5 in X, the value in the last
        // line of the expected log.
        ASSERT_TRUE(recorder.RecordArc(down, offsets, 3, 0, true));
    }
    SolidReplayJob job;
    job.recordPath = record;
    job.outputFolder = folder.path.string() + "/";
    job.width = 320;
    job.height = 240;
    std::string error;
    ASSERT_TRUE(replay_solid(job, error)) << error;
    EXPECT_EQ(text_of(folder.File("PREVIEW.RVP")), preview_setup_text(job.settings));
    // The first number counts the lines. The T0 line comes ahead of the recorded tool, so the five
    // records give six lines. The rapid and the feeds share one code, and the arc gives its centre
    // before its end point.
    EXPECT_EQ(text_of(folder.File("PREVIEW.LOG")),
              "1 20000 T0 1 0.125 0 0 0 90 0 0.5 0.125 0.5 1 0 0 0 0\n"
              "2 20002 T2 1 0.5 0 0 0 90 0 3 0.5 3 1 0 0 0 0\n"
              "3 7001 0.5 1 0.1\n"
              "4 7001 0.5 1 -0.25\n"
              "5 7001 2.5 1 -0.25\n"
              "6 7173 1.5 1 0 0.5 1 -0.25\n");
    QImage picture(QString::fromStdString(folder.File("PREVIEW.PNG")));
    ASSERT_EQ(picture.size(), QSize(320, 240));
    int cut = 0, stock = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (c == qRgb(64, 128, 128)) continue;  // background
            // A pixel counts as stock when its channels lie close together: (180, 180, 190)
            // differs by 0 and 10 and is grey. Other colours off the background count as cut.
            const bool grey = std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) <= 20;
            (grey ? stock : cut) += 1;
        }
    EXPECT_GT(stock, 5000);
    EXPECT_GT(cut, 50);
}

TEST(SolidReplay, DamagedRecordingIsReported) {
    verify_test::TempFolder folder;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the replay opens it.
    std::ofstream(folder.File("VERIFY.NCP"), std::ios::binary) << "not a recording";
    SolidReplayJob job;
    job.recordPath = folder.File("VERIFY.NCP");
    job.outputFolder = folder.path.string() + "/";
    std::string error;
    EXPECT_FALSE(replay_solid(job, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
