// Where clumps stand: local-to-world through joints, origins, transforms in
// each combine mode; and a clump's own vertices and bounding box.
#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

using ClumpGeometry = ApiFixture;

// root moved +1 x; mid's joint turned +90 about y; leaf moved +1 z with a
// joint moving +1 y.
struct ThreeLevels {
    RwClump root, mid, leaf;
};

ThreeLevels makeThreeLevels() {
    ThreeLevels t{ApiFixture::makeClumpOf(1), ApiFixture::makeClumpOf(2), ApiFixture::makeClumpOf(3)};
    RwAddChildToClump(t.root, t.mid);
    RwAddChildToClump(t.mid, t.leaf);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 1, 0, 0, rwREPLACE);
    RwTransformClump(t.root, m, rwREPLACE);
    RwRotateMatrix(m, 0, 1, 0, 90, rwREPLACE);
    RwTransformClumpJoint(t.mid, m, rwREPLACE);
    RwTranslateMatrix(m, 0, 0, 1, rwREPLACE);
    RwTransformClump(t.leaf, m, rwREPLACE);
    RwTranslateMatrix(m, 0, 1, 0, rwREPLACE);
    RwTransformClumpJoint(t.leaf, m, rwREPLACE);
    return t;
}

RwV3d originOf(RwClump clump) {
    RwV3d out;
    EXPECT_EQ(RwGetClumpOrigin(clump, &out), 1);
    return out;
}

TEST_F(ClumpGeometry, LocalToWorldIsOwnThenJointThenParents) {
    const ThreeLevels t = makeThreeLevels();
    // leaf: (0,0,1) + (0,1,0) = (0,1,1); turned by mid: (1,1,0); moved by root: (2,1,0).
    expectNear(originOf(t.leaf), {2, 1, 0});
    expectNear(originOf(t.mid), {1, 0, 0});
    const RwMatrix ltm = RwCreateMatrix();
    ASSERT_EQ(RwGetClumpLTM(t.leaf, ltm), 1);
    expectNear(pointThrough(ltm, {0, 0, 1}), {3, 1, 0});  // leaf's +z is world +x
    const RwV3d from{2, 1, 3};
    EXPECT_NEAR(RwClumpDistance(t.leaf, &from), 3.0f, kNear);

    ASSERT_EQ(RwGetClumpJointMatrix(t.mid, ltm), 1);
    EXPECT_NEAR(RwGetMatrixElement(ltm, 0, 2), -1.0f, kNear);
    ASSERT_EQ(RwGetClumpMatrix(t.leaf, ltm), 1);
    EXPECT_EQ(RwGetMatrixElement(ltm, 3, 2), 1.0f);
}

TEST_F(ClumpGeometry, TransformCombinesInTheClumpsOrParentsFrame) {
    const ThreeLevels t = makeThreeLevels();
    const RwMatrix turn = RwCreateMatrix();
    RwRotateMatrix(turn, 0, 1, 0, 90, rwREPLACE);
    // Before its own move (own frame): the leaf's origin is not moved by a turn.
    ASSERT_EQ(RwTransformClump(t.leaf, turn, rwPRECONCAT), 1);
    expectNear(originOf(t.leaf), {2, 1, 0});
    // After it (the joint's frame): the move (0,0,1) turns to (1,0,0).
    ASSERT_EQ(RwTransformClump(t.leaf, turn, rwREPLACE), 1);
    const RwMatrix move = RwCreateMatrix();
    RwTranslateMatrix(move, 0, 0, 1, rwREPLACE);
    ASSERT_EQ(RwTransformClump(t.leaf, move, rwPRECONCAT), 1);
    // own = move then turn: (0,0,1) -> (1,0,0); + joint (0,1,0); mid turn: (0,1,-1); root: (1,1,-1).
    expectNear(originOf(t.leaf), {1, 1, -1});
    ASSERT_EQ(RwTransformClump(t.leaf, move, rwPOSTCONCAT), 1);
    expectNear(originOf(t.leaf), {2, 1, -1});
    expectFailure(RwTransformClumpJoint(t.leaf, move, 5), rwBADARG);
}

TEST_F(ClumpGeometry, VerticesAndBoxAreTheClumpsOwn) {
    const RwClump parent = makeClump(), child = makeClump();
    addVertex(parent, -1, 0, 2);
    addVertex(parent, 3, -2, 1);
    addVertex(child, 50, 50, 50);
    RwAddChildToClump(parent, child);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 10, 10, 10, rwREPLACE);
    RwTransformClump(parent, m, rwREPLACE);  // the box stays in the own frame

    RwV3d lo, hi;
    ASSERT_EQ(RwGetClumpBBox(parent, &lo, &hi), 1);
    expectNear(lo, {-1, -2, 1});
    expectNear(hi, {3, 0, 2});
    expectFailure(RwGetClumpBBox(makeClump(), &lo, &hi), rwBADSTATE);

    EXPECT_EQ(RwGetClumpNumVertices(parent), 2);
    RwV3d v;
    ASSERT_EQ(RwGetClumpVertex(parent, 1, &v), 1);
    expectNear(v, {-1, 0, 2});
    expectFailure(RwGetClumpVertex(parent, 0, &v), rwBADARG);
    expectFailure(RwGetClumpVertex(parent, 3, &v), rwBADARG);

    // A finished clump takes more vertices, numbered on; each change marks it.
    const auto revision = object(parent).revision;
    EXPECT_EQ(RwAddVertexToClump(parent, 0, 5, 0), 3);
    EXPECT_GT(object(parent).revision, revision);
    const RwV3d moved{4, 4, 4};
    const auto added = object(parent).revision;
    ASSERT_EQ(RwSetClumpVertex(parent, 3, &moved), 1);
    EXPECT_GT(object(parent).revision, added);
    ASSERT_EQ(RwGetClumpBBox(parent, &lo, &hi), 1);
    expectNear(hi, {4, 4, 4});
    expectFailure(RwSetClumpVertex(parent, 4, &moved), rwBADARG);
}

}  // namespace
}  // namespace rwl::api_test
