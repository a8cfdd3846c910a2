// The virtual lathe on a small authored lathe scene: what each build leaves
// in the scene (tags, visibility, parents, placements), the texts it sends,
// impacts, clicks and its settings in 3D.CFG.
#include <gtest/gtest.h>

#include <cmath>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/vm/lathe_model_maker.h"
#include "control/lathe/vm/virtual_lathe.h"
#include "control/verify/machine3d/virtual_mill.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/profile/profile_file.h"

namespace {

using namespace lathe_vm;

// The recording sink, counting the control's escapes.
struct LatheSink : machine3d_test::RecordingSink {
    // Lets a test see whether a move called EscapeAll: once when the tool is sent to the origin,
    // not again when there is no tool model.
    int escapes = 0;
    void EscapeAll() override { ++escapes; }
};

struct LatheFixture : machine3d_test::MachineFixture {
    LatheSink sink;
};

// The values RwGetClumpState returns for a part that is drawn and one that is not; tests compare
// State() with them.
constexpr int kShown = 2, kHidden = 1;

// Tools 1..9: a three-point insert whose extents are known; others unknown.
struct FakeShapes : LatheToolShapes {
    // The type is 10 + tool, so a test can tell which tool was asked for: tool 3 gives 13. The
    // extents deliberately differ from the points, whose x runs from 0 to 0.5 while minX is -0.25,
    // so an expected placement shows that it was computed from the extents and not from the
    // outline.
    bool Shape(int tool, LatheToolShape& out) const override {
        if (tool < 1 || tool > 9) return false;
        out.toolType = 10 + tool;
        out.points = {0.0, 0.0, 0.5, 0.0, 0.25, 0.5};
        out.maxX = 0.5, out.minX = -0.25, out.height = -1.0;
        return true;
    }
};

// Needs an open model. Called while another clump is open, it becomes that clump's child, which is
// how the nested machine is put together.
RwClump part_of(int tag, float x = 0, float y = 0, float z = 0) {
    RwClumpBegin();
    RwTranslateCTM(x, y, z);
    RwBlock(0.01f, 0.01f, 0.01f);
    RwSetTag(tag);
    return RwClumpEnd();
}

// A part with children made by `inner` while it is being built.
template <class F>
RwClump part_with(int tag, F inner) {
    // `inner` runs before RwClumpEnd closes this clump, so the parts it makes nest under this one
    // instead of beside it.
    RwClumpBegin();
    RwBlock(0.02f, 0.02f, 0.02f);
    RwSetTag(tag);
    inner();
    return RwClumpEnd();
}

// In world space, so the shifts of all parents are included, unlike own_offset, which stays
// relative to the parent.
RwV3d world_origin(RwClump c) {
    RwV3d o{};
    RwGetClumpOrigin(c, &o);
    return o;
}

// The translation of a part's own transform.
RwV3d own_offset(RwClump c) {
    // Sending the zero point through the matrix leaves just its translation. The matrix is a copy
    // the caller owns, hence the destroy.
    RwMatrix m = RwCreateMatrix();
    RwGetClumpMatrix(c, m);
    const RwV3d zero{0, 0, 0};
    RwV3d out{};
    RwTransformPoint(&zero, m, &out);
    RwDestroyMatrix(m);
    return out;
}

// Where a part's own transform sends a direction.
RwV3d own_direction(RwClump c, RwV3d v) {
    RwMatrix m = RwCreateMatrix();
    RwGetClumpMatrix(c, m);
    RwV3d out{};
    // A vector ignores the translation, so the result shows rotation and scale alone. The slice
    // test relies on the scale, the others on the rotation.
    RwTransformVector(&v, m, &out);
    RwDestroyMatrix(m);
    return out;
}

// Order matters in these tests: the settings files are written before MakeLathe, which reads them,
// and the machine is registered before Initialize, which builds on it. Fields set on the model
// between the two calls override what was read.
class VirtualLatheTest : public ::testing::Test, public LatheFixture {
protected:
    // Runs before the first fixture is constructed, which is needed because the constructor
    // already builds and writes models. The null device needs no display.
    static void SetUpTestSuite() { RwOpen("NullDevice"); }

    VirtualLatheTest() {
        ctx.axisCount = 2;
        // Axis 0 carries z and axis 1 carries x, as the position and impact tests show.
        ctx.axes = std::make_unique<AxisState[]>(2);
        atc.stationCount = 8;
        WriteHolderModels();
    }
    ~VirtualLatheTest() override {
        // `ctx` lives in a base and outlives the member `atc`, so its pointer is dropped first.
        // The clump goes here too, while the record attached to it still exists.
        ctx.toolChanger = nullptr;
        if (machine) RwDestroyClump(machine);
    }

    // The work holdings and the manual tool post as model files.
    void WriteHolderModels() {
        RwModelBegin();
        const RwClump chuck = part_with(0, [] {
            for (int j = 0; j < 3; ++j) part_of(201 + j);
        });
        const RwClump collet = part_of(0);
        const RwClump post = part_with(0, [] {
            part_of(101, 0, 0.01f, 0);
            part_of(102, 0, -0.01f, 0);
            part_of(131);
            part_of(132);
        });
        RwModelEnd();
        RwWriteShape((folder / "VdkManualChuck.rwx").c_str(), chuck);
        RwWriteShape((folder / "Vdk5cCollet.rwx").c_str(), collet);
        RwWriteShape((folder / "VdkManualTool.rwx").c_str(), post);
        // The written files are all that is needed: the lathe loads its own copies by name, so a
        // part found later under the machine is not one of these clumps.
        for (RwClump c : {chuck, collet, post}) RwDestroyClump(c);
        // Lets bare model names be found in the test folder. A later test points this path
        // elsewhere to check that the scene's own folder is searched as well.
        RwSetShapePath(folder.path().c_str(), 1);
    }

    // The lathe: its own chuck (200 with jaws, 34..36) on part 4, the
    // turret with eight mounts, the handle, the clickable parts, the parts
    // of function 101 and the tailstock.
    void MakeMachine() {
        // Overwrites `machine` without destroying the earlier clump, so a test that builds more
        // than once destroys it first.
        RwModelBegin();
        machine = part_with(0, [] {
            part_of(2, 0.1f, 0, 0);
            part_with(4, [] {
                part_with(200, [] {
                    for (int j = 0; j < 3; ++j) part_of(201 + j);
                });
                for (int t : {34, 35, 36}) part_of(t);
            });
            part_with(100, [] {
                for (int s = 0; s < 8; ++s) part_of(101 + s, 0, 0.03f, 0);
            });
            for (int t : {19, 24, 25, 26, 20, 22, 65, 45, 50, 61, 55}) part_of(t);
            part_with(70, [] { part_of(76); });
        });
        RwModelEnd();
        // The lathe reports through the record attached to the clump, and the tests read that same
        // object. The sink's entry needs just the clump, under the name VDK1 that LatheConfig
        // gives as the machine name.
        RwSetClumpData(machine, &record);
        ko3d::koObjectData copy;
        copy.clump = machine;
        sink.objects["VDK1"] = copy;
    }

    machine3d::Machine3DConfig LatheConfig(bool turret) const {
        machine3d::Machine3DConfig c = Config();
        c.machineType = "DIDO";
        c.machineName = "VDK1";
        c.sceneFile = (folder / "Lathe.3DC").string();
        c.profile = (folder / "Mivo.INI").string();
        c.atcActive = turret;
        c.atcType = turret ? "Turret" : "";
        return c;
    }

    std::unique_ptr<CVirtualLathe> MakeLathe(bool turret, int index = 1) {
        // The changer is attached here but not detached when `turret` is false. A test that goes
        // from turret to tool post clears ctx.toolChanger itself.
        if (turret) ctx.toolChanger = &atc;
        auto model = create_virtual_lathe(index, &ctx, LatheConfig(turret), sink, std::make_shared<FakeShapes>());
        // False reads the settings and true writes them, so values put into 3D.CFG after this call
        // do not reach the model.
        if (model) model->SerializeSettings(false);
        return model;
    }

    // A model whose scene is loaded and built.
    std::unique_ptr<CVirtualLathe> Built(bool turret) {
        MakeMachine();
        auto model = MakeLathe(turret);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns the model.
        EXPECT_TRUE(model->Initialize());
        return model;
    }

    platform::ProfileFile Cfg3D() const { return platform::ProfileFile((folder / "3D.CFG").string()); }
    RwClump Find(int tag) const { return RwFindTaggedClump(machine, tag); }
    int State(int tag) const { return RwGetClumpState(Find(tag)); }

    ko3d::koObjectData record;
    RwClump machine = 0;
    CATC atc;
};

TEST_F(VirtualLatheTest, LatheModelIndexesMakeTheVdkAndOthersNone) {
    for (int index : {1, 10, 11}) {
        auto model = MakeLathe(false, index);
        ASSERT_NE(dynamic_cast<CVirtualVDK*>(model.get()), nullptr) << index;
    }
    // Besides -1, 5 and 8, these are the direct neighbours of the accepted indexes, so a range
    // test such as 1 to 11 in place of the exact values would fail.
    for (int index : {-1, 0, 2, 5, 8, 9, 12}) EXPECT_EQ(MakeLathe(false, index), nullptr) << index;
    auto vdk = MakeLathe(false);
    EXPECT_DOUBLE_EQ(static_cast<CVirtualVDK*>(vdk.get())->tailBaseTravel, 8.3);
    EXPECT_DOUBLE_EQ(static_cast<CVirtualVDK*>(vdk.get())->tailQuillTravel, 2.5);
}

TEST_F(VirtualLatheTest, SettingsDefaultRoundTripAndFallBackOnUnreadablePairs) {
    auto model = MakeLathe(true);
    // No settings file has been written yet, so these are the defaults.
    EXPECT_DOUBLE_EQ(model->stockPolygon, 0.02);
    EXPECT_EQ(model->stockMaterial, 3);
    EXPECT_EQ(model->stockColor, 6345465);
    EXPECT_EQ(model->toolPostPos, 2);
    EXPECT_EQ(model->stockSize, (Pair{2, 1}));
    EXPECT_EQ(model->changerKind, 1);
    model->stockPolygon = 0.05;
    model->toolPosSt[2] = {0.25, -0.5};
    model->toolPostToolPos = {1.5, 0};
    model->tailStock = {3, 1.25};
    model->stockSize = {4.5, 1.75};
    model->stockColor = 255;
    model->SerializeSettings(true);

    const platform::ProfileFile cfg((folder / "3D.CFG").string());
    // The array counts from 0 and the keys from 1: element 2 is stored as ToolPosSt3.
    EXPECT_EQ(cfg.GetString("ATC", "ToolPosSt3", ""), "0.25,-0.5");
    EXPECT_EQ(cfg.GetString("TailStock", "Pos", ""), "3,1.25");
    const platform::ProfileFile profile((folder / "Mivo.INI").string());
    // The stock size goes to the profile Mivo.INI, not to 3D.CFG like the other pairs checked
    // here.
    EXPECT_EQ(profile.GetString("Verify", "StockDimCyl", ""), "4.5,1.75");

    auto again = MakeLathe(true);
    EXPECT_DOUBLE_EQ(again->stockPolygon, 0.05);
    EXPECT_EQ(again->toolPosSt[2], (Pair{0.25, -0.5}));
    EXPECT_EQ(again->toolPostToolPos, (Pair{1.5, 0}));
    EXPECT_EQ(again->tailStock, (Pair{3, 1.25}));
    EXPECT_EQ(again->stockSize, (Pair{4.5, 1.75}));
    EXPECT_EQ(again->stockColor, 255);

    cfg.WriteString("TailStock", "Pos", "three");
    // An unreadable pair gives zeros; the 3,1.25 saved earlier is not kept.
    EXPECT_EQ(MakeLathe(true)->tailStock, (Pair{0, 0}));
    // ctx.toolChanger is still attached from the calls above, so the 0 shows that the kind follows
    // the configuration and not that pointer.
    EXPECT_EQ(MakeLathe(false)->changerKind, 0);
}

TEST_F(VirtualLatheTest, StockLimitsPerHoldingTypeInInchesOrMetres) {
    const platform::ProfileFile cfg((folder / "3D.CFG").string());
    cfg.WriteString("Stock", "StockDimMax2", "5,-1");
    cfg.WriteInt("Vise", "ViseType", 2);
    auto model = MakeLathe(false);
    double limits[2];
    // Holding type 0 has no StockDimMax key here, so both limits are the default 10.
    model->GetStockLimits(limits, 0, false);
    EXPECT_EQ(limits[0], 10);
    EXPECT_EQ(limits[1], 10);
    // -1 stands for the holding type in the settings, here 2, whose pair is 5,-1. In inches the
    // negative limit is passed on unchanged.
    model->GetStockLimits(limits, -1, false);
    EXPECT_EQ(limits[0], 5);
    EXPECT_EQ(limits[1], -1);
    // In metres 5 inches become 5 * 0.0254 = 0.127, and the negative limit becomes 0.
    model->GetStockLimits(limits, 2, true);
    EXPECT_NEAR(limits[0], 0.127, 1e-6);
    EXPECT_EQ(limits[1], 0);
}

struct HoldingCase {
    int type;
    bool holder;             // part 200 exists
    bool fromFile;           // loaded, not the model's own
    float offset;            // its place on part 4
    int base, builtInChuck;  // states of part 4 and part 34
};

// Types 0 and 2 replace part 200 with a loaded model, type 1 keeps the machine's own chuck and
// type 7 leaves no holder at all. Part 34 stays visible just with the machine's own chuck.
TEST_F(VirtualLatheTest, WorkHoldingPerType) {
    const HoldingCase cases[] = {
        {0, true, true, 0.06f, kShown, kHidden},
        {1, true, false, 0.0f, kShown, kShown},
        {2, true, true, 0.027f, kHidden, kHidden},
        {7, false, false, 0, kHidden, kHidden},
    };
    for (const HoldingCase& c : cases) {
        SCOPED_TRACE(c.type);
        if (machine) RwDestroyClump(machine);
        MakeMachine();
        // Taken before Initialize, so that comparing handles afterwards tells whether part 200 was
        // kept or replaced.
        const RwClump own = Find(200);
        Cfg3D().WriteInt("Vise", "ViseType", c.type);
        auto model = MakeLathe(false);
        ASSERT_TRUE(model->Initialize());
        const RwClump holder = Find(200);
        ASSERT_EQ(holder != 0, c.holder);
        EXPECT_EQ(State(4), c.base);
        EXPECT_EQ(State(34), c.builtInChuck);
        const RwClump stock = Find(400);
        ASSERT_NE(stock, 0);
        if (!holder) {
            // With no holder to carry it, the stock hangs directly from the machine's root.
            EXPECT_EQ(RwGetClumpParent(stock), machine);
            continue;
        }
        EXPECT_EQ(holder == own, !c.fromFile);
        // This holds for type 2 as well, where part 4 is hidden: hiding the base must not take the
        // holder out of the tree.
        EXPECT_EQ(RwGetClumpParent(holder), Find(4));
        EXPECT_NEAR(own_offset(holder).x, c.offset, 1e-6);
        EXPECT_EQ(RwGetClumpParent(stock), holder);
    }
}

struct StockCase {
    int holding;
    double offset;  // inches
    double diameter;
    bool output3;
    float x0, jawRadius;  // metres; jaw radius 0: no jaws
};

// Holdings 0 and 1 place the stock at 35 mm less the offset: 0.5 inch gives 0.035 - 0.0127 =
// 0.0223 m. Holding 2 takes the negated offset alone. Jaws stand 2 mm inside the stock's radius,
// so a 1 inch diameter gives 0.0127 - 0.002 = 0.0107 m; for holding 1 with output 3 on they stand
// at 0.03 m whatever the stock.
TEST_F(VirtualLatheTest, StockShiftAndJawsPerHolding) {
    const StockCase cases[] = {
        // Offset 0 stands for 15 mm.
        {0, 0, 1, false, 0.035f - 0.015f, 0.0127f - 0.002f},
        {0, 0.5, 1, false, 0.035f - 0.0127f, 0.0127f - 0.002f},
        {1, 0, 2, true, 0.02f, 0.03f},
        {1, 0, 2, false, 0.02f, 0.0254f - 0.002f},
        {2, 1, 1, false, -0.0254f, 0},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.holding * 100 + static_cast<int>(c.offset * 10));
        if (machine) RwDestroyClump(machine);
        MakeMachine();
        ctx.validOutputs.Set(3, true);
        ctx.outputs.Set(3, c.output3);
        const platform::ProfileFile cfg((folder / "3D.CFG").string());
        cfg.WriteInt("Vise", "ViseType", c.holding);
        cfg.WriteDouble("Stock", "StockOffset", c.offset);
        auto model = MakeLathe(false);
        // Length first, then diameter. Set after MakeLathe, which would otherwise overwrite it
        // with the stored size, and before Initialize, which builds the stock and sets the jaws
        // from it.
        model->stockSize = {2, c.diameter};
        ASSERT_TRUE(model->Initialize());
        EXPECT_NEAR(own_offset(Find(400)).x, c.x0, 1e-6);
        if (c.jawRadius == 0) continue;
        const float r = c.jawRadius;
        // The three jaws are 120 degrees apart around x. For r = 0.0107 the first is at y = 0.0107
        // and the other two at y = -0.00535 with z = -0.00927 and 0.00927, 0.866 being the sine of
        // 60 degrees.
        EXPECT_NEAR(own_offset(Find(201)).y, r, 1e-6);
        EXPECT_NEAR(own_offset(Find(202)).y, -r / 2, 1e-6);
        EXPECT_NEAR(own_offset(Find(202)).z, -0.866f * r, 1e-6);
        EXPECT_NEAR(own_offset(Find(203)).z, 0.866f * r, 1e-6);
    }
}

TEST_F(VirtualLatheTest, SlicedStockCountsFullSlicesAndTagsTheRemainder) {
    struct Case {
        double length;
        int slices;
        bool remainder;
    };
    // With slices of 0.5 inch, 2 gives four and 2.05 leaves 0.05 over. 0.02 has no exact binary
    // form, so the 12 inch case checks that rounding gives neither 599 slices nor a sliver at the
    // end.
    for (const Case c : {Case{2, 4, false}, Case{2.05, 4, true}, Case{12, 600, false}}) {
        SCOPED_TRACE(c.length);
        if (machine) RwDestroyClump(machine);
        MakeMachine();
        const platform::ProfileFile cfg((folder / "3D.CFG").string());
        cfg.WriteInt("Stock", "Verify3D", 1);
        cfg.WriteDouble("Stock", "StockPolygon", c.length == 12 ? 0.02 : 0.5);
        auto model = MakeLathe(false);
        model->stockSize = {c.length, 1};
        ASSERT_TRUE(model->Initialize());
        const RwClump stock = Find(400);
        ASSERT_NE(stock, 0);
        // The record's approachVertex holds the number of full slices, without the remainder, and
        // linkedClump the stock they belong to.
        EXPECT_EQ(record.approachVertex, c.slices);
        EXPECT_EQ(record.linkedClump, stock);
        EXPECT_EQ(RwGetClumpNumChildren(stock), c.slices + (c.remainder ? 1 : 0));
        // The remainder's tag follows on from the count: four full slices give 405. Looking for it
        // under the stock also shows that it was attached there.
        const RwClump last = RwFindTaggedClump(stock, 401 + c.slices);
        ASSERT_EQ(last != 0, c.remainder);
        if (c.length != 2.05) continue;
        // The fifth slice starts 15 mm plus four widths from the holder and
        // is 0.05 inch wide; slices take the stock's diameter.
        EXPECT_NEAR(own_offset(last).x, 0.015f + 4 * 0.0127f, 1e-6);
        RwV3d lo{}, hi{};
        RwGetClumpBBox(last, &lo, &hi);
        EXPECT_NEAR(hi.x - lo.x, 0.00127f, 1e-5);
        // The y extent is multiplied by the y scale of the slice's transform to reach the 1 inch
        // diameter, while x above is compared unscaled.
        EXPECT_NEAR(own_direction(last, {0, 1, 0}).y * (hi.y - lo.y), 0.0254f, 1e-5);
    }
    // A solid stock leaves the record empty.
    if (machine) RwDestroyClump(machine);
    MakeMachine();
    Cfg3D().WriteInt("Stock", "Verify3D", 0);
    auto solid = MakeLathe(false);
    ASSERT_TRUE(solid->Initialize());
    // The record still holds the 600 slices of the last case and the handle of a destroyed stock,
    // so the zeros show that building a solid stock clears both fields.
    EXPECT_EQ(record.approachVertex, 0);
    EXPECT_EQ(record.linkedClump, 0);
    EXPECT_EQ(RwGetClumpNumChildren(Find(400)), 0);
}

// The outline has three points, repeated on the front and back faces, which makes six vertices.
// The side that would close the outline from the last point to the first is left out, so two sides
// are made, not three.
TEST_F(VirtualLatheTest, ToolModelIsAPrismOfTheOutlineWithOneSideFewer) {
    MakeMachine();
    auto model = MakeLathe(false);
    const RwClump tool = model->LoadToolModel(3);
    ASSERT_NE(tool, 0);
    EXPECT_EQ(RwGetClumpNumVertices(tool), 6);
    // Four faces and two sides of four triangles.
    EXPECT_EQ(RwGetClumpNumPolygons(tool), 4 + 2 * 4);
    // Vertices count from 1, so 3 is the third outline point: 0.25 and 0.5 inch become 0.00635 and
    // 0.0127 m. Vertex 6 is the same point on the back face, which makes the prism 2 mm thick.
    RwV3d v{};
    RwGetClumpVertex(tool, 3, &v);
    EXPECT_NEAR(v.x, 0.00635f, 1e-6);
    EXPECT_NEAR(v.y, 0.0127f, 1e-6);
    EXPECT_NEAR(v.z, 0.001f, 1e-7);
    RwGetClumpVertex(tool, 6, &v);
    EXPECT_NEAR(v.z, -0.001f, 1e-7);
    EXPECT_EQ(model->Tool(3).clump, tool);
    // 10 + 3 from the made-up shapes: the tool's type word is kept beside its clump.
    EXPECT_EQ(model->Tool(3).shape, 13);
    // The made-up library ends at tool 9, so 42 gives no clump and its entry stays empty.
    EXPECT_EQ(model->LoadToolModel(42), 0);
    EXPECT_EQ(model->Tool(42).clump, 0);
    RwDestroyClump(tool);
}

// In these cases directions 0 and 1 show holder 101, 2 and 3 show holder 102, and positions 0, 1
// and 2 put the post at y 0.1, 0 and -0.1 m.
TEST_F(VirtualLatheTest, ToolPostReplacesTheTurretAndShowsItsHolder) {
    struct Case {
        int direction, position;
        int shownHolder, hiddenHolder;
        float y;
    };
    for (const Case c : {Case{0, 0, 101, 102, 0.1f}, Case{1, 1, 101, 102, 0}, Case{2, 2, 102, 101, -0.1f},
                         Case{3, 2, 102, 101, -0.1f}}) {
        SCOPED_TRACE(c.direction);
        if (machine) RwDestroyClump(machine);
        MakeMachine();
        const platform::ProfileFile cfg((folder / "3D.CFG").string());
        cfg.WriteInt("ATC", "ToolPostDirect", c.direction);
        cfg.WriteInt("ATC", "ToolPostPos", c.position);
        ctx.currentTool = 2;
        auto model = MakeLathe(false);
        ASSERT_TRUE(model->Initialize());
        // The turret's parts are gone from the tree, not merely hidden, so looking up their tags
        // finds nothing.
        for (int t : {19, 24, 25, 26}) EXPECT_EQ(Find(t), 0) << t;
        const RwClump post = Find(100);
        ASSERT_NE(post, 0);
        EXPECT_EQ(RwGetClumpParent(post), Find(2));
        EXPECT_EQ(RwGetClumpNumChildren(post), 4);  // the post's own parts only
        EXPECT_NEAR(own_offset(post).y, c.y, 1e-6);
        EXPECT_NEAR(own_offset(post).x, -0.056f, 1e-6);
        EXPECT_EQ(State(c.shownHolder), kShown);
        EXPECT_EQ(State(c.hiddenHolder), kHidden);
        EXPECT_EQ(State(c.shownHolder + 30), kShown);
        // Tool and block carry tags 111 and 121 whichever holder is shown; what changes is the
        // parent. Because they hang from the holder, they do not add to the post's four children
        // counted above.
        const RwClump tool = Find(111), block = Find(121);
        ASSERT_NE(tool, 0);
        ASSERT_NE(block, 0);
        EXPECT_EQ(RwGetClumpParent(tool), Find(c.shownHolder));
        EXPECT_EQ(RwGetClumpParent(block), Find(c.shownHolder));
        // The record takes the handle of the tool in use and its type word, 10 + 2 for tool 2.
        EXPECT_EQ(record.digitalInput, static_cast<std::int32_t>(tool));
        EXPECT_EQ(record.productionLine[0], 12);
        const RwV3d at = own_offset(tool);
        if (c.direction < 2) {
            // a = 0.5 inch: (-0.038, a - 0.006), turned by -90 degrees.
            EXPECT_NEAR(at.x, -0.038f, 1e-6);
            EXPECT_NEAR(at.y, 0.0127f - 0.006f, 1e-6);
            EXPECT_NEAR(own_direction(tool, {0, 1, 0}).x, 1, 1e-5);
            EXPECT_NEAR(own_offset(block).x, -0.04f, 1e-6);
        } else {
            // b = -0.25 inch, h = -1 inch.
            EXPECT_NEAR(at.x, -0.006f + 0.00635f, 1e-6);
            // Both extents are negative and are subtracted, so they push the tool outward: x is
            // -0.006 + 0.00635 = 0.00035 m and y is 0.038 + 0.0254 = 0.0634 m.
            EXPECT_NEAR(at.y, 0.038f + 0.0254f, 1e-6);
            EXPECT_NEAR(own_direction(tool, {0, 1, 0}).y, 1, 1e-5);
            EXPECT_NEAR(own_offset(block).y, 0.04f, 1e-6);
        }
        // The two directions together identify the turn: neither flips for 0 and 3, z alone flips
        // for 1, a half turn about y, and both flip for 2, a half turn about x.
        const RwV3d up = own_direction(Find(c.shownHolder), {0, 1, 0});
        const RwV3d ahead = own_direction(Find(c.shownHolder), {0, 0, 1});
        EXPECT_NEAR(up.y, c.direction == 2 ? -1 : 1, 1e-5);
        EXPECT_NEAR(ahead.z, c.direction == 1 || c.direction == 2 ? -1 : 1, 1e-5);
    }
}

// A tool the library does not know still gets its block on the tool post. The turret differs: an
// empty station there gets neither tool nor block.
TEST_F(VirtualLatheTest, ToolPostBuildsTheHolderForToolZeroToo) {
    MakeMachine();
    ctx.currentTool = 0;
    auto model = MakeLathe(false);
    ASSERT_TRUE(model->Initialize());
    EXPECT_EQ(Find(111), 0);  // the library has no tool 0
    EXPECT_NE(Find(121), 0);
}

TEST_F(VirtualLatheTest, TurretPlacesStationToolsByParityAndSkipsEmptyStations) {
    // Stations count from 0: station s has mount 101 + s, tool 111 + s, block 121 + s and the
    // setting ToolPosSt(s + 1). Even and odd stations are placed by different rules, so one of
    // each is filled, and station 2 is explicitly empty.
    atc.SetStationTool(0, 1);
    atc.SetStationTool(1, 2);
    atc.SetStationTool(2, 0);
    atc.SetCurrentStation(0);
    const platform::ProfileFile cfg((folder / "3D.CFG").string());
    cfg.WriteString("ATC", "ToolPosSt1", "1,0.5");
    cfg.WriteString("ATC", "ToolPosSt2", "0.5,-1");
    ctx.currentTool = 1;
    auto model = Built(true);
    for (int t : {19, 24, 100}) EXPECT_NE(Find(t), 0) << t;
    EXPECT_EQ(State(55), kShown);

    const RwClump even = Find(111), evenBlock = Find(121);
    ASSERT_NE(even, 0);
    EXPECT_EQ(RwGetClumpParent(even), Find(101));
    EXPECT_EQ(RwGetClumpParent(evenBlock), Find(101));
    // p = (0.0254, 0.0127): tool at (-0.007 - b - p1, 0.020892 - h + p2, 0.006).
    const RwV3d at = own_offset(even);
    // b is the shape's minX and h its height. In numbers x is -0.02605 m and y is 0.058992 m.
    EXPECT_NEAR(at.x, -0.007f + 0.00635f - 0.0254f, 1e-6);
    EXPECT_NEAR(at.y, 0.020892f + 0.0254f + 0.0127f, 1e-6);
    EXPECT_NEAR(at.z, 0.006f, 1e-6);
    // The block is centred halfway along the offset, at -p1/2 and 0.022892 + p2/2. It is 12 mm
    // longer than p1 and 4 mm higher than p2, here 0.0374 by 0.0167 m.
    EXPECT_NEAR(own_offset(evenBlock).x, -0.0127f, 1e-6);
    EXPECT_NEAR(own_offset(evenBlock).y, 0.022892f + 0.00635f, 1e-6);
    RwV3d lo{}, hi{};
    RwGetClumpBBox(evenBlock, &lo, &hi);
    EXPECT_NEAR(hi.x - lo.x, 0.0254f + 0.012f, 1e-5);
    EXPECT_NEAR(hi.y - lo.y, 0.0127f + 0.004f, 1e-5);

    // Odd: at (-p1, p2) with a cube at the mount; p2 < 0 keeps its sign.
    const RwClump odd = Find(112);
    ASSERT_NE(odd, 0);
    EXPECT_EQ(RwGetClumpParent(odd), Find(102));
    EXPECT_NEAR(own_offset(odd).x, -0.0127f, 1e-6);
    EXPECT_NEAR(own_offset(odd).y, -0.0254f, 1e-6);
    RwGetClumpBBox(Find(122), &lo, &hi);
    EXPECT_NEAR(hi.x - lo.x, 0.008f, 1e-5);
    EXPECT_NEAR(own_offset(Find(122)).x, 0, 1e-7);

    // Station 2 holds tool 0 and station 3 was never given one; both stay without tool and block.
    for (int t : {113, 123, 114, 124}) EXPECT_EQ(Find(t), 0) << t;
    EXPECT_EQ(record.digitalInput, static_cast<std::int32_t>(even));
}

TEST_F(VirtualLatheTest, TurretIndexesByStationAndStaysAtNoStation) {
    atc.SetStationTool(3, 4);
    ctx.currentTool = 4;
    atc.SetCurrentStation(3);
    auto model = Built(true);
    const RwV3d up = own_direction(Find(100), {0, 1, 0});
    // Eight stations are 360 / 8 = 45 degrees apart, so station 3 turns the turret by 135 degrees
    // about x, and the y axis ends up at (cos 135, sin 135) in y and z.
    EXPECT_NEAR(up.y, std::cos(135 * M_PI / 180), 1e-5);
    EXPECT_NEAR(up.z, std::sin(135 * M_PI / 180), 1e-5);

    // 4096 stands for no station. The turret must keep its angle, and the record, zeroed here
    // first, must again name the tool at station 3.
    atc.SetCurrentStation(4096);
    record.digitalInput = 0;
    sink.texts.clear();
    model->UpdateAtcStation();
    EXPECT_NEAR(own_direction(Find(100), {0, 1, 0}).y, up.y, 1e-6);
    EXPECT_EQ(record.digitalInput, static_cast<std::int32_t>(Find(114)));
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"RENDER"}));

    // A nudge drops the record's tool handle, and a step of 1 turns the turret back by 2 degrees,
    // from 135 to 133.
    model->NudgeTurret(1);
    EXPECT_EQ(record.digitalInput, 0);
    const double after = std::atan2(own_direction(Find(100), {0, 1, 0}).z, own_direction(Find(100), {0, 1, 0}).y);
    EXPECT_NEAR(after * 180 / M_PI, 133, 1e-3);
}

TEST_F(VirtualLatheTest, SpindleHandleAngleAndEndFlag) {
    auto model = Built(false);
    struct Case {
        int value;
        double degrees;
        bool atEnd;
    };
    // Both ends, 0 and 100, share the fixed angle 60. The values between fit 15 degrees less 2.7
    // for each unit, cut to a whole number: 50 gives 15 - 135 = -120 and 1 gives 15 - 2 = 13.
    for (const Case c : {Case{0, 60, true}, Case{100, 60, true}, Case{50, -120, false}, Case{1, 13, false}}) {
        model->spindleHandle = c.value;
        model->UpdateSpindleHandle();
        const RwV3d ahead = own_direction(Find(20), {1, 0, 0});
        // A turn about y sends the x axis to (cos, 0, -sin), so z is negated to recover the angle
        // with its sign.
        EXPECT_NEAR(std::atan2(-ahead.z, ahead.x) * 180 / M_PI, c.degrees, 1e-3) << c.value;
        EXPECT_EQ(model->SpindleHandleAtEnd(), c.atEnd) << c.value;
    }
}

TEST_F(VirtualLatheTest, PositionsGoOutInTenThousandthsOfAMillimetre) {
    auto model = MakeLathe(false);
    struct Case {
        double z, x, override_;
        const char* text;
    };
    // One inch is 25.4 mm, hence 254000. Values are cut toward zero, not rounded: 1.5 inch lands
    // just below 381000 and gives 380999, -0.00001 inch is -2.54 and gives -2, and an override of
    // 0.555 gives 55.
    const Case cases[] = {
        {1.0, -0.25, 1.0, "CNCSETPOS 1 254000 -63500 100 "},
        {1.5, 0, 1.0, "CNCSETPOS 1 380999 0 100 "},
        {-0.00001, 0.5, 0.555, "CNCSETPOS 1 -2 127000 55 "},
    };
    for (const Case& c : cases) {
        ctx.axes[0].position = c.z;
        ctx.axes[1].position = c.x;
        ctx.spindleOverride = c.override_;
        sink.texts.clear();
        model->SendPositions(1);
        EXPECT_EQ(sink.texts, (std::vector<std::string>{c.text}));
    }
    sink.texts.clear();
    // 0x100 does not ask for the positions, so no text goes out.
    model->SendPositions(0x100);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(VirtualLatheTest, ImpactsShowTheirMessageAndMoveTheAxesBack) {
    auto model = MakeLathe(false);
    std::array<std::int32_t, 15> values{};
    // Joint values are thousandths of a millimetre, so 25400 is one inch. The first is negated for
    // z and the second keeps its sign for x, which gives -1 and -0.5.
    values[0] = 25400;
    values[1] = -12700;
    model->OnImpact("IMPACT", values);
    model->OnImpact("IMPACTSETJOINT", values);
    model->OnImpact("SETJOINT", values);
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"The Chuck must be closed!", "An Impact has occured!"}));
    EXPECT_DOUBLE_EQ(ctx.axes[0].position, -1.0);
    EXPECT_DOUBLE_EQ(ctx.axes[1].position, -0.5);
    EXPECT_EQ(ctx.axes[0].changed, 1);
}

TEST_F(VirtualLatheTest, ClicksOperateTheMachineOnlyOnTheSimulation) {
    std::vector<int> asked;
    auto model = Built(false);
    // The window's dial: it opens on the handle's value and is turned to 40.
    model->spindleHandleDialog = [&](int& position) {
        asked.push_back(position);
        position = 40;
        return true;
    };
    // Both inputs are made valid before the clicks: part 22 operates input 0 and part 65 input 1.
    ctx.validInputs.Set(0, true);
    ctx.validInputs.Set(1, true);
    model->PartClicked(22, 7);
    EXPECT_TRUE(ctx.inputs.Test(0));
    model->PartClicked(65, 7);
    EXPECT_TRUE(ctx.inputs.Test(1));
    ctx.validOutputs.Set(101, true);
    model->PartClicked(65, 7);
    EXPECT_TRUE(ctx.inputs.Test(1));  // the door is not the operator's with function 101
    model->PartClicked(20, 7);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(model->spindleHandle, 40);
    EXPECT_FALSE(model->SpindleHandleAtEnd());

    // For a control that is not the simulation, clicks do nothing: input 0 keeps its value and the
    // dial is not opened a second time.
    ctx.kind = KIND_SIMULATION + 1;
    model->PartClicked(22, 7);
    model->PartClicked(20, 7);
    EXPECT_TRUE(ctx.inputs.Test(0));
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(VirtualLatheTest, TailStockPlacedWithTurretHiddenWithout) {
    Cfg3D().WriteString("TailStock", "Pos", "2,1");
    auto withTurret = Built(true);
    EXPECT_NEAR(own_offset(Find(70)).x, -0.0508f, 1e-6);
    EXPECT_NEAR(own_offset(Find(76)).x, -0.0254f, 1e-6);
    EXPECT_EQ(State(70), kShown);
    // The position is absolute: 0.5 inch gives -0.0127 m and is not added to the 2 inches set
    // before.
    withTurret->PlaceTailStock({0.5, 0});
    EXPECT_NEAR(own_offset(Find(70)).x, -0.0127f, 1e-6);

    RwDestroyClump(machine);
    // MakeLathe(false) leaves an attached changer in place, so it is removed here to get a machine
    // without a turret.
    ctx.toolChanger = nullptr;
    auto without = Built(false);
    EXPECT_EQ(State(55), kHidden);
    EXPECT_EQ(State(70), kHidden);
    EXPECT_EQ(State(76), kHidden);
}

TEST_F(VirtualLatheTest, PartsOfFunction101HiddenWithoutIt) {
    auto model = Built(false);
    for (int t : {45, 50, 61}) EXPECT_EQ(State(t), kHidden) << t;
    EXPECT_EQ(sink.texts.back(), "RENDER");
    RwDestroyClump(machine);
    // The same parts show up once output 101 is valid; whether it is switched on is not set here.
    ctx.validOutputs.Set(101, true);
    auto allowed = Built(false);
    for (int t : {45, 50, 61}) EXPECT_EQ(State(t), kShown) << t;
}

TEST_F(VirtualLatheTest, SendToolToOriginMovesTheTipToTheStockCorner) {
    ctx.currentTool = 1;
    auto withHook = Built(false);
    const RwV3d stock = world_origin(Find(400));
    // Starts far above the machine, so the first vertex replaces it. The whole point is kept,
    // because its x is needed for the z axis.
    RwV3d lowest{0, 100, 0};
    const RwClump tool = Find(111);
    RwMatrix ltm = RwCreateMatrix();
    // Vertices are in the tool's own space. The LTM takes them through the holder and post into
    // world space, where the stock's origin was read.
    RwGetClumpLTM(tool, ltm);
    for (int n = 1; n <= RwGetClumpNumVertices(tool); ++n) {
        RwV3d v{}, w{};
        RwGetClumpVertex(tool, n, &v);
        RwTransformPoint(&v, ltm, &w);
        if (w.y < lowest.y) lowest = w;
    }
    RwDestroyMatrix(ltm);
    ctx.axes[0].position = 1;
    ctx.axes[1].position = 2;
    withHook->SendToolToOrigin();
    // Metres become inches and are added to the axis positions set above. The z axis aims 15.1 mm
    // beyond the stock's origin in x. For the x axis the height is first divided by 0.87, so a
    // difference of 0.022098 m is one inch of travel.
    EXPECT_NEAR(ctx.axes[0].position, 1 + (stock.x + 0.0151 - lowest.x) / 0.0254, 1e-4);
    EXPECT_NEAR(ctx.axes[1].position, 2 + (stock.y - lowest.y) / 0.87 / 0.0254, 1e-4);
    EXPECT_EQ(sink.escapes, 1);

    // Without a tool model nothing moves.
    record.digitalInput = 0;
    withHook->SendToolToOrigin();
    EXPECT_EQ(sink.escapes, 1);
}

}  // namespace

namespace {

TEST_F(VirtualLatheTest, LatheMakerTakesThePlaceOfTheMillModels) {
    std::vector<int> libraryAsked;
    machine3d::set_machine_model_maker(lathe_model_maker([&] {
        libraryAsked.push_back(1);
        // The empty library is enough, because a model is made without tools to draw.
        return std::shared_ptr<lathe::CTToolLibrary>();
    }));
    const machine3d::Machine3DConfig config = LatheConfig(false);
    EXPECT_NE(dynamic_cast<CVirtualVDK*>(machine3d::make_machine_model(1, &ctx, config, sink).get()), nullptr);
    EXPECT_EQ(machine3d::make_machine_model(5, &ctx, config, sink), nullptr);  // a mill has no 3D window here
    // Asked once per request, even for index 5, which gives no model: the maker wraps the library
    // before it looks at the index.
    EXPECT_EQ(libraryAsked.size(), 2u);
    // The maker is global and its lambda refers to a local of this test, so it has to be removed
    // before the test ends. After that index 5 gives a mill again and index 1 nothing.
    machine3d::set_machine_model_maker(nullptr);
    EXPECT_NE(dynamic_cast<machine3d::CVirtualPellion*>(machine3d::make_machine_model(5, &ctx, config, sink).get()),
              nullptr);
    EXPECT_EQ(machine3d::make_machine_model(1, &ctx, config, sink), nullptr);
}

// The sample lathes keep their holding models beside the scene: finding
// them there is a normal start and must not fill the faults log.
TEST_F(VirtualLatheTest, HoldingModelsAreFoundBesideTheSceneOffTheModelPath) {
    RwSetShapePath("/nonexistent", 1);
    auto errors = std::make_shared<platform::MemoryLogSink>();
    // Just the error level is collected, starting before the model is made, so any error logged
    // while loading the holders is caught.
    const auto route = platform::program_log().add_sink(errors, platform::log_level_bit(platform::LOG_ERROR));
    MakeMachine();
    auto model = MakeLathe(false);  // work holding 0: the manual chuck
    const bool initialised = model->Initialize();
    // Taken out before the first ASSERT, which could leave the test early with the sink still
    // attached to the program's log.
    platform::program_log().remove_sink(route);
    ASSERT_TRUE(initialised);
    EXPECT_EQ(errors->texts(), std::vector<std::string>{});
    const RwClump chuck = Find(200);
    ASSERT_NE(chuck, 0);
    EXPECT_EQ(RwGetClumpNumChildren(chuck) >= 3, true);
    EXPECT_NE(RwFindTaggedClump(chuck, 201), 0);
    EXPECT_NE(Find(100), 0);  // the manual tool post
    EXPECT_NE(Find(131), 0);
}

}  // namespace

namespace {

// The sample lathe's own model files carry the parts the lathe addresses.
TEST(SampleLatheModels, CarryTheirTags) {
    // This test has no fixture to open the library for it, so it does so itself.
    RwOpen("NullDevice");
    const std::string folder = std::string(MIVO_DATA_DIR) + "/+SimLathe2/";
    const struct {
        const char* file;
        std::vector<int> tags;
    } models[] = {
        {"VdkManualChuck.rwx", {201, 202, 203}},
        {"Vdk5cCollet.rwx", {}},
        {"VdkManualTool.rwx", {101, 102, 131, 132}},
    };
    for (const auto& m : models) {
        const RwClump model = RwReadShape((folder + m.file).c_str());
        // Checked first, because the calls below need a clump. The collet has no tags listed, so
        // for it the vertex count is the remaining check.
        ASSERT_NE(model, 0) << m.file;
        EXPECT_GT(RwGetClumpNumVertices(model), 0) << m.file;
        for (int t : m.tags) EXPECT_NE(RwFindTaggedClump(model, t), 0) << m.file << " " << t;
        RwDestroyClump(model);
    }
}

}  // namespace

namespace {

// The 3D control's own VDK model, as the resource generator writes it:
// the parts the lathe operates are there and answer the lathe's builds.
class GeneratedVdkTest : public VirtualLatheTest {
protected:
    void LoadGenerated() {
        machine = RwReadShape(KO3D_RESOURCE_DIR "/VDK3000.RWX");
        // A failed ASSERT leaves this function only, so the lines below never register an empty
        // clump.
        ASSERT_NE(machine, 0);
        // The same registration as in MakeMachine, so the builds report to `record` and find the
        // model under VDK1.
        RwSetClumpData(machine, &record);
        ko3d::koObjectData copy;
        copy.clump = machine;
        sink.objects["VDK1"] = copy;
    }
    std::unique_ptr<CVirtualLathe> BuiltGenerated(bool turret) {
        LoadGenerated();
        auto model = MakeLathe(turret);
        EXPECT_TRUE(model->Initialize());
        return model;
    }
};

TEST_F(GeneratedVdkTest, CarriesTheHandleTheClickablePartsAndTheTailstock) {
    // Loaded but not built: the tags must be in the model itself, not put there by the lathe.
    LoadGenerated();
    for (int t : {2, 4, 20, 22, 55, 65, 70, 76, 100, 201, 202, 203}) EXPECT_NE(Find(t), 0) << t;
    EXPECT_NE(RwFindTaggedClump(Find(70), 76), 0);  // the quill rides on the body
    for (int s = 0; s < 8; ++s) EXPECT_NE(RwFindTaggedClump(Find(100), 101 + s), 0) << s;
}

TEST_F(GeneratedVdkTest, TailstockHandleAndClicksReachTheirParts) {
    Cfg3D().WriteString("TailStock", "Pos", "2,1");
    LoadGenerated();
    // The place before any build is read from one copy, which is then destroyed, and a fresh copy
    // is built. World space is needed since the quill also moves with the body: 2 + 1 inches,
    // 0.0762 m in all.
    const RwV3d quillBefore = world_origin(Find(76));
    RwDestroyClump(machine);
    auto model = BuiltGenerated(true);
    const RwV3d quill = world_origin(Find(76));
    EXPECT_NEAR(quill.x, quillBefore.x - 0.0508f - 0.0254f, 1e-5);  // body and quill both slide
    EXPECT_NEAR(quill.y, quillBefore.y, 1e-6);

    model->spindleHandleDialog = [](int& position) {
        position = 50;
        return true;
    };
    ctx.validInputs.Set(0, true);
    ctx.validInputs.Set(1, true);
    model->PartClicked(20, 1);
    const RwV3d lever = own_direction(Find(20), {1, 0, 0});
    const double a = -120 * M_PI / 180;  // 15 - 135 degrees about y
    EXPECT_NEAR(lever.x, std::cos(a), 1e-5);
    EXPECT_NEAR(lever.z, -std::sin(a), 1e-5);
    model->PartClicked(22, 1);
    model->PartClicked(65, 1);
    EXPECT_TRUE(ctx.inputs.Test(0));
    EXPECT_TRUE(ctx.inputs.Test(1));

    RwDestroyClump(machine);
    ctx.toolChanger = nullptr;
    auto post = BuiltGenerated(false);
    for (int t : {55, 70, 76}) EXPECT_EQ(State(t), kHidden) << t;
    EXPECT_NE(Find(131), 0);  // the manual tool post took the turret's place on part 2
    // 108 was the turret's eighth mount. The tool post has no such part, so its absence shows that
    // the turret was removed.
    EXPECT_EQ(Find(108), 0);
}

}  // namespace
