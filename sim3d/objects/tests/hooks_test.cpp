/*
 * Exercises the callbacks through which object creation reports to the rest of the program, and
 * the life of the welding cable. A test installs lambdas that note their arguments, creates
 * objects through the fixture, and compares the notes with what it created. The callbacks sit in
 * one shared structure and capture test locals by reference, so they must not outlive the test,
 * and the fixture clears them in TearDown. The engine's mode at the moment of creation decides
 * whether sensors and panel lamps are reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim3d/objects/tests/objects_fixture.h"

namespace ko3d::test {
namespace {

class Hooks : public ObjectsFixture {};

TEST_F(Hooks, TheCellSimulationRegistersSensorsAndPanelLamps) {
    int sensors = 0;
    std::vector<int> outputs, inputs;
    object_hooks().addSensorCamera = [&](SimWindowContext&, RwClump) { ++sensors; };
    object_hooks().bindPanelLamp = [&](SimWindowContext&, int controller, bool output, int channel, RwClump lamp) {
        EXPECT_EQ(controller, 4);
        EXPECT_NE(lamp, 0u);
        (output ? outputs : inputs).push_back(channel);
    };
    koObjectData panel = record("DIGITALIO", 2);
    panel.capacity = 8;
    panel.digitalInput = 4;
    // The mode has to be set before create, which works in whatever mode the engine is in. This
    // first round must leave the counters untouched, so that the counts after the second round
    // come from that round alone.
    engine().mode = kModeKelvast;
    ASSERT_NE(create(record("SENSOR", 1)), 0u);
    ASSERT_NE(create(panel), 0u);
    EXPECT_EQ(sensors, 0);
    EXPECT_TRUE(inputs.empty());
    engine().mode = kModeCellSimulation;
    // Takes ids 3 and 4 because the objects with ids 1 and 2 are still in the scene and create
    // finds its result by id.
    ASSERT_NE(create(record("SENSOR", 3)), 0u);
    panel.intId = 4;
    ASSERT_NE(create(panel), 0u);
    EXPECT_EQ(sensors, 1);
    // With a capacity of 8, channels 0 to 7 are expected once each and in rising order, as vector
    // comparison respects order.
    EXPECT_EQ(inputs, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(outputs, inputs);
}

TEST_F(Hooks, AWeldingStationIsLinkedBeforeItJoinsTheScene) {
    RwClump linked = 0;
    object_hooks().linkWeldStation = [&](SimWindowContext&, RwClump station) { linked = station; };
    const RwClump station = create(record("WELDST", 1));
    // The clump given to the callback must be the very one later found by id, so creation may not
    // replace it after linking.
    EXPECT_EQ(linked, station);
}

TEST_F(Hooks, TheWeldCableRunsFromTheMachineToTheGunStand) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump machine = RwClumpEnd();
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump gun = RwClumpEnd();
    // The scratch matrix is shared, so rwREPLACE is needed to discard its old contents instead of
    // combining with them.
    RwTranslateMatrix(RwScratchMatrix(), 0, 0.5f, 0, rwREPLACE);
    RwTransformClump(machine, RwScratchMatrix(), rwREPLACE);
    RwTranslateMatrix(RwScratchMatrix(), 0.3f, 0.5f, 0.4f, rwREPLACE);
    RwTransformClump(gun, RwScratchMatrix(), rwREPLACE);
    context.weldCableEnds[0] = gun;
    context.weldCableEnds[1] = machine;
    const RwClump cable = BuildWeldCable(context);
    ASSERT_NE(cable, 0u);
    EXPECT_EQ(context.weldCable, cable);
    // Both ends are at height 0.5, so the length is the horizontal distance: the square root of
    // 0.09 + 0.16, which is 0.5.
    EXPECT_NEAR(context.weldCableLength, 0.5f, 1e-5);
    // The cable's far ring lies around the gun stand's connector.
    RwV3d far{0, 0, 0};
    int ring = 0;
    // Vertex numbers start at 1 and include the count itself; starting at 2 keeps vertex 1 out of
    // the average.
    for (int n = 2; n <= RwGetClumpNumVertices(cable); ++n) {
        const RwV3d v = world_vertex(cable, n);
        if (std::hypot(v.x - 0.3f, v.z - 0.4f) < 0.01f) {
            far.x += v.x;
            far.z += v.z;
            ++ring;
        }
    }
    // Guards the two divisions below against an empty ring.
    ASSERT_GT(ring, 0);
    EXPECT_NEAR(far.x / ring, 0.3f, 1e-3);
    EXPECT_NEAR(far.z / ring, 0.4f, 1e-3);
    // The test put neither clump into the scene, and TearDown finds clumps by walking the scene,
    // so they are released here.
    RwDestroyClump(machine);
    RwDestroyClump(gun);
}

TEST_F(Hooks, DeletingTheWeldingMachineTakesTheCable) {
    const RwClump machine = create(record("WELDING", 1));
    RwClumpBegin();
    RwVertex(0, 0, 0);
    context.weldCable = RwClumpEnd();
    // The fixture's picker reports this hit whatever the mouse position, and its host answers yes
    // to a yes/no warning by default, so a confirmation does not stop the deletion.
    picker.hit = {machine, 0, {}};
    EXPECT_EQ(DeleteObjectOnClick(context, context.mainView, 0), 1);
    // The handle must be cleared along with the cable, or the context would go on naming a
    // destroyed clump.
    EXPECT_EQ(context.weldCable, 0u);
}

}  // namespace
}  // namespace ko3d::test
