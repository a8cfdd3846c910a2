// The batched cut on several threads against the cut one move at a time
// and against the cut as first written: the stock must be the same to the
// last bit, heights and colours, on programs of many moves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/verify/engine/preview_engine.h"
#include "control/verify/engine/tests/reference_cut.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// The sample mill's stock: 4 x 3 x 1.5 with its top at Z 0, X 0 to 4, Y -3 to 0.
const char* kSampleMillSetup =
    "0 24003 0 0 9\n0 24002 0 0 0\n0 24100 2.5 200\n0 24101 8\n0 24102 10\n"
    "0 24000 0 -3 -1.5 4 3 1.5\n0 24005 0 0\n0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n0 7000  0 0 1\n\n";

struct Tool {
    int shape;  // as the tool line carries it: 1 flat, 2 ball, 3 bull nose, 4 drill
    double diameter, extra, angle;
};

// A program as the engine's lines and as the moves they make.
class Program {
public:
    void Use(int slot, const Tool& t) {
        char line[160];
        std::snprintf(line, sizeof line, "0 200%02d T%d %d %.17g %.17g 0 0 %.17g 0 2", slot, slot, t.shape, t.diameter,
                      t.extra, t.angle);
        lines.push_back(line);
        tool_ = ToolProfile(static_cast<ToolShape>(t.shape), t.diameter, t.extra, t.angle);
        static const uint32_t palette[] = {0xD4A017, 0x3C8DD8, 0x5CB85C, 0xD9534F, 0x9B59B6, 0xE67E22};
        colour_ = palette[slot % 6];
    }
    void Go(double x, double y, double z, bool cutting = true) {
        char line[160];
        std::snprintf(line, sizeof line, "0 %d %.17g %.17g %.17g", cutting ? 7001 : 7000, x, y, z);
        lines.push_back(line);
        const Point3 to{x, y, z};
        if (cutting) moves.push_back({at_, to, tool_, colour_});
        at_ = to;
    }

    std::vector<std::string> lines;
    std::vector<ToolMove> moves;

private:
    Point3 at_{0, 0, 1};
    ToolProfile tool_;
    uint32_t colour_ = 0;
};

// The sample mill's demo (a pocket outline with a quarter circle, as
// chords), a ball end mill's 3D surfacing with a ramp in, a bull nose's
// zigzag pocket, and a drill's pecks.
Program demo_program(int surfacingPasses) {
    Program p;
    p.Use(1, {1, 0.25, 0, 90});
    p.Go(1, -1, 0.5, false);
    p.Go(1, -1, -0.5);
    p.Go(3, -1, -0.5);
    p.Go(3, -2, -0.5);
    for (int k = 1; k <= 9; ++k) {
        const double a = -M_PI / 2 * k / 9;  // clockwise about (2.5, -2)
        p.Go(2.5 + 0.5 * std::cos(a), -2 + 0.5 * std::sin(a), -0.5);
    }
    p.Go(1, -2.5, -0.5);
    p.Go(1, -1, -0.5);
    p.Go(1, -1, 0.5, false);

    p.Use(2, {2, 0.25, 0, 90});
    p.Go(0.2, -0.2, 0.1, false);
    p.Go(1.2, -0.2, -0.3);  // ramp in
    for (int pass = 0; pass < surfacingPasses; ++pass) {
        const double y = -0.2 - 2.6 * pass / std::max(1, surfacingPasses - 1);
        for (int k = 0; k <= 120; ++k) {
            const double x = pass % 2 ? 3.8 - 3.6 * k / 120 : 0.2 + 3.6 * k / 120;
            p.Go(x, y, -0.3 - 0.15 * std::sin(x * 2.1) * std::cos(y * 1.7));
        }
    }
    p.Use(3, {3, 0.5, 0.1, 90});
    p.Go(1.5, -1.2, 0.2, false);
    for (int row = 0; row < 12; ++row) p.Go(row % 2 ? 1.5 : 2.5, -1.2 - 0.05 * row, -0.7 - 0.01 * row);
    p.Use(4, {4, 0.2, 0, 30});
    for (int hole = 0; hole < 5; ++hole) {
        p.Go(0.5 + 0.7 * hole, -2.7, 0.1, false);
        for (const double depth : {-0.3, -0.1, -0.6, -0.2, -0.9}) p.Go(0.5 + 0.7 * hole, -2.7, depth);
    }
    return p;
}

class BandCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("band_cut_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        std::ofstream(folder_ / "PREVIEW.RVP") << kSampleMillSetup;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Opens `engine` cutting on `threads` threads at 0.5 mm cells.
    void Open(PreviewEngine& engine, int threads, PreviewSurface* surface = nullptr) {
        std::ofstream(folder_ / "PREVIEW.PRJ") << "CellSize=0.5\nThreads=" << threads << "\n";
        ASSERT_EQ(engine.Open((folder_ / "PREVIEW.PRJ").string(), surface, 100, 100), kOk) << engine.LastError();
        ASSERT_EQ(engine.CuttingThreads(), threads);
    }
    static void Send(PreviewEngine& engine, const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            ASSERT_EQ(engine.Execute(line), kOk) << line << ": " << engine.LastError();
    }

    fs::path folder_;
};

// Cells that differ, counted, so that a failure says how far off it is.
template <typename T>
int differing(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t k = 0; k < a.size(); ++k) n += !(a[k] == b[k]);
    return n;
}

TEST_F(BandCutTest, CutMatchesTheCutAsFirstWrittenOnTheDemoProgram) {
    const Program program = demo_program(40);
    ASSERT_GT(program.moves.size(), 2 * BandCutter::kBatchMoves);
    for (const int threads : {1, 4}) {
        PreviewEngine engine;
        Open(engine, threads);
        reference::Stock expected(engine.Field());
        for (const ToolMove& m : program.moves) expected.Cut(m.from, m.to, m.tool, m.colour);
        Send(engine, program.lines);
        const HeightField& field = engine.Field();
        EXPECT_EQ(differing(field.Heights(), expected.heights), 0) << threads << " threads";
        EXPECT_EQ(differing(field.Colours(), expected.colours), 0) << threads << " threads";
        int cut = 0;
        for (float h : field.Heights()) cut += h < 0;
        EXPECT_GT(cut, field.Columns() * field.Rows() / 2);  // the program reaches most of the stock
    }
}

// Arcs too: the engine makes their chords, and every band must get them
// in the same order.
TEST_F(BandCutTest, ThreadedCutIsTheSameCellForCellAsThePlainOne) {
    Program program = demo_program(60);
    for (int k = 0; k < 400; ++k) {
        char line[120];
        std::snprintf(line, sizeof line, "0 %d 2 -1.5 %.17g 2 %.17g -0.8", k % 2 ? 7172 : 7173, -0.4 - 0.001 * k,
                      k % 2 ? -1.0 : -2.0);
        program.lines.push_back(line);
    }
    PreviewEngine plain, threaded;
    Open(plain, 1);
    Open(threaded, 6);
    Send(plain, program.lines);
    Send(threaded, program.lines);
    EXPECT_EQ(differing(plain.Field().Heights(), threaded.Field().Heights()), 0);
    EXPECT_EQ(differing(plain.Field().Colours(), threaded.Field().Colours()), 0);
}

// What the window is handed on redraw: every move sent so far, even those
// still waiting for a full batch, and which rows changed since last time.
struct Presented {
    int calls = 0;
    int firstRow = 0, rowCount = 0, rows = 0;
    float lowest = 0;
};

TEST_F(BandCutTest, RedrawHandsOverEveryMoveAndTheRowsThatChanged) {
    Presented seen;
    PreviewSurface surface{&seen, [](void* user, const PreviewStock* s) {
                               auto* p = static_cast<Presented*>(user);
                               ++p->calls;
                               p->firstRow = s->changedFirstRow, p->rowCount = s->changedRowCount, p->rows = s->rows;
                               p->lowest = *std::min_element(s->heights, s->heights + s->rows * s->columns);
                           }};
    PreviewEngine engine;
    Open(engine, 4, &surface);
    engine.Redraw();
    EXPECT_EQ(seen.firstRow, 0);
    EXPECT_EQ(seen.rowCount, seen.rows);  // a new stock: all of it

    Send(engine, {"0 7000 2 -1.5 1", "0 7001 2 -1.5 -0.4", "0 7001 2.5 -1.5 -0.4"});
    engine.Redraw();
    EXPECT_FLOAT_EQ(seen.lowest, -0.4f);
    // Y -1.5 with the set-up tool's radius of 0.025 is 1.475 to 1.525
    // above the stock's Y -3.
    const double cell = 0.5 / 25.4;
    EXPECT_LE(seen.firstRow, static_cast<int>(1.475 / cell));
    EXPECT_GE(seen.firstRow + seen.rowCount - 1, static_cast<int>(1.525 / cell));
    EXPECT_LT(seen.rowCount, 12);

    engine.Redraw();
    EXPECT_EQ(seen.rowCount, 0);
    EXPECT_EQ(seen.calls, 3);
}

}  // namespace
}  // namespace preview
