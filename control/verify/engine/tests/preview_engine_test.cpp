// The engine as the binding drives it: the set-up file beside the project
// file, the command lines, the project file's cell size and the surface.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/verify/engine/preview_engine.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// Every test starts from these set-up lines; the last one moves to 0 0 1, which is why Open leaves
// the position at Z 1.
const char* kSetup =
    "0 24003 0 0 9\n0 24002 0 0 0\n0 24100 2.5 200\n0 24101 8\n0 24102 10\n"
    "0 24000 0 0 -1 4 3 1\n0 24005 0 0\n0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n0 7000  0 0 1\n\n";

class PreviewEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("preview_engine_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        Write("PREVIEW.RVP", kSetup);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the engine opens the file; a second Write of the same name replaces the first.
    void Write(const char* name, const std::string& text) { std::ofstream(folder_ / name) << text; }
    int Open() { return engine_.Open((folder_ / "PREVIEW.PRJ").string(), nullptr, 10, 10); }
    // Height at (x, y) of the stock.
    double At(double x, double y) {
        const HeightField& f = engine_.Field();
        // The casts cut off the fraction and the field's corner is not subtracted, so this holds
        // for a stock that starts at X 0, Y 0 and for points inside it. With a cell of 0.5, X 1.2
        // is column 2.
        return f.HeightAt(static_cast<int>(x / f.Cell()), static_cast<int>(y / f.Cell()));
    }

    fs::path folder_;
    PreviewEngine engine_;
};

TEST_F(PreviewEngineTest, SetupFileMakesTheStockAndProjectFileTheCell) {
    ASSERT_EQ(Open(), kOk) << engine_.LastError();
    // No project file exists yet, so this is the engine's own cell: 0.25 mm, held in inches, about
    // 0.00984.
    EXPECT_DOUBLE_EQ(engine_.Field().Cell(), 0.25 / 25.4);
    EXPECT_DOUBLE_EQ(engine_.Field().Top(), 0);
    EXPECT_EQ(engine_.Position().z, 1);
    Write("PREVIEW.PRJ", "; our project\nCellSize=0.5\nMaxCells = 100000\n");
    ASSERT_EQ(Open(), kOk) << engine_.LastError();
    EXPECT_DOUBLE_EQ(engine_.Field().Cell(), 0.5 / 25.4);
    // The stock is 4 inches long in X: 4 * 25.4 / 0.5 = 203.2, so a field that covers it needs at
    // least 204 columns.
    EXPECT_GE(engine_.Field().Columns(), 4 * 25.4 / 0.5);
}

TEST_F(PreviewEngineTest, RefusesWhatItCannotRead) {
    Write("PREVIEW.PRJ", "CellSize=fine\n");
    EXPECT_EQ(Open(), kBadProject);
    EXPECT_NE(engine_.LastError().find("line 1"), std::string::npos);
    for (const char* count : {"inf", "1e30"}) {
        Write("PREVIEW.PRJ", std::string("CellSize=1\nMaxCells=") + count + "\n");
        EXPECT_EQ(Open(), kBadProject) << count;
        EXPECT_NE(engine_.LastError().find("line 2"), std::string::npos) << count;
    }
    // The refused project file has to go too, or the later Open that expects kOk would fail on it.
    fs::remove(folder_ / "PREVIEW.PRJ");
    fs::remove(folder_ / "PREVIEW.RVP");
    EXPECT_EQ(Open(), kNoSetup);
    EXPECT_EQ(engine_.Execute("1 7001 0 0 0"), kNotOpen);
    Write("PREVIEW.RVP", kSetup);
    ASSERT_EQ(Open(), kOk);
    // The lines run in this order on one open engine, so a refused line must not keep a later good
    // one from returning kOk.
    const struct {
        const char* line;
        int result;
    } cases[] = {{"1 7001 1 2", kBadLine},
                 {"1 7001 1 x 2", kBadLine},
                 {"banana", kBadLine},
                 {"1 24000 0 0 -1 2E4003 3 1", kBadLine},
                 {"1 7001 nan 0 0", kBadLine},
                 {"1 7000 inf 0 0", kBadLine},
                 {"1 7000 1e999 0 0", kBadLine},
                 {"1 9999 0", kUnknownCode},
                 {"1 7174 0 0 0 1 1 1", kUnknownCode},
                 {"1 20003 X3 1 .5 0 0 0 90 0 1 .5 1 1 0 0 0 0", kBadLine},
                 {"1 24077 1 2 3", kOk},
                 {"1 20003 T3 3 .5 .1 0 0 90 0 1 .5 1 1 0 0 0 0", kOk}};
    for (const auto& c : cases) EXPECT_EQ(engine_.Execute(c.line), c.result) << c.line;
}

TEST_F(PreviewEngineTest, RapidsMoveAndFeedsCut) {
    ASSERT_EQ(Open(), kOk);
    // A cutter 0.5 wide reaches 0.25 to each side of Y 1, up to 1.25: the feed below lowers Y 1
    // and leaves Y 1.4.
    ASSERT_EQ(engine_.Execute("1 20001 T1 1 0.5 0 0 0 90 0 2 0.5 2 1 0 0 0 0"), kOk);
    ASSERT_EQ(engine_.Execute("2 7000 1 1 -0.5"), kOk);  // through the stock without cutting
    EXPECT_DOUBLE_EQ(At(1, 1), 0);
    ASSERT_EQ(engine_.Execute("3 7001 3 1 -0.5"), kOk);
    EXPECT_NEAR(At(2, 1), -0.5, 1e-6);
    EXPECT_NEAR(At(2, 1.4), 0, 1e-6);
}

TEST_F(PreviewEngineTest, ArcsCutAlongTheCircleInEveryPlane) {
    ASSERT_EQ(Open(), kOk);
    ASSERT_EQ(engine_.Execute("1 20001 T1 1 0.1 0 0 0 90 0 2 0.1 2 1 0 0 0 0"), kOk);
    // Full counter-clockwise XY circle of radius 1 around (2, 1.5) at Z -0.2
    // in two halves, as the binding sends it.
    ASSERT_EQ(engine_.Execute("2 7000 3 1.5 -0.2"), kOk);
    // From (3, 1.5) counter-clockwise to (1, 1.5) goes over (2, 2.5); the next line returns under
    // (2, 0.5).
    ASSERT_EQ(engine_.Execute("3 7173 2 1.5 0 1 1.5 -0.2"), kOk);
    ASSERT_EQ(engine_.Execute("4 7173 2 1.5 0 3 1.5 -0.2"), kOk);
    EXPECT_NEAR(At(2, 2.5), -0.2, 1e-6);  // top of the circle
    EXPECT_NEAR(At(2, 0.5), -0.2, 1e-6);  // bottom
    EXPECT_NEAR(At(2 + 0.7071, 1.5 + 0.7071), -0.2, 1e-6);
    EXPECT_NEAR(At(2, 1.5), 0, 1e-6);  // centre untouched
    EXPECT_NEAR(At(2 + 0.7071, 1.5 - 0.7071), -0.2, 1e-6);

    // A clockwise half circle in ZX from X 0.5 to X 1.5 around (1, -, 0):
    // counted from Z to X, clockwise passes below the centre.
    ASSERT_EQ(engine_.Execute("5 7000 0.5 2.5 0"), kOk);
    // Radius 0.5 around Z 0 puts the lowest point at X 1, Z -0.5; an arc passing above would leave
    // the stock there at 0.
    ASSERT_EQ(engine_.Execute("6 7182 1 2.5 0 1.5 2.5 0"), kOk);
    EXPECT_NEAR(At(1, 2.5), -0.5, 0.01);
    // A counter-clockwise YZ half circle from Y 0.2 to Y 1.2 around Z 0.1 passes
    // below too.
    ASSERT_EQ(engine_.Execute("7 7000 3.5 0.2 0.1"), kOk);
    // Here the lowest point is Z 0.1 - 0.5 = -0.4, at Y 0.7.
    ASSERT_EQ(engine_.Execute("8 7193 3.5 0.7 0.1 3.5 1.2 0.1"), kOk);
    EXPECT_NEAR(At(3.5, 0.7), -0.4, 0.01);
}

TEST_F(PreviewEngineTest, RedrawHandsTheStockToTheSurface) {
    struct Seen {
        int columns = 0, calls = 0;
        double first = 0;
    } seen;
    PreviewSurface surface{&seen, [](void* user, const PreviewStock* s) {
                               auto* me = static_cast<Seen*>(user);
                               me->columns = s->columns;
                               me->first = s->firstAngle;
                               ++me->calls;
                           }};
    // Set before Open, the view must still hold at Redraw: firstAngle is checked against -150.
    engine_.SetView(-150, 60);
    ASSERT_EQ(engine_.Open((folder_ / "PREVIEW.PRJ").string(), &surface, 10, 10), kOk);
    engine_.Redraw();
    // Exactly one call: neither SetView nor Open may draw by itself.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.columns, engine_.Field().Columns());
    EXPECT_EQ(seen.first, -150);
}

}  // namespace
}  // namespace preview
