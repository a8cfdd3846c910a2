/*
 * Runs the object lookups, the choice of new internal ids and the message boxes against a
 * hand-made scene list. The fixture fills the list with clump numbers and records, the lookups
 * walk it through the engine's scene interface, and the recording host collects the warnings they
 * raise. Tests that need other ids clear the list first.
 */
#include <gtest/gtest.h>

#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/engine/tests/engine_fixture.h"

namespace ko3d::test {
namespace {

class ObjectLookup : public EngineFixture {
protected:
    // Internal id 5 is given twice, to clumps 11 and 13, to provoke the warning about several
    // matches. Clump 14 has unique ids and a unique name, so only its type STATION can keep it
    // from being found.
    void SetUp() override {
        EngineFixture::SetUp();
        scene.add(11, 5, 0, "FIRST");
        scene.add(12, 6, 40, "ROBOT", "KO5");
        scene.add(13, 5, 41, "SECOND");
        scene.add(14, 7, 42, "DOCK", "STATION");
    }
};

TEST_F(ObjectLookup, SeveralMatchesWarnAndGiveTheLastMet) {
    EXPECT_EQ(FindObjectByIntID(context, 5), 13u);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Warning:\nFound more then one object by IntID 5.\nOnly the last Returned.");
    EXPECT_EQ(host.boxes[0].caption, "Ko3DSim");
    EXPECT_EQ(FindObjectByIntID(context, 6), 12u);
    EXPECT_EQ(host.boxes.size(), 1u);  // a single match is no warning
}

// The lookups run while the table is being initialized, so the check for boxes after the loop
// covers them all.
TEST_F(ObjectLookup, StationsAndExternalIdZeroNeverMatch) {
    struct Case {
        RwClump found;
        RwClump expected;
    } cases[] = {
        {FindObjectByIntID(context, 7), 0},     {FindObjectByName(context, "DOCK"), 0},
        {FindObjectByExtID(context, 42), 0},    {FindObjectByExtID(context, 0), 0},  // FIRST has external id 0
        {FindObjectByExtID(context, 41), 13},   {FindObjectByName(context, "ROBOT"), 12},
        {FindObjectByName(context, "ROBO"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected);
    EXPECT_TRUE(host.boxes.empty());
}

// An empty scene gives 1. With 1, 2 and 4 taken the gap at 3 is used, not the 5 after the highest
// id.
TEST_F(ObjectLookup, NewInternalIdIsTheSmallestFree) {
    scene.objects.clear();
    EXPECT_EQ(GetNewIntID(context), 1);
    scene.add(21, 1, 0, "A");
    scene.add(22, 2, 0, "B");
    scene.add(23, 4, 0, "C");
    EXPECT_EQ(GetNewIntID(context), 3);
}

// Level 9 stands for a level outside 1 to 5 and gets the heading and style of level 1.
TEST_F(ObjectLookup, MessageBoxesCarryTheirLevelAndOwner) {
    struct Case {
        int level;
        const char* firstLine;
        SimBoxStyle style;
    } cases[] = {
        {1, "Information:", SimBoxStyle::information}, {2, "Warning:", SimBoxStyle::warning},
        {3, "Internal Error:", SimBoxStyle::stop},     {4, "Error:", SimBoxStyle::systemModal},
        {5, "Fatal Error:", SimBoxStyle::stop},        {9, "Information:", SimBoxStyle::information},
    };
    for (const Case& c : cases) {
        host.boxes.clear();
        ShowSimMessage(c.level, "Cant find Object by Internal ID %d", {"9"});
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, std::string(c.firstLine) + "\nCant find Object by Internal ID 9");
        EXPECT_EQ(host.boxes[0].style, c.style);
        EXPECT_EQ(host.boxes[0].owner, kRenderWindow);
    }
    // A box can't be owned by a window that no longer exists, so its owner becomes 0, which names
    // no window.
    host.liveWindows = {kHostWindow};  // the render window is gone
    ShowSimMessage(4, "x");
    EXPECT_EQ(host.boxes.back().owner, 0u);
}

}  // namespace
}  // namespace ko3d::test
