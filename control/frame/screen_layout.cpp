#include "control/frame/screen_layout.h"

#include <algorithm>

namespace {

// Sizes at 96 pixels per inch.
constexpr double kColumnWidth = 304, kPanelHeight = 192, kJogHeight = 168;
constexpr int kWideClient = 840;
constexpr double kMinimumVerifyHeight =
    120;  // a backplot still worth looking at  // room for the 3D and the emulation frames side by side

struct BarHeights {
    double info, position;
};

BarHeights bar_heights(int axisCount) {
    if (axisCount == 2) return {114, 78};
    if (axisCount == 4) return {108, 100};
    return {108, 84};
}

// The verify bar ends above the panel and, where their windows have grown
// past the panel's height, above the position and information bars.
void place_children(const ScreenLayoutInput& in, ScreenLayoutPlan& plan, int W, int P, int J, int E) {
    const int width = in.right - in.left, height = in.bottom - in.top;
    const int t = plan.layout;
    if (in.motionEdition) {
        if (t == LAYOUT_RUN_AND_EDIT && in.emulationOpen) {
            if (width >= kWideClient) {
                const int w3d = (width - W) / 2 + 20;
                plan.frame3d = LayoutRect{0, 0, w3d, height - E};
                plan.emulation = LayoutRect{w3d, 0, width - W - w3d, height - E};
            } else {
                plan.frame3d = LayoutRect{0, 0, width - W, height - E - J};
                plan.emulation = LayoutRect{0, height - E - J, width - W, J};
            }
        } else if (t == LAYOUT_VERIFY) {
            plan.frame3d = LayoutRect{0, 0, width / 2, height - E};
            plan.verifyBar = LayoutRect{in.left + width / 2, in.top, width - width / 2, height - std::max(P, E)};
        } else {
            plan.frame3d = LayoutRect{0, 0, width - W, height - E};
        }
        return;
    }
    if (t == LAYOUT_VERIFY) {
        if (in.emulationOpen) {
            plan.emulation = LayoutRect{0, 0, width / 2, height - E};
            plan.verifyBar = LayoutRect{in.left + width / 2, in.top, width - width / 2, height - std::max(P, E)};
        } else {
            plan.verifyBar = LayoutRect{in.left, in.top, width, height - std::max(P, E)};
        }
    } else if (in.emulationOpen) {
        plan.emulation = LayoutRect{0, 0, width - W, height - E};
    }
}

}  // namespace

ScreenLayoutPlan plan_screen_layout(const ScreenLayoutInput& in) {
    ScreenLayoutPlan plan;
    plan.layout = in.layout;
    if (in.layout == LAYOUT_ARRANGE || in.layout == LAYOUT_GRAPHIC) return plan;
    if (in.layout == LAYOUT_RUN && in.axisCount > 3) plan.layout = LAYOUT_PREPARATION;
    plan.placesWindows = true;
    plan.rightColumnIsLogo = in.axisCount > 3;

    const int W = std::max(static_cast<int>(kColumnWidth * in.scaleX), in.columnMinimumWidth);
    const int P = std::max(static_cast<int>(kPanelHeight * in.scaleY), in.panelMinimumHeight);
    const int J = std::max(static_cast<int>(kJogHeight * in.scaleY), in.jogMinimumHeight);
    const BarHeights heights = bar_heights(in.axisCount);
    const int I = std::max(static_cast<int>(heights.info * in.scaleY), in.infoMinimumHeight);
    const int Q = std::max(static_cast<int>(heights.position * in.scaleY), in.positionMinimumHeight);
    const int E = I + Q;
    const int width = in.right - in.left, height = in.bottom - in.top;

    plan.panel = LayoutRect{in.right - W, in.bottom - P, W, P};
    plan.info = LayoutRect{in.left, in.bottom - I, width - W, I};
    plan.position = LayoutRect{in.left, in.bottom - E, width - W, Q};
    if (plan.layout != LAYOUT_VERIFY) {
        // A column too short for readout, jog bar, panel and a usable verify
        // bar (small displays) hands the panel to the bottom row, beside
        // the information and position bars.
        const int minimumVerify = static_cast<int>(kMinimumVerifyHeight * in.scaleY);
        const bool panelInRow = in.readoutHeight + J + P + minimumVerify > height;
        int columnBottom = height - J - P;  // where the jog bar starts, from the top
        int rowWidth = width - W, rowHeight = E;
        if (panelInRow) {
            columnBottom = height - J;
            rowWidth = std::max(0, width - 2 * W);
            rowHeight = std::max(E, P);
            plan.panel = LayoutRect{in.right - 2 * W, in.bottom - P, W, P};
            plan.info = LayoutRect{in.left, in.bottom - I, rowWidth, I};
            plan.position = LayoutRect{in.left, in.bottom - E, rowWidth, Q};
        }
        // The readout heads the column; what is left below it is the
        // right-column window's.
        const int R = std::clamp(in.readoutHeight, 0, std::max(0, columnBottom));
        if (R > 0) plan.readout = LayoutRect{in.right - W, in.top, W, R};
        plan.rightColumn = LayoutRect{in.right - W, in.top + R, W, columnBottom - R};
        plan.jog = LayoutRect{in.right - W, in.top + columnBottom, W, J};
        plan.programs = LayoutRect{0, 0, rowWidth, height - rowHeight};
    }
    place_children(in, plan, W, P, J, E);
    return plan;
}
