#pragma once
// The arithmetic of the emulation's frame and panes: the splitter sizes of
// its layouts, the colour schemes, where a key or knob moves when its pane
// grows, and where the CRT pane's controls stack.

#include <array>
#include <optional>

#include "control/emulation/core/emul_grid.h"
#include "control/emulation/core/emul_screen_pane.h"

namespace emul {

// [Defaults] "FanucScreen": 1 the CRT and keypad above the 3D and panel
// panes; 0 the CRT and 3D pane left of the keypad and panel.
struct SplitterSizes {
    std::optional<int> outer;   // layout 1: row 0's height; layout 0: column 0's width
    std::optional<int> inner1;  // layout 1: column 0's width; layout 0: row 0's height
    std::optional<int> inner2;  // layout 0: row 0's height of the second inner splitter
};
SplitterSizes splitter_sizes(int layout, int width, int height);

struct ColourScheme {
    Colour back0;                  // the grids' background
    std::array<Colour, 6> screen;  // screen colours 0..5
    Colour pane;                   // the panes' background
};
// Scheme 0 "Old Style" or 1 "New Style"; other values give 0.
const ColourScheme& colour_scheme(int scheme);

// Layout flags of keys.
enum KeyLayoutFlags {
    KEY_TRANSPARENT = 0x01,
    KEY_PRESS_RELEASE = 0x02,
    KEY_STRETCH = 0x08,
    KEY_CENTRE = 0x10,
    KEY_COLUMN = 0x20
};

struct PanePoint {
    int x = 0, y = 0;
    bool operator==(const PanePoint&) const = default;
};
// Where a widget first at `start` goes when its pane grew by dw, dh.
PanePoint relayout_position(PanePoint start, int flags, int column, int dw, int dh);

// The CRT pane's controls stacked from the top at the pane's width; the
// data area takes the growth of the pane. `program` and `graph` say which
// screen shows; the editor's share as the PROGRAM screen wants it.
struct StackInput {
    std::array<PaneRect, CTRL_COUNT> initial;
    int width = 0, height = 0, initialHeight = 0;
    int screen = 0, mode = 0, chapter = 0;
};
std::array<PaneRect, CTRL_COUNT> stack_pane_controls(const StackInput& in);

// Dialog 1780's controls in pixels at the CRT pane's first size (354 x
// 270): title, editor, data, info, key-in, status, soft-key line, and the
// frame under it that holds the soft keys.
const std::array<PaneRect, CTRL_COUNT>& screen_dialog_rects();
// The panes' dialog sizes in pixels: CRT 1780, keypad 1778, panel 1779.
inline constexpr int kScreenPaneWidth = 354, kScreenPaneHeight = 270;
inline constexpr int kKeypadPaneWidth = 396, kKeypadPaneHeight = 254;
inline constexpr int kPanelPaneWidth = 398, kPanelPaneHeight = 314;

// Emulation grids count in twips.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace emul
