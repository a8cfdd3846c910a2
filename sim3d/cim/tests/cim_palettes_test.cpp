// Palettes on a loaded conveyor, stepped on the manual clock: the doubled
// point list and its period, the three commands and their refusals, the
// free travel with its spacing, and a conveyor removed under its palettes.
#include <gtest/gtest.h>

#include <cstring>

#include "sim3d/cim/cim_palettes.h"
#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_records.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

class CimPalettesTest : public CimFixture {
protected:
    // Twelve points around the loop, stations given by index.
    void load_loop(int count, std::vector<int> stations, const std::string& extra = "") {
        std::vector<std::string> points;
        for (int i = 0; i < count; ++i) {
            const bool station = std::find(stations.begin(), stations.end(), i) != stations.end();
            points.push_back(std::to_string(0.1 * i) + ",0.5," + std::to_string(station ? i + 1 : 0));
        }
        ASSERT_EQ(load("line.O2B", conveyor_file(points, extra)), 1);
        messages();
    }
    ConveyorSlot& slot() { return conveyor_state(context).entries[0]; }
    // The point a palette's number is written on, -1 when on none.
    int point_of(int palette) {
        for (std::size_t i = 0; i < slot().points.size(); ++i) {
            if (ReadPointWords(slot().points[i]).palette == palette) return static_cast<int>(i);
        }
        return -1;
    }
    int tick(int ms) {
        clock.advance(ms);
        return StepPalettes(context);
    }
};

TEST_F(CimPalettesTest, ThePointListIsDoubledAndGivesThePeriod) {
    load_loop(4, {0, 2});
    ASSERT_EQ(slot().points.size(), 7u);
    EXPECT_EQ(slot().record.numControlPoints, 7);
    EXPECT_FLOAT_EQ(slot().points[1].x, 0.05f);  // a midpoint
    EXPECT_EQ(slot().points[1].station, 0);
    EXPECT_EQ(slot().points[4].station, 3);
    EXPECT_FLOAT_EQ(ReadPointWords(slot().points[3]).height, 0.06f);
    EXPECT_EQ(cim_state(context).palettePeriod, 2857);

    EXPECT_EQ(run("SETSPEED 1 2"), 1);
    EXPECT_EQ(cim_state(context).palettePeriod, 1428);
    EXPECT_EQ(cim_state(context).basePalettePeriod, 2857);

    load_loop(4, {0, 2}, "[Conveyers]\nInverse=1\n");
    EXPECT_EQ(slot().points[0].station, 0);  // the last point first
    EXPECT_EQ(slot().points[2].station, 3);
    EXPECT_EQ(slot().points[6].station, 1);
}

TEST_F(CimPalettesTest, CommandsCheckTheStationAndThePaletteBeforeChangingAnything) {
    load_loop(6, {0, 3});  // stations 1 and 4 at points 0 and 6 of 11
    struct Case {
        const char* line;
        int result;
        Lines sent;
    } cases[] = {
        {"STOP 32 20 1", 0, {"Cannot stop palette 32, Not a valid ID."}},
        {"RELEASE -1 20 1", 0, {"Cannot release palette -1, Not a valid ID."}},
        {"PASS 1 20 9", 0, {"Cannot pass palette 1, Station not found."}},
        {"STOP 1 21 1", 0, {"Cannot stop palette 1, Station not found."}},
        {"RELEASE 1 20 1", 1, {}},  // a new palette, set free at once
        {"RELEASE 1 20 1", 0, {"Cannot release palette 1, Palette is not stopped."}},
        {"STOP 2 20 4", 1, {}},
        {"STOP 3 20 4", 0, {"Cannot stop palette 3, Palette is stopped at station."}},
        {"PASS 3 20 4", 0, {"Cannot pass palette 3, Station isn't empty."}},
        {"RELEASE 3 20 4", 0, {"Cannot release palette 3, Station isn't empty."}},
        {"RELEASE 2 20 4", 0, {}},  // free, but five before station 1 it cannot move
        {"STOP 0 20 1", 1, {}},     // palette 0: held, but its point reads empty
        {"PASS 5 20 1", 0, {"Cannot pass palette 5, Palette is stopped at station."}},
        {"RELEASE 5 20 1", 0, {"Cannot release palette 5, Other palette is stopped at station."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), c.result) << c.line;
        Lines sent = messages();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.line);  // echoed first
        sent.erase(sent.begin());
        EXPECT_EQ(sent, c.sent) << c.line;
    }
    EXPECT_EQ(cim_state(context).palettes[0][3], 0);  // refused: never made
    EXPECT_EQ(cim_state(context).palettes[0][5], 0);
    EXPECT_EQ(point_of(1), 1);  // released at 0, moved one point, halted five before station 4
    EXPECT_EQ(ReadPointWords(slot().points[0]).stopped, 1);
}

TEST_F(CimPalettesTest, ALateTickRunsAtMostEightPasses) {
    load_loop(12, {0});  // 23 points, period 869 ms
    ASSERT_EQ(cim_state(context).palettePeriod, 869);
    ASSERT_EQ(run("RELEASE 1 20 1"), 1);
    ASSERT_EQ(point_of(1), 1);
    EXPECT_EQ(tick(868), 0);  // not a whole period yet
    EXPECT_EQ(tick(1), 1);
    EXPECT_EQ(point_of(1), 2);
    EXPECT_EQ(tick(30000), 1);
    EXPECT_EQ(point_of(1), 10);
    for (int i = 0; i < 20; ++i) tick(869);
    EXPECT_EQ(point_of(1), 18);  // five before the station at 0 (23)
    EXPECT_EQ(tick(869), 0);
}

TEST_F(CimPalettesTest, MovingPalettesKeepFourFreePointsBetweenThem) {
    load_loop(16, {0});  // 31 points
    ASSERT_EQ(run("RELEASE 1 20 1"), 1);
    ASSERT_EQ(run("RELEASE 2 20 1"), 1);
    ASSERT_EQ(point_of(2), 0);  // the one ahead is only one point on
    for (int i = 0; i < 40; ++i) {
        tick(cim_state(context).palettePeriod);
        const int gap = (point_of(1) - point_of(2) + 31) % 31;
        ASSERT_GE(gap, 1);
        if (i > 6) {
            EXPECT_GE(gap, 5) << i;
        }
    }
    EXPECT_EQ(point_of(1), 26);  // five before the station
    EXPECT_EQ(point_of(2), 21);
}

// A palette is an object of its own: its record names its type and keeps
// its number and the point it stands on, which follows it as it moves.
TEST_F(CimPalettesTest, APaletteCarriesItsRecord) {
    load_loop(8, {0, 3});  // stations 1 and 4 at points 0 and 6 of 15
    ASSERT_EQ(run("STOP 4 20 4"), 1);
    const RwClump palette = cim_state(context).palettes[0][4];
    ASSERT_NE(palette, 0);
    EXPECT_EQ(RwFindTaggedClump(slot().clump, 10004), palette);
    const koObjectData* record = ObjectRecord(palette);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(RecordType(*record), "PALETTE");
    EXPECT_EQ(RecordName(*record), "");
    EXPECT_EQ(record->intId, 0);
    EXPECT_EQ(record->extId, 0);
    auto word = [&](int i) {
        std::int32_t value = 0;
        std::memcpy(&value, &record->scale[i], sizeof value);
        return value;
    };
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(1), 6);

    ASSERT_EQ(run("RELEASE 4 20 4"), 1);  // moves on one point at once
    EXPECT_EQ(word(1), 7);
    EXPECT_EQ(point_of(4), 7);
}

TEST_F(CimPalettesTest, ARemovedConveyorsPalettesAreNeverUsedAgain) {
    load_loop(6, {0});
    ASSERT_EQ(run("RELEASE 1 20 1"), 1);
    ASSERT_EQ(run("STOP 2 20 1"), 1);
    ASSERT_EQ(run("DELETE 20"), 1);
    messages();
    EXPECT_EQ(tick(60000), 0);
    EXPECT_EQ(run("STOP 2 20 1"), 0);
    EXPECT_EQ(messages().back(), "Cannot stop palette 2, Station not found.");
    EXPECT_EQ(cim_state(context).palettes[0][1], 0);
}

}  // namespace
}  // namespace ko3d::test
