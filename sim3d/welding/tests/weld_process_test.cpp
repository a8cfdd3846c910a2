// The welding process on a generated welding cell: the characteristic
// table and settings check by case tables, start and end, beads laid by
// JOINT moves, the wire limit, the idle end and the host's calls.
#include "sim3d/welding/tests/welding_fixture.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

// Taps 1 to 4 find a bead; -1, 0 and 5 find none, and for these the loop skips the bead
// comparison. The rows pair close inputs with different results: at tap 1, wire 37 with travel 3
// gives shape 1, wire 38 with travel 4 gives shape 3.
TEST(WeldTable, BeadsByTapWireAndTravelSpeed) {
    struct Case {
        int tap, wire, travel;
        bool found;
        WeldCharacteristic bead;
    } cases[] = {
        {2, 40, 10, true, {2.2f, 1, 1}}, {2, 60, 20, true, {2.0f, 2, 0}}, {1, 37, 3, true, {2.0f, 1, 1}},
        {1, 38, 4, true, {2.0f, 3, 1}},  {4, 53, 24, true, {2.0f, 2, 0}}, {3, 52, 23, true, {2.2f, 1, 1}},
        {4, 90, 0, true, {6.4f, 1, 1}},  {5, 45, 10, false, {}},          {-1, 45, 10, false, {}},
        {0, 45, 10, false, {}},
    };
    for (const Case& k : cases) {
        WeldCharacteristic bead;
        ASSERT_EQ(WeldCharacteristicOf(k.tap, k.wire, k.travel, bead), k.found) << k.tap;
        if (!k.found) continue;
        EXPECT_FLOAT_EQ(bead.width, k.bead.width) << k.tap << " " << k.wire << " " << k.travel;
        EXPECT_EQ(bead.shape, k.bead.shape) << k.tap << " " << k.wire << " " << k.travel;
        EXPECT_EQ(bead.fusion, k.bead.fusion) << k.tap << " " << k.wire << " " << k.travel;
    }
}

class Welding : public WeldingFixture {};

TEST_F(Welding, SettingsOutsideTheTapsRangesAreRefused) {
    struct Case {
        int tap, wire;
        bool valid;
        const char* message;
    } cases[] = {{2, 45, true, nullptr},
                 {1, 90, false, "ErrorIllegalWireSpeed"},
                 {1, 24, false, "ErrorIllegalWireSpeed"},
                 {0, 45, false, "ErrorVoltageZero"},
                 {5, 45, false, "ErrorIllegalWireSpeed"},
                 {-3, 45, false, "ErrorIllegalWireSpeed"}};
    // The replies are cleared for each case because the message list is compared as a whole. Tap 0
    // has its own message; taps 5 and -3 are reported as a wire speed error, although 45 is
    // accepted at tap 2.
    for (const Case& k : cases) {
        objectsHost.replies.clear();
        state().settings.voltageTap = k.tap;
        state().settings.wireSpeed = k.wire;
        EXPECT_EQ(CheckWeldSettings(context), k.valid) << k.tap << " " << k.wire;
        EXPECT_EQ(lines(), k.message ? Lines{k.message} : Lines{}) << k.tap << " " << k.wire;
    }
}

// The first call fails on the ready flag. The second passes it but fails because the test never
// sets the robot's weldGun, so each refusal shows up as its own message, in that order.
TEST_F(Welding, StartingNeedsAReadyCellAndTheGunInTheGripper) {
    state().cellReady = false;
    SwitchWeldingProcess(context, machine, 1);
    state().cellReady = true;
    SwitchWeldingProcess(context, machine, 1);
    EXPECT_EQ(lines(), (Lines{"ErrorInvalidWeldingCell", "ErrorStartWeldingProcess"}));
    EXPECT_FALSE(WeldingRuns(context));
}

TEST_F(Welding, TheOutputStartsWeldingAndJointMovesLayBeads) {
    // Wire speed 40 with travel speed 10 is the first row of the table test at tap 2, the default
    // tap in read_settings: width 2.2, shape 1, fusion 1. The assertions on the bead below rest on
    // that row.
    state().settings.wireSpeed = 40;
    holding_gun_over_plate();
    write_cell("[DigitalI/O1]\nNumDChannels=1\nOUT1=WELDING1 1 0\n");
    ReadDigitalIO(context);
    state().cellReady = true;
    command("OUTPUT_DIGITAL 1 1");
    ASSERT_TRUE(WeldingRuns(context));
    EXPECT_EQ(lines().front(), "StartWeldingProcess");
    command("STARTMOTIONA 1 10");
    // Counted after the start, so the checks hold whatever the bead list already contains.
    const std::size_t before = state().beads.size();
    tip_to({0.51f, 0.3f, 0.5f});
    joint();
    ASSERT_EQ(state().beads.size(), before + 1);
    const WeldNode& bead = state().beads.back();
    EXPECT_EQ(bead.shape, 1);
    EXPECT_EQ(bead.travelSpeed, 10);
    // The trail keeps half the table's width in metres: 2.2 mm / 2 = 0.0011.
    EXPECT_NEAR(weld_trail().lastRadius, 0.0011f, 1e-7);  // 2.2 mm wide
    EXPECT_EQ(RwGetClumpParent(bead.bead), work);          // it fuses with the plate
    EXPECT_EQ(ObjectRecord(work)->slideLength, -1);
    tip_to({0.5105f, 0.3f, 0.5f});  // less than 2 mm on: no bead, the flames follow
    joint();
    EXPECT_EQ(state().beads.size(), before + 1);
    RwV3d flames;
    RwGetClumpOrigin(state().equipment.flames, &flames);
    EXPECT_NEAR(flames.x, 0.5105f, 1e-5);
    command("OUTPUT_DIGITAL 1 0");
    EXPECT_FALSE(WeldingRuns(context));
    EXPECT_EQ(lines().back(), "EndWeldingProcess");
}

// Tap 2, wire 60 and travel 20 give the table's width 2.0, shape 2 and fusion 0, hence the radius
// of 0.001 m. With fusion 0 the plate is not kept as the welded part.
TEST_F(Welding, AFastTorchWithMuchWireLaysABeadThatDoesNotFuse) {
    state().settings.wireSpeed = 60;
    holding_gun_over_plate();
    start();
    SetTorchTravelSpeed(context, 20);
    tip_to({0.52f, 0.3f, 0.5f});
    joint();
    ASSERT_FALSE(state().beads.empty());
    EXPECT_EQ(state().beads.back().shape, 2);
    EXPECT_NEAR(weld_trail().lastRadius, 0.001f, 1e-7);
    EXPECT_EQ(state().weldedPart, 0u);  // the next part touched starts a new group
}

TEST_F(Welding, TravelSpeedsDecideSpotsAndStops) {
    holding_gun_over_plate();
    start();
    const std::size_t before = state().beads.size();
    // At travel speed 0 each JOINT lays a bead even though the tip stays where it is, so two calls
    // add exactly two.
    SetTorchTravelSpeed(context, 0);
    joint();
    joint();  // spots without moving
    EXPECT_EQ(state().beads.size(), before + 2);
    EXPECT_EQ(state().beads.back().shape, 1);
    // A speed of 0.5 is not treated like 0: the next JOINT ends the process instead of laying a
    // spot.
    SetTorchTravelSpeed(context, 0.5f);
    joint();
    EXPECT_FALSE(WeldingRuns(context));
    EXPECT_EQ(lines().back(), "ErrorWeldingDistance");
}

// The gun belongs to the robot in slot 1, yet the JOINT commands go to slot 2: a move of either
// robot must step the weld. The plate itself stays still, and the tip is moved by hand to get the
// same relative motion.
TEST_F(Welding, AMoveOfTheRobotHoldingTheWorkStepsTheWeld) {
    build_ko4("ROBOT2", 2, 52);
    holding_gun_over_plate();
    start();
    SetTorchTravelSpeed(context, 10);
    const std::size_t before = state().beads.size();
    tip_to({0.51f, 0.3f, 0.5f});  // as if the work had moved under the torch
    command("JOINT 2 0 0 0 0 0 0 0 0");
    EXPECT_EQ(state().beads.size(), before + 1);
    // The plate's top is at 0.3 - 0.02 = 0.28, so this lifts the tip 17 cm above it and the next
    // step ends the weld.
    tip_to({0.51f, 0.45f, 0.5f});
    command("JOINT 2 0 0 0 0 0 0 0 0");
    EXPECT_FALSE(WeldingRuns(context));
    EXPECT_EQ(lines().back(), "ErrorWeldingDistance");
}

TEST_F(Welding, ATorchTooFarFromTheWorkEndsTheProcess) {
    holding_gun_over_plate();
    start();
    ASSERT_TRUE(WeldingRuns(context));
    tip_to({0.5f, 0.45f, 0.5f});
    joint();
    EXPECT_FALSE(WeldingRuns(context));
    const Lines l = lines();
    EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"ErrorWeldingDistance", "ErrorWeldingDistance"}));
}

// Setting the counter straight to kBeadLimit lets a single JOINT meet the limit without laying all
// the beads before it. The wire message comes first, then the distance message that also closes
// the other error endings tested here.
TEST_F(Welding, TheWireRunsOutAfterBead3501) {
    holding_gun_over_plate();
    start();
    weld_trail().beadCounter = kBeadLimit;
    joint();
    EXPECT_FALSE(WeldingRuns(context));
    const Lines l = lines();
    EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"ErrorWireLimit", "ErrorWeldingDistance"}));
}

TEST_F(Welding, FortyOneIdleTicksEndTheProcess) {
    holding_gun_over_plate();
    start();
    // No JOINT comes between the ticks, so all of them count as idle: 40 are tolerated and the
    // next one stops the process.
    for (int i = 0; i < 40; ++i) WeldTimerTick(context);
    EXPECT_TRUE(WeldingRuns(context));
    WeldTimerTick(context);
    EXPECT_FALSE(WeldingRuns(context));
    EXPECT_EQ(lines().back(), "ErrorWeldingDistance");
}

TEST_F(Welding, TheHostReadsAndWritesSettingsAndASelectedBead) {
    std::int16_t v = 3, d = 1, w = 50, g = 0;
    // The last argument picks the direction: false stores the four values, true reads them back
    // into the same positions.
    ASSERT_EQ(WeldSetting(context, &v, &d, &w, &g, false), 1);
    // Without clearing the cache, the two reads below could be answered from memory and would not
    // prove that the values reached the scene file.
    platform::profile_cache_clear();
    EXPECT_EQ(platform::get_private_profile_int("WELDING", "VoltageTap", 0, context.sceneFile), 3);
    EXPECT_EQ(platform::get_private_profile_int("WELDING", "WireSpeed", 0, context.sceneFile), 50);
    std::int16_t out[4] = {};
    ASSERT_EQ(WeldSetting(context, &out[0], &out[1], &out[2], &out[3], true), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[3], 0);
    holding_gun_over_plate();
    start();
    SetTorchTravelSpeed(context, 0);
    joint();
    ASSERT_FALSE(state().beads.empty());
    WeldNodeRecord r{};
    EXPECT_EQ(WeldCharacteristicCall(context, &r, true), 0);  // nothing selected
    StopWelding(context, 0);
    // A copy, so the handle and index stay usable for the comparisons whatever later happens to
    // the list.
    const WeldNode bead = state().beads.back();
    ASSERT_TRUE(SelectWeldBead(context, bead.bead));
    ASSERT_EQ(WeldCharacteristicCall(context, &r, true), 1);
    EXPECT_EQ(r.bead, static_cast<std::uint32_t>(bead.bead));
    EXPECT_EQ(r.index, bead.index);
    EXPECT_EQ(r.voltageTap, 3);
    EXPECT_EQ(r.shieldingGas, 0);
    EXPECT_FLOAT_EQ(shade(bead.bead), 1.0f);
    // Passing false ends the selection: the bead's shade drops from 1.0 back to 0.6, and the read
    // after it returns 0 again.
    ASSERT_EQ(WeldCharacteristicCall(context, &r, false), 1);
    EXPECT_FLOAT_EQ(shade(bead.bead), 0.6f);
    EXPECT_EQ(WeldCharacteristicCall(context, &r, true), 0);
}

}  // namespace
}  // namespace ko3d::test
