// The lathe's extended jog panel: Z and X arrows only, and the hand wheel
// hiding the eleven step, speed and arrow controls.
#include <gtest/gtest.h>

#include <memory>

#include "control/kernel/core/control_context.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/lathe/ui/lathe_jog_panel.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "ui/controls/control_id.h"

namespace lathe {
namespace {

// Axis 0 is Z and axis 1 is X, and NumAxes=2 leaves no third or fourth axis for the panel to
// offer.
constexpr const char* kJogLathe =
    "[Settings]\n"
    "NumAxes=2\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\n"
    "[Axis0]\nID=Z\nStroke=20\nSoftLimNeg=-20\nSoftLimPos=0\n"
    "[Axis1]\nID=X\nStroke=6\nSoftLimNeg=-6\nSoftLimPos=0\n";

class LatheJogPanel : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because it supplies the folder and the controller. The
        // panel is built on the started controller's context, and it must be shown because Qt
        // reports children of an unshown window as not visible.
        ControllerFixture::SetUp();
        Start(kJogLathe);
        panel = std::make_unique<CLatheDlgJogEx>(ctx, folder.file("App.ini"));
        panel->show();
    }
    void TearDown() override {
        // The panel is destroyed while the controller context it was given still exists; the base
        // TearDown comes after.
        panel.reset();
        ControllerFixture::TearDown();
    }
    // The control must exist in the panel, since the lookup result is used directly. Hidden arrows
    // are therefore still present, merely not visible.
    bool Visible(int id) { return ui::find_control(panel.get(), id)->isVisible(); }

    std::unique_ptr<CLatheDlgJogEx> panel;
};

TEST_F(LatheJogPanel, OnlyTheZAndXArrowsAreShown) {
    for (int id : kUnusedJogArrows) EXPECT_FALSE(Visible(id)) << id;
    for (int id : {1070, 1072}) EXPECT_FALSE(Visible(id)) << id;  // no fourth axis
    for (int id : {1075, 1078, 1080, 1082}) EXPECT_TRUE(Visible(id)) << id;
}

TEST_F(LatheJogPanel, TheHandWheelHidesTheElevenControlsAndTheKeypadBringsThemBack) {
    ctx->optionFlags |= 0x4;  // a hand wheel is attached
    panel->SelectJogStyle(JOG_STYLE_WHEEL);
    for (int id : kWheelHiddenControls) EXPECT_FALSE(Visible(id)) << id;
    panel->SelectJogStyle(JOG_STYLE_KEYPAD);
    for (int id : kWheelHiddenControls) EXPECT_TRUE(Visible(id)) << id;
    // Going back to the keypad must restore only what the wheel hid, and not the arrows a lathe
    // never uses.
    for (int id : kUnusedJogArrows) EXPECT_FALSE(Visible(id)) << id;
}

}  // namespace
}  // namespace lathe
