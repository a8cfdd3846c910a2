/*
 * Checks two shared lookup tables, one of object types and one of kinematics rows, against literal
 * values. A test turns a type name into a row index or a row pointer, then compares the fields
 * stored there with its own list of cases. Both tables can be written through the pointers they
 * hand out, and one test does so on purpose. The fixture therefore resets both after each test, so
 * that the order in which tests run does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d::test {
namespace {

class Catalogue : public ::testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT has ended the test body early, so a row edited by
    // one test cannot leak into the next.
    void TearDown() override {
        ResetObjectTypeTable();
        ResetKinematicsTable();
    }
};

TEST_F(Catalogue, FindsTypesExactlyAndCaseSensitively) {
    struct Case {
        const char* name;
        int row;
    };
    // The numbers are positions in the table, so a row inserted in the middle shifts the expected
    // index of the rows behind it. The misses pin down an exact match: "TABLE" is row 129 but
    // "table" gives -1, and "KO5 " with a trailing blank gives -1 although "KO5P" is found at 49.
    const Case cases[] = {{"ANALOGREP", 0}, {"CNCCUBE", 157}, {"table", -1}, {"TABLE", 129}, {"DIGITALIO", 1},
                          {"USEROBJ0", 19}, {"KO1", 44},      {"KO5P", 49},  {"", -1},       {"KO5 ", -1}};
    for (const Case& c : cases) EXPECT_EQ(FindObjectType(c.name), c.row) << c.name;
}

TEST_F(Catalogue, RowsKeepTheirFilesBitmapsAndPlaces) {
    struct Case {
        const char* type;
        const char* model;
        const char* bitmap1;
        const char* bitmap2;
        int level;
        float reach;
        int capacity;
        float connect[3];
        // May be null, as for PART, WELDGUN and CNCCUBE below, so code that builds from a row has
        // to test the pointer before calling it.
        ObjectBuilder builder;
    };
    // File names cannot be worked out from the type name. USEROBJ7 loads USER7.RWX with USER5.bmp
    // and USER7A.bmp, and KO5P shares KO5.RWX. The comparison is exact, so letter case and blanks
    // count too, such as the blank at the end of "CMM.BMP ".
    const Case cases[] = {
        {"ANALOGREP", "ANALOG.RWX", " ", " ", 1, 0, 0, {0, 0, 0}, BuildRwxObject},
        {"DIGITALIO", " ", " ", " ", 1, 0, 0, {0, 0, 0}, BuildDigitalIoPanel},
        {"SCBSDRIVER", "DRIVER.RWX", "scbs.bmp", "scbs.bmp", 1, 0, 0, {0, 0, 0}, BuildRwxObject},
        {"WS", "WS.RWX", "", "", 1, 0, 0, {0, 0, 0}, BuildRwxObject},
        {"PLCCAB", "PLCCABINET.RWX", "", "", 0, 0, 0, {0, 0, 0}, BuildRwxObject},
        {"USEROBJ7", "USER7.RWX", "USER5.bmp", "USER7A.bmp", 1, 0, 0, {0, 0, 0}, BuildRwxObject},
        {"CIMPART10", "CIMPART10.RWX", " ", " ", 1, 0, 1, {0, 0, 0}, BuildRwxObject},
        {"KO5P", "KO5.RWX", " ", " ", 1, 0.6f, 1, {0, 0, 0}, BuildRobotObject},
        {"KO_X", "KOX.RWX", " ", " ", 1, 0.6f, 1, {0, 0, 0}, BuildRobotObject},
        {"KO14", "KO14.RWX", " ", " ", 1, 0.5f, 1, {0, 0, 0}, BuildRobotObject},
        {"SQRAS", "SQRAS.RWX", " ", " ", 0, 1.2f, 72, {0, 0.8f, 0.12f}, BuildRobotObject},
        {"36ASRS", "ASRS36.RWX", " ", " ", 0, 1.2f, 36, {0, 0, 0}, BuildRobotObject},
        {"PROCST", "PROCST.RWX", " ", " ", 0, 1.2f, 1, {-0.675f, 0.86f, -0.31f}, BuildRobotObject},
        {"IRB140", "IRB140.RWX", " ", " ", 1, 0.81f, 1, {0, 0, 0}, BuildRobotObject},
        {"LSB_B_M_0_3", "LSB.RWX", " ", " ", 1, 0.6f, 1, {0, 0.018f, 0}, BuildSlideBase},
        {"USERROB4", "KOXY.RWX", " ", " ", 1, 0.6f, 1, {0, 0, 0}, BuildRwxObject},
        {"2BUFFER", " ", " ", " ", 1, 0, 2, {0, 0.06f, 0}, BuildBuffer},
        {"PNEUJIG", "PNEUVISE.RWX", " ", " ", 1, 0, 1, {-0.054f, 0.012f, 0.02f}, BuildPneumaticVise},
        {"RNDAS", "RNDAS.RWX", " ", " ", 0, 0, 1, {0, 1.0066f, 0.6f}, BuildRwxObject},
        {"CMM", "CMM.RWX", "CMM", "CMM.BMP ", 1, 0, 1, {-0.3f, 0.081f, 0}, BuildRwxObject},
        {"LATH_M", "CNC.RWX", "LATH_M", "cnc.bmp", 1, 0, 1, {0, 0.1f, 0.07f}, BuildCncObject},
        {"PCTURN",
         "EMCOPCTURN120.RWX",
         "EMCOTURN120",
         "EMCOTURN120.BMP",
         0,
         0,
         1,
         {-0.341f, 1.024f, 0.237f},
         BuildRwxObject},
        {"SVDR", "SVDR.RWX", "SVDR", "SVDR.BMP", 1, 0.6f, 1, {-0.242f, 0.223f, 0.09f}, BuildRwxObject},
        {"GRVFDR", "", " ", " ", 1, 0, 1, {0, 0, 0}, BuildGravityFeeder},
        {"TEXT", " ", " ", " ", 2, 0, 0, {0, 0, 0}, BuildTextSprite},
        {"PART", " ", " ", " ", 1, 0, 1, {0, 0.045f, 0}, nullptr},
        {"WELDGUN", "", " ", " ", 1, 0, 1, {0, 0, 0}, nullptr},
        {"RWXNAME", "", "", "", 1, 0, 0, {0, 0, 0}, BuildNamedModelObject},
        {"CNCCUBE", "", "", "", 1, 0, 0, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        // The checks below are the same source lines for each case, so the trace is what tells
        // which type failed.
        SCOPED_TRACE(c.type);
        const ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(c.type));
        // The row is dereferenced next, so a null must end the test here. ASSERT leaves the whole
        // test body, which means the cases after a missing type are not checked in that run.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->modelFile, c.model);
        EXPECT_STREQ(row->bitmap1, c.bitmap1);
        EXPECT_STREQ(row->bitmap2, c.bitmap2);
        EXPECT_EQ(row->level, c.level);
        EXPECT_FLOAT_EQ(row->reach, c.reach);
        EXPECT_EQ(row->capacity, c.capacity);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(row->connectPoint[k], c.connect[k]);
        EXPECT_EQ(row->builder, c.builder);
    }
}

TEST_F(Catalogue, HeightsOfLevelsAndPlacementsStayInsideTheTable) {
    const float expected[] = {0.0f, 0.8f, 1.2f, 1.5f};
    for (int level = 0; level < 4; ++level) EXPECT_FLOAT_EQ(HeightOfLevel(level), expected[level]);
    // An index outside 0 to 3 yields 0.0, the same height as level 0, so a caller cannot tell a
    // bad level from the floor level by the result.
    for (int bad : {-1, 4, 1000}) EXPECT_FLOAT_EQ(HeightOfLevel(bad), 0.0f) << bad;
}

TEST_F(Catalogue, LoosePartsAreTheListAndTheCimAndUserFamilies) {
    for (const char* t : {"PART", "WPLATE1", "DEMO_PART", "CIMPART3", "USEROBJ2", "USERROB1"})
        EXPECT_TRUE(IsLoosePartType(t)) << t;
    // PART5_0 begins with PART, which is itself a loose part, yet must be refused. A plain prefix
    // test on "PART" would therefore be wrong.
    for (const char* t : {"JIG", "TABLE", "KO9", "WELDJIG1", "PART5_0"}) EXPECT_FALSE(IsLoosePartType(t)) << t;
}

TEST_F(Catalogue, ResetUndoesWhatBuildersRewrite) {
    // Writes into the row's own character buffer, which must hold at least 11 bytes: ten
    // characters of "KO9CIM.RWX" and the terminator.
    std::strcpy(ObjectTypeRow(FindObjectType("KO9"))->modelFile, "KO9CIM.RWX");
    FindKinematicsRow("KO9")->ToolLength = 211000;
    // Called here as well as in TearDown because the restored values have to be read while the
    // test is still running.
    ResetObjectTypeTable();
    ResetKinematicsTable();
    // Looks the row up again after the reset, so the check does not depend on an old row pointer
    // staying valid.
    EXPECT_STREQ(ObjectTypeRow(FindObjectType("KO9"))->modelFile, "KO9.RWX");
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO9")->ToolLength, 243500);
}

TEST_F(Catalogue, KinematicsRowsByNameWithSlidesAsOne) {
    struct Case {
        const char* name;
        int index;
        int tag1, tag6;
        int kind;
    };
    // A slide's full name leads to the shared LSB row: "LSB_S_M_1_5" gives index 17, just like
    // "LSB". Sharing tags and kind does not mean sharing a row, since PELLION is 36 and SVDR is
    // 37. An unknown name such as "ko9" gives -1 for the index and for both tags, but 0 for the
    // kind.
    const Case cases[] = {{"KO1", 0, 1, 0, 9},      {"KO9", 3, 2, 0, 9},          {"KO5P", 9, 8, 0, 9},
                          {"LSB", 17, 5, 0, 2},     {"LSB_S_M_1_5", 17, 5, 0, 2}, {"GENTRY", 20, 5, 0, 20},
                          {"IRB140", 24, 1, 6, 10}, {"PELLION", 36, 1, 100, 53},  {"SVDR", 37, 1, 100, 53},
                          {"ko9", -1, -1, -1, 0},   {"BOX", -1, -1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindKinematicsIndex(c.name), c.index);
        EXPECT_EQ(GetKinematicsTag(c.name, 1), c.tag1);
        EXPECT_EQ(GetKinematicsTag(c.name, 6), c.tag6);
        EXPECT_EQ(KinematicsKindOf(c.name), c.kind);
    }
    // Tag numbers are counted from 1, and 6 is still accepted. Both 0 and 7 give -1 even for a
    // known name, whereas a stored tag of 0, as KO9 has at 6, is a real value.
    EXPECT_EQ(GetKinematicsTag("KO9", 7), -1);
    EXPECT_EQ(GetKinematicsTag("KO9", 0), -1);
}

TEST_F(Catalogue, KinematicsDimensionsAsStored) {
    struct Case {
        const char* name;
        float upperArm, toolLength, shoulderHeight, envelopeOuter, baseMin, baseMax;
    };
    // Rows do not share one scale: the upper arm is 300000 for KO1 but 0.16 for KOXY, so lengths
    // from different rows cannot be compared directly. The base limits need not be symmetric
    // either. KO4 runs from -174 to 132, so one limit cannot be had by negating the other.
    const Case cases[] = {
        {"KO1", 300000, 233500, 358500, 0.5f, -150, 150},   {"1000VDR", 300000, 233500, 358500, 0.5f, -150, 150},
        {"KO4", 221000, 145000, 349000, 0.512f, -174, 132}, {"KOXY", 0.16f, 0, 0, 0.5f, -150, 150},
        {"GENTRY", 0.125f, 0, 0, 0.5f, -150, 150},          {"USERROB3", 0, 0, 0, 0, -180, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KinematicsEntry* row = FindKinematicsRow(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->UpperArm, c.upperArm);
        EXPECT_FLOAT_EQ(row->ToolLength, c.toolLength);
        EXPECT_FLOAT_EQ(row->ShoulderHeight, c.shoulderHeight);
        EXPECT_FLOAT_EQ(row->EnvelopeOuter, c.envelopeOuter);
        EXPECT_FLOAT_EQ(row->BaseMin, c.baseMin);
        EXPECT_FLOAT_EQ(row->BaseMax, c.baseMax);
    }
    // Height offsets carry a sign: GENTRY's is below zero while KO9's is above it.
    EXPECT_FLOAT_EQ(FindKinematicsRow("GENTRY")->ToolHeightOffset, -0.018f);
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO9")->BaseHeightOffset, 0.096985f);
}

}  // namespace
}  // namespace ko3d::test
