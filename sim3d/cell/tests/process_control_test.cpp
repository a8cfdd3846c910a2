// Process-control panels on their generated models: the record's layout,
// the float lever and display textures by case tables, the PROCESSCTRL
// command for each kind, and the pump angle all TEMPER panels share.
#include <cmath>

#include "sim3d/cell/process_control.h"
#include "sim3d/cell/tests/cell_fixture.h"

namespace ko3d::test {
namespace {

// The first two tests check the pure functions for the float lever and the display pictures; the
// others create a panel, feed it values and read the result from its parts' joint matrices,
// surfaces and textures. Values arrive through a PROCESSCTRL command that names the panel by id,
// or through a ProcessCtrlItem passed straight to the drawing function. The pump angle is state
// shared between panels and tests, so it is reset before each panel test.
TEST(ProcessPanels, TheLeverAngleFollowsTheLevelAboveSixtyFiveMillimetres) {
    // Levels 0 and 65 both give the resting angle of 128; 20 mm more, at 85, lowers it by 8
    // degrees to 120.
    const std::pair<double, float> cases[] = {{0, 128}, {65, 128}, {170, 90}, {85, 120}};
    for (const auto& [level, angle] : cases) EXPECT_NEAR(FloatLeverAngle(level), angle, 1e-3) << level;
}

TEST(ProcessPanels, DisplayCharactersNameTheirPictureAndSeparatorsShowABlank) {
    // The dot is a character with its own picture, hence the file name with two dots, while the
    // star and both slashes show the blank.
    const std::pair<char, const char*> cases[] = {
        {'1', "1.BMP"}, {'.', "..BMP"}, {'*', "SPACE.BMP"}, {'/', "SPACE.BMP"}, {'\\', "SPACE.BMP"}};
    for (const auto& [c, file] : cases) EXPECT_EQ(DisplayTexture(c), file) << c;
}

class Panels : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        engine().mode = kModeProcessControl;
        // Without this reset the expected pump angle would depend on which tests ran before.
        PumpAngle() = 0;
    }
    // Part b is looked up inside part a because small tags repeat: on the pressure panel, part 1
    // exists in several gauges. If a is missing the result is 0, and b is not searched for.
    RwClump part(RwClump root, int a, int b = 0) {
        RwClump p = RwFindTaggedClump(root, a);
        return p && b ? RwFindTaggedClump(p, b) : p;
    }
    static RwTexture texture_of(RwClump p) { return RwGetPolygonTexture(RwGetClumpPolygon(p, 0)); }
    // The result lies between -180 and 180 degrees, so a needle turned by -240 reads as 120.
    static float turn_of(RwClump p) {  // about z, from the joint matrix
        return std::atan2(joint_element(p, 0, 1), joint_element(p, 0, 0)) / 0.0174532f;
    }
};

TEST_F(Panels, ANewLevelPanelIsDrawnStoppedWithBlankDisplays) {
    const RwClump panel = create(record("LEVELFLOW", 7));
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(texture_of(part(panel, 200, 201)), RwFindNamedTexture("SPACE.BMP"));
    EXPECT_FLOAT_EQ(shade(part(panel, 106)), 0.2f);
    EXPECT_NEAR(turn_of(part(panel, 109)), 128, 1e-3);
}

TEST_F(Panels, TheCommandDrawsARunningLevelPanel) {
    const RwClump panel = create(record("LEVELFLOW", 7));
    ASSERT_NE(panel, 0u);
    command("PROCESSCTRL 7 0 0 CURRENTINFO,150,40,20,0");
    // The column is scaled to the level plus one, 150 + 1 = 151, and moved up by half the level in
    // metres, 0.150 / 2 = 0.075.
    EXPECT_NEAR(joint_element(part(panel, 100), 1, 1), 151, 1e-3);  // the liquid column
    EXPECT_NEAR(joint_element(part(panel, 100), 3, 1), 0.075f, 1e-6);
    const RwClump inflow = part(panel, 111, 2);
    EXPECT_EQ(RwGetClumpState(inflow), rwON);
    // The inflow is scaled by its percentage, 40 / 100 = 0.4.
    EXPECT_NEAR(joint_element(inflow, 0, 0), 0.4f, 1e-6);
    EXPECT_NEAR(turn_of(part(panel, 108)), 120, 1e-3);  // running
    EXPECT_NEAR(turn_of(part(panel, 102)), -60, 1e-3);
    EXPECT_FLOAT_EQ(shade(part(panel, 106)), 0.8f);
    EXPECT_EQ(texture_of(part(panel, 500, 505)), RwFindNamedTexture("SPACE.BMP"));
    command("PROCESSCTRL 7 2 0 CURRENTINFO,150,40,20,0");
    // A level of 10 would have scaled the column to 11, so finding 151 still in place shows that
    // this command was ignored.
    command("PROCESSCTRL 7 0 0 CURRENTLY,10,40,20,0");
    EXPECT_NEAR(joint_element(part(panel, 100), 1, 1), 151, 1e-3);  // neither drew
}

TEST_F(Panels, TheRecordFillsTheDigitDisplays) {
    const RwClump panel = create(record("LEVELFLOW", 7));
    ASSERT_NE(panel, 0u);
    ProcessCtrlItem item;
    std::strcpy(item.type, "LEVELFLOW");
    item.intId = 7;
    // Filling the whole array with stars first gives each place that is not set below a defined
    // blank.
    std::memset(item.display, '*', sizeof item.display);
    // Exactly five characters are copied, without a terminator, because the display is read by
    // position and not as a string.
    std::memcpy(item.display, "12.5*", 5);
    item.display[5] = '/';
    ASSERT_EQ(SimDrawProcessCtrlItem(context, item), 1);
    const char* files[] = {"1.BMP", "2.BMP", "..BMP", "5.BMP", "SPACE.BMP"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(texture_of(part(panel, 200, 201 + k)), RwFindNamedTexture(files[k])) << k;
    EXPECT_EQ(texture_of(part(panel, 300, 301)), RwFindNamedTexture("SPACE.BMP"));
    // The panel is found by its id, so an id that no object has makes the call return 0.
    item.intId = 99;
    EXPECT_EQ(SimDrawProcessCtrlItem(context, item), 0);  // no such object
}

TEST_F(Panels, APressureCommandSetsGaugesThreeAndFour) {
    const RwClump panel = create(record("PRESSURE", 8));
    ASSERT_NE(panel, 0u);
    command("PROCESSCTRL 8 3 0 CURRENTINFO,0.5,0.4,50,0");
    EXPECT_NEAR(turn_of(part(panel, 106, 1)), 120, 1e-3);  // -300 x 2.0 / 2.5 = -240 degrees
    EXPECT_NEAR(turn_of(part(panel, 105, 1)), -120, 1e-3);
    EXPECT_NEAR(turn_of(part(panel, 102, 1)), -150, 1e-3);
    EXPECT_NEAR(joint_element(part(panel, 104, 5), 3, 1), 0.007f, 1e-6);  // the relief valve opens
}

TEST_F(Panels, EveryRunningTemperPumpAdvancesTheSharedAngle) {
    ASSERT_NE(create(record("TEMPER", 9)), 0u);
    ASSERT_NE(create(record("TEMPER", 10), 1), 0u);
    command("PROCESSCTRL 9 1 0 CURRENTINFO,20,50,0,100,60,0");
    command("PROCESSCTRL 10 1 0 CURRENTINFO,20,50,0,100,60,0");
    // Each command with a running pump adds 5 to the one shared angle, so two panels bring it to
    // 10. Setting the fifth value from 60 to 0 stops the pump and leaves the angle as it is.
    EXPECT_EQ(PumpAngle(), 10);
    command("PROCESSCTRL 10 1 0 CURRENTINFO,20,50,0,100,0,0");  // pump stopped
    EXPECT_EQ(PumpAngle(), 10);
}

}  // namespace
}  // namespace ko3d::test
