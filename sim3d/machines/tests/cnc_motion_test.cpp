// CNCSETPOS on generated mills: axes, bellows, spindle, cutting by tool
// shape, the tool's probes and the latch sequence of the impact replies.
#include <cmath>
#include <sstream>

#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/mill_cutting.h"
#include "sim3d/machines/tests/machines_fixture.h"

namespace ko3d::test {
namespace {

using CncMotion = MachinesFixture;

std::string setpos(int slot, std::initializer_list<long> values) {
    std::string text = "CNCSETPOS " + std::to_string(slot);
    for (long v : values) text += " " + std::to_string(v);
    return text;
}

TEST_F(CncMotion, PellionAtZeroSetsItsBellowsAndCarriages) {
    const RwClump mill = ready_mill();
    command(setpos(1, {0, 0, 0, 0, 0}));
    struct Bellows {
        int tag;
        int axisElement;  // 1 y, 2 z
        float length, shift;
    };
    // The expected values belong to all axes at zero. Bellows 61 is then squeezed to length 0,
    // while 62 is stretched 180 times along the same axis.
    for (const Bellows b : {Bellows{61, 2, 0, 0}, Bellows{62, 2, 180, 0.09f}, Bellows{63, 1, 5.4f, -0.0027f},
                            Bellows{64, 1, 248.6f, 0.1243f}}) {
        SCOPED_TRACE(b.tag);
        const RwClump part = RwFindTaggedClump(mill, b.tag);
        // The diagonal element is the scale along the bellows' axis, and row 3 holds the
        // translation along it. A change to the stretch formula has to keep both in step, or the
        // bellows come away from the carriage.
        EXPECT_NEAR(joint_element(part, b.axisElement, b.axisElement), b.length, 1e-4);
        EXPECT_NEAR(joint_element(part, 3, b.axisElement), b.shift, 1e-6);
    }
    for (int tag : {2, 3, 4}) {
        // Compared exactly, not within a tolerance: a zero command must leave no rounding rest in
        // the carriages' translation.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(joint_element(RwFindTaggedClump(mill, tag), 3, c), 0) << tag;
    }
}

TEST_F(CncMotion, AxesMoveByModelWithXMirroredExceptOnTheRouter) {
    struct Case {
        const char* type;
        int carriageTag, element;
        float expected;
    };
    // 100000 units are 0.01 m. The two mills move carriage 2 to x = -0.01, while the router moves
    // carriage 1 along z by +0.01 with no change of sign.
    for (const Case c : {Case{"PELLION", 2, 0, -0.01f}, Case{"QXM", 2, 0, -0.01f}, Case{"TARKROUTER", 1, 2, 0.01f}}) {
        SCOPED_TRACE(c.type);
        ResetRobotTasks(context);
        // The second letter of the type gives each model an id of its own (E 79, X 98, A 75),
        // since the earlier mills stay in the scene while the loop runs.
        const RwClump mill = build_mill(c.type, 10 + static_cast<int>(c.type[1]));
        // Models of kind 52 carry their carriages on tags of their own rows.
        if (std::string(c.type) != "PELLION") part(mill, c.carriageTag, {}, {});
        RegisterCellObject(context, mill, 1);
        command(setpos(1, {100000, 0, 0, 0, 0}));
        EXPECT_NEAR(joint_element(RwFindTaggedClump(mill, c.carriageTag), 3, c.element), c.expected, 1e-7);
    }
}

TEST_F(CncMotion, RotaryTableTurnsByHundredthsOfADegree) {
    const RwClump mill = ready_mill();
    command(setpos(1, {0, 0, 0, 9000, 0}));
    // 9000 hundredths are 90 degrees about x. The expected matrix comes from the library's own
    // rotation, so the check doesn't depend on its sign convention.
    const RwMatrix expected = RwCreateMatrix();
    RwRotateMatrix(expected, 1, 0, 0, 90, rwREPLACE);
    const RwClump rotary = RwFindTaggedClump(mill, 5);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(joint_element(rotary, r, c), RwGetMatrixElement(expected, r, c), 1e-6);
    }
    RwDestroyMatrix(expected);
}

TEST_F(CncMotion, SpindleTurnsAndCutsOnlyWithOutputOneOnAndASpindleValue) {
    struct Case {
        int output;
        long spindle;
        bool turns;
    };
    // Each condition is left out once, then both hold. The turn and the cut are expected together
    // or not at all.
    for (const Case c : {Case{0, 100, false}, Case{1, 0, false}, Case{1, 100, true}}) {
        SCOPED_TRACE(std::to_string(c.output) + " " + std::to_string(c.spindle));
        ResetRobotTasks(context);
        // The loop builds a new stock for each case, so the mesh kept for the previous one is
        // dropped before its clump is replaced.
        ForgetStockMeshes();
        const RwClump mill = ready_mill();
        fit_tool(mill);
        fit_stock(mill);
        command("OUTPUT_DIGITAL 1 " + std::to_string(c.output) + " 0");
        command(setpos(1, {0, 0, -600000, 0, c.spindle}));  // the tip 0.01 into the stock
        const RwMatrix expected = RwCreateMatrix();
        // One command turns the spindle by -20 degrees about y. Element (0, 2) carries the sine of
        // the angle, so a standing spindle gives 0 and a turned one about 0.342 in size.
        RwRotateMatrix(expected, 0, 1, 0, c.turns ? -20.0f : 0.0f, rwREPLACE);
        EXPECT_NEAR(joint_element(spindle, 0, 2), RwGetMatrixElement(expected, 0, 2), 1e-6);
        RwDestroyMatrix(expected);
        EXPECT_NEAR(stock_vertex(5, 5).y, c.turns ? 0.19f : kStockTop, 1e-6);
        // The stock is a scene clump of its own, not a child of the mill, so it has to be removed
        // and destroyed separately.
        RwRemoveClumpFromScene(stock);
        RwDestroyClump(stock);
        DestroySceneObject(mill);
    }
}

TEST_F(CncMotion, CutsTheVerticesUnderTheToolDownToItsSurfaceOrTheBottom) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    command("OUTPUT_DIGITAL 1 1 0");
    // Z = -600000 lowers the tip by 0.06 m, from 0.25 to 0.19, which is 0.01 below the stock's top
    // at 0.20.
    command(setpos(1, {0, 0, -600000, 0, 100}));
    // Within R = 0.015 of the axis: the centre, its four neighbours and the
    // diagonal ones at 0.01414; the next ring at 0.02 stays.
    for (int i = 4; i <= 6; ++i) {
        for (int k = 4; k <= 6; ++k) EXPECT_NEAR(stock_vertex(i, k).y, 0.19f, 1e-6) << i << "," << k;
    }
    // Vertex (3, 5) lies at x = -0.02, z = 0, which is 0.02 from the axis and outside the radius
    // of 0.015.
    EXPECT_FLOAT_EQ(stock_vertex(3, 5).y, kStockTop);
    // Through the stock: pushed to its bottom, never below.
    command(setpos(1, {0, 0, -2600000, 0, 100}));
    // Z = -2600000 would put the tip at 0.25 - 0.26 = -0.01, so the height is held at the bottom,
    // 0.
    EXPECT_NEAR(stock_vertex(5, 5).y, 0, 1e-6);
    // The last vertex is never cut.
    RwV3d last;
    // Vertices are numbered from 1: 121 for the grid and 4 for the bottom corners, so 125 is the
    // last corner.
    RwGetClumpVertex(stock, kGrid * kGrid + 4, &last);
    EXPECT_EQ(last.y, 0);
}

TEST(CncMotionSurfaces, LowerSurfaceByToolShape) {
    struct Case {
        const char* name;
        ToolShape tool;
        float r, expected;
    };
    // The height of the tool's tip. Each expected value is this height plus the rise of the tool's
    // surface at distance r from the axis.
    const float t = 1;
    // The ball rises 0.01 - sqrt(0.01² - 0.006²) = 0.002. The bull nose's corner is centred at
    // 0.01 - 0.004 = 0.006, so r = 0.0084 is 0.0024 out and rises 0.004 - 0.0032 = 0.0008. The
    // drill rises by r itself. The taper starts beyond its tip radius: (0.006 - 0.002) / tan(0.5).
    // An angle of 0 would divide by zero there, hence its flat case.
    const Case cases[] = {
        {"flat", {kFlatEndMill, 0.01f}, 0.005f, 1},
        {"ball", {kBallMill, 0.01f}, 0.006f, 1 + 0.01f - 0.008f},
        {"bull nose flat part", {kBullNoseMill, 0.01f, 0.004f}, 0.005f, 1},
        {"bull nose corner",
         {kBullNoseMill, 0.01f, 0.004f},
         0.0084f,
         1 + 0.004f - std::sqrt(0.004f * 0.004f - 0.0024f * 0.0024f)},
        {"drill", {kDrill, 0.01f}, 0.003f, 1.003f},
        {"taper tip", {kTaperMill, 0.01f, 0.002f, 0.5f}, 0.001f, 1},
        {"taper flank", {kTaperMill, 0.01f, 0.002f, 0.5f}, 0.006f, 1 + 0.004f / std::tan(0.5f)},
        {"taper of angle 0 cuts flat", {kTaperMill, 0.01f, 0.002f, 0}, 0.006f, 1},
        {"bull nose wider than the tool cuts flat", {kBullNoseMill, 0.01f, 0.02f}, 0.009f, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(ToolLowerSurface(c.tool, c.r, t), c.expected, 1e-6) << c.name;
}

// The colour of the top polygon at grid cell (i, k).
RwV3d cell_colour(RwClump stock, int i, int k) {
    RwV3d c;
    // Polygons count from 0 in the order fit_stock adds them, ten to a row, so cell (5, 5) is
    // polygon 55. The three colour parts travel in x, y and z.
    RwGetPolygonColor(RwGetClumpPolygon(stock, i * (kGrid - 1) + k), &c.x, &c.y, &c.z);
    return c;
}

TEST_F(CncMotion, MarksTheCutFacesOnEverySecondCuttingPass) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    const RwV3d uncut = cell_colour(stock, 5, 5);
    command("OUTPUT_DIGITAL 1 1 0");
    command(setpos(1, {0, 0, -600000, 0, 100}));
    // The first pass has already lowered the vertices but leaves the colours alone; repeating the
    // same position is enough to bring the marking.
    EXPECT_EQ(cell_colour(stock, 5, 5).x, uncut.x);
    command(setpos(1, {0, 0, -600000, 0, 100}));
    // The cell inside the pocket is a bottom face; its neighbour slopes down.
    const RwV3d bottom = cell_colour(stock, 4, 4);
    EXPECT_NEAR(bottom.x, 0.6f, 1e-6);
    EXPECT_NEAR(bottom.y, 0.1f, 1e-6);
    // Cell (4, 4) has its four corners at 0.19 and is level. Cell (3, 4) runs from uncut vertices
    // at 0.20 down to cut ones at 0.19, so it gets the side colour, which has no green.
    const RwV3d side = cell_colour(stock, 3, 4);
    EXPECT_NEAR(side.x, 0.6f, 1e-6);
    EXPECT_NEAR(side.y, 0, 1e-6);
    EXPECT_EQ(cell_colour(stock, 0, 0).x, uncut.x);
}

TEST_F(CncMotion, HitsReportTheAcceptedValuesThenAcceptThenReportAgain) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    // The clamp spans x from 0.02 to 0.04. The tool's radius of 0.015 leaves it clear at X near 0,
    // but at x = 0.025 the tool reaches from 0.01 to 0.04 and overlaps it.
    obstacle(200, {0.03f, 0.15f, 0}, {0.02f, 0.3f, 0.1f});  // a clamp beside the tool's path
    command(setpos(1, {100, 200, 300, 0, 0}));
    // A robot's segment test leaves the camera's far clip short; the probes set their own.
    RwSetCameraFarClipping(context.probeCamera, 0.06f);
    ASSERT_TRUE(replies().empty());
    // X = -25 mm (mirrored: +0.025) puts the tool's side into the clamp.
    command(setpos(1, {-250000, 200, 300, 0, 0}));
    ASSERT_EQ(replies().size(), 1u);
    // The reply holds the last accepted position, not the refused one: 100, 200, 300 divided by
    // 10, with X mirrored to -10.
    EXPECT_EQ(replies()[0], "IMPACTSETJOINT 1 -10 20 30 0 0 0 0 0 0 0 0 0");
    command(setpos(1, {-250000, 200, 300, 0, 0}));  // the host answered: accepted silently
    EXPECT_EQ(replies().size(), 1u);
    command(setpos(1, {-260000, 200, 300, 0, 0}));
    ASSERT_EQ(replies().size(), 2u);
    // 25000 is -(-250000) / 10, which shows that the silent repeat was stored as the accepted
    // position.
    EXPECT_EQ(replies()[1], "IMPACTSETJOINT 1 25000 20 30 0 0 0 0 0 0 0 0 0");
    // Z rising alone under a hit is accepted and clears the latch.
    command(setpos(1, {-250000, 200, 400, 0, 0}));
    // X goes back to its accepted value, so compared with the stored position Z alone differs,
    // rising from 300 to 400.
    EXPECT_EQ(replies().size(), 2u);
    EXPECT_EQ(cell_state(context).jointStore[1][2], 40);
}

// The host moves its fourth axis back to the reply's value read as thousandths
// of a degree, so the table must not come back turned by a hundredth of it.
TEST_F(CncMotion, AnImpactGivesTheRotaryAxisBackInThousandthsOfADegree) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    obstacle(200, {0.03f, 0.15f, 0}, {0.02f, 0.3f, 0.1f});
    RwSetCameraFarClipping(context.probeCamera, 0.06f);
    // 9001 would expose a lost last digit, and -4550 a wrong sign: they must come back as 90010
    // and -45500.
    for (const long hundredths : {9000L, 9001L, -4550L}) {
        SCOPED_TRACE(hundredths);
        replies().clear();
        // Clear of the clamp: accepted silently, which also ends the previous report.
        command(setpos(1, {100, 200, 300, hundredths, 0}));
        ASSERT_TRUE(replies().empty());
        command(setpos(1, {-250000, 200, 300, hundredths, 0}));
        ASSERT_EQ(replies().size(), 1u);
        const std::string reply = replies()[0];
        EXPECT_EQ(reply, "IMPACTSETJOINT 1 -10 20 30 " + std::to_string(hundredths * 10) + " 0 0 0 0 0 0 0 0");
        // The host's reading at one degree per unit gives the commanded angle back.
        std::istringstream words(reply.substr(reply.find(' ')));
        long slot = 0, x = 0, y = 0, z = 0, a = 0;
        words >> slot >> x >> y >> z >> a;
        EXPECT_DOUBLE_EQ(a / 1000.0, hundredths / 100.0);
    }
}

TEST_F(CncMotion, PartsTaggedAsIgnoredNeverCountAndOtherStatesSendNothing) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    // Same place and size as the clamp that causes a report under tag 200, so the tag alone makes
    // the difference.
    obstacle(304, {0.03f, 0.15f, 0}, {0.02f, 0.3f, 0.1f});
    command(setpos(1, {-250000, 0, 0, 0, 0}));
    EXPECT_TRUE(replies().empty());
    // The move was accepted despite the overlap: -(-250000) / 10 = 25000 is stored.
    EXPECT_EQ(cell_state(context).jointStore[1][0], 25000);
    obstacle(200, {-0.03f, 0.15f, 0}, {0.02f, 0.3f, 0.1f});
    context.initState = kInitSendNothing;
    // X = 250000 mirrors to x = -0.025, inside the new clamp. Had the move been kept, the store
    // would read -25000.
    command(setpos(1, {250000, 0, 0, 0, 0}));
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(cell_state(context).jointStore[1][0], 25000);  // nothing kept outside state 1
}

TEST_F(CncMotion, CuttingWithTheViseOpenSendsImpactOnce) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    machine_flags().ViseKind = 2;
    // The second value of OUTPUT_DIGITAL, still 0 in the next command, therefore stands for an
    // open vise.
    machine_flags().ViseAccessory = 1;  // output channel 2 closes the vise
    command("OUTPUT_DIGITAL 1 1 0");
    command(setpos(1, {0, 0, -600000, 0, 100}));
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "IMPACT 1 0 0 0 0 0 0 0 0 0 0 0 0");
    command(setpos(1, {0, 0, -610000, 0, 100}));
    // Cutting 0.001 deeper with the vise still open stays silent, because the first report is
    // latched.
    EXPECT_EQ(replies().size(), 1u);
    command("OUTPUT_DIGITAL 1 1 1");
    command(setpos(1, {0, 0, -620000, 0, 100}));
    EXPECT_EQ(replies().size(), 1u);
}

TEST_F(CncMotion, CommandsForMissingMachinesAndUnknownModels) {
    command(setpos(3, {0}));
    EXPECT_TRUE(replies().empty());
    const RwClump mill = build_mill();
    // Puts the mill in the slot without registering it as a robot, so the command finds an object
    // but no robot entry. An empty slot, as above, gives no reply at all.
    SetSlotObject(context, 2, mill);
    command(setpos(2, {0}));
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "LINEMSG Cannot find CNC");
    const RwClump other = build_mill("QXM2", 2);
    // A copy, so the clump's own record keeps the type QXM2 while the robot table is given QXM.
    // The move then returns 0.
    koObjectData fake = *ObjectRecord(other);
    std::strcpy(fake.type, "QXM");
    ASSERT_EQ(RegisterRobot(context, other, fake), 1);
    CncValues values{};
    EXPECT_EQ(MoveCncMachine(context, *FindRobotEntry(context, other), 1, values), 0);
}

TEST_F(CncMotion, ImpactRepliesByTypeAndInitState) {
    // The nine elements not named are zero, which gives the run of zeros behind the three values
    // in each expected reply.
    cell_state(context).jointStore[1] = {10, -20, 30};
    struct Case {
        std::int32_t state;
        int type;
        int result;
        const char* sent;
    };
    // A null text means that no reply may be sent. The result is separate from that: type 0 and
    // the send-nothing state still return 1, while the joints-only state returns 0 for type 1.
    const Case cases[] = {
        {kInitSendAll, 1, 1, "IMPACTSETJOINT 1 10 -20 30 0 0 0 0 0 0 0 0 0"},
        {kInitSendAll, 2, 1, "IMPACT 1 10 -20 30 0 0 0 0 0 0 0 0 0"},
        {kInitSendAll, 3, 1, "IMPACT3 1 10 -20 30 0 0 0 0 0 0 0 0 0"},
        {kInitSendAll, 5, 1, "IMPACT 1 10 -20 30 0 0 0 0 0 0 0 0 0"},
        {kInitSendAll, 0, 1, nullptr},
        {kInitSendNothing, 1, 1, nullptr},
        {kInitSendJointsOnly, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        replies().clear();
        context.initState = c.state;
        EXPECT_EQ(SendImpact(context, 1, c.type), c.result) << c.state << " " << c.type;
        if (c.sent) {
            ASSERT_EQ(replies().size(), 1u);
            EXPECT_EQ(replies()[0], c.sent);
        } else {
            EXPECT_TRUE(replies().empty());
        }
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

TEST_F(CncMotion, ProbesMeetTheStockUnlessAnIgnoredPartLiesAboveIt) {
    struct Case {
        bool shield;
        std::size_t replies;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.shield);
        ResetRobotTasks(context);
        // A latched report lets the next command pass silently. Left over from the first case, it
        // would give the shielded case its 0 replies for the wrong reason.
        ResetMotionLatches();
        ForgetStockMeshes();
        replies().clear();
        const RwClump mill = ready_mill();
        fit_tool(mill);
        fit_stock(mill);
        // A cover tagged 304 over the stock, below the probes' start.
        const RwClump shield = c.shield ? obstacle(304, {0, 0.3f, 0}, {0.2f, 0.01f, 0.2f}) : 0;
        // The spindle stands: lowering the tool 0.01 into the stock cuts
        // nothing, and the probes meet the stock's top.
        command(setpos(1, {0, 0, -600000, 0, 0}));
        EXPECT_EQ(replies().size(), c.replies);
        if (c.replies) {
            EXPECT_EQ(replies()[0], "IMPACTSETJOINT 1 0 0 0 0 0 0 0 0 0 0 0 0");
        }
        EXPECT_FLOAT_EQ(stock_vertex(5, 5).y, kStockTop);
        if (shield) {
            RwRemoveClumpFromScene(shield);
            RwDestroyClump(shield);
        }
        RwRemoveClumpFromScene(stock);
        RwDestroyClump(stock);
        DestroySceneObject(mill);
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

TEST_F(CncMotion, TheStocksFootprintGridMeetsWhatThePickMeets) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    command("OUTPUT_DIGITAL 1 1 0");
    command(setpos(1, {0, 0, -600000, 0, 100}));  // a pocket 0.01 deep
    StockMesh& mesh = stock_mesh(stock);
    const Frame toWorld = Frame::of_clump(stock);
    const Frame toOwn = toWorld.inverse();
    // In order: the level pocket floor, two points on its sloping rim (heights 0.192 and 0.1949),
    // the uncut top, and a point outside the stock, where both ways must miss.
    for (const RwV3d p : {RwV3d{0, 0.4f, 0}, RwV3d{0.012f, 0.4f, 0.003f}, RwV3d{-0.0149f, 0.4f, 0.0051f},
                          RwV3d{0.04f, 0.4f, -0.04f}, RwV3d{0.2f, 0.4f, 0}}) {
        SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.z));
        // The head carries the spindle and tool, which hang over the pocket and would be picked
        // before the stock. It is switched on again before the grid's own search, which works from
        // the mesh alone.
        RwSetClumpState(RwFindTaggedClump(mill, 4), rwOFF);
        const ProbeHit picked = ProbeDown(context, p, 0.1f);
        RwSetClumpState(RwFindTaggedClump(mill, 4), rwON);
        const StockRayHit own = StockDownwardHit(mesh, toWorld.m, toOwn.m, p.x, p.z, p.y - 0.001f, 0.1f);
        ASSERT_TRUE(own.known);
        EXPECT_EQ(own.hit, picked.hit);
        // Heights are compared where both searches hit; a miss has no height to compare.
        if (own.hit && picked.hit) {
            EXPECT_NEAR(own.height, picked.height, 1e-5);
        }
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

TEST_F(CncMotion, ACutThroughTheStockProbesWithTheStockAndSpacerHidden) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    // The spacer fills y from -0.04 to 0. With the tip at -0.01 the tool reaches into it, so
    // probes that still saw it would report a hit.
    const RwClump spacer = part(mill, 401, {0, -0.02f, 0}, {0.2f, 0.04f, 0.2f});  // under the stock, top at 0
    command("OUTPUT_DIGITAL 1 1 0");
    command(setpos(1, {0, 0, -2600000, 0, 100}));  // the tip 0.01 below the stock's bottom
    EXPECT_NEAR(stock_vertex(5, 5).y, 0, 1e-6);
    EXPECT_TRUE(replies().empty());
    // -2600000 / 10: the position was accepted and stored, not just left unreported.
    EXPECT_EQ(cell_state(context).jointStore[1][2], -260000);
    // The hiding must end with the command, whatever the probes found, or the parts would vanish
    // from the picture.
    EXPECT_EQ(RwGetClumpState(spacer), rwON);  // shown again
    EXPECT_EQ(RwGetClumpState(stock), rwON);
}

}  // namespace
}  // namespace ko3d::test
