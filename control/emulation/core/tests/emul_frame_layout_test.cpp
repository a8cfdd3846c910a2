// The frame's arithmetic: splitter sizes of the layouts, the colour
// schemes, how keys move when their pane grows, and the CRT pane's stack.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_frame_layout.h"

namespace {

using emul::splitter_sizes;

// Each row gives a layout number and a width and height, then the three splitter sizes expected
// for them. Layout 0 yields three sizes and layout 1 two, while 2 and -1 yield none. In layout 0
// the outer size follows the width alone: it stays 370 at width 700 whether the height is 700 or
// 80.
TEST(EmulSplitters, LayoutsGiveTheirSizesAndOtherValuesNone) {
    struct Case {
        int layout, w, h;
        // An empty optional means that the layout has no such splitter, which differs from a size
        // of 0: the 700x80 row expects inner2 to be present and 0.
        std::optional<int> outer, inner1, inner2;
    } cases[] = {
        {0, 1000, 700, 516, 350, 308},                            // left column, screen pane, keypad pane
        {0, 700, 700, 370, 350, 308},  {0, 700, 80, 370, 40, 0},  // h / 2 = 40: no room for the keypad's row
        {1, 900, 600, 390, 502, {}},                              // upper row, screen pane
        {1, 700, 400, 270, 382, {}},   {2, 1000, 700, {}, {}, {}}, {-1, 1000, 700, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto sizes = splitter_sizes(c.layout, c.w, c.h);
        EXPECT_EQ(sizes.outer, c.outer) << c.layout << " " << c.w << "x" << c.h;
        EXPECT_EQ(sizes.inner1, c.inner1) << c.layout << " " << c.w << "x" << c.h;
        EXPECT_EQ(sizes.inner2, c.inner2) << c.layout << " " << c.w << "x" << c.h;
    }
}

TEST(EmulSchemes, OldAndNewStyleAndUnknownFallsBackToOld) {
    const auto& old = emul::colour_scheme(0);
    const auto& light = emul::colour_scheme(1);
    EXPECT_EQ(old.back0, emul::make_colour(0, 0, 0));
    EXPECT_EQ(old.screen[2], emul::make_colour(0, 255, 255));
    EXPECT_EQ(old.screen[5], emul::make_colour(255, 0, 0));
    EXPECT_EQ(light.back0, emul::make_colour(227, 240, 246));
    EXPECT_EQ(light.screen[1], emul::make_colour(0, 0, 0));
    EXPECT_EQ(light.screen[4], emul::make_colour(128, 128, 0));
    EXPECT_EQ(light.screen[5], emul::make_colour(180, 0, 0));
    EXPECT_EQ(old.pane, light.pane);
    // The addresses are compared, so an unknown scheme number must return the very object of
    // scheme 0, not an equal copy.
    EXPECT_EQ(&emul::colour_scheme(7), &old);
}

// Column keys take a share of the extra width by column, 14 of 700 for column 1 and all 700 for
// column 7, plus the full extra height. Centred keys take half of each, cut to whole pixels: 101
// and 41 move the key by 50 and 20.
TEST(EmulRelayout, SoftKeysSpreadByColumnAndCentredKeysByHalf) {
    using emul::PanePoint;
    const PanePoint start{10, 20};
    // A soft-key row 700 wider and 30 higher.
    EXPECT_EQ(emul::relayout_position(start, emul::KEY_COLUMN, 1, 700, 30), (PanePoint{24, 50}));
    EXPECT_EQ(emul::relayout_position(start, emul::KEY_COLUMN, 7, 700, 30), (PanePoint{710, 50}));
    EXPECT_EQ(emul::relayout_position(start, emul::KEY_CENTRE, 0, 101, 41), (PanePoint{60, 40}));
    // A pane smaller than at first moves nothing sideways.
    EXPECT_EQ(emul::relayout_position(start, emul::KEY_CENTRE | emul::KEY_PRESS_RELEASE, 0, -50, -8), start);
    EXPECT_EQ(emul::relayout_position(start, 0, 0, 500, 500), start);
}

TEST(EmulPaneStack, DataAreaTakesTheGrowthAndScreensShareIt) {
    emul::StackInput in;
    const int heights[emul::CTRL_COUNT] = {24, 0, 200, 20, 20, 20, 24, 4};
    // The controls are laid end to end, so each y is the sum of the heights before it and the last
    // sum is the initial pane height.
    int y = 0;
    for (int c = 0; c < emul::CTRL_COUNT; ++c) {
        in.initial[c] = {0, y, 400, heights[c]};
        y += heights[c];
    }
    in.initialHeight = y;  // 312
    in.width = 600;
    in.height = y + 110;

    // The pane is 110 higher than at first, and the data area takes it all: 200 + 110 = 310.
    auto placed = emul::stack_pane_controls(in);
    EXPECT_EQ(placed[emul::CTRL_DATA], (emul::PaneRect{0, 24, 600, 310}));
    EXPECT_EQ(placed[emul::CTRL_STATUS].y, 24 + 310 + 20 + 20);
    EXPECT_EQ(placed[emul::CTRL_FRAME].y + placed[emul::CTRL_FRAME].height, in.height);

    // The program screen drops the information row, so its 20 joins the 310 and the editor and
    // data area share 330.
    in.screen = emul::SCREEN_PROGRAM;
    in.mode = emul::MODE_MDI;
    in.chapter = 1;
    placed = emul::stack_pane_controls(in);
    EXPECT_EQ(placed[emul::CTRL_INFO].height, 0);
    EXPECT_EQ(placed[emul::CTRL_EDITOR].height, 180);  // trunc(330 / 11 x 6)
    EXPECT_EQ(placed[emul::CTRL_DATA].height, 150);

    in.mode = emul::MODE_EDIT;
    in.chapter = 0;
    placed = emul::stack_pane_controls(in);
    EXPECT_EQ(placed[emul::CTRL_EDITOR].height, 330);
    EXPECT_EQ(placed[emul::CTRL_DATA].height, 0);

    // The same input is reused, so the mode is still MODE_EDIT from the step before; the data area
    // becomes the right-hand 200 of the 600 wide pane.
    in.screen = emul::SCREEN_GRAPH;
    in.chapter = 2;
    placed = emul::stack_pane_controls(in);
    EXPECT_EQ(placed[emul::CTRL_DATA].x, 400);
    EXPECT_EQ(placed[emul::CTRL_DATA].width, 200);
}

}  // namespace
