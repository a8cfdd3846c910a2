// Set Axis To Zero: the value the chosen axis reads by touch position, tool
// radius or other value, Z less its offset; the choices kept in App.ini.
#include <QToolButton>
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_axis_to_zero.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "platform/profile/profile_file.h"

namespace {

using namespace setup_testing;

// Makes a half-inch end mill the current tool 1 and stands the axes at 1, 2 and -1, so the tests
// can count on a radius of 0.25 and three different positions.
class AxisToZeroTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        StartMill();
        auto library = std::make_shared<CToolLibrary>();
        library->Load(userFolder.folder() + "Tools.INI");  // none yet: an empty library
        library->Load(userFolder.folder() + "Tools.INI");  // none yet: an empty library
        CTool tool;
        tool.Set(TOOL_END_MILL, "HSS", "Half inch", 0.5, 0, 1, 0, 2, 0, 0);
        library->SetTool(1, tool);
        install_tool_library_access(kernel_services(), library);
        ctx->currentTool = 1;
        PlaceAxes(1, 2, -1);
    }
    // The axis position with its shift taken off: at position 1 a shift of 1.25 reads -0.25.
    double Reads(int axis) { return Position(axis) - ctx->positionShift[axis]; }
};

// Each case sets one axis and expects the other two to keep their readings. The near side with the
// tool radius of 0.25 gives -0.25, the far side with a typed 0.2 gives +0.2, and the centre line
// gives 0. Z takes its offset with the sign turned, so 0.1 reads -0.1.
TEST_F(AxisToZeroTest, ValueByAxisTouchAndOffset) {
    struct Case {
        const char* name;
        int axisButton, touchButton;
        bool otherValue;
        int field;
        const char* typed;
        int axis;
        double reads;
    } cases[] = {
        {"X, near side, tool radius", CDlgSetAxisToZero::kAxisX, CDlgSetAxisToZero::kTouch2, false, 0, "", 0, -0.25},
        {"X, centre line", CDlgSetAxisToZero::kAxisX, CDlgSetAxisToZero::kTouch1, false, 0, "", 0, 0},
        {"Y, far side, other value", CDlgSetAxisToZero::kAxisY, CDlgSetAxisToZero::kTouch3, true,
         CDlgSetAxisToZero::kOtherY, "0.2", 1, 0.2},
        {"Z less its offset", CDlgSetAxisToZero::kAxisZ, 0, false, CDlgSetAxisToZero::kOffsetZ, "0.1", 2, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has changed one axis's reading, so position and shift both start afresh.
        PlaceAxes(1, 2, -1);
        ctx->positionShift = {};
        // The script is registered before the command because the command returns only when the
        // dialog has closed; the script therefore has to end with a click on OK or Cancel.
        when_shown<CDlgSetAxisToZero>([&](CDlgSetAxisToZero& dialog) {
            EXPECT_EQ(text_of(dialog, CDlgSetAxisToZero::kRadiusField), "0.25");
            click(dialog, c.axisButton);
            if (c.touchButton) click(dialog, c.touchButton);
            if (c.otherValue) click(dialog, CDlgSetAxisToZero::kOtherValue);
            if (c.field) type_into(dialog, c.field, c.typed);
            click(dialog, 1);
        });
        EXPECT_EQ(axis_to_zero_command(nullptr, ctx), 1);
        EXPECT_NEAR(Reads(c.axis), c.reads, 1e-9);
        // With the shift cleared, these are the places given to PlaceAxes above.
        const double untouched[3] = {1, 2, -1};
        for (int other = 0; other < 3; ++other)
            if (other != c.axis) {
                EXPECT_NEAR(Reads(other), untouched[other], 1e-9);
            }
    }
    // Clears the cached profile so the checks below read what reached the file. PosX is 1 because
    // the centre-line case came after the near-side one, PosY is 3 from the far-side case, and the
    // Z case left both alone.
    platform::profile_cache_clear();
    const platform::ProfileFile ini(profilePath);
    EXPECT_EQ(ini.GetInt("AxisToZero", "PosX", 0), 1);
    EXPECT_EQ(ini.GetInt("AxisToZero", "PosY", 0), 3);
    EXPECT_DOUBLE_EQ(ini.GetDouble("AxisToZero", "OffsetZ", 0), 0.1);
}

TEST_F(AxisToZeroTest, ZHidesTheTouchPicturesAndCentreDisablesTheOffsets) {
    when_shown<CDlgSetAxisToZero>([&](CDlgSetAxisToZero& dialog) {
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSetAxisToZero::kUseRadius)->isEnabled());  // touch 1
        click(dialog, CDlgSetAxisToZero::kTouch2);
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSetAxisToZero::kUseRadius)->isEnabled());
        EXPECT_TRUE(ui::find_control_as<QToolButton>(&dialog, CDlgSetAxisToZero::kTouch2)->isChecked());
        // Z has no side to touch from, so the touch pictures give way to its own picture and
        // offset field.
        click(dialog, CDlgSetAxisToZero::kAxisZ);
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSetAxisToZero::kTouch1)->isHidden());
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSetAxisToZero::kOffsetZ)->isHidden());
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSetAxisToZero::kZPicture)->isHidden());
        click(dialog, 2);
    });
    // Cancel returns 0 and X still reads the 1 it was placed at.
    EXPECT_EQ(axis_to_zero_command(nullptr, ctx), 0);
    EXPECT_NEAR(Reads(0), 1, 1e-9);
}

}  // namespace
