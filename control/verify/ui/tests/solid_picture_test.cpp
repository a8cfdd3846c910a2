// The window's copy of the solid engine's stock takes only the rows that
// changed at each redraw: after many redraws between moves, and after the
// stock is made anew, it must hold what a whole copy holds.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "control/verify/preview_binding.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/solid_picture.h"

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

}  // namespace
