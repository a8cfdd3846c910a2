// The mill models: their settings in 3D.CFG, the stock limits, the
// cuttable stock's grid and the tool data written into the machine record.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"

namespace {

using namespace machine3d;
using machine3d_test::MachineFixture;

class VirtualMillTest : public ::testing::Test, public MachineFixture {
protected:
    static void SetUpTestSuite() { RwOpen("NullDevice"); }
    // A machine with a table part (tag 2), its record as the control keeps it.
    RwClump MakeMachine() {
        RwModelBegin();
        RwClumpBegin();
        RwBlock(0.5f, 0.5f, 0.5f);
        RwClumpBegin();
        RwBlock(0.4f, 0.02f, 0.2f);
        RwSetTag(2);
        RwClumpEnd();
        const RwClump machine = RwClumpEnd();
        RwModelEnd();
        RwSetClumpData(machine, &record);
        ko3d::koObjectData copy;
        copy.clump = machine;
        sink.objects["PELLION1"] = copy;
        return machine;
    }
    ko3d::koObjectData record;
};

// Setup Cell's Table: the bench goes with its top, not only with its legs.
TEST_F(VirtualMillTest, TheTableFlagShowsOrHidesTheWholeBench) {
    RwClumpBegin();
    RwBlock(0.7f, 0.05f, 0.8f);  // the top, the bench's own
    RwClumpBegin();
    RwBlock(0.03f, 0.8f, 0.03f);  // a leg
    RwClumpEnd();
    const RwClump bench = RwClumpEnd();
    const RwClump leg = RwGetClumpChild(bench, 0);
    ko3d::koObjectData table;
    table.clump = bench;
    sink.objects["TABLE1"] = table;
    auto model = Make(5);
    for (const bool shown : {false, true}) {
        model->SetTableShown(shown);
        model->SetTableVisible();
        EXPECT_EQ(RwGetClumpState(bench), shown ? 2 : 1);
        EXPECT_EQ(RwGetClumpState(leg), shown ? 2 : 1);
        EXPECT_EQ(sink.texts.back(), "RENDER");
    }
    RwDestroyClump(bench);
}

TEST_F(VirtualMillTest, ModelIndexChoosesTheMill) {
    EXPECT_NE(dynamic_cast<CVirtualVDR*>(Make(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<CVirtualVDR*>(Make(9).get()), nullptr);
    EXPECT_NE(dynamic_cast<CVirtualPellion*>(Make(5).get()), nullptr);
    EXPECT_NE(dynamic_cast<CVirtualOrvalo*>(Make(8).get()), nullptr);
    for (int index : {-1, 1, 4, 7, 10}) EXPECT_EQ(Make(index), nullptr) << index;
    EXPECT_EQ(Make(0)->Table().clampPlaces, 108);
}

TEST_F(VirtualMillTest, SettingsRoundTripThrough3DCfg) {
    auto model = Make(5);
    model->SerializeSettings(false);
    EXPECT_EQ(model->stockColor, 255);
    EXPECT_EQ(model->stockMaterial, 4);
    EXPECT_DOUBLE_EQ(model->stockPolygon, 0.02);
    EXPECT_TRUE(model->CollisionDetection());
    model->viseX = 1.25;
    model->viseAngle = 90;
    model->viseOutput = 3;
    model->stockColor = 6345465;
    model->verify3D = 1;
    model->atcX = -2.5;
    model->clamps[4].inUse = 1;
    model->clamps[4].shift = 0.75;
    model->clamps[4].block = 2;
    model->SerializeSettings(true);

    auto again = Make(5);
    again->SerializeSettings(false);
    EXPECT_DOUBLE_EQ(again->viseX, 1.25);
    EXPECT_DOUBLE_EQ(again->viseAngle, 90);
    EXPECT_EQ(again->viseOutput, 3);
    EXPECT_EQ(again->stockColor, 6345465);
    EXPECT_DOUBLE_EQ(again->atcX, -2.5);
    EXPECT_EQ(again->clamps[4].inUse, 1);
    EXPECT_DOUBLE_EQ(again->clamps[4].shift, 0.75);
    EXPECT_EQ(again->clamps[4].block, 2);
    EXPECT_EQ(again->clamps[3].inUse, 0);
    // Four axes leave no cuttable stock.
    EXPECT_EQ(again->verify3D, 0);
    ctx.axisCount = 3;
    auto threeAxes = Make(5);
    threeAxes->SerializeSettings(false);
    EXPECT_EQ(threeAxes->verify3D, 1);
}

TEST_F(VirtualMillTest, StockLimitsDefaultToTwentyInches) {
    auto model = Make(5);
    double stock[3], spacer[3];
    model->GetStockLimits(stock, spacer, -1, false);
    EXPECT_DOUBLE_EQ(stock[0], 20);
    EXPECT_DOUBLE_EQ(spacer[2], 20);
    model->GetStockLimits(stock, spacer, -1, true);
    EXPECT_NEAR(stock[1], 0.508, 1e-6);
    EXPECT_NEAR(spacer[0], 0.508, 1e-6);

    std::ofstream(folder / "3D.CFG") << "[Stock]\nStockDimMax1=6,4,-3\nSpacerDimMax1=6 4 2\n";
    model->GetStockLimits(stock, spacer, 1, true);
    EXPECT_NEAR(stock[0], 6 * 0.0254, 1e-6);
    EXPECT_EQ(stock[2], 0);  // negative limits become 0
    EXPECT_NEAR(spacer[2], 2 * 0.0254, 1e-6);
    model->GetStockLimits(stock, spacer, 0, false);
    EXPECT_DOUBLE_EQ(stock[0], 20);
}

TEST(StockGrid, CellsAreClampedToOneTo512) {
    struct Case {
        double length, width, cell;
        int nx, nz;
    } cases[] = {
        {3, 2, 0.02, 150, 100}, {3, 2, 0.0001, 512, 512}, {3, 2, 10, 1, 1}, {3, 2, 0, 1, 1}, {0, 2, 0.5, 1, 4},
    };
    for (const Case& c : cases) {
        const StockGrid g = stock_grid(c.length, c.width, c.cell);
        EXPECT_EQ(g.nx, c.nx) << c.length << "/" << c.cell;
        EXPECT_EQ(g.nz, c.nz) << c.width << "/" << c.cell;
    }
    EXPECT_EQ(stock_grid(3, 2, 1).VertexCount(), 4 * 3 + 4);
}

TEST_F(VirtualMillTest, CuttableStockPutsItsVertexCountIntoTheMachineRecord) {
    ctx.axisCount = 3;
    MakeMachine();
    auto model = Make(5);
    model->SerializeSettings(false);
    model->stockSize = {3, 2, 1};
    model->stockPolygon = 0.5;
    model->verify3D = 1;
    model->Initialize();
    ASSERT_NE(model->StockClump(), 0u);
    EXPECT_EQ(record.approachVertex, 7 * 5 + 4);
    EXPECT_EQ(record.linkedClump, model->StockClump());
    // The same grid again: the stock is reset in place, not rebuilt.
    const RwClump stock = model->StockClump();
    model->Render();
    EXPECT_EQ(model->StockClump(), stock);

    model->verify3D = 0;
    model->Render();
    EXPECT_EQ(record.approachVertex, 0);
    EXPECT_EQ(record.linkedClump, 0u);
}

// The record gets the current tool's entry, its model only while it hangs
// in the spindle: a model standing anywhere else would be cut and probed
// where it stands.
TEST_F(VirtualMillTest, RefreshToolCopiesTheCurrentToolIntoTheRecord) {
    const RwClump machine = MakeMachine();
    RwModelBegin();
    RwClumpBegin();
    RwBlock(0.03f, 0.04f, 0.03f);
    RwSetTag(100);
    const RwClump spindle = RwClumpEnd();
    RwClumpBegin();
    RwBlock(0.01f, 0.04f, 0.01f);
    const RwClump tool = RwClumpEnd();
    RwModelEnd();
    RwAddChildToClump(machine, spindle);
    auto model = Make(5);
    model->SerializeSettings(false);
    model->Initialize();
    ToolEntry& entry = model->Tool(7);
    entry.shape = 3;
    entry.clump = tool;
    entry.scale = 0.5;
    entry.radius = 0.002;
    entry.angle = 0.25;
    ctx.currentTool = 7;
    model->RefreshTool();
    EXPECT_EQ(record.digitalInput, 0) << "not in the spindle";
    EXPECT_EQ(record.productionLine[0], 3);
    EXPECT_FLOAT_EQ(record.scale[0], 0.5f);
    EXPECT_FLOAT_EQ(record.scale[1], 0.002f);
    EXPECT_FLOAT_EQ(record.scale[2], 0.25f);
    RwAddChildToClump(spindle, tool);
    model->RefreshTool();
    EXPECT_EQ(static_cast<RwClump>(record.digitalInput), tool);
}

TEST_F(VirtualMillTest, StationChangeIsBracketedByRenderingSwitches) {
    auto model = Make(5);
    model->UpdateAtcStation();
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"SETRENDER 1 0", "SETRENDER 1 1"}));
}

// The verification's stock settings hold a block and a cylinder stock; a
// model that has never loaded must already read the one of its axis count.
TEST_F(VirtualMillTest, FirstLoadReadsTheStockOfTheAxisCount) {
    const std::string profile = (folder / "app.ini").string();
    std::ofstream(profile) << "[Verify]\nStockDim=4,3,2.5\nStockDimCyl=5,1.25\n";
    struct Case {
        int axes;
        double length, second;
    } cases[] = {{3, 4, 3}, {4, 5, 1.25}};
    for (const Case& c : cases) {
        ctx.axisCount = c.axes;
        Machine3DConfig config = Config();
        config.profile = profile;
        auto model = create_virtual_machine(5, &ctx, config, sink);
        model->SerializeSettings(false);
        EXPECT_DOUBLE_EQ(model->stockSize[0], c.length) << c.axes << " axes";
        EXPECT_DOUBLE_EQ(model->stockSize[1], c.second) << c.axes << " axes";
    }
}

// A click on the guard opens or closes it by hand only where the control
// does not drive the door itself, whatever state the door output is in.
TEST_F(VirtualMillTest, GuardClickTogglesInputOneOnlyWithoutDoorFunction) {
    struct Case {
        int model, tag;
        bool doorFunction, doorOutput, toggles;
    } cases[] = {
        {5, 71, false, false, true}, {5, 32, false, true, true},  {5, 71, true, false, false},
        {5, 33, true, true, false},  {0, 23, false, false, true}, {0, 23, true, false, false},
    };
    ctx.validInputs.Set(1, true);
    for (const Case& c : cases) {
        ctx.inputs.Set(1, false);
        ctx.validOutputs.Set(101, c.doorFunction);
        ctx.outputs.Set(101, c.doorOutput);
        EXPECT_EQ(Make(c.model)->PartClicked(c.tag, 0), 0);
        EXPECT_EQ(ctx.inputs.Test(1), c.toggles)
            << c.model << " tag " << c.tag << " function " << c.doorFunction << " output " << c.doorOutput;
    }
}

// A taper mill's record keeps the tip as its diameter and the outer
// diameter apart; the model is built from them: a cone from the tip at the
// tool's end to the outer radius where the flank the cutting uses reaches
// it, then the shank up to the tool length.
TEST_F(VirtualMillTest, TaperMillModelAndCutDataFollowTipAndTaper) {
    const double tipDiam = 0.3, outerDiam = 0.75, length = 1.2, taper = 60;
    auto library = std::make_shared<CToolLibrary>();
    library->Load((folder / "Tools.INI").string());
    CTool taperMill;
    taperMill.Set(TOOL_TAPERED_END_MILL, "", "taper", tipDiam, 0, length, 0, 2, taper, outerDiam);
    ASSERT_TRUE(library->SetTool(3, taperMill));
    set_app_tool_library(library, "");
    auto model = Make(5);
    const RwClump clump = model->LoadToolModel(3);
    set_app_tool_library(nullptr, "");
    ASSERT_NE(clump, 0u);

    const double tip = tipDiam * 0.0254 / 2, outer = outerDiam * 0.0254 / 2;
    const double half = (90 - taper) * M_PI / 180;
    const double coneTop = (outer - tip) / std::tan(half);
    double bottom = 1e9, top = -1e9, outerStart = 1e9, rBottom = 0;
    for (int i = 1; i <= RwGetClumpNumVertices(clump); ++i) {
        RwV3d v;
        RwGetClumpVertex(clump, i, &v);
        const double r = std::hypot(v.x, v.z), y = v.y;
        if (y < bottom - 1e-7) bottom = y, rBottom = 0;
        if (std::fabs(y - bottom) < 1e-7) rBottom = std::max(rBottom, r);
        top = std::max(top, y);
        if (std::fabs(r - outer) < 1e-5) outerStart = std::min(outerStart, y);
    }
    EXPECT_NEAR(bottom, 0, 1e-6) << "the tip is the tool's end";
    EXPECT_NEAR(rBottom, tip, 1e-5);
    EXPECT_NEAR(outerStart, coneTop, 1e-5);
    EXPECT_NEAR(top, length * 0.0254, 1e-5);

    const ToolEntry& entry = model->Tool(3);
    EXPECT_EQ(entry.shape, TOOL_TAPERED_END_MILL);
    EXPECT_DOUBLE_EQ(entry.scale, 1);
    EXPECT_NEAR(entry.radius, tip, 1e-9);
    EXPECT_NEAR(entry.angle, half, 1e-5);
}

}  // namespace
