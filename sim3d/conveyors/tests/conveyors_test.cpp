// Conveyor paths against hand-computed ends, the define-and-click flow with
// its slot limit, and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim3d/conveyors/tests/conveyor_fixture.h"

namespace ko3d::test {
namespace {

using ConveyorTest = ConveyorFixture;

RwV3d end_vertex(RwClump conveyor) {
    const RwPolygon end = RwFindTaggedPolygon(conveyor, kConveyorEndTag);
    int first = 0;
    RwGetPolygonVertices(end, &first, 1);
    RwV3d v;
    RwGetClumpVertex(conveyor, first, &v);
    return v;
}

TEST(ConveyorTurnTest, TurnTableGivesFourRightTurnsForKinds0321) {
    int d = 0;
    for (int kind : {0, 3, 2, 1}) {
        ASSERT_EQ(ConveyorTurn(d, kind), TurnKind::right) << kind;
        d = (d + 1) % 4;
    }
    EXPECT_EQ(d, 0);
    EXPECT_EQ(ConveyorTurn(0, 3), TurnKind::left);
    EXPECT_EQ(ConveyorTurn(1, 1), TurnKind::error);
    EXPECT_EQ(ConveyorTurn(4, 0), TurnKind::error);
}

TEST_F(ConveyorTest, ClosedLoopBuildsWithStationsAndRightSense) {
    const RwClump belt = BuildConveyer(context, definition(kLoop).record, 2, -1);
    ASSERT_NE(belt, 0u);
    const RwV3d end = end_vertex(belt);
    EXPECT_NEAR(end.x, 0, kClosureTolerance);
    EXPECT_NEAR(end.z, 0, kClosureTolerance);
    RwV3d origin;
    RwGetClumpOrigin(belt, &origin);
    EXPECT_FLOAT_EQ(origin.x, 2);
    EXPECT_FLOAT_EQ(origin.y, 0.83f);  // on the work table, deck up
    EXPECT_FLOAT_EQ(origin.z, -1);
    EXPECT_EQ(GetConveyerSense(), 1);  // four right turns, no left one
    const RwClump station = RwFindTaggedClump(belt, 2);
    ASSERT_NE(station, 0u);
    EXPECT_STREQ(ObjectRecord(station)->name, "Belt#2");
    EXPECT_STREQ(ObjectRecord(station)->type, "STATION");
    EXPECT_EQ(ObjectRecord(station)->intId, 2);
    EXPECT_EQ(ObjectRecord(station)->showText, 1);
    const RwV3d at = world_vertex(station, 1);
    EXPECT_NEAR(at.x, 3.3f, 1e-5);
    EXPECT_NEAR(at.z, -1.8f, 1e-5);
    EXPECT_EQ(RwFindTaggedClump(belt, 3), 0u);  // the point without a station has none
    FreeStationRecords(belt);
    RwDestroyClump(belt);
    EXPECT_TRUE(objectsHost.boxes.empty());
}

// The world corners of a piece's polygons, each polygon's in order.
std::vector<std::vector<RwV3d>> polygon_corners(RwClump piece) {
    std::vector<std::vector<RwV3d>> polygons;
    for (int i = 0; i < RwGetClumpNumPolygons(piece); ++i) {
        const RwPolygon polygon = RwGetClumpPolygon(piece, i);
        std::vector<int> numbers(static_cast<std::size_t>(RwGetPolygonNumVertices(polygon)));
        RwGetPolygonVertices(polygon, numbers.data(), static_cast<int>(numbers.size()));
        std::vector<RwV3d> corners;
        for (int n : numbers) corners.push_back(world_vertex(piece, n));
        polygons.push_back(corners);
    }
    return polygons;
}

// The walls of a turn follow the deck's edges: every top corner of a wall is
// a corner of the deck.
TEST_F(ConveyorTest, TurnWallsStandOnTheDeckEdges) {
    const RwClump belt = BuildConveyer(context, definition(kLoop).record, 0, 0);
    ASSERT_NE(belt, 0u);
    RwV3d origin;
    RwGetClumpOrigin(belt, &origin);
    const float top = origin.y + 0.03f, bottom = origin.y - 0.03f;
    auto at = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    int turns = 0, wallCorners = 0, stray = 0;
    for (int c = 0; c < RwGetClumpNumChildren(belt); ++c) {
        const auto polygons = polygon_corners(RwGetClumpChild(belt, c));
        if (polygons.size() != 36) continue;  // a quarter turn: six steps of six quads
        ++turns;
        std::vector<RwV3d> deck;
        for (const auto& p : polygons)
            if (std::all_of(p.begin(), p.end(), [&](const RwV3d& v) { return at(v.y, top); }))
                deck.insert(deck.end(), p.begin(), p.end());
        for (const auto& p : polygons) {
            if (std::none_of(p.begin(), p.end(), [&](const RwV3d& v) { return at(v.y, bottom); })) continue;
            for (const RwV3d& v : p) {
                if (!at(v.y, top)) continue;
                ++wallCorners;
                const bool onDeck =
                    std::any_of(deck.begin(), deck.end(), [&](const RwV3d& d) { return at(d.x, v.x) && at(d.z, v.z); });
                if (!onDeck) ++stray;
            }
        }
    }
    EXPECT_EQ(turns, 4);
    EXPECT_GT(wallCorners, 0);
    EXPECT_EQ(stray, 0) << "of " << wallCorners << " wall corners";
    FreeStationRecords(belt);
    RwDestroyClump(belt);
}

TEST_F(ConveyorTest, WrongTurnsAndOpenPathsAreReportedAndBuildNothing) {
    struct Case {
        const char* text;
        std::vector<std::string> boxStarts;  // each box's text begins so
    };
    const Case cases[] = {
        // 0, 1, 2, 3: the second turn is refused at direction 1 (right, error,
        // left, left), so the path ends open.
        {"A 1 parts=0,1,2,3",
         {"Conveyer error: Item no. 1 is wrong.\nDirection=1, PartItem=1, DirTable=0 ",
          "Conveyer not closed !\nEnd vertex is "}},
        // Four straights from direction 0 run along +x.
        {"B 2 parts=4:0.5,4:0.5,5:0.5,4:0.5", {"Conveyer not closed !\nEnd vertex is 2.00000, 0.00000, "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        objectsHost.boxes.clear();
        EXPECT_EQ(BuildConveyer(context, definition(c.text).record, 0, 0), 0u);
        const std::vector<std::string> texts = box_texts();
        ASSERT_EQ(texts.size(), c.boxStarts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::size_t at = texts[i].find("Conveyer");  // after the level's first line
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(texts[i].substr(at, c.boxStarts[i].size()), c.boxStarts[i]);
        }
    }
}

TEST_F(ConveyorTest, DefinedConveyorWaitsForATableClick) {
    table = create(record("TABLE", 900));
    const RwClump robot = create(record("KO9", 901), 3, 0, 3);
    ASSERT_NE(robot, 0u);
    const int armed = picker.armed;
    ASSERT_EQ(SimCreateCnvOnNextClick(definition(kLoop).record), 1);
    EXPECT_EQ(context.mainView.nextClickMode, 2);
    EXPECT_EQ(picker.armed, armed + 1);
    // A click on nothing or on a robot leaves it waiting.
    EXPECT_EQ(PlaceConveyer(context, context.mainView, 5, 5), 0);
    picker.hit.clump = robot;
    EXPECT_EQ(PlaceConveyer(context, context.mainView, 5, 5), 0);
    EXPECT_TRUE(conveyors_created().empty());
    picker.hit.clump = table;
    picker.hit.point = RwV3d{1.5f, 0.8f, -0.5f};
    EXPECT_EQ(PlaceConveyer(context, context.mainView, 5, 5), 1);
    EXPECT_EQ(conveyors_created(), std::vector<std::intptr_t>{40});
    const RwClump belt = FindObjectByIntID(context, 40);
    ASSERT_NE(belt, 0u);
    EXPECT_STREQ(ObjectRecord(belt)->type, "CNV");
    EXPECT_EQ(ObjectRecord(belt)->showText, 0);  // no conveyor word read as an object field
    RwV3d origin;
    RwGetClumpOrigin(belt, &origin);
    EXPECT_FLOAT_EQ(origin.x, 1.5f);
    EXPECT_FLOAT_EQ(origin.y, 0.83f);
    // The slot keeps its own copies of the arrays.
    const ConveyorSlot* slot = FindConveyorSlot(context, belt);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->record.numParts, 8);
    EXPECT_EQ(slot->record.parts, slot->parts.data());
    // A click with nothing waiting.
    objectsHost.boxes.clear();
    EXPECT_EQ(PlaceConveyer(context, context.mainView, 5, 5), 1);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Conveyer ClumpToCreate is NULL !"), std::string::npos);
}

TEST_F(ConveyorTest, ShortPathsAreRefusedSilentlyAndTheEleventhIsTooMany) {
    EXPECT_EQ(SimCreateCnvOnNextClick(definition("S 1 parts=0,3,2").record), 0);
    EXPECT_TRUE(objectsHost.boxes.empty());
    EXPECT_EQ(conveyor_state(context).lastSlot, -1);
    EXPECT_EQ(context.mainView.nextClickMode, 0);
    for (int n = 0; n < kConveyorSlots; ++n) {
        const RwClump belt = place("C" + std::to_string(n) + " " + std::to_string(50 + n) + " parts=0,3,2,1", n, 0);
        ASSERT_NE(belt, 0u) << n;
        if (n % 2 == 0) DestroySceneObject(belt);  // deleting gives no slot back
    }
    EXPECT_EQ(SimCreateCnvOnNextClick(definition("D 70 parts=0,3,2,1").record), 0);
    ASSERT_FALSE(objectsHost.boxes.empty());
    EXPECT_NE(objectsHost.boxes.back().text.find("Too many conveyers."), std::string::npos);
    EXPECT_EQ(objectsHost.boxes.back().style, SimBoxStyle::systemModal);  // level 4
    // The scene's reset frees the slot.
    ResetScene(context, "*.O2B");
    EXPECT_EQ(conveyor_state(context).lastSlot, -1);
    EXPECT_EQ(SimCreateCnvOnNextClick(definition("D 70 parts=0,3,2,1").record), 1);
}

TEST_F(ConveyorTest, DeletingFreesTheSlotAndAStrayConveyorIsStillDestroyed) {
    const RwClump belt = place(kLoop, 0, 0);
    ASSERT_NE(belt, 0u);
    DestroySceneObject(belt);
    EXPECT_EQ(FindObjectByIntID(context, 40), 0u);
    EXPECT_FALSE(conveyor_state(context).entries[0].used);
    EXPECT_EQ(conveyor_state(context).lastSlot, 0);
    // One that never had a slot is reported and destroyed all the same.
    const RwClump stray = BuildConveyer(context, definition(kLoop).record, 0, 0);
    AttachConveyorRecord(stray, definition(kLoop).record);
    RwAddClumpToScene(context.scene, stray);
    objectsHost.boxes.clear();
    DestroySceneObject(stray);
    EXPECT_EQ(FindObjectByIntID(context, 40), 0u);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Cannot find conveyer on list."), std::string::npos);
}

}  // namespace
}  // namespace ko3d::test
