// The interpreter on hand-made scenes: rows by word and field count, the
// echo, the redirect of devices above 200, parts and templates made,
// renamed, replaced and deleted, and the line's reset.
#include <gtest/gtest.h>

#include <cmath>

#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/line/cim_speed.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

class CimCommandsTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("line.O2B", conveyor_file({"0.3,0.5,1", "1.0,0.5,0", "1.7,0.5,2"},
                                                 "[Redirect]\n203=12 2\n")),
                  1);
        messages();
    }
    const koObjectData& rec(int extId) {
        const RwClump c = object(extId);
        EXPECT_NE(c, 0) << extId;
        static koObjectData none;
        return c ? *ObjectRecord(c) : none;
    }
};

TEST_F(CimCommandsTest, RowsNeedTheirFieldCountAndTheRestIsRefusedAsUnknown) {
    device("BUFFER", 3);
    struct Case {
        std::string line;
        Lines sent;
    } cases[] = {
        // Five fields: no start row takes it, so the scene words refuse it.
        {"START 1 2 3 4", {"Cannot process: START 1 2 3 4"}},
        {"CREATE 5 6", {"Cannot process: CREATE 5 6"}},
        // The count stops at the first text that is no number.
        {"DELETE 9 X 3", {"DELETE 9 X 3", "Cannot delete. Object 9 not found."}},
        {"STOPPED 1 20 1", {"Cannot process: STOPPED 1 20 1"}},
        {"OPEN 1 2", {}},
        // The echo is the line itself, never a format.
        {"DELETE 9 %s%n", {"DELETE 9 %s%n", "Cannot delete. Object 9 not found."}},
        {"CREATEOBJPATH 5 3 1 C:\\PARTS\\A.RWX", {}},
        {"CREATEOBJPATH 5 3 1 \"C:\\PARTS\\A.RWX", {}},
        {"DELETETYPE " + std::string(300, 'P'), {"Cannot process: DELETETYPE " + std::string(300, 'P')}},
    };
    for (const Case& c : cases) {
        run(c.line);
        const Lines sent = messages();
        ASSERT_EQ(sent.size(), c.sent.size()) << c.line;
        for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].substr(0, c.sent[i].size()), c.sent[i]) << c.line;
    }
    EXPECT_EQ(object(5), 0);
}

TEST_F(CimCommandsTest, SpeedWordsWithAnotherCountAreUnknownEvenWithTheLinesSpeedHandler) {
    // The control joins the line's own speed handler to the scene words;
    // a speed word the table does not take must not reach it.
    engine().lineWord = HandleLineWord;
    const int period = cim_state(context).palettePeriod;
    const int factor = CimSpeedFactor();
    for (const char* line : {"SETSPEED 1", "SETSPEED 1 4 5", "SETSPEED 1 X 4", "GETSPEED", "GETSPEED 1 2"}) {
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(messages(), (Lines{std::string("Cannot process: ") + line})) << line;
        EXPECT_EQ(cim_state(context).palettePeriod, period) << line;
        EXPECT_EQ(CimSpeedFactor(), factor) << line;
    }
    // [General] Speed=2 of the line file halves the period; the factor stays.
    EXPECT_EQ(run("GETSPEED 1"), 1);
    EXPECT_EQ(messages(), (Lines{"GETSPEED 1"}));
    EXPECT_EQ(cim_state(context).palettePeriod, cim_state(context).basePalettePeriod / 2);
    EXPECT_EQ(CimSpeedFactor(), factor);
    engine().lineWord = nullptr;
}

TEST_F(CimCommandsTest, OpenWaitsATenthOfASecondOnlyAboveSpeedFactor19) {
    clock.set_auto_advance(true);  // the wait moves the manual clock on
    struct Case {
        const char* speed;
        std::uint64_t waited;
    } cases[] = {{"SETSPEED 1 19", 0}, {"SETSPEED 1 20", 100}, {"SETSPEED 1 1", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.speed), 1) << c.speed;
        messages();
        const std::uint64_t before = clock.now_ms();
        EXPECT_EQ(run("OPEN"), 0) << c.speed;
        EXPECT_EQ(clock.now_ms() - before, c.waited) << c.speed;
        EXPECT_TRUE(messages().empty()) << c.speed;  // never echoed
    }
    clock.set_auto_advance(false);
}

TEST_F(CimCommandsTest, CreateMakesTemplatesAndColouredPartsOnce) {
    const RwClump table = device("BUFFER", 3);
    EXPECT_EQ(run("CREATE 5 0 3 1"), 1);
    EXPECT_EQ(messages(), (Lines{"CREATE 5 0 3 1"}));
    EXPECT_STREQ(rec(5).type, "TEMPLATE");
    EXPECT_STREQ(rec(5).name, "TEMPLATE5");
    EXPECT_EQ(rec(5).capacity, 0);
    EXPECT_EQ(RwGetClumpParent(object(5)), table);
    EXPECT_EQ(run("CREATE 5 0 3 1"), 0);
    EXPECT_EQ(messages(), (Lines{"CREATE 5 0 3 1", "Cannot create. Object 5 already exist."}));

    ASSERT_EQ(run("CREATE 6 255 3 2"), 1);
    EXPECT_STREQ(rec(6).name, "PART6");
    EXPECT_EQ(rec(6).capacity, 2);
    float r, g, b;
    RwGetPolygonColor(RwGetClumpPolygon(object(6), 0), &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{1, 0, 0}));  // 255 is a red colour reference
    ASSERT_EQ(run("CREATE 8 2 3 1"), 1);
    RwGetPolygonColor(RwGetClumpPolygon(object(8), 0), &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{1, 1, 0}));
    RwV3d lo, hi;
    RwGetClumpBBox(object(8), &lo, &hi);
    EXPECT_NEAR(hi.y - lo.y, 0.045f, 1e-6);
    EXPECT_NEAR(lo.y, 0, 1e-6);  // standing on the place

    EXPECT_EQ(run("CREATE 9 1 44 1"), 0);
    EXPECT_EQ(messages().back(), "Cannot find device 44.");
}

TEST_F(CimCommandsTest, DevicesAbove200AreRedirected) {
    const RwClump pneumatic = device("PNEUST", 12);
    const RwClump table = device("BUFFER", 3);
    ASSERT_EQ(run("CREATE 7 2 203 1"), 1);
    EXPECT_EQ(RwGetClumpParent(object(7)), pneumatic);
    // Place 2 of the station, tilted back by 17 degrees about x.
    RwV3d at;
    RwGetClumpOrigin(object(7), &at);
    EXPECT_NEAR(at.x, 0.0075f, 1e-5);
    EXPECT_NEAR(at.y, 0.88f, 1e-5);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(object(7), m);
    EXPECT_NEAR(RwGetMatrixElement(m, 1, 1), std::cos(17 * M_PI / 180), 1e-5);
    RwDestroyMatrix(m);

    // No key for 204, no object 204: device 4 is meant.
    device("BUFFER", 4);
    ASSERT_EQ(run("CREATE 8 2 204 1"), 1);
    EXPECT_EQ(RwGetClumpParent(object(8)), FindLineObject(context, 4));
    // An object that has the number keeps it.
    const RwClump own = device("BUFFER", 205);
    ASSERT_EQ(run("CREATE 9 2 205 1"), 1);
    EXPECT_EQ(RwGetClumpParent(object(9)), own);
    (void)table;
}

TEST_F(CimCommandsTest, RenamesAndReplacementsCheckIdsAndTakeTheWholeStack) {
    device("BUFFER", 3);
    ASSERT_EQ(run("CREATE 2 1 3 1"), 1);
    ASSERT_EQ(run("CREATE 4 3 2 1"), 1) << ::testing::PrintToString(messages());  // part 4 sits on part 2
    EXPECT_EQ(RwGetClumpParent(object(4)), object(2));
    messages();
    EXPECT_EQ(run("RENAME 4 4"), 0);
    EXPECT_EQ(messages().back(), "Cannot rename. ExtID 4 already exist.");
    EXPECT_EQ(run("RENAME 77 5"), 0);
    EXPECT_EQ(messages().back(), "Cannot rename. Object 77 not found.");

    EXPECT_EQ(run("RENAMEEXT 4 9 X 3 1"), 1);
    EXPECT_EQ(object(4), 0);
    EXPECT_EQ(object(2), 0);
    ASSERT_NE(object(9), 0);
    EXPECT_EQ(RwGetClumpParent(object(9)), FindLineObject(context, 3));

    EXPECT_EQ(run("RENAME 9 10"), 1);
    EXPECT_EQ(object(9), 0);
    EXPECT_NE(object(10), 0);
    // Only parts are replaced; a table is left, silently.
    messages();
    EXPECT_EQ(run("RENAMEEXT 3 11 X 3 1"), 0);
    EXPECT_EQ(messages(), (Lines{"RENAMEEXT 3 11 X 3 1"}));
}

TEST_F(CimCommandsTest, DeletesFreeWhatHangsOnTheObject) {
    device("BUFFER", 3);
    ASSERT_EQ(run("CREATE 2 1 3 1"), 1);
    ASSERT_EQ(run("CREATE 4 3 2 1"), 1);
    EXPECT_EQ(run("DELETE 3"), 1);
    EXPECT_EQ(object(2), 0);
    EXPECT_EQ(object(4), 0);

    device("BUFFER", 5);
    ASSERT_EQ(run("CREATE 6 1 5 1"), 1);
    ASSERT_EQ(run("CREATE 7 0 5 2"), 1);
    messages();
    EXPECT_EQ(run("DELETETYPE PART"), 0);  // answers 0 whatever it removed
    EXPECT_EQ(messages(), (Lines{"DELETETYPE PART"}));
    EXPECT_EQ(object(6), 0);
    EXPECT_NE(object(7), 0);
}

TEST_F(CimCommandsTest, ModelCommandsReadTheirFileOrSayWhichOneIsMissing) {
    const RwClump pneumatic = device("PNEUST", 12);
    device("BUFFER", 3);
    EXPECT_EQ(run("CREATEEXT 5 NOSUCH 3 1"), 0);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "Fatal Error:\nCannot read script NOSUCH.rwx");  // level 5
    EXPECT_EQ(object(5), 0);
    // The quoted path takes the redirect of the device and place.
    const std::string model = "\"" + std::string(KO3D_RESOURCE_DIR) + "/TEMPLATE.RWX\"";  // the host's own file
    EXPECT_EQ(run("CREATEOBJPATH 6 203 1 " + model), 1);
    ASSERT_NE(object(6), 0);
    EXPECT_EQ(RwGetClumpParent(object(6)), pneumatic);
    EXPECT_STREQ(rec(6).type, "PART");
    EXPECT_EQ(run("REPLACEOBJPATH 6 7 3 1 " + model), 1);
    EXPECT_EQ(object(6), 0);
    EXPECT_EQ(RwGetClumpParent(object(7)), FindLineObject(context, 3));
}

TEST_F(CimCommandsTest, ResetRemovesPartsTemplatesAndSignsAndIsNotEchoed) {
    const RwClump table = device("BUFFER", 3);
    ASSERT_EQ(run("CREATE 2 1 3 1"), 1);
    ASSERT_EQ(run("CREATE 5 0 3 2"), 1);
    RwModelBegin();
    RwClumpBegin();
    RwSetTag(990);
    RwBlock(0.01f, 0.01f, 0.01f);
    const RwClump sign = RwClumpEnd();
    RwModelEnd();
    RwAddChildToClump(table, sign);
    messages();
    EXPECT_EQ(run("CIMRESET 1 2"), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(object(2), 0);
    EXPECT_EQ(object(5), 0);
    EXPECT_EQ(RwGetClumpNumChildren(table), 0);
    EXPECT_NE(object(3), 0);
}

}  // namespace
}  // namespace ko3d::test
