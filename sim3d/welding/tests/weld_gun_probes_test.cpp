// The gun's own impact probes while the robot holds it over the plate it
// welds: the torch tip's probe runs up the body and the two body probes
// cross it, so the plate under the torch is no impact and an object
// against the body is.
#include <optional>

#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/tests/welding_fixture.h"

namespace ko3d::test {
namespace {

class GunProbes : public WeldingFixture {
protected:
    // The robot takes the gun by its grip at the stand's hook, as the
    // sample cell sets it: gun and stand moved to bring the grip onto the
    // flange's tool point, the stand's hook clear of the probes.
    void take_gun() {
        const WeldEquipment& e = state().equipment;
        ObjectRecord(gun)->capacity = RwAddVertexToClump(gun, 0, 0.1595f, 0.0016f);
        RwV3d t, g;
        ASSERT_TRUE(WorldVertex(hand, e.flangeToolPoint, t));
        ASSERT_TRUE(WorldVertex(gun, ObjectRecord(gun)->capacity, g));
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, t.x - g.x, t.y - g.y, t.z - g.z, rwREPLACE);
        RwTransformClump(gun, m, rwPOSTCONCAT);
        RwTransformClump(e.stand, m, rwPOSTCONCAT);
        ASSERT_EQ(TakeWeldGun(context, *EntryOfSlot(context, 1)), 1);
    }
};

TEST_F(GunProbes, ThePlateUnderTheTorchIsNoImpactAnObjectAgainstTheGunIs) {
    // Points in the gun's frame that only one probe reaches: at the body's
    // side near (0.021, 0.14, 0.006), where the probe from (-0.021, 0.11,
    // -0.006) ends, and on the line from the torch point (0, 0.08, 0) to the
    // body point (0, 0.26, -0.008) below the stand's hook.
    const struct {
        std::optional<RwV3d> obstacle;
        bool impact;
    } cases[] = {{std::nullopt, false}, {RwV3d{0.0168f, 0.137f, 0.0048f}, true}, {RwV3d{0, 0.1f, -0.0009f}, true}};
    take_gun();
    int id = 70;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.obstacle ? k.obstacle->y : 0);
        RwV3d tip;
        RwGetClumpOrigin(state().equipment.gunTip, &tip);
        // At welding distance: 1 cm under the torch.
        const RwClump work = plate({tip.x, 0, tip.z}, tip.y - 0.01f, ++id);
        RwClump thing = 0;
        if (k.obstacle) {
            const RwV3d at = WorldPoint(gun, *k.obstacle);
            thing = named_block("Obstacle", "BOX", at, {0.006f, 0.006f, 0.006f}, ++id);
        }
        objectsHost.replies.clear();
        command("JOINT 1 1000 0 0 0 0 0 0 0");
        bool impact = false;
        for (const std::string& line : lines()) impact = impact || line == "ImpactWith";
        EXPECT_EQ(impact, k.impact);
        EXPECT_EQ(lines().empty(), !k.impact) << (lines().empty() ? "" : lines().front());
        if (thing) DestroySceneObject(thing);
        DestroySceneObject(work);
        command("JOINT 1 0 0 0 0 0 0 0 0");
    }
}

}  // namespace
}  // namespace ko3d::test
