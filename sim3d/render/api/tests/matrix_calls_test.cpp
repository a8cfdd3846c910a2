// Matrix calls: row vectors, rotation signs, the three combine orders,
// cosine and sign, inversion and the element and vector calls.
#include <cmath>

#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

const float kCos30 = std::cos(30.0f * 3.14159265f / 180.0f);
const float kSin30 = std::sin(30.0f * 3.14159265f / 180.0f);

using MatrixCalls = ApiFixture;

TEST_F(MatrixCalls, RotationIsForRowVectorsWithRightHandedSigns) {
    const RwMatrix m = RwCreateMatrix();
    ASSERT_NE(m, 0u);
    ASSERT_EQ(RwRotateMatrix(m, 0, 1, 0, 30, rwREPLACE), 1);
    EXPECT_NEAR(RwGetMatrixElement(m, 0, 0), kCos30, kNear);
    EXPECT_NEAR(RwGetMatrixElement(m, 0, 2), -kSin30, kNear);
    EXPECT_NEAR(RwGetMatrixElement(m, 2, 0), kSin30, kNear);

    struct Case {
        RwV3d axis;
        RwV3d point, expected;  // after +90 degrees
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RwRotateMatrix(m, c.axis.x, c.axis.y, c.axis.z, 90, rwREPLACE), 1);
        expectNear(pointThrough(m, c.point), c.expected);
    }
}

TEST_F(MatrixCalls, CombineReplacesPrecedesOrFollows) {
    // Start from a move by +1 in x, then turn +90 about y in each mode.
    struct Case {
        int combine;
        RwV3d expected;  // where (0, 0, 1) lands
    } cases[] = {
        {rwREPLACE, {1, 0, 0}},      // the turn alone
        {rwPRECONCAT, {2, 0, 0}},    // turn in the own frame, then the move
        {rwPOSTCONCAT, {1, 0, -1}},  // the move, then the turn in the parent's frame
    };
    const RwMatrix m = RwCreateMatrix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combine);
        ASSERT_EQ(RwTranslateMatrix(m, 1, 0, 0, rwREPLACE), 1);
        ASSERT_EQ(RwRotateMatrix(m, 0, 1, 0, 90, c.combine), 1);
        expectNear(pointThrough(m, {0, 0, 1}), c.expected);
    }
    // Scale takes the same orders: after the move, the move is scaled too.
    ASSERT_EQ(RwTranslateMatrix(m, 1, 0, 0, rwREPLACE), 1);
    ASSERT_EQ(RwScaleMatrix(m, 2, 2, 2, rwPOSTCONCAT), 1);
    expectNear(pointThrough(m, {0, 0, 1}), {2, 0, 2});
    ASSERT_EQ(RwTranslateMatrix(m, 1, 0, 0, rwREPLACE), 1);
    ASSERT_EQ(RwScaleMatrix(m, 2, 2, 2, rwPRECONCAT), 1);
    expectNear(pointThrough(m, {0, 0, 1}), {1, 0, 2});

    for (int bad : {0, 4, -1}) expectFailure(RwTranslateMatrix(m, 1, 0, 0, bad), rwBADARG);
}

TEST_F(MatrixCalls, CosineAndSignTurnZToTheSignedSide) {
    struct Case {
        float cosine;
        int sign;
        RwV3d expected;
    } cases[] = {
        {0.6f, 1, {0.8f, 0, 0.6f}},
        {0.6f, -1, {-0.8f, 0, 0.6f}},
        {-1.0f, 1, {0, 0, -1}},
        {1.0000001f, -1, {0, 0, 1}},  // rounding beyond 1 is still no turn, not NaN
    };
    const RwMatrix m = RwCreateMatrix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cosine);
        ASSERT_EQ(RwRotateMatrixCos(m, 0, 1, 0, c.cosine, c.sign, rwREPLACE), 1);
        expectNear(pointThrough(m, {0, 0, 1}), c.expected);
    }
    expectFailure(RwRotateMatrixCos(m, 0, 0, 0, 0.5f, 1, rwREPLACE), rwBADARG);
    expectFailure(RwRotateMatrix(m, 0, 1, 0, NAN, rwREPLACE), rwBADARG);
}

TEST_F(MatrixCalls, InvertUndoesAndRefusesSingular) {
    const RwMatrix m = RwCreateMatrix(), inverse = RwCreateMatrix();
    RwRotateMatrix(m, 1, 1, 0, 37, rwREPLACE);
    RwScaleMatrix(m, 2, 3, 4, rwPOSTCONCAT);
    RwTranslateMatrix(m, 5, -6, 7, rwPOSTCONCAT);
    ASSERT_EQ(RwInvertMatrix(m, inverse), 1);
    const RwV3d p{0.3f, -1.2f, 2.5f};
    expectNear(pointThrough(inverse, pointThrough(m, p)), p);

    RwSetMatrixElement(inverse, 3, 0, 42);
    RwScaleMatrix(m, 1, 0, 1, rwREPLACE);
    expectFailure(RwInvertMatrix(m, inverse), rwBADARG);
    EXPECT_EQ(RwGetMatrixElement(inverse, 3, 0), 42);  // left as it was
}

TEST_F(MatrixCalls, ElementsVectorsAndScratch) {
    const RwMatrix m = RwCreateMatrix();
    ASSERT_EQ(RwSetMatrixElement(m, 3, 1, 2.5f), 1);
    EXPECT_EQ(RwGetMatrixElement(m, 3, 1), 2.5f);
    expectFailure(RwSetMatrixElement(m, 4, 0, 1), rwBADARG);
    expectFailure(RwSetMatrixElement(m, 0, -1, 1), rwBADARG);
    EXPECT_EQ(RwGetMatrixElement(m, 0, 4), 0.0f);
    Library::get().lastError = rwNOERROR;

    // A vector ignores the translation, a point does not.
    const RwV3d v{1, 0, 0};
    RwV3d out;
    ASSERT_EQ(RwTransformVector(&v, m, &out), 1);
    expectNear(out, {1, 0, 0});
    expectNear(pointThrough(m, v), {1, 2.5f, 0});
    const RwV3d a{3, 2, 1}, b{1, 1, 1};
    ASSERT_EQ(RwSubtractVector(&a, &b, &out), 1);
    expectNear(out, {2, 1, 0});

    ASSERT_EQ(RwCopyMatrix(m, RwScratchMatrix()), 1);
    EXPECT_EQ(RwGetMatrixElement(RwScratchMatrix(), 3, 1), 2.5f);
    expectFailure(RwDestroyMatrix(RwScratchMatrix()), rwBADARG);  // shared by everyone
    ASSERT_EQ(RwIdentityMatrix(m), 1);
    EXPECT_EQ(RwGetMatrixElement(m, 3, 1), 0.0f);
}

TEST_F(MatrixCalls, DestroyedAndWrongKindHandlesFail) {
    const RwMatrix m = RwCreateMatrix();
    ASSERT_EQ(RwDestroyMatrix(m), 1);
    expectFailure(RwRotateMatrix(m, 0, 1, 0, 10, rwREPLACE), rwBADHANDLE);
    expectFailure(RwDestroyMatrix(m), rwBADHANDLE);
    const RwClump clump = makeClump();
    expectFailure(RwIdentityMatrix(clump), rwBADHANDLE);
    expectFailure(RwIdentityMatrix(0), rwBADHANDLE);
}

}  // namespace
}  // namespace rwl::api_test
