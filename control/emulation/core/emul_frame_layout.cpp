/*
 * Computes window geometry and colours for the emulation frame from plain numbers, without
 * touching a window. Fixed tables give the starting rectangles and two colour schemes; the other
 * functions adapt splitters, keys and the screen pane's stacked controls to the current size.
 * Callers pass the starting geometry each time, so rounding does not build up over repeated
 * resizing.
 */
#include "control/emulation/core/emul_frame_layout.h"

#include <algorithm>
#include <cmath>

#include "control/emulation/core/emul_frame_ids.h"

namespace emul {

const std::array<PaneRect, CTRL_COUNT>& screen_dialog_rects() {
    // Each row starts where the one above ends, down to 270; the second has no height until
    // stack_pane_controls gives it some.
    static const std::array<PaneRect, CTRL_COUNT> rects{{
        {0, 0, kScreenPaneWidth, 22},
        {0, 22, kScreenPaneWidth, 0},
        {0, 22, kScreenPaneWidth, 158},
        {0, 180, kScreenPaneWidth, 18},
        {0, 198, kScreenPaneWidth, 18},
        {0, 216, kScreenPaneWidth, 18},
        {0, 234, kScreenPaneWidth, 18},
        {0, 252, kScreenPaneWidth, 18},
    }};
    return rects;
}

SplitterSizes splitter_sizes(int layout, int w, int h) {
    SplitterSizes sizes;
    if (layout == 1) {
        // Both formulas meet at their limits, 270 at h = 480 and 382 at w = 780, so the splitters
        // do not jump there.
        sizes.outer = h <= 480 ? 270 : h - 210;
        sizes.inner1 = w <= 780 ? 382 : w - 398;
    } else if (layout == 0) {
        sizes.inner1 = h / 2;
        sizes.inner2 = h / 2 > 41 ? h / 2 - 42 : 0;
        // Two thirds of the width beyond 780 go to this pane: w = 930 gives 470.
        sizes.outer = w <= 780 ? 370 : ((w - 780) / 3) * 2 + 370;
    }
    return sizes;
}

const ColourScheme& colour_scheme(int scheme) {
    static const ColourScheme kOld{make_colour(0, 0, 0),
                                   {make_colour(0, 0, 0), make_colour(255, 255, 255), make_colour(0, 255, 255),
                                    make_colour(0, 255, 0), make_colour(255, 255, 0), make_colour(255, 0, 0)},
                                   make_colour(111, 130, 149)};
    static const ColourScheme kNew{make_colour(227, 240, 246),
                                   {make_colour(227, 240, 246), make_colour(0, 0, 0), make_colour(111, 130, 149),
                                    make_colour(0, 128, 0), make_colour(128, 128, 0), make_colour(180, 0, 0)},
                                   make_colour(111, 130, 149)};
    return scheme == 1 ? kNew : kOld;
}

PanePoint relayout_position(PanePoint start, int flags, int column, int dw, int dh) {
    PanePoint at = start;
    // Centred keys move by half the growth and stay put when the window shrinks. If both flags are
    // set, centring wins.
    if (flags & KEY_CENTRE) {
        if (dw > 0) at.x += dw / 2;
        if (dh > 0) at.y += dh / 2;
    } else if (flags & KEY_COLUMN) {
        // Columns count from 1 and shift by a growing share of the extra width: dw = 70 moves
        // column 3 by 24. The vertical shift below also follows a shrinking window.
        if (dw > 0) at.x += static_cast<int>(std::trunc(dw / 7.0 * column / 7.0 + dw / 7.0 * (column - 1)));
        at.y += dh;
    }
    return at;
}

std::array<PaneRect, CTRL_COUNT> stack_pane_controls(const StackInput& in) {
    std::array<int, CTRL_COUNT> heights{};
    for (int c = 0; c < CTRL_COUNT; ++c) heights[c] = in.initial[c].height;
    // Data and editor together absorb the whole change in height, and never fall below zero.
    int area = std::max(0, heights[CTRL_DATA] + heights[CTRL_EDITOR] + in.height - in.initialHeight);
    if (in.screen == SCREEN_PROGRAM || in.screen == SCREEN_GRAPH) {
        area += heights[CTRL_INFO];
        heights[CTRL_INFO] = 0;
    }
    // The editor takes the whole area in EDIT, 6 of 11 parts in MDI (60 of 110, leaving 50 for
    // data), and nothing elsewhere.
    int editor = 0;
    if (in.screen == SCREEN_PROGRAM && in.mode == MODE_EDIT && in.chapter == 0)
        editor = area;
    else if (in.screen == SCREEN_PROGRAM && in.mode == MODE_MDI && in.chapter == 1)
        editor = static_cast<int>(std::trunc(area / 11.0 * 6));
    heights[CTRL_EDITOR] = editor;
    heights[CTRL_DATA] = area - editor;

    std::array<PaneRect, CTRL_COUNT> placed{};
    int y = 0;
    for (int c = 0; c < CTRL_FRAME; ++c) {
        placed[c] = {0, y, in.width, heights[c]};
        y += heights[c];
    }
    // The frame takes what is left down to the bottom edge, or no height when the rows already
    // fill the pane.
    placed[CTRL_FRAME] = {0, y, in.width, std::max(0, in.height - y)};
    if (in.screen == SCREEN_GRAPH && in.chapter != 0 && in.chapter != 4) {
        PaneRect& data = placed[CTRL_DATA];
        // These GRAPH chapters keep data in the right third only; the rounding remainder goes to
        // it, so a width of 400 gives x = 266 and width 134.
        data.x = 2 * (in.width / 3);
        data.width = in.width - data.x;
    }
    return placed;
}

}  // namespace emul
