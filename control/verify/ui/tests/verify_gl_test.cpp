// The OpenGL view on a (virtual) screen: a recording drawn by the player
// thread appears in the view's frame buffer. Run under xvfb-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "control/kernel/core/control_context.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/picture_render.h"
#include "control/verify/ui/verify_frame.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/text_convert.h"
#include "platform/testing/run_command.h"

namespace {

using namespace verify;

// Copies the records of a file into the view's recorder.
class CopyPlayer : public verify_test::LoggingPlayer {
public:
    // Keeps a reference, so the target recorder must outlive this player. The overrides hand on
    // the target's own result, so a refused record is reported back to whoever replays the source.
    explicit CopyPlayer(CVerifyRecorder& to) : to_(to) {}
    int Feed(const double p[3], uint8_t m) override { return to_.RecordFeed(p, m); }
    int Rapid(const double p[3], uint8_t m) override { return to_.RecordRapid(p, m); }
    int Arc(const double e[3], const double c[3], uint8_t m, int plane, bool ccw) override {
        return to_.RecordArc(e, c, m, plane, ccw);
    }
    int Tool(const ToolValues& t) override { return to_.RecordTool(t); }

private:
    CVerifyRecorder& to_;
};

// Counts exact matches and ignores alpha. Pixels blended at the edge of a line are left out, so
// the tests compare the result with lower bounds well under the drawn area.
int count_colour(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

// Puts a floating bar for three axes on the screen before each test. The profile is written before
// Create, so that the view starts with the player type stored there and the first test can expect
// a centre line.
class VerifyGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ProfileFile(folder.File("App.ini")).WriteString("Verify", "PlayerType", "2");
        ctx.axisCount = 3;
        CVerifyView::Environment env;
        env.dataFolder = folder.path.string() + "/";
        env.profilePath = folder.File("App.ini");
        frame.resize(700, 560);
        bar = new CVerifyFrame(&frame);
        ASSERT_TRUE(bar->Create(&ctx, env, nullptr));
        frame.setCentralWidget(new QWidget);
        frame.show();
        bar->setFloating(true);
        bar->setGeometry(0, 0, 640, 520);
        Settle();
    }
    // Gives queued work time to start before asking whether a replay is running: the question is
    // first put in round 22, after about 44 ms. The wait ends after 400 rounds, some 0.8 s of
    // sleep, without reporting a failure. The closing 20 rounds handle events that the finished
    // replay left behind, such as repaints.
    void Settle() {
        for (int i = 0; i < 400; ++i) {
            QApplication::processEvents();
            usleep(2000);
            if (i > 20 && !bar->View()->IsReplaying()) break;
        }
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    VerifySession& Session() { return *bar->View()->Session(); }
    // The demonstration program's run (ncrun --record) in the view's recorder.
    void RecordDemonstration() {
        const std::string recording = folder.File("demo.ncp");
        // Both paths are quoted because the command goes through a shell. The status is checked
        // first, as the recording is useless if the run failed.
        const auto run = platform::test::run_tool(NCRUN_PATH, "--record " + platform::test::shell_quoted(recording) +
                                                                  " " + platform::test::shell_quoted(DEMO_PROGRAM));
        ASSERT_EQ(run.status, 0);
        CFileRecorder source(nullptr, recording, true);
        ASSERT_EQ(source.OpenExisting(), 1);
        // The session's lock is held for the whole copy, because the player thread works with the
        // same recorder. The source is a local recorder of its own.
        std::lock_guard guard(Session().Lock());
        CopyPlayer copy(*Session().Recorder());
        double position[3] = {0, 0, 0};
        int64_t at = 0;
        ASSERT_TRUE(source.ReplayAll(&copy, position, at)) << at;
    }

    verify_test::TempFolder folder;
    ControlContext ctx;
    QMainWindow frame;
    CVerifyFrame* bar = nullptr;
};

TEST_F(VerifyGlTest, TheViewDrawsTheRecordedPathOverTheStock) {
    ASSERT_NE(Session().CenterLine(), nullptr);
    ASSERT_NE(bar->View()->Canvas(), nullptr);
    {
        // The block releases the lock before Redraw and Settle, so the player can get at the
        // recorder while the test waits for it.
        std::lock_guard guard(Session().Lock());
        const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {3, 2, 0}, d[3] = {0, 2, -1};
        Session().Recorder()->RecordFeed(a, 7);
        Session().Recorder()->RecordFeed(b, 7);
        Session().Recorder()->RecordFeed(c, 7);
        Session().Recorder()->RecordRapid(d, 7);
    }
    bar->View()->Redraw(true);
    Settle();
    const QImage picture = bar->View()->Canvas()->grabFramebuffer();
    ASSERT_FALSE(picture.isNull());
    const VerifySetupCLine& colours = Session().CLine();
    // The background must fill more than half the picture, which a blank or wholly covered view
    // would not show together with the line colours below.
    EXPECT_GT(count_colour(picture, colour_of(colours.bkColor)), picture.width() * picture.height() / 2);
    EXPECT_GT(count_colour(picture, colour_of(colours.stockColor)), 50);
    EXPECT_GT(count_colour(picture, colour_of(colours.linearColor)), 50);
    EXPECT_GT(count_colour(picture, colour_of(colours.toolColor)), 5);  // the marker
    // Three sides join the four points a, b, c and d; the bound asks for at least nine lines
    // besides them.
    EXPECT_GE(bar->View()->DrawnLines(), 9u + 3u);
}

TEST_F(VerifyGlTest, OnFourAxesTheBarStaysHiddenOnTheScreen) {
    ControlContext four;
    four.axisCount = 4;
    CVerifyView::Environment env;
    env.dataFolder = folder.path.string() + "/";
    // A second bar in the same main window, with a context of its own. The last check shows that
    // the axis limit acts per bar: the three-axis one stays visible.
    auto* other = new CVerifyFrame(&frame);
    ASSERT_TRUE(other->Create(&four, env, nullptr));
    Settle();
    EXPECT_FALSE(other->IsBarVisible());
    other->ShowBar(true);
    EXPECT_FALSE(other->IsBarVisible());
    EXPECT_TRUE(bar->IsBarVisible());
}

// Verify of the demonstration program: the backplot of a whole program.
TEST_F(VerifyGlTest, TheDemonstrationProgramIsDrawn) {
    RecordDemonstration();
    // A failed ASSERT inside RecordDemonstration leaves that function alone, so the test has to
    // stop itself here.
    if (HasFatalFailure()) return;
    // A stock under the program's pocket.
    Session().Settings().stockOrigin = {0.5, -3, 0};
    Session().Settings().stockSize = {3, 2.5, 1.5};
    bar->View()->Redraw(true);
    Settle();
    const QImage picture = bar->View()->Canvas()->grabFramebuffer();
    EXPECT_GT(count_colour(picture, colour_of(Session().CLine().linearColor)), 200);
    // Saves a picture of the screen for a person to look at when the variable names a file; the
    // result of the test does not depend on it.
    if (const char* shot = std::getenv("VERIFY_SCREENSHOT")) QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
}

// The same program cut by the solid engine: the view shows the stock with
// the tool's colour where material was removed.
TEST_F(VerifyGlTest, TheDemonstrationProgramIsCutInTheSolidView) {
    RecordDemonstration();
    if (HasFatalFailure()) return;
    Session().Settings().stockOrigin = {0.5, -3, 0};
    Session().Settings().stockSize = {3, 2.5, 1.5};
    // The player type changes after the recording and the stock are in place, so the new player
    // has both when it replays. The centre line is gone from then on.
    ASSERT_TRUE(Session().SetPlayerType(PLAYER_SOLID));
    ASSERT_EQ(Session().CenterLine(), nullptr);
    Settle();
    bar->View()->Canvas()->update();
    Settle();
    // The engine presented the cut stock to the view: the program's groove
    // goes 1 deep into the 1.5 high block.
    const SolidPicture stock = bar->View()->SolidStock();
    ASSERT_GT(stock.columns, 0);
    // Counts grid cells, not pixels. A cell cut 1 deep lies below top - 0.9 and counts; an
    // untouched cell at the top does not. The 0.1 between leaves room for rounding.
    const auto deep =
        std::count_if(stock.heights.begin(), stock.heights.end(), [&](float h) { return h < stock.top - 0.9; });
    EXPECT_GT(deep, 1000);
    // And the view shows it: the stock's grey faces over the background.
    const QImage picture = bar->View()->Canvas()->grabFramebuffer();
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The comparison adds 0 or 1. The limit on red keeps near-black pixels from passing as
            // grey, since their channels also lie close together.
            grey += std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) <= 20 && c.red() > 40;
        }
    EXPECT_GT(grey, picture.width() * picture.height() / 4);
    if (const char* shot = std::getenv("SOLID_SCREENSHOT")) QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // On Unix, Qt sets the C library's locale from the environment when the application object is
    // made, so this call has to follow it.
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
