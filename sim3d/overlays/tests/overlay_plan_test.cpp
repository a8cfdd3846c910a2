// Overlays through a fixed camera: label texts, colours and positions by
// mode, the origin axes and their texts, and the 2D connection lines.
#include <gtest/gtest.h>

#include <cstring>

#include "sim3d/conveyors/connections.h"
#include "sim3d/conveyors/conveyor_geometry.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/conveyors/conveyor_text.h"
#include "sim3d/overlays/label_texts.h"
#include "sim3d/overlays/tests/overlay_fixture.h"

namespace ko3d::test {
namespace {

using OverlayPlanTest = OverlayFixture;

// Checks the planners against pixels and texts worked out by hand from the fixture's camera.
// ProjectToView, ObjectLabel and RobotRelativeText are called directly for their edge cases, while
// the floor label, origin axes and connection lines go through plan(), so their switches in the
// context and main view are tested too. Each of those tests turns on one overlay and relies on the
// others being off when it counts items. The tests that set a selected robot, an origin marker or
// conveyor entries clear them again at their end.
TEST_F(OverlayPlanTest, ProjectionMeetsTheHandComputedPixel) {
    float x = 0, y = 0;
    // At depth 5, x is 320 * (1 - 0.6 / 5 / 0.6) = 256 and y is 240 * (1 - 0.9 / 5 / 0.45) = 144.
    ASSERT_TRUE(ProjectToView(context.mainView, RwV3d{0.6f, 0, 0.9f}, x, y));
    EXPECT_NEAR(x, 256, 1e-3);
    EXPECT_NEAR(y, 144, 1e-3);
    // By the same sum x would be about -107, left of the picture's edge at 0.
    EXPECT_FALSE(ProjectToView(context.mainView, RwV3d{4, 0, 0}, x, y));   // beside the picture
    EXPECT_FALSE(ProjectToView(context.mainView, RwV3d{0, 6, 0}, x, y));   // behind the camera
}

// One row of the label table: the record fields to set, the mode and nesting to ask for, and the
// label expected. The colour is not compared in rows whose text is null.
struct LabelCase {
    const char* type;
    int intId, extId, showText, mode;
    bool nested;
    const char* text;  // null: not labelled
    std::uint32_t color;
};

// Covers the filters and the modes that need no position. Rows differ in one or two fields from a
// neighbour, so a failing row points at the rule that broke.
TEST_F(OverlayPlanTest, LabelTextsAndColoursByMode) {
    // The feeder's "8" is the capacity that record() fills in, as no column sets it. The external
    // number 1000 lies just above the accepted range of 1 to 999.
    const LabelCase cases[] = {
        {"BOX", 5, 12, 1, 1, false, "005", kOverlayBlue},
        {"BOX", 5, 12, 0, 1, false, nullptr, 0},  // showText 0
        {"BOX", 5, 12, 1, 2, false, nullptr, 0},  // a part type has no mode-2 label
        {"TABLE", 5, 7, 1, 2, false, "007", kOverlayBlue},
        {"TABLE", 5, 7, 1, 1, true, nullptr, 0},  // hangs below another clump
        {"BOX", 5, 7, 1, 1, true, "005", kOverlayBlue},  // parts are labelled where they hang
        {"TABLE", 5, 1000, 1, 2, false, nullptr, 0},
        {"BOX", 5, 12, 1, 7, false, "012", kOverlayRed},
        {"TEMPLATE", 5, 12, 1, 7, false, nullptr, 0},
        {"TEMPLATE", 5, 12, 1, 6, false, "012", kOverlayRed},
        {"STATION", 3, 0, 0, 1, true, "003", kOverlayBlue},  // stations need no showText
        {"FEEDER", 5, 0, 1, 9, false, "8", kOverlayRed},
        {"TABLE", 5, 0, 1, 9, false, nullptr, 0},
        {"TABLE", 5, 0, 1, 8, false, "--", kOverlayDarkBlue},  // no selected robot
        {"TABLE", 5, 0, 1, 10, false, nullptr, 0},
        {"TABLE", 5, 0, 1, 12, false, "--", kOverlayBlue},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        koObjectData r = record(c.type, c.intId);
        r.extId = c.extId;
        r.showText = c.showText;
        // Clump 0 is enough because no row reaches code that reads the clump: mode 8 stops at the
        // missing robot and mode 10 at the type. A row for mode 4 would need a real clump.
        const auto label = ObjectLabel(context, 0, r, c.mode, c.nested);
        // A mismatch ends the whole test here, so the text comparison below never meets a null
        // expected text.
        ASSERT_EQ(label.has_value(), c.text != nullptr);
        if (!label) continue;
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color, c.color);
    }
    koObjectData palette = record("PALETTE", 9);
    const std::int32_t number = 3;
    // Copies the integer's bits into the float field, as ObjectLabel reads them back; a plain
    // assignment would store 3.0f and give another number.
    std::memcpy(&palette.scale[0], &number, sizeof number);
    // Shows that a palette is labelled even with its text switched off.
    palette.showText = 0;
    const auto label = ObjectLabel(context, 0, palette, 5, false);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "03");
    EXPECT_EQ(label->color, kOverlayBlack);
}

// Goes through the three outcomes in turn: no selected robot, a selected robot of an unlisted
// type, and a listed one.
TEST_F(OverlayPlanTest, RobotRelativePositionsNeedASelectedRobotOfTheListedTypes) {
    const RwClump box = create(record("BOX", 7));
    const RwMatrix m = RwScratchMatrix();
    // Both coordinates are non-zero and different, so swapped axes or a lost sign would show in
    // the text.
    RwTranslateMatrix(m, 1.5f, 0, 0.2f, rwREPLACE);
    RwTransformClump(box, m, rwREPLACE);
    EXPECT_EQ(RobotRelativeText(context, box), "--");
    const RwClump crossSlide = create(record("KOXY", 8));
    context.mainRobot = crossSlide;
    EXPECT_EQ(RobotRelativeText(context, box), "--");  // not a type with a reference part
    const RwClump ko9 = create(record("KO9", 9));
    context.mainRobot = ko9;
    RwV3d p;
    RwGetClumpOrigin(RwFindTaggedClump(ko9, 2), &p);  // KO9's reference part, unturned
    char expected[64];
    // The reference part is not turned, so the rotation step changes nothing and the plain
    // difference, with x negated, is the expected text.
    std::snprintf(expected, sizeof expected, "%.1f, %.1f", -(1.5f - p.x) * 1000.0, (0.2f - p.z) * 1000.0);
    EXPECT_EQ(RobotRelativeText(context, box), expected);
    // Leaves no robot selected before the fixture takes the scene down.
    context.mainRobot = 0;
}

// Text and place come from different points: the text gives the clump's origin, while the label is
// drawn at the first vertex.
TEST_F(OverlayPlanTest, FloorPositionLabelsStandAtTheFirstVertex) {
    const RwClump box = create(record("BOX", 4));
    ASSERT_NE(box, 0u);
    ObjectRecord(box)->showText = 1;
    const RwMatrix m = RwScratchMatrix();
    // The box's origin goes to x 0.6, z 0.9, which mode 4 prints as "-600.0, 900.0" whatever the
    // box's shape.
    RwTranslateMatrix(m, 0.6f, 0, 0.9f, rwREPLACE);
    RwTransformClump(box, m, rwREPLACE);
    context.mainView.labelMode = 4;
    const std::vector<OverlayItem> items = plan();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, OverlayItem::kText);
    EXPECT_EQ(items[0].text, "-600.0, 900.0");
    EXPECT_EQ(items[0].color, kOverlayBlack);
    EXPECT_TRUE(items[0].opaque);
    EXPECT_TRUE(items[0].centred);
    float x = 0, y = 0;
    // The pixel is computed from the vertex's own height, since a vertex above the floor is nearer
    // the camera and falls further from the middle.
    expected_pixel(FirstVertexWorld(box), x, y);
    EXPECT_NEAR(items[0].x1, x, 1e-3);
    EXPECT_NEAR(items[0].y1, y, 1e-3);
    // Mode 0 turns labels off, and with no other overlay on the list must be empty.
    context.mainView.labelMode = 0;
    EXPECT_TRUE(plan().empty());
}

TEST_F(OverlayPlanTest, OriginAxesAndTheirTextsByCameraAngleAndDistance) {
    // A stand-alone marker with the four vertices plan_origin needs: the first pair is one axis,
    // along world x, and the second pair the other, along world z.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwVertex(0.5f, 0, 0);
    RwVertex(0, 0, 0);
    RwVertex(0, 0, 0.5f);
    context.environment.originMarker = RwClumpEnd();
    struct Case {
        float angle, distance;
        bool texts;
    };
    // The rows sit on the exclusive limits 45, 1 and 11, and just inside them at 10.9.
    for (const Case c : {Case{89.9f, 8, true}, Case{45, 8, false}, Case{60, 11, false}, Case{60, 1, false},
                         Case{60, 10.9f, true}}) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.distance));
        context.mainView.originFlag = 1;
        context.mainView.CameraAngle = c.angle;
        context.mainView.FixedDistance = c.distance;
        const std::vector<OverlayItem> items = plan();
        const auto lines = of_kind(items, OverlayItem::kLine);
        // Two lines are expected in every row, as angle and distance decide only about the texts.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->color, kOverlayRed);
        // The axis end at x 0.5 falls at 320 * (1 - 0.5 / 5 / 0.6), about 266.7.
        EXPECT_NEAR(lines[0]->x2, 320 * (1 - 0.5f / 5 / 0.6f), 1e-3);
        const auto texts = of_kind(items, OverlayItem::kText);
        ASSERT_EQ(texts.size(), c.texts ? 2u : 0u);
        if (c.texts) {
            EXPECT_EQ(texts[0]->text, "+x");
            EXPECT_EQ(texts[1]->text, "+y");
            EXPECT_FALSE(texts[0]->opaque);
        }
    }
    context.mainView.originFlag = 0;
    EXPECT_TRUE(plan().empty());
    // The marker was never added to the scene, so the test destroys it itself and clears the
    // handle to leave no dangling one in the context.
    RwDestroyClump(context.environment.originMarker);
    context.environment.originMarker = 0;
}

// Follows a connection display from the call that sets it to the planned lines and its removal.
TEST_F(OverlayPlanTest, ConnectionLinesRunFromTheCentreInEachItemsColour) {
    InstallConveyorServices();
    ConveyerDefinition d;
    std::string error;
    ASSERT_TRUE(ParseConveyerText("Belt 40 parts=0,3,2,1 points=0.3:0:1,-0.3:0:2", d, error));
    const RwClump belt = BuildConveyer(context, d.record, 0, 0);
    ASSERT_NE(belt, 0u);
    AttachConveyorRecord(belt, d.record);
    RwAddClumpToScene(context.scene, belt);
    // The belt is built directly here, so the test enters it in the conveyor state by hand.
    conveyor_state(context).entries[0].clump = belt;
    conveyor_state(context).entries[0].used = true;
    const RwClump box = create(record("BOX", 5));
    // The two items name parts 1 and 2 of conveyor 40 and have different colours, so a mix-up of
    // their order would be seen.
    const ConnectionItem items[] = {{40, 1, 0x0000FF, 0}, {40, 2, 0x00FF00, 0}};
    ASSERT_EQ(koCONNECT_Set2DConnectionShow(5, 2, items), 1);
    const std::vector<OverlayItem> planned = plan();
    const auto lines = of_kind(planned, OverlayItem::kLine);
    // Two lines also show that both items were given a clump, because plan_connections skips an
    // item without one.
    ASSERT_EQ(lines.size(), 2u);
    float cx = 0, cy = 0, x = 0, y = 0;
    expected_pixel(FirstVertexWorld(box), cx, cy);
    // The second line must end at the belt's clump tagged 2, matching the second item.
    expected_pixel(FirstVertexWorld(RwFindTaggedClump(belt, 2)), x, y);
    EXPECT_NEAR(lines[1]->x1, cx, 1e-3);
    EXPECT_NEAR(lines[1]->y1, cy, 1e-3);
    EXPECT_NEAR(lines[1]->x2, x, 1e-3);
    EXPECT_NEAR(lines[1]->y2, y, 1e-3);
    EXPECT_EQ(lines[0]->penWidth, 2);
    EXPECT_EQ(lines[0]->color, 0x0000FFu);
    EXPECT_EQ(lines[1]->color, 0x00FF00u);
    // After removal the box and belt are still in the scene, so the lines must vanish because the
    // display is off.
    koCONNECT_Remove2DConnectionShow();
    EXPECT_TRUE(of_kind(plan(), OverlayItem::kLine).empty());
    ClearConveyorSlots(context);
}

}  // namespace
}  // namespace ko3d::test
