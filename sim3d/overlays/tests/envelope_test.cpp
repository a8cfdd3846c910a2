// The working envelope: a fan for a robot with limited base rotation, a
// slot on the floor for one on a slide, one envelope at a time that
// follows its robot (placed, turned, dragged or carried along its slide),
// and the cut-away views of a pressure object.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "sim3d/kinematics/geometry.h"
#include "sim3d/overlays/cutaway.h"
#include "sim3d/overlays/envelope.h"
#include "sim3d/overlays/overlay_services.h"
#include "sim3d/overlays/tests/overlay_fixture.h"
#include "sim3d/robots/cell_axes.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d::test {
namespace {

class EnvelopeTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        InstallOverlayServices();
        context.creationMode = kModeCellSimulation;
    }
    RwClump robot(int id, float x, float z) {
        const RwClump r = create(record("KO9", id));
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, x, 0, z, rwREPLACE);
        RwTransformClump(r, m, rwREPLACE);
        return r;
    }
    int envelope_vertices() const { return context.envelopeClump ? RwGetClumpNumVertices(context.envelopeClump) : 0; }
    RwV3d envelope_vertex(int n) const {
        RwV3d v;
        RwGetClumpVertex(context.envelopeClump, n, &v);
        return v;
    }
};

TEST_F(EnvelopeTest, FanOfTheBaseRangeAndOneEnvelopeAtATime) {
    const RwClump first = robot(1, 0.5f, 0.2f);
    robot(2, -0.5f, 0);
    ASSERT_EQ(SimSetEnv(0, 1, 1), 1);
    ASSERT_EQ(envelope_vertices(), 51);
    EXPECT_EQ(ObjectRecord(first)->envelopeShown, 1);
    const KinematicsEntry& row = *FindKinematicsRow("KO9");
    const RwClump base = RwFindTaggedClump(first, row.PartTag[0]);
    RwV3d origin, min, max;
    RwGetClumpOrigin(base, &origin);
    ClumpExtent(base, kExtentBox, &min, &max);
    // Vertex 2 starts the outer arc at heading - BaseMin.
    const float h = GetClumpAngleY(first) - 90;
    const float t = (h - row.BaseMin) * kDegToRad;
    const RwV3d v2 = envelope_vertex(2), centre = envelope_vertex(1);
    EXPECT_NEAR(centre.x, origin.x, 1e-5);
    EXPECT_NEAR(centre.y, min.y, 1e-5);
    EXPECT_NEAR(v2.x, origin.x + row.EnvelopeOuter * std::sin(t), 1e-5);
    EXPECT_NEAR(v2.z, origin.z + row.EnvelopeOuter * std::cos(t), 1e-5);
    // Arcs of 24 segments each and the two spokes of the first.
    const std::vector<OverlayItem> items = plan();
    const auto lines = of_kind(items, OverlayItem::kLine);
    EXPECT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front()->color, kOverlayBlue);

    const RwClump shown = context.envelopeClump;
    EXPECT_EQ(SimSetEnv(0, 1, 1), 1);
    EXPECT_EQ(context.envelopeClump, shown);  // the same one kept
    EXPECT_EQ(SimSetEnv(0, 2, 1), 1);
    EXPECT_NE(context.envelopeClump, shown);
    EXPECT_EQ(SimGetEnv(0, 2), 1);
    EXPECT_EQ(SimGetEnv(0, 1), 0);
    int envelopes = 0;
    RwForAllClumpsInScene(
        context.scene,
        [](RwClump c, void* n) {
            if (!RwGetClumpData(c)) ++*static_cast<int*>(n);
            return 1;
        },
        &envelopes);
    EXPECT_EQ(envelopes, 1);
    EXPECT_EQ(SimSetEnv(0, 2, 0), 1);
    EXPECT_EQ(context.envelopeClump, 0u);
    EXPECT_EQ(SimSetEnv(0, 77, 1), 0);
    ASSERT_FALSE(objectsHost.boxes.empty());
    EXPECT_NE(objectsHost.boxes.back().text.find("Cant find Object by Internal ID 77"), std::string::npos);
}

RwClump base_of(RwClump robot) { return RwFindTaggedClump(robot, FindKinematicsRow("KO9")->PartTag[0]); }

// Where the fan of a robot standing where it now is starts: its centre
// at the base and its outer arc's first point.
void expect_fan_at(RwClump robot, RwV3d centre, RwV3d first) {
    const KinematicsEntry& row = *FindKinematicsRow("KO9");
    RwV3d origin;
    RwGetClumpOrigin(RwFindTaggedClump(robot, row.PartTag[0]), &origin);
    const float t = (GetClumpAngleY(robot) - 90 - row.BaseMin) * kDegToRad;
    EXPECT_NEAR(centre.x, origin.x, 1e-4);
    EXPECT_NEAR(centre.z, origin.z, 1e-4);
    EXPECT_NEAR(first.x, origin.x + row.EnvelopeOuter * std::sin(t), 1e-4);
    EXPECT_NEAR(first.z, origin.z + row.EnvelopeOuter * std::cos(t), 1e-4);
}

TEST_F(EnvelopeTest, EnvelopeFollowsItsRobotWhenPlacedTurnedOrDragged) {
    const RwClump shown = create(record("KO9", 1));
    const RwClump other = create(record("KO9", 2), -1, 0, 0);
    ASSERT_TRUE(shown && other);
    ASSERT_EQ(SimSetEnv(0, 1, 1), 1);
    const std::function<void()> moves[] = {
        [] { ASSERT_EQ(SimSetObjectPosition(1, -1, 0, 0.5f, 0), 1); },
        [] { ASSERT_EQ(SimRotateObject(1, 90), 1); },
        [] { ASSERT_EQ(SimSetObjectPosition(1, 0.5f, 0, -0.5f, -45), 1); },
        [&] { ASSERT_EQ(SlideBaseAxisAction(context, base_of(shown), 300000), 1); },  // carried along its slide
        [&] {
            context.creationMode = kModeProcessControl;  // cell robots are not dragged
            context.mainView.graspedClump = shown;
            context.mainView.FixedDistance = 6.8f;
            DragObject(context, 10, -4);
        },
    };
    for (std::size_t n = 0; n < std::size(moves); ++n) {
        SCOPED_TRACE(n);
        moves[n]();
        ASSERT_NE(context.envelopeClump, 0u);
        EXPECT_EQ(context.envelopeOwner, 1);
        EXPECT_EQ(ObjectRecord(shown)->envelopeShown, 1);
        expect_fan_at(shown, envelope_vertex(1), envelope_vertex(2));
    }
    // Another robot's moves leave the envelope alone.
    const RwClump envelope = context.envelopeClump;
    const RwV3d centre = envelope_vertex(1);
    ASSERT_EQ(SimRotateObject(2, 60), 1);
    ASSERT_EQ(SimSetObjectPosition(2, 2, 0, 2, 0), 1);
    ASSERT_EQ(SlideBaseAxisAction(context, base_of(other), 300000), 1);
    EXPECT_EQ(context.envelopeClump, envelope);
    EXPECT_FLOAT_EQ(envelope_vertex(1).x, centre.x);
}

TEST_F(EnvelopeTest, SlideRobotGetsASlotOnTheFloorOutsideCellModes) {
    const RwClump slide = robot(3, 0, 0);
    ObjectRecord(slide)->slideLength = 1.0f;
    context.creationMode = kModeCimSimulation;
    ASSERT_EQ(SimSetEnv(0, 3, 1), 1);
    ASSERT_EQ(envelope_vertices(), 100);
    for (int n : {1, 26, 50, 51, 100}) EXPECT_FLOAT_EQ(envelope_vertex(n).y, 0) << n;
    EXPECT_EQ(of_kind(plan(), OverlayItem::kLine).size(), 100u);  // two closed loops of 50
    // In a cell window the same robot shows its fan.
    context.creationMode = kModeCellSimulation;
    ASSERT_EQ(SimSetEnv(0, 3, 0), 1);
    ASSERT_EQ(SimSetEnv(0, 3, 1), 1);
    EXPECT_EQ(envelope_vertices(), 51);
    // The scene's reset takes the envelope away.
    ResetScene(context, "*.3DC");
    EXPECT_EQ(context.envelopeClump, 0u);
    EXPECT_EQ(context.envelopeOwner, 0);
}

// A pressure object's parts as its model tags them.
RwClump pressure_model() {
    RwClumpBegin();
    for (int group : {100, 105, 106, 109}) {
        RwClumpBegin();
        RwSetTag(group);
        for (int tag = 2; tag <= 44; ++tag) {
            RwClumpBegin();
            RwSetTag(tag);
            RwVertex(0, 0, 0);
            RwClumpEnd();
        }
        RwClumpEnd();
    }
    return RwClumpEnd();
}

TEST_F(EnvelopeTest, PressureCutTogglesItsTwoPartSets) {
    const RwClump object = pressure_model();
    koObjectData r = record("PRESSURE", 60);
    AttachObjectRecord(object, r);
    RwAddClumpToScene(context.scene, object);
    auto state = [&](int group, int tag) {
        return RwGetClumpState(RwFindTaggedClump(RwFindTaggedClump(object, group), tag));
    };
    for (int show : {1, 1, 0, 0, 1}) {
        SCOPED_TRACE(show);
        ASSERT_EQ(SimShowObjectCut(60, 0, show), 1);
        const int cut = show ? rwON : rwOFF, whole = show ? rwOFF : rwON;
        EXPECT_EQ(state(100, 3), cut);
        EXPECT_EQ(state(100, 2), whole);
        EXPECT_EQ(state(106, 44), cut);
        EXPECT_EQ(state(106, 43), whole);
        EXPECT_EQ(state(109, 15), cut);
        EXPECT_EQ(state(109, 13), whole);
    }
    // Through the text command; a box has no cut view.
    CommandArgs c = ParseCommand("SHOWOBJECTCUT 60 0 0");
    EXPECT_EQ(HandleCutWord(context, c), 1);
    EXPECT_EQ(state(100, 3), rwOFF);
    create(record("BOX", 61));
    EXPECT_EQ(SimShowObjectCut(61, 0, 1), 0);
    EXPECT_EQ(HandleCutWord(context, ParseCommand("RENDER")), -1);
}

}  // namespace
}  // namespace ko3d::test
