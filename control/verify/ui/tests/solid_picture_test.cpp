// The window's copy of the solid engine's stock takes only the rows that
// changed at each redraw: after many redraws between moves, and after the
// stock is made anew, it must hold what a whole copy holds.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "control/verify/preview_binding.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/solid_picture.h"
#include "control/verify/ui/tests/reference_render.h"

namespace {

using namespace verify;

// The window's surface, and beside it a whole copy of every stock presented.
struct Watched {
    SolidSurface surface;
    SolidPicture whole;
    PreviewSurface forward{this, [](void* user, const PreviewStock* stock) {
                               auto* w = static_cast<Watched*>(user);
                               w->surface.Surface()->present(w->surface.Surface()->user, stock);
                               w->whole.CopyFrom(*stock);
                           }};
};

void expect_same(const SolidPicture& kept, const SolidPicture& whole, const char* when) {
    ASSERT_EQ(kept.columns, whole.columns) << when;
    ASSERT_EQ(kept.rows, whole.rows) << when;
    EXPECT_TRUE(kept.heights == whole.heights) << when;
    EXPECT_TRUE(kept.colours == whole.colours) << when;
}

TEST(SolidPicture, RowByRowCopyHoldsWhatAWholeCopyHolds) {
    verify_test::TempFolder folder;
    const std::string setup = folder.File("PREVIEW.RVP"), project = folder.File("PREVIEW.PRJ");
    std::ofstream(project) << "CellSize=0.5\n";
    PreviewBinding& binding = PreviewBinding::Instance();
    Watched watched;
    VerifySettings settings;
    settings.initialToolPos = {0, 0, 1};
    ASSERT_TRUE(binding.WriteSetupFile(setup, settings));
    ASSERT_TRUE(binding.OpenEngine(&watched.forward, 100, 100, -150, 60, project));
    ASSERT_TRUE(binding.Tool({1, 1, 1, 0.25, 2, 0, 90}));
    // Passes across the stock, a redraw now and then (as the window's clock
    // falls between batches), with moves still waiting at most of them.
    int redraws = 0;
    for (int pass = 0; pass < 40; ++pass) {
        const double y = 0.05 * pass;
        for (int k = 0; k <= 300; ++k) {
            const double x = pass % 2 ? 3 - 0.01 * k : 0.01 * k;
            const double p[3] = {x, y, -0.2 - 0.1 * std::sin(3 * x + y)};
            ASSERT_TRUE(binding.Move(true, p));
            if (k % 97 == 0) binding.Redraw(), ++redraws;
        }
    }
    binding.Redraw();
    expect_same(watched.surface.Picture(), watched.whole, "after the passes");
    EXPECT_GT(redraws, 100);
    // A bigger stock: a grid of another size is copied whole.
    settings.stockSize = {4, 3, 2};
    ASSERT_TRUE(binding.WriteSetupFile(setup, settings));
    ASSERT_TRUE(binding.OpenEngine(&watched.forward, 100, 100, -150, 60, project));
    const double corner[3] = {3.9, 2.9, -1};
    ASSERT_TRUE(binding.Move(true, corner));
    binding.Redraw();
    expect_same(watched.surface.Picture(), watched.whole, "after a new stock");
    binding.CloseAndUnload();
}

// A stock big enough to be drawn on several threads: waves, pockets with
// steep walls down to the bottom, and colours of several tools.
SolidPicture big_stock() {
    SolidPicture p;
    p.columns = 700, p.rows = 450;
    p.originX = -1, p.originY = 2, p.cell = 0.01, p.bottom = -1.5, p.top = 0;
    p.firstAngle = -150, p.secondAngle = 60;
    for (int j = 0; j < p.rows; ++j)
        for (int i = 0; i < p.columns; ++i) {
            double z = -0.2 - 0.1 * std::sin(i * 0.05) * std::cos(j * 0.07);
            if ((i / 90 + j / 70) % 3 == 0) z = -0.9;
            if (i % 150 < 4) z = p.bottom;
            if (j < 20) z = 0;
            p.heights.push_back(static_cast<float>(z));
            p.colours.push_back(z == 0 ? 0xB4B4BE : (i / 90 % 2 ? 0xD4A017 : 0x3C8DD8));
        }
    return p;
}

TEST(SolidPicture, ThreadedDrawingIsPixelForPixelTheDrawingOnOneThread) {
    SolidPicture stock = big_stock();
    const struct {
        int width, height;
        double first, second;
    } views[] = {{1200, 800, -150, 60}, {640, 480, -40, 30}, {300, 900, -270, 120}, {800, 600, -90, 0}};
    for (const auto& v : views) {
        stock.firstAngle = v.first, stock.secondAngle = v.second;
        QImage threaded(v.width, v.height, QImage::Format_RGB32), plain = threaded;
        render_solid(stock, threaded, QColor(64, 128, 128));
        reference::render_solid(stock, plain, QColor(64, 128, 128));
        EXPECT_TRUE(threaded == plain) << v.width << "x" << v.height << " at " << v.first << ", " << v.second;
    }
}

}  // namespace
