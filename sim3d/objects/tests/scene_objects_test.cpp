/*
 * Runs the object calls against a test host and picker and checks return values, message boxes,
 * posted notices and the scene itself. Placing by click takes two steps: SimCreateOnNextClick
 * checks a record and stages it in context.pendingObject, then CreateSceneObject plays the click,
 * with picker.hit saying what lies under the mouse. Engine mode, picker and clock are shared state
 * that a test sets before the call it checks, and the host's lists grow until a test clears them.
 * Later groups cover deletion, names, ids and colours, then the library's own picking and the demo
 * part command.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/time/clock.h"
#include "sim3d/objects/tests/objects_fixture.h"

namespace ko3d::test {
namespace {

class Staging : public ObjectsFixture {};

// The two objects made first hold internal id 5 and external id 60, so the last two cases collide
// with them. The first two fail on the record alone: type names are matched by case, so "table" is
// not TABLE, and an internal id of 0 is refused.
TEST_F(Staging, RefusesRecordsThatCannotBecomeObjects) {
    ASSERT_NE(create(record("BOX", 5, "B5")), 0u);
    koObjectData withExt = record("BOX", 6, "B6");
    withExt.extId = 60;
    ASSERT_NE(create(withExt), 0u);
    objectsHost.boxes.clear();
    struct Case {
        koObjectData r;
        const char* text;
    };
    koObjectData unknown = record("table", 1, "T");
    koObjectData zero = record("BOX", 0, "Z");
    koObjectData usedId = record("BOX", 5, "Again");
    koObjectData usedExt = record("BOX", 7, "Ext");
    usedExt.extId = 60;
    const Case cases[] = {
        {unknown, "The type table is not defined.\n Cannot create on next click."},
        {zero, "The internal id is zero.\n Cannot create object Z on the next click."},
        {usedId, "The internal id 5 already exist.\nCannot create object Again on the next click."},
        {usedExt, "The external id 60 already exist.\nCannot create object Ext on the next click."},
    };
    // The list is emptied on each pass, so a size of 1 proves that this record raised exactly one
    // box.
    for (const Case& c : cases) {
        objectsHost.boxes.clear();
        EXPECT_EQ(SimCreateOnNextClick(c.r), 0) << c.text;
        ASSERT_EQ(objectsHost.boxes.size(), 1u) << c.text;
        EXPECT_EQ(objectsHost.boxes[0].text, std::string("Error:\n") + c.text);
    }
    // A refused record must not leave the mouse waiting for a click, so the checks have to come
    // before the picker is armed.
    EXPECT_EQ(picker.armed, 0);
}

// Staging changes the record it keeps. A KO5 given scale 0.1 comes out at 1.0 when its slide
// length is 0 but keeps 0.1 with a slide of 0.5. ACLDRIVER and COMPUTER also go to 1.0, while BOX
// and TABLE stay. TABLE and ACLDRIVER end up with showText 0.
TEST_F(Staging, SetUpModesArmAClickAndSetScaleAndLabel) {
    engine().mode = kModeKelvast;
    struct Case {
        const char* type;
        float slide;
        float scale;  // expected scale x after staging (given 0.1)
        int showText;
    };
    const Case cases[] = {{"BOX", 0, 0.1f, 1},   {"KO5", 0, 1.0f, 1},       {"KO5", 0.5f, 0.1f, 1},
                          {"TABLE", 0, 0.1f, 0}, {"ACLDRIVER", 0, 1.0f, 0}, {"COMPUTER", 0, 1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Id 3 serves all six passes, because a staged record is not yet an object and does not
        // use up its id.
        koObjectData r = record(c.type, 3);
        r.slideLength = c.slide;
        // Reset by hand, as no click follows here to clear it; otherwise the 1 expected below
        // could be left over from the pass before.
        context.mainView.nextClickMode = 0;
        ASSERT_EQ(SimCreateOnNextClick(r), 1);
        EXPECT_FLOAT_EQ(context.pendingObject.scale[0], c.scale);
        EXPECT_EQ(context.pendingObject.showText, c.showText);
        EXPECT_EQ(context.pendingObject.typeIndex, FindObjectType(c.type));
        EXPECT_EQ(context.mainView.nextClickMode, 1);
    }
    EXPECT_EQ(picker.armed, 6);
}

// Arming starts a period in which mouse input is dropped. Its end is exclusive: at 199 ms input is
// still dropped, at 200 ms it is taken again, so the steps of 199 and 1 pin down the exact limit.
TEST_F(Staging, ArmingDropsTheMouseFor200msWithoutWaiting) {
    engine().mode = kModeTovrana;
    const std::uint64_t before = platform::now_ms();
    ASSERT_EQ(SimCreateOnNextClick(record("BOX", 3)), 1);
    EXPECT_EQ(platform::now_ms(), before);  // nothing slept
    EXPECT_TRUE(MouseInputDropped(context));
    clock.advance(199);
    EXPECT_TRUE(MouseInputDropped(context));
    clock.advance(1);
    EXPECT_FALSE(MouseInputDropped(context));
}

// In cell simulation mode the record is staged, but no view waits for a click and the picker stays
// idle. The KO5 keeps its scale of 0.1 here, where Kelvast mode sets one without a slide to 1.0.
TEST_F(Staging, SimulationModesStageWithoutAClick) {
    engine().mode = kModeCellSimulation;
    // The extra view is there because arming could reach beyond the main view; both must stay at
    // 0.
    context.extraViews.resize(1);
    ASSERT_EQ(SimCreateOnNextClick(record("KO5", 3)), 1);
    EXPECT_EQ(context.mainView.nextClickMode, 0);
    EXPECT_EQ(context.extraViews[0].nextClickMode, 0);
    EXPECT_FLOAT_EQ(context.pendingObject.scale[0], 0.1f);
    EXPECT_EQ(picker.armed, 0);
    EXPECT_FALSE(MouseInputDropped(context));
}

class Creation : public ObjectsFixture {};

TEST_F(Creation, AtALocationPostsTheIdAndKeepsTheRecord) {
    koObjectData crate = record("BOX", 12, "Crate");
    crate.clump = 99;  // a host's copy handed back
    const RwClump box = create(crate, 0.5f, -0.2f, 0.25f);
    ASSERT_NE(box, 0u);
    ASSERT_EQ(objectsHost.notices.size(), 1u);
    EXPECT_EQ(objectsHost.notices[0].message, WM_SIM_OBJECT_CREATED);
    EXPECT_EQ(objectsHost.notices[0].id, 12);
    const koObjectData* own = ObjectRecord(box);
    ASSERT_NE(own, nullptr);
    // The object needs a record of its own. If it pointed at pendingObject, the next staging would
    // overwrite the name and ids of an object already in the scene.
    EXPECT_NE(own, &context.pendingObject);
    EXPECT_STREQ(own->name, "Crate");
    EXPECT_EQ(own->clump, 0u);  // only a host's copy names its clump
    RwV3d origin;
    RwGetClumpOrigin(box, &origin);
    EXPECT_FLOAT_EQ(origin.x, 0.5f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);  // below the floor becomes the floor
    EXPECT_FLOAT_EQ(origin.z, 0.25f);
}

// These four types yield 0 with no message box and no notice, unlike a record refused at staging.
// Id 4 can be used again on each pass, since a failed creation leaves no object behind.
TEST_F(Creation, TypesWithoutABuilderOrModelFailSilently) {
    for (const char* type : {"PART", "POSTER", "WELDGUN", "CNCCUBE"}) {
        EXPECT_EQ(create(record(type, 4)), 0u) << type;
        EXPECT_EQ(FindObjectByIntID(context, 4), 0u) << type;
    }
    EXPECT_TRUE(objectsHost.notices.empty());
    EXPECT_TRUE(objectsHost.boxes.empty());
}

// Whether a drop is allowed depends on both objects. A KO9 goes on the floor or a table but not on
// a computer. BOX and JIG count as parts and may land on a computer or a belt, while a MILL_S on
// the belt is refused.
TEST_F(Creation, ClickDropsOnTablesOnlyUnlessAPart) {
    engine().mode = kModeKelvast;
    const RwClump computer = create(record("COMPUTER", 1));
    const RwClump table = create(record("TABLE", 2));
    koObjectData conveyor = record("BELTCVG", 3);
    const RwClump belt = create(conveyor);
    ASSERT_NE(computer, 0u);
    ASSERT_NE(table, 0u);
    ASSERT_NE(belt, 0u);
    RwClumpBegin();  // the floor: a clump without a record
    RwVertex(0, 0, 0);
    const RwClump floorPart = RwClumpEnd();
    RwAddClumpToScene(context.scene, floorPart);
    struct Case {
        const char* type;
        RwClump on;
        int created;
    };
    const Case cases[] = {{"KO9", floorPart, 1}, {"KO9", computer, 0}, {"KO9", table, 1},
                          {"BOX", computer, 1},  {"JIG", belt, 1},     {"MILL_S", belt, 0}};
    // The first case gets id 11, clear of the objects 1 to 3 made above, since a used id would
    // already be refused at staging.
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " on " + std::to_string(c.on));
        ASSERT_EQ(SimCreateOnNextClick(record(c.type, ++id)), 1);
        picker.hit = {c.on, 0, {0.3f, 0.85f, -0.1f}};
        EXPECT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 1), c.created);
        // A successful drop uses up the click; a refused one keeps mode 1, so the user can click
        // somewhere else.
        EXPECT_EQ(context.mainView.nextClickMode, c.created ? 0 : 1);
    }
}

// A part dropped on a belt takes its height from the hit point, here 0.86, and its record gets
// placement 1.
TEST_F(Creation, APartStandsAtThePickedHeight) {
    engine().mode = kModeKelvast;
    const RwClump belt = create(record("BELTCVG", 1));
    ASSERT_EQ(SimCreateOnNextClick(record("BOX", 2)), 1);
    picker.hit = {belt, 0, {0.1f, 0.86f, 0}};
    ASSERT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 1);
    const RwClump box = FindObjectByIntID(context, 2);
    EXPECT_EQ(ObjectRecord(box)->placement, 1);
    RwV3d origin;
    RwGetClumpOrigin(box, &origin);
    EXPECT_FLOAT_EQ(origin.y, 0.86f);
}

// picker.hit is left unset, so the click meets no clump. The call returns 0 and the staged record
// can still be placed by a later click.
TEST_F(Creation, AClickOnNothingKeepsTheClickArmed) {
    engine().mode = kModeKelvast;
    ASSERT_EQ(SimCreateOnNextClick(record("BOX", 2)), 1);
    EXPECT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 0);
    EXPECT_EQ(context.mainView.nextClickMode, 1);
}

// Each refused case differs in one thing from the KO9 that fits: a slide length, something already
// above the station, or another type. A BOX is not held to these limits. The fitting robot comes
// last, so that id, by then 15, names it in the check below.
TEST_F(Creation, AWeldingStationTakesOneArticulatedRobotOnItsPlace) {
    engine().mode = kModeKelvast;
    const RwClump station = create(record("WELDST", 1), 2, 0, 1);
    ASSERT_NE(station, 0u);
    struct Case {
        const char* type;
        float slide;
        RwClump above;
        int created;
    };
    const Case cases[] = {
        {"KO9", 0.5f, 0, 0}, {"KO9", 0, station, 0}, {"KOXY", 0, 0, 0}, {"BOX", 0, 0, 1}, {"KO9", 0, 0, 1}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        koObjectData r = record(c.type, ++id);
        r.slideLength = c.slide;
        ASSERT_EQ(SimCreateOnNextClick(r), 1);
        picker.hit = {station, 0, {2.1f, 0.8f, 1.1f}};
        // The test picker answers with whatever it is given, so the station itself can play the
        // object above. For the same reason the BOX created in the fourth pass does not block the
        // KO9 after it.
        picker.above = c.above;
        EXPECT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), c.created);
    }
    RwV3d robot;
    RwGetClumpOrigin(FindObjectByIntID(context, id), &robot);
    // The robot is set on the station's origin (2, 1) and not on the clicked point (2.1, 1.1).
    EXPECT_FLOAT_EQ(robot.x, 2);
    EXPECT_FLOAT_EQ(robot.z, 1);
}

// A jig's record keeps its plates in scale: scale[0] to scale[2] hold the internal ids of the
// plates at positions 1 to 3, and 0 means free. Dropping on the part tagged 3 claims position 1,
// whose marker is tagged 101.
TEST_F(Creation, APlateOnAWeldJigTakesTheClickedPosition) {
    engine().mode = kModeKelvast;
    const RwClump jig = create(record("WELDJIG1", 1));
    ASSERT_NE(jig, 0u);
    koObjectData* jigRecord = ObjectRecord(jig);
    // The scale given in the record must not survive creation, or its 0.1 would read as a plate in
    // position 1.
    EXPECT_FLOAT_EQ(jigRecord->scale[0], 0);
    const RwClump area3 = RwFindTaggedClump(jig, 3), marker = RwFindTaggedClump(jig, 101);
    ASSERT_NE(area3, 0u);
    ASSERT_EQ(RwGetClumpState(marker), rwOFF);
    koObjectData plate = record("WPLATE1", 2);
    plate.color = 3;
    ASSERT_EQ(SimCreateOnNextClick(plate), 1);
    picker.hit = {area3, 0, {0, 0.83f, 0}};
    ASSERT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(jigRecord->scale[0], 2);
    EXPECT_EQ(RwGetClumpState(marker), rwON);
    RwReal r, g, b;
    RwGetPolygonColor(RwGetClumpPolygon(marker, 0), &r, &g, &b);
    EXPECT_FLOAT_EQ(b, 1);  // palette 3: blue
    RwV3d placed;
    RwGetClumpOrigin(FindObjectByIntID(context, 2), &placed);
    // A plate taken into a position is placed 100 above the hit height: 0.83 + 100 = 100.83. The
    // wider tolerance allows for the coarser float steps near 100.
    EXPECT_NEAR(placed.y, 100.83f, 1e-4);
    // Position 1 is taken: a second plate lies where it was dropped.
    ASSERT_EQ(SimCreateOnNextClick(record("WPLATE1", 3)), 1);
    // The picker still reports area 3, but marker 101 is now on, so FreeWeldJigMarker offers
    // nothing and the plate stays at the height of the hit.
    ASSERT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 1);
    RwGetClumpOrigin(FindObjectByIntID(context, 3), &placed);
    EXPECT_NEAR(placed.y, 0.83f, 1e-5);
}

// The plate has to be built before the jig is touched. If the marker or scale[0] were set first, a
// failed build would leave position 1 taken by a plate that does not exist.
TEST_F(Creation, APlateThatCannotBeBuiltLeavesTheJigPositionFree) {
    engine().mode = kModeKelvast;
    const RwClump jig = create(record("WELDJIG1", 1));
    ASSERT_NE(jig, 0u);
    const RwClump area3 = RwFindTaggedClump(jig, 3), marker = RwFindTaggedClump(jig, 101);
    ASSERT_NE(area3, 0u);
    // This is a reference, so the change below goes into the type table itself. The real builder
    // is kept to be put back, as other tests build plates through the same row.
    ObjectTypeEntry& plateRow = *ObjectTypeRow(FindObjectType("WPLATE1"));
    const ObjectBuilder builder = plateRow.builder;
    plateRow.builder = [](SimWindowContext&, float, float, float, float) -> RwClump { return 0; };
    ASSERT_EQ(SimCreateOnNextClick(record("WPLATE1", 2)), 1);
    picker.hit = {area3, 0, {0, 0.83f, 0}};
    EXPECT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(ObjectRecord(jig)->scale[0], 0);
    EXPECT_EQ(RwGetClumpState(marker), rwOFF);
    // The next plate that is built still finds position 1 free.
    plateRow.builder = builder;
    // The failed click left the staged plate and the armed click in place, so no new
    // SimCreateOnNextClick is needed.
    ASSERT_EQ(CreateSceneObject(context, context.mainView, 0, true, 0, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(ObjectRecord(jig)->scale[0], 2);
    EXPECT_EQ(RwGetClumpState(marker), rwON);
}

// Mode 3 is the click mode for deleting. The helper sets it before each call, because a successful
// deletion puts it back to 0.
class Deletion : public ObjectsFixture {
protected:
    int click_delete(RwClump part) {
        picker.hit = {part, 0, {0, 0, 0}};
        context.mainView.nextClickMode = 3;
        return DeleteObjectOnClick(context, context.mainView, 0);
    }
};

TEST_F(Deletion, ByTypeTakesEveryObjectOfExactlyThatType) {
    // DestroyObjectsOfType takes no context and works on the current one, so the test sets it here
    // and clears it again at the end.
    SetCurrentContext(&context);
    create(record("BOX", 1));
    create(record("BOX", 2));
    create(record("CYLINDER", 3));
    EXPECT_EQ(DestroyObjectsOfType("box"), 0) << "the type is matched exactly";
    EXPECT_EQ(DestroyObjectsOfType("BOX"), 2);
    EXPECT_EQ(FindObjectByIntID(context, 1), 0u);
    EXPECT_EQ(FindObjectByIntID(context, 2), 0u);
    const RwClump cylinder = FindObjectByIntID(context, 3);
    ASSERT_NE(cylinder, 0u);
    EXPECT_NE(FindClumpPolygon(cylinder, 0), 0u);
    // Polygon indices run from 0 to the count minus 1. One step outside at either end gives 0.
    EXPECT_EQ(FindClumpPolygon(cylinder, -1), 0u);
    EXPECT_EQ(FindClumpPolygon(cylinder, RwGetClumpNumPolygons(cylinder)), 0u);
    SetCurrentContext(nullptr);
    EXPECT_EQ(DestroyObjectsOfType("CYLINDER"), 0) << "no current window";
}

TEST_F(Deletion, AsksWithTheCaptionOfTheModeAndTellsTheHost) {
    struct Case {
        int mode;
        const char* caption;
    };
    const Case cases[] = {
        {kModeTovrana, "TOVrana"}, {kModeKelvast, "Kelvast"}, {kModeCellSimulation, "Graphic Display"}};
    int id = 0;
    for (const Case& c : cases) {
        engine().mode = c.mode;
        const RwClump box = create(record("BOX", ++id, "Crate"));
        // Creating the box already posted a notice, so the lists are emptied after it and before
        // the click. The counts of 1 then belong to the deletion alone.
        objectsHost.boxes.clear();
        objectsHost.notices.clear();
        EXPECT_EQ(click_delete(box), 1);
        ASSERT_EQ(objectsHost.boxes.size(), 1u);
        EXPECT_EQ(objectsHost.boxes[0].caption, c.caption);
        EXPECT_EQ(objectsHost.boxes[0].text, "Are you sure you want to delete Crate");
        ASSERT_EQ(objectsHost.notices.size(), 1u);
        EXPECT_EQ(objectsHost.notices[0].message, WM_SIM_OBJECT_DELETED);
        EXPECT_EQ(objectsHost.notices[0].name, "Crate");
        EXPECT_EQ(objectsHost.notices[0].id, id);
        EXPECT_EQ(FindObjectByIntID(context, id), 0u);
        EXPECT_EQ(context.mainView.nextClickMode, 0);
    }
}

// Answering No must change nothing: the same clump is still found, and mode 3 stays so that the
// next click can delete.
TEST_F(Deletion, NoKeepsTheObjectAndTheClickMode) {
    const RwClump box = create(record("BOX", 1));
    objectsHost.answer = kSimAnswerNo;
    EXPECT_EQ(click_delete(box), 0);
    EXPECT_EQ(FindObjectByIntID(context, 1), box);
    EXPECT_EQ(context.mainView.nextClickMode, 3);
    // The notice from creating the box may still be in the list, so only the last entry is looked
    // at.
    EXPECT_TRUE(objectsHost.notices.empty() || objectsHost.notices.back().message != WM_SIM_OBJECT_DELETED);
}

// The first robot created becomes the main one. Deleting it sets context.mainRobot to 0 and does
// not promote the second robot, although that one stays in the scene.
TEST_F(Deletion, TheMainRobotIsForgotten) {
    const RwClump first = create(record("KO5", 1));
    const RwClump second = create(record("KO5", 2));
    ASSERT_EQ(context.mainRobot, first);
    EXPECT_EQ(click_delete(RwFindTaggedClump(first, 8)), 1);  // a part of the robot was hit
    EXPECT_EQ(context.mainRobot, 0u);
    EXPECT_EQ(FindObjectByIntID(context, 2), second);
}

// Deleting a jig takes its plates with it, before the jig itself. The slots are filled by hand
// here instead of by drops: scale[0] = 2 and scale[2] = 3 name the plates by internal id, so the
// notices must read PlateA, PlateB, Jig.
TEST_F(Deletion, AWeldJigGoesAfterItsPlates) {
    engine().mode = kModeKelvast;
    const RwClump jig = create(record("WELDJIG1", 1, "Jig"));
    create(record("WPLATE1", 2, "PlateA"));
    create(record("WPLATE1", 3, "PlateB"));
    ObjectRecord(jig)->scale[0] = 2;
    ObjectRecord(jig)->scale[2] = 3;
    objectsHost.notices.clear();
    EXPECT_EQ(click_delete(jig), 1);
    ASSERT_EQ(objectsHost.notices.size(), 3u);
    EXPECT_EQ(objectsHost.notices[0].name, "PlateA");
    EXPECT_EQ(objectsHost.notices[1].name, "PlateB");
    EXPECT_EQ(objectsHost.notices[2].name, "Jig");
}

// Marker 102 belongs to position 2, hence to scale[1]. A click on it counts as a click on the
// plate lying there. The marker's state and the slot both say that the position is taken, so both
// must be reset along with the plate.
TEST_F(Deletion, AMarkerDeletesOnlyItsPlate) {
    engine().mode = kModeKelvast;
    const RwClump jig = create(record("WELDJIG1", 1, "Jig"));
    create(record("WPLATE1", 2, "PlateA"));
    ObjectRecord(jig)->scale[1] = 2;
    const RwClump marker = RwFindTaggedClump(jig, 102);
    RwSetClumpState(marker, rwON);
    objectsHost.notices.clear();
    EXPECT_EQ(click_delete(marker), 1);
    EXPECT_EQ(objectsHost.boxes.back().text, "Are you sure you want to delete PlateA");
    ASSERT_EQ(objectsHost.notices.size(), 1u);
    EXPECT_EQ(objectsHost.notices[0].name, "PlateA");
    EXPECT_EQ(FindObjectByIntID(context, 1), jig);
    EXPECT_EQ(RwGetClumpState(marker), rwOFF);
    EXPECT_FLOAT_EQ(ObjectRecord(jig)->scale[1], 0);
}

class Naming : public ObjectsFixture {};

// Only a name already taken raises a message, and the object's own present name counts as taken.
// Names with a space or comma, an empty name, a name of 32 characters and an unknown id fail
// quietly.
TEST_F(Naming, RenameTakesOneFreeWordShorterThan32) {
    create(record("TABLE", 1, "TABLE1"));
    create(record("TABLE", 2, "TABLE2"));
    struct Case {
        int id;
        const char* name;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {1, "TABLE1", 0, "Error:\nThe name TABLE1 already exist.\nCannot rename object TABLE1."},
        {1, "TABLE2", 0, "Error:\nThe name TABLE2 already exist.\nCannot rename object TABLE1."},
        {1, "Two words", 0, nullptr},
        {1, "a,b", 0, nullptr},
        {1, "", 0, nullptr},
        {1, " , ", 0, nullptr},
        {1, "A234567890123456789012345678901X", 0, nullptr},
        {9, "Free", 0, nullptr},
        {1, "Bench", 1, nullptr},
    };
    // The order matters: the rename that succeeds comes last, because the messages of the first
    // two cases quote the old name TABLE1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objectsHost.boxes.clear();
        EXPECT_EQ(SimSetObjectName(c.id, c.name), c.result);
        if (c.message) {
            ASSERT_EQ(objectsHost.boxes.size(), 1u);
            EXPECT_EQ(objectsHost.boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(objectsHost.boxes.empty());
        }
    }
    EXPECT_STREQ(ObjectRecord(FindObjectByIntID(context, 1))->name, "Bench");
}

// Setting an object's own external id again is refused just like taking another's. Zero is exempt
// from the uniqueness rule, so both objects can end with 0. Id 7 names no object, hence the 0.
TEST_F(Naming, ExternalIdsStayUniqueAndZeroClears) {
    koObjectData a = record("BOX", 1, "A");
    a.extId = 10;
    create(a);
    create(record("BOX", 2, "B"));
    EXPECT_EQ(SimSetExternalID(1, 10), 0);
    EXPECT_EQ(objectsHost.boxes.back().text,
              "Error:\nThe external id 10 already exist.\n Cannot set external ID to object A.");
    EXPECT_EQ(SimSetExternalID(2, 10), 0);
    EXPECT_EQ(SimSetExternalID(2, 20), 1);
    EXPECT_EQ(SimSetExternalID(1, 0), 1);
    EXPECT_EQ(SimSetExternalID(2, 0), 1);
    EXPECT_EQ(SimSetExternalID(7, 5), 0);
    EXPECT_EQ(ObjectRecord(FindObjectByIntID(context, 1))->extId, 0);
}

TEST_F(Naming, NewNamesCountUpAndStopAt31Characters) {
    create(record("TABLE", 1, "TABLE1"));
    create(record("TABLE", 2, "TABLE2"));
    char base[32] = "TABLE";
    // TABLE1 and TABLE2 are in use, so counting up stops at 3, and the result is written back into
    // the caller's buffer.
    EXPECT_EQ(SimGetNewName(base), 1);
    EXPECT_STREQ(base, "TABLE3");
    // This base fills 31 characters, and one digit more would leave no room for the terminator in
    // the 32-byte buffer. The call must then fail and leave the buffer as it was.
    char longBase[32] = "A234567890123456789012345678901";
    EXPECT_EQ(SimGetNewName(longBase), 0);
    EXPECT_STREQ(longBase, "A234567890123456789012345678901");
}

TEST_F(Naming, ColourGoesOnEveryPolygonOfTheObject) {
    const RwClump box = create(record("BOX", 1));
    // Red sits in the lowest byte of the colour, so 0x0000ff gives r = 1 and g = 0.
    EXPECT_EQ(SimSetObjectColor(1, 0x0000ff), 1);
    RwReal r, g, b;
    // Polygon 3 is read instead of the first, since colouring polygon 0 alone would not pass here.
    RwGetPolygonColor(RwGetClumpPolygon(box, 3), &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(g, 0);
    EXPECT_EQ(SimSetObjectColor(2, 0), 0);
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

// The scene library's own picking, without a test picker.
class LibraryPicking : public ObjectsFixture {
protected:
    // The base set-up has to run first, so that nothing it installs can replace the null set here.
    // With null, scene_picker() still returns a picker, which the tests below call directly.
    void SetUp() override {
        ObjectsFixture::SetUp();
        SetScenePicker(nullptr);
    }
};

// A station must not report itself, so the first search gives 0. The robot is created at the same
// x and z, and only then is something found.
TEST_F(LibraryPicking, FindsWhatStandsAboveAStation) {
    const RwClump station = create(record("WELDST", 1), 1, 0, 1);
    EXPECT_EQ(scene_picker().find_above(context, station), 0u);
    const RwClump robot = create(record("KO9", 2), 1, 0, 1);
    EXPECT_EQ(scene_picker().find_above(context, station), robot);
}

TEST_F(LibraryPicking, AClickThroughTheViewsCameraHitsTheObject) {
    const RwClump box = create(record("COMPUTER", 1), 0, 0, 0);
    context.mainView.camera = RwCreateCamera(200, 200);
    RwSetCameraViewport(context.mainView.camera, 0, 0, 200, 200);
    // The camera looks down from almost straight above the origin. The offset of 0.001 in z keeps
    // the line of sight from running parallel to the vertical axis, where the camera's up
    // direction would be undefined.
    RwSetCameraPosition(context.mainView.camera, 0, 5, 0.001f);
    RwPointCamera(context.mainView.camera, 0, 0, 0);
    SceneHit hit;
    // Pixel (100, 100) is the middle of the 200 by 200 viewport, so the ray runs along the
    // camera's axis to the origin, where the object stands.
    ASSERT_TRUE(scene_picker().pick(context, context.mainView, 100, 100, hit));
    // The hit may name a child clump of the model, so its root is compared with the object.
    EXPECT_EQ(RwGetClumpRoot(hit.clump), box);
    EXPECT_NEAR(hit.point.y, 0.8f + 0.3f, 1e-3);  // the generated model's top
    RwDestroyCamera(context.mainView.camera);
}

}  // namespace
}  // namespace ko3d::test

#include "sim3d/engine/command_words.h"
#include "sim3d/objects/demo_part.h"

namespace ko3d::test {
namespace {

class DemoPart : public ObjectsFixture {
protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        InstallObjectServices();
    }
};

// Coordinates arrive in millionths of a metre and x changes sign: 100000 becomes -0.1, 800000
// becomes 0.8 and -50000 becomes -0.05. The command needs seven words; with six it returns 0 and
// creates nothing.
TEST_F(DemoPart, TheCommandCreatesAMirroredPartInMetres) {
    EXPECT_EQ(ProcessSceneCommand(context, "CREATEDEMOPART PART1_0 DEMO 100000 0 0"), 0);  // six words
    EXPECT_EQ(FindObjectByName(context, "DEMO"), 0u);
    EXPECT_EQ(ProcessSceneCommand(context, "CREATEDEMOPART PART1_0 DEMO 100000 800000 -50000 0"), 1);
    const RwClump part = FindObjectByName(context, "DEMO");
    ASSERT_NE(part, 0u);
    RwV3d at;
    RwGetClumpOrigin(part, &at);
    EXPECT_NEAR(at.x, -0.1f, 1e-6);
    EXPECT_NEAR(at.y, 0.8f, 1e-6);
    EXPECT_NEAR(at.z, -0.05f, 1e-6);
    // The part takes 1 for both ids, so the rejected command before it must not have used up a
    // number.
    EXPECT_EQ(ObjectRecord(part)->intId, 1);
    EXPECT_EQ(ObjectRecord(part)->extId, 1);
    EXPECT_EQ(context.demoPartModel, "PART1_0");
}

TEST_F(DemoPart, IdsSkipThoseInUseAndStopAfter999) {
    create(record("BOX", 1));
    create(record("BOX", 2));
    EXPECT_EQ(NextDemoPartId(context), 3);
    // Moving the counter to 998 leaves one id, 999. After that the answer is 0 and not a return to
    // low numbers, and creating a demo part fails as well.
    engine().demoPartCounter = 998;
    EXPECT_EQ(NextDemoPartId(context), 999);
    EXPECT_EQ(NextDemoPartId(context), 0);
    EXPECT_EQ(SimCreateDemoPart(context, "CREATEDEMOPART PART1_0 LATE 0 0 0 0"), 0);
}

}  // namespace
}  // namespace ko3d::test
