// Sensors built by the catalogue in the cell: their camera looks along the
// sensor's ray, sees parts by colour and material, drives its input and
// lamp after every JOINT and timeline step.
#include "sim3d/cell/sensors.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/cell/tests/cell_fixture.h"
#include "sim3d/machines/task_timeline.h"

namespace ko3d::test {
namespace {

// Gives each test a cell in simulation mode with a robot on controller 1, plus helpers that wire a
// sensor to that controller's first input and put a part into its ray. The cases then run a sensor
// pass and compare input() with the channel state they expect.
class Sensors : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        engine().mode = kModeCellSimulation;
        build_ko4("ROBOT1", 1);
        context.initState = kInitSendAll;
    }
    // A sensor of a colour and material on input 1 of controller 1.
    RwClump sensor_on_input(std::int32_t color, std::int32_t material) {
        koObjectData r = record("SENSOR", 70, "SENSOR1");
        r.color = color;
        r.material = material;
        const RwClump s = create(r, 1, 0, 1);
        EXPECT_NE(s, 0u);
        ObjectRecord(s)->digitalInput = 9;
        // IN1 names the sensor by its object name, so this text and the name given to record()
        // must stay the same; input() reads the result as inputs[0] of controller 1.
        write_cell("[DigitalI/O1]\nNumDChannels=1\nIN1=SENSOR1 1\n");
        ReadDigitalIO(context);
        return s;
    }
    // A block part of a type halfway along the sensor's ray.
    RwClump part_in_ray(RwClump sensor, const char* type, std::int32_t color, std::int32_t material, Rgb surface) {
        // The box centres of the clumps tagged 4 and 5 mark the ends of the ray, and their average
        // puts the block on it: x values of 0.2 and 0.6 give 0.4.
        const RwV3d a = centre(RwFindTaggedClump(sensor, 4)), b = centre(RwFindTaggedClump(sensor, 5));
        RwClumpBegin();
        RwVertex(0, 0, 0);
        // The surface colour is set apart from the record's colour below, so a test can make the
        // two disagree.
        RwSetColor(surface.r, surface.g, surface.b);
        RwTranslateCTM((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
        RwBlock(0.02f, 0.02f, 0.02f);
        const RwClump p = RwClumpEnd();
        koObjectData r = record(type, 80);
        r.color = color;
        r.material = material;
        AttachObjectRecord(p, r);
        RwAddClumpToScene(context.scene, p);
        return p;
    }
    static RwV3d centre(RwClump part) {
        RwV3d min, max;
        RwGetClumpBBox(part, &min, &max);
        // The box is in the clump's own coordinates, so its middle must be carried into world
        // space before it can place a part.
        return WorldPoint(part, {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2});
    }
    int input() { return cell_state(context).channels[1].inputs[0].state; }
};

TEST(SensorMatch, ColourAndMaterialDecideWhatASensorSees) {
    const std::int32_t red = 0x0000FF, green = 0x00FF00;
    struct Case {
        std::int32_t c, m;
        SensedPart part;
        bool seen;
    } cases[] = {
        {-1, -1, {"BOX", green, 7}, true},
        {-1, 3, {"BOX", green, 3}, true},
        {-1, 3, {"BOX", green, 2}, false},
        {red, -1, {"BOX", red, 2}, true},
        {red, -1, {"BOX", green, 2}, false},
        {red, -1, {"PART2_0", 0, -1, true, 0.95f, 0.05f, 0.0f}, true},
        {red, -1, {"PART2_0", 0, -1, true, 0.85f, 0.0f, 0.0f}, false},
        {red, 4, {"BOX", red, 4}, true},
        {red, 4, {"BOX", red, 5}, false},
        {red, 4, {"PART2_0", 0, -1, true, 1, 0, 0}, false},  // both given: the fields decide
    };
    // A sensor value of -1 accepts anything. For PART2_0 the surface decides while only a colour
    // is given: 0.95, 0.05, 0 passes as red and 0.85, 0, 0 does not.
    for (const Case& k : cases) {
        EXPECT_EQ(SensorSees(k.c, k.m, k.part), k.seen)
            << k.c << " " << k.m << " " << k.part.type << " " << k.part.color << " " << k.part.material;
    }
}

TEST_F(Sensors, ASensorSeesAPartInItsRayAndReportsIt) {
    const RwClump s = sensor_on_input(-1, -1);
    ASSERT_EQ(cell_state(context).sensors.size(), 1u);
    const RwClump lamp = RwFindTaggedClump(s, 6);
    EXPECT_EQ(UpdateSensors(context), 1);
    EXPECT_EQ(input(), kChannelOff);
    EXPECT_FLOAT_EQ(shade(lamp), 0.2f);
    const RwClump p = part_in_ray(s, "BOX", 0, 0, {0.5f, 0.5f, 0.5f});
    // Emptying the replies here ties the INPUT_DIGITAL line found below to the JOINT step.
    replies().clear();
    command("JOINT 1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(input(), kChannelOn);
    EXPECT_FLOAT_EQ(shade(lamp), 0.7f);
    EXPECT_NE(std::find(replies().begin(), replies().end(), "INPUT_DIGITAL 1 1 "), replies().end());
    DestroySceneObject(p);
    StepTaskTimeline(context);  // the timeline step looks again
    EXPECT_EQ(input(), kChannelOff);
}

TEST_F(Sensors, AColouredSensorSeesAPart2ByItsSurfaceColour) {
    const RwClump s = sensor_on_input(0x0000FF, -1);
    const RwClump p = part_in_ray(s, "PART2_0", 0x00FF00, 5, {0.92f, 0.08f, 0.05f});
    UpdateSensors(context);
    EXPECT_EQ(input(), kChannelOn);
    // The part was built with material 5 and reads -1 after the pass; its green record colour does
    // not stop the red surface from being seen.
    EXPECT_EQ(ObjectRecord(p)->material, -1);
}

TEST_F(Sensors, ASensorWithoutAChannelAndThingsThatAreNoPartsAreNotTested) {
    koObjectData r = record("SENSOR", 71, "LOOSE");
    ASSERT_NE(create(r, 3, 0, 3), 0u);
    // No channel names LOOSE, so the pass counts no tested sensor; the TABLE below lies in a wired
    // sensor's ray and still leaves the input off.
    EXPECT_EQ(UpdateSensors(context), 0);
    const RwClump s = sensor_on_input(-1, -1);
    part_in_ray(s, "TABLE", 0, 0, {1, 1, 1});
    UpdateSensors(context);
    EXPECT_EQ(input(), kChannelOff);
}

}  // namespace
}  // namespace ko3d::test
