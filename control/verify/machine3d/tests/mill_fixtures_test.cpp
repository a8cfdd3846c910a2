// The mill models' fixtures, changers and drawbars in the scene, and the
// rules Setup Machine keeps for the stock, the vise angle and the clamps.
#include <gtest/gtest.h>

#include <fstream>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/verify/machine3d/machine_setup.h"
#include "control/verify/machine3d/scene_tags.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"

namespace {

using namespace machine3d;
using machine3d_test::MachineFixture;

RwClump tagged_block(int tag, float size = 0.02f) {
    RwClumpBegin();
    RwBlock(size, size, size);
    RwSetTag(tag);
    return RwClumpEnd();
}

class MillFixturesTest : public ::testing::Test, public MachineFixture {
protected:
    static void SetUpTestSuite() { RwOpen("NullDevice"); }
    void SetUp() override {
        ctx.axisCount = 3;
        RwSetShapePath(folder.path().c_str(), 1);
    }
    void TearDown() override { RwSetShapePath("", 1); }
    // A shape file of the resource folder, `parts` tags hung under its root.
    void WriteShape(const char* name, std::initializer_list<int> parts = {}) {
        RwModelBegin();
        const RwClump root = tagged_block(0, 0.05f);
        for (int tag : parts) RwAddChildToClump(root, tagged_block(tag));
        RwModelEnd();
        ASSERT_TRUE(RwWriteShape((folder / name).c_str(), root));
        RwDestroyClump(root);
    }
    // A machine with a table (2), a head (4) and its spindle (100).
    void MakeMachine() {
        RwModelBegin();
        machine = tagged_block(0, 0.5f);
        RwAddChildToClump(machine, tagged_block(tags::kTable));
        const RwClump head = tagged_block(tags::kHead);
        RwAddChildToClump(machine, head);
        RwAddChildToClump(head, tagged_block(tags::kSpindle));
        RwModelEnd();
        RwSetClumpData(machine, &record);
        ko3d::koObjectData copy;
        copy.clump = machine;
        sink.objects["PELLION1"] = copy;
    }
    std::unique_ptr<CVirtualMill> Initialised(int index) {
        MakeMachine();
        auto model = Make(index);
        model->SerializeSettings(false);
        model->Initialize();
        return model;
    }
    int Children(int tag) const {
        const RwClump c = RwFindTaggedClump(machine, tag);
        return c ? RwGetClumpNumChildren(c) : -1;
    }

    RwClump machine = 0;
    ko3d::koObjectData record;
};

TEST_F(MillFixturesTest, TheViseTypeChoosesTheFixtureOnTheTable) {
    WriteShape("ManualVise.rwx");
    WriteShape("PneuVise.rwx", {201, 202});
    std::ofstream(folder / "3D.CFG") << "[Vise]\nViseType=1\n";
    auto model = Initialised(5);
    const RwClump fixture = RwFindTaggedClump(machine, tags::kFixture);
    ASSERT_NE(fixture, 0);
    EXPECT_EQ(RwGetClumpParent(fixture), RwFindTaggedClump(machine, tags::kTable));
    EXPECT_EQ(Children(tags::kFixture), 1) << "the manual vise";

    // A rebuild replaces the fixture: one at a time, the dual-axis vise now.
    model->viseType = 2;
    model->BuildFixtures();
    EXPECT_EQ(Children(tags::kFixture), 1);
    EXPECT_NE(RwFindTaggedClump(RwFindTaggedClump(machine, tags::kFixture), 202), 0);
    // A model file the resource folder lacks builds nothing, and nothing breaks.
    model->viseType = 3;
    model->BuildFixtures();
    EXPECT_EQ(Children(tags::kFixture), 0);
}

TEST_F(MillFixturesTest, StepClampsInUseStandAtTheirPlaces) {
    WriteShape("StepClamp2.rwx");
    WriteShape("StepBlock1.rwx");
    WriteShape("ClampingNut.rwx");
    auto model = Initialised(5);
    model->viseType = 0;
    model->clamps[3].inUse = 1;
    model->clamps[3].clamp = 1;
    model->clamps[20].inUse = 1;
    model->BuildFixtures();
    const RwClump fixture = RwFindTaggedClump(machine, tags::kFixture);
    ASSERT_EQ(RwGetClumpNumChildren(fixture), 2);
    const RwClump fourth = RwFindTaggedClump(fixture, tags::kFirstClamp + 3);
    ASSERT_NE(fourth, 0);
    EXPECT_EQ(RwGetClumpNumChildren(fourth), 3) << "block, clamp and nut";
    // Clamp 21 has no "StepClamp1.rwx": its block and nut stand alone.
    EXPECT_EQ(RwGetClumpNumChildren(RwFindTaggedClump(fixture, tags::kFirstClamp + 20)), 2);
}

TEST_F(MillFixturesTest, ChangerHoldersAndDrawbarsFollowTheModelAndTheChanger) {
    WriteShape("PellionSpindle.rwx");
    WriteShape("PellionAtc.rwx", {311, 312, 313, 314});
    // Without a changer: the Pellion has the manual drawbar block, the
    // Orvalo none; both hang the spindle's holder.
    auto pellion = Initialised(5);
    EXPECT_EQ(Children(tags::kHead), 2) << "spindle and drawbar block";
    EXPECT_NE(RwFindTaggedClump(RwFindTaggedClump(machine, tags::kSpindle), tags::kHolder), 0);
    auto orvalo = Initialised(8);
    EXPECT_EQ(Children(tags::kHead), 1);

    // A table-mounted changer: on the table, a holder under every station.
    auto changer = Initialised(5);
    changer->SetChangerPresent(true);
    changer->changerKind = 1;
    changer->BuildChanger();
    const RwClump atc = RwFindTaggedClump(machine, tags::kChanger);
    ASSERT_NE(atc, 0);
    EXPECT_EQ(RwGetClumpParent(atc), RwFindTaggedClump(machine, tags::kTable));
    for (int s = 0; s < 4; ++s) {
        const RwClump station = RwFindTaggedClump(atc, tags::kStation + s);
        EXPECT_EQ(RwGetClumpState(station), 1) << "hidden";
        EXPECT_NE(RwFindTaggedClump(station, tags::kHolder + s), 0) << s;
    }
    // Built again, the old changer and drawbar go: one of each.
    changer->BuildChanger();
    const RwClump table = RwFindTaggedClump(machine, tags::kTable);
    int changers = 0;
    for (int i = 0; i < RwGetClumpNumChildren(table); ++i)
        changers += RwGetClumpTag(RwGetClumpChild(table, i)) == tags::kChanger;
    EXPECT_EQ(changers, 1);
    EXPECT_EQ(Children(tags::kHead), 2);
}

// The VDR's own scene brings a drawbar part (78) on its head; the one built
// in its place carries the drawbar tag like every model's, and a rebuild
// replaces it instead of adding a second.
TEST_F(MillFixturesTest, VdrDrawbarReplacesTheScenePartAndItself) {
    WriteShape("PellionSpindle.rwx");
    WriteShape("PellionAtc.rwx", {311});
    for (const bool withChanger : {true, false}) {
        auto vdr = Initialised(0);
        const RwClump head = RwFindTaggedClump(machine, tags::kHead);
        RwAddChildToClump(head, tagged_block(78));
        vdr->SetChangerPresent(withChanger);
        vdr->changerKind = withChanger ? 1 : 0;
        for (int build = 0; build < 2; ++build) {
            vdr->BuildChanger();
            EXPECT_EQ(RwFindTaggedClump(head, 78), 0u) << withChanger;
            EXPECT_EQ(Children(tags::kHead), 2) << "spindle and one drawbar, changer " << withChanger;
            const RwClump drawbar = RwFindTaggedClump(head, tags::kDrawbar);
            ASSERT_NE(drawbar, 0u) << withChanger;
            EXPECT_EQ(RwGetClumpParent(drawbar), head);
        }
    }
}

// The tools 1..3 (end mills) as the program's tool library, the models of
// the spindle's holder, the end mill and a four-station changer in the
// resource folder, and a changer of four stations in the context.
class StationToolsTest : public MillFixturesTest {
protected:
    void SetUp() override {
        MillFixturesTest::SetUp();
        WriteShape("PellionSpindle.rwx");
        WriteShape("ENDMILL.RWX");
        WriteShape("PellionAtc.rwx", {311, 312, 313, 314});
        std::ofstream tools(folder / "Tools.INI");
        tools << "[Tools]\nToolCount=100\n";
        for (int t = 0; t <= 3; ++t) tools << "[Tool0" << t << "]\nType=1\nDiam=0.25\nHeight=1\n";
        tools.close();
        auto library = std::make_shared<CToolLibrary>();
        library->Load((folder / "Tools.INI").string());
        set_app_tool_library(library, (folder / "Tools.INI").string());
        changer.stationCount = 4;
    }
    void TearDown() override {
        ctx.toolChanger = nullptr;
        set_app_tool_library(nullptr, "");
        MillFixturesTest::TearDown();
    }
    RwClump Spindle() const { return RwFindTaggedClump(machine, tags::kSpindle); }
    RwClump HolderParent(int station) const {
        return RwGetClumpParent(RwFindTaggedClump(machine, tags::kHolder + station));
    }
    RwClump StationPart(int station) const { return RwFindTaggedClump(machine, tags::kStation + station); }
    bool InSpindle(RwClump clump) const {
        for (RwClump c = clump; c; c = RwGetClumpParent(c))
            if (c == Spindle()) return true;
        return false;
    }
    CATC changer;
};

// Without a changer the spindle's own holder holds the current tool, and
// that very model (not a copy standing nowhere) is the one the machine's
// record gives the cutting and the collision probes.
TEST_F(StationToolsTest, WithoutAChangerTheRecordsToolHangsInTheSpindle) {
    ctx.currentTool = 1;
    auto model = Initialised(5);
    for (int tool : {1, 2}) {
        ctx.currentTool = tool;
        model->ResetToolTable();
        const RwClump clump = static_cast<RwClump>(record.digitalInput);
        ASSERT_NE(clump, 0) << tool;
        EXPECT_EQ(clump, model->Tool(tool).clump);
        EXPECT_TRUE(InSpindle(clump)) << "tool " << tool;
    }
}

// With a changer each station's holder carries the station's tool; the
// station at the spindle brings its holder into the spindle and sends the
// one there back; a tool waiting in its station is never the record's.
TEST_F(StationToolsTest, TheSpindleTakesTheHolderOfTheStationAtIt) {
    ctx.toolChanger = &changer;
    auto model = Initialised(5);
    changer.SetStationTool(0, 1);
    changer.SetStationTool(2, 3);
    model->SetChangerPresent(true);
    model->changerKind = 1;
    model->BuildChanger();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(HolderParent(s), StationPart(s)) << "station " << s;
    EXPECT_EQ(RwGetClumpNumChildren(Spindle()), 0) << "no holder of its own beside the stations'";
    EXPECT_EQ(RwGetClumpNumChildren(RwFindTaggedClump(machine, tags::kHolder + 2)), 1) << "tool 3";

    struct Step {
        int station, tool;
        int inSpindle;  // the holder there, -1 none
    };
    for (const Step step : {Step{2, 3, 2}, Step{0, 1, 0}, Step{ATC_STATION_NONE, 1, -1}, Step{2, 3, 2}}) {
        ctx.currentTool = step.tool;
        changer.SetCurrentStation(step.station);
        model->UpdateAtcStation();
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(HolderParent(s), s == step.inSpindle ? Spindle() : StationPart(s))
                << "station " << step.station << ", holder " << s;
        const RwClump tool = static_cast<RwClump>(record.digitalInput);
        EXPECT_EQ(tool, step.inSpindle < 0 ? 0 : model->Tool(step.tool).clump) << "station " << step.station;
        EXPECT_EQ(InSpindle(tool), step.inSpindle >= 0);
    }
    // A new tool for the station at the spindle hangs in the spindle.
    ctx.currentTool = 2;
    model->SetStationTool(2, 2);
    model->RefreshTool();
    const RwClump holder = RwFindTaggedClump(Spindle(), tags::kHolder + 2);
    ASSERT_EQ(RwGetClumpNumChildren(holder), 1);
    EXPECT_EQ(RwGetClumpChild(holder, 0), static_cast<RwClump>(record.digitalInput));
}

// The resource folder the build generates, in place of the test's own.
class GeneratedResourcesTest : public MillFixturesTest {
protected:
    void SetUp() override {
        MillFixturesTest::SetUp();
        RwSetShapePath(KO3D_RESOURCE_DIR, 1);
    }
    static RwV3d Origin(RwClump clump) {
        RwV3d v{};
        RwGetClumpOrigin(clump, &v);
        return v;
    }
};

TEST_F(GeneratedResourcesTest, TheFixturesOfEveryKindBuildFromTheFolder) {
    ctx.axisCount = 4;
    std::ofstream(folder / "3D.CFG") << "[Vise]\nChuckType=1\n";
    auto model = Initialised(5);
    // The fourth axis, and the chuck with its three jaws on its faceplate.
    const RwClump faceplate = RwFindTaggedClump(RwFindTaggedClump(machine, tags::kFixture), 5);
    ASSERT_NE(faceplate, 0);
    for (int jaw : {201, 202, 203}) EXPECT_NE(RwFindTaggedClump(faceplate, jaw), 0) << jaw;

    // Step clamps of every size: block, clamp and nut at each place in use.
    ctx.axisCount = 3;
    model->SerializeSettings(false);
    model->viseType = 0;
    for (int size = 0; size < 3; ++size) {
        model->clamps[static_cast<std::size_t>(size)].inUse = 1;
        model->clamps[static_cast<std::size_t>(size)].clamp = size;
        model->clamps[static_cast<std::size_t>(size)].block = 2 - size;
    }
    model->BuildFixtures();
    const RwClump fixture = RwFindTaggedClump(machine, tags::kFixture);
    for (int place = 0; place < 3; ++place)
        EXPECT_EQ(RwGetClumpNumChildren(RwFindTaggedClump(fixture, tags::kFirstClamp + place)), 3) << place;
}

// The twelve-station changer: a holder under every station, and its
// carousel turns the station of its position to the bottom, where the
// spindle takes the holder.
TEST_F(GeneratedResourcesTest, TheTwelveStationChangerTurnsItsStationToTheSpindle) {
    auto model = Initialised(5);
    model->SetChangerPresent(true);
    model->changerKind = 2;
    model->BuildChanger();
    const RwClump carousel = RwFindTaggedClump(machine, tags::kCarousel);
    ASSERT_NE(carousel, 0);
    for (int s = 0; s < 12; ++s) {
        const RwClump station = RwFindTaggedClump(carousel, tags::kStation + s);
        ASSERT_NE(station, 0) << s;
        EXPECT_NE(RwFindTaggedClump(station, tags::kHolder + s), 0) << s;
    }
    for (int position : {0, 3, 11}) {
        model->SetCarouselPosition(position);
        model->MoveChanger(0, 0);
        int lowest = -1;
        float lowestY = 1e9f;
        for (int s = 0; s < 12; ++s) {
            const float y = Origin(RwFindTaggedClump(carousel, tags::kStation + s)).y;
            if (y < lowestY) lowestY = y, lowest = s;
        }
        EXPECT_EQ(lowest, position);
    }
}

bool hangs_from(RwClump clump, int tag) {
    for (RwClump c = RwGetClumpParent(clump); c; c = RwGetClumpParent(c))
        if (RwGetClumpTag(c) == tag) return true;
    return false;
}

// The sample mill's model matches its travel: at home the tool hangs above
// the sample stock (4 x 3 x 1.5 on a 1 inch spacer in the manual vise) and
// within Z's 5 inches of the table's top, over a place from which X (0..10)
// and Y (-6..0) reach the stock's centre. X and Y move the table, Z the
// head, so a program's Y runs away from the operator as on the verify view:
// Y towards minus moves the table back (minus z), the tool's place on it
// forward.
TEST_F(GeneratedResourcesTest, TheSampleMillsToolReachesTheStockAndTheTable) {
    machine = RwReadShape("PELLION.RWX");
    ASSERT_NE(machine, 0);
    const RwClump tableClump = RwFindTaggedClump(machine, tags::kTable);
    EXPECT_TRUE(hangs_from(tableClump, 3)) << "the table rides the Y saddle";
    EXPECT_FALSE(hangs_from(RwFindTaggedClump(machine, tags::kHead), 3)) << "the head keeps its Y";
    const RwV3d table = Origin(tableClump);
    const RwV3d spindle = Origin(RwFindTaggedClump(machine, tags::kSpindle));
    const float tableTop = table.y + inch_to_metre(0.75 / 2), stockTop = tableTop + 0.035f + inch_to_metre(2.5);
    const float tool = spindle.y - 0.045f;
    EXPECT_GT(tool, stockTop);
    EXPECT_LT(tool - inch_to_metre(5), tableTop);
    const float dx = spindle.x - table.x, dz = spindle.z - table.z;
    EXPECT_LE(dx, 0);
    EXPECT_GE(dx + inch_to_metre(10), 0);
    EXPECT_LE(dz, 0);
    EXPECT_GE(dz + inch_to_metre(6), 0);
    RwDestroyClump(machine);
    machine = 0;
}

class MachineSetupTest : public ::testing::Test, public MachineFixture {};

TEST_F(MachineSetupTest, TheViseAngleListKeepsOnlyAnglesTheViseCanStandAt) {
    ctx.axisCount = 3;
    std::ofstream(folder / "3D.CFG") << "[Vise]\nViseType=0\nViseAngle=45\n[Stock]\nStockDimMax1=8,4,3\n";
    auto model = Make(5);
    model->SerializeSettings(false);
    model->viseAngle = 45;
    MachineSetup s = MachineSetup::From(*model, 5);
    EXPECT_EQ(s.AngleChoices(), (std::vector<std::string>{"0", "90", "180", "270"}));
    s.SelectVise(*model, 1);  // the manual vise
    EXPECT_EQ(s.AngleChoices()[static_cast<std::size_t>(s.AngleChoice())], "0");
    EXPECT_EQ(s.viseAngle, 0);
    EXPECT_EQ(s.stockMax[0], 8) << "the manual vise's limits";
    s.SelectVise(*model, 2);
    EXPECT_EQ(s.AngleChoices(), (std::vector<std::string>{"0", "180"}));
    s.viseAngle = 180;
    EXPECT_EQ(s.AngleChoice(), 1);
}

TEST_F(MachineSetupTest, StockMaterialsAndClampShiftsFollowTheirRules) {
    ctx.axisCount = 3;
    auto model = Make(5);
    model->SerializeSettings(false);
    MachineSetup s = MachineSetup::From(*model, 5);
    struct Case {
        std::array<double, 3> stock;
        int axes;
        bool valid;
    } cases[] = {{{3, 2, 1}, 3, true},  {{0, 2, 1}, 3, false}, {{3, 0, 1}, 3, false},
                 {{3, 2, 0}, 3, false}, {{3, 2, 0}, 4, true},  {{3, -1, 0}, 4, false}};
    for (const Case& c : cases) {
        s.stock = c.stock;
        s.axes = c.axes;
        EXPECT_EQ(s.StockValid(), c.valid) << c.stock[0] << " " << c.stock[1] << " " << c.stock[2] << " " << c.axes;
    }
    const int colours[] = {12632256, 8421504, 16711680, 6345465};
    for (int m = 0; m < 4; ++m) {
        s.SelectMaterial(m);
        EXPECT_EQ(s.stockColor, colours[m]);
    }
    s.ownColor = 777;
    s.SelectMaterial(4);
    EXPECT_EQ(s.stockColor, 777) << "Plastic keeps its own colour";

    EXPECT_EQ(s.ShiftRange(), 0) << "no clamp selected";
    s.selectedClamp = 2;
    s.clamps[2].shiftMin = 0.25;
    s.clamps[2].shiftMax = 1.75;
    EXPECT_DOUBLE_EQ(s.ShiftRange(), 1.5);
    s.SetShift(4);
    EXPECT_DOUBLE_EQ(s.clamps[2].shift, 1.5);
    s.SetShift(-1);
    EXPECT_DOUBLE_EQ(s.clamps[2].shift, 0);
}

TEST(ClampPickTest, AClickFindsTheClampOrItsMarkerUpThroughTheParents) {
    struct Case {
        std::vector<int> tags;
        int clamp;
    } cases[] = {{{204}, 3}, {{0, 0, 7}, 6},     {{0, 260}, 59}, {{0, 261}, -1},
                 {{61}, -1}, {{400, 0, 201}, 0}, {{}, -1},       {{200, 2}, 1}};
    for (const Case& c : cases) EXPECT_EQ(clamp_of_tags(c.tags, 60), c.clamp) << c.tags.size();
}

TEST_F(MachineSetupTest, ApplyingWritesTheModelAndItsSettingsFile) {
    ctx.axisCount = 3;
    auto model = Make(5);
    model->SerializeSettings(false);
    MachineSetup s = MachineSetup::From(*model, 5);
    s.stock = {4, 3, 2};
    s.viseType = 1;
    s.viseX = 1.5;
    s.viseZ = -0.5;
    s.clamps[7].inUse = 1;
    s.changerPresent = true;
    s.changerKind = 1;
    s.atcZ = 2;
    s.ApplyTo(*model);
    auto reread = Make(5);
    reread->SerializeSettings(false);
    EXPECT_EQ(reread->viseType, 1);
    EXPECT_DOUBLE_EQ(reread->viseX, 1.5);
    EXPECT_DOUBLE_EQ(reread->viseZ, -0.5);
    EXPECT_DOUBLE_EQ(reread->atcZ, 2);
    EXPECT_EQ(reread->clamps[7].inUse, 1);
    EXPECT_TRUE(model->ChangerPresent());
}

}  // namespace
