// Clump trees: attaching and detaching, walking, finding by tag, states,
// destroying with parts, and handles that are stale or of another kind.
#include <vector>

#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

using ClumpTree = ApiFixture;

// root(1) -> a(2) -> a1(5), a2(6); root -> b(5)
struct TaggedTree {
    RwClump root, a, a1, a2, b;
};

TaggedTree makeTaggedTree() {
    TaggedTree t{ApiFixture::makeClumpOf(1), ApiFixture::makeClumpOf(2), ApiFixture::makeClumpOf(5),
                 ApiFixture::makeClumpOf(6), ApiFixture::makeClumpOf(5)};
    EXPECT_EQ(RwAddChildToClump(t.root, t.a), 1);
    EXPECT_EQ(RwAddChildToClump(t.a, t.a1), 1);
    EXPECT_EQ(RwAddChildToClump(t.a, t.a2), 1);
    EXPECT_EQ(RwAddChildToClump(t.root, t.b), 1);
    return t;
}

int recordClump(RwClump clump, void* data) {
    static_cast<std::vector<RwClump>*>(data)->push_back(clump);
    return 1;
}

TEST_F(ClumpTree, ParentRootAndChildren) {
    const TaggedTree t = makeTaggedTree();
    EXPECT_EQ(RwGetClumpParent(t.a1), t.a);
    EXPECT_EQ(RwGetClumpParent(t.root), 0u);
    EXPECT_EQ(RwGetClumpRoot(t.a2), t.root);
    EXPECT_EQ(RwGetClumpRoot(t.root), t.root);
    EXPECT_EQ(RwGetClumpNumChildren(t.root), 2);
    EXPECT_EQ(RwGetClumpChild(t.root, 1), t.b);
    expectFailure(static_cast<int>(RwGetClumpChild(t.root, 2)), rwBADARG);

    // Moving a part to another parent takes it from the first.
    ASSERT_EQ(RwAddChildToClump(t.b, t.a2), 1);
    EXPECT_EQ(RwGetClumpNumChildren(t.a), 1);
    EXPECT_EQ(RwGetClumpParent(t.a2), t.b);
    ASSERT_EQ(RwRemoveChildFromClump(t.a2), 1);
    EXPECT_EQ(RwGetClumpParent(t.a2), 0u);
    EXPECT_EQ(RwGetClumpNumChildren(t.b), 0);

    // No loops: a clump cannot go under itself or its own part.
    expectFailure(RwAddChildToClump(t.a1, t.root), rwBADARG);
    expectFailure(RwAddChildToClump(t.a, t.a), rwBADARG);
    EXPECT_EQ(RwGetClumpParent(t.root), 0u);
}

TEST_F(ClumpTree, FindByTagIsTheClumpThenItsPartsDepthFirst) {
    const TaggedTree t = makeTaggedTree();
    EXPECT_EQ(RwFindTaggedClump(t.root, 1), t.root);
    EXPECT_EQ(RwFindTaggedClump(t.root, 5), t.a1);  // a's subtree before b
    EXPECT_EQ(RwFindTaggedClump(t.root, 6), t.a2);
    EXPECT_EQ(RwFindTaggedClump(t.b, 5), t.b);
    EXPECT_EQ(RwFindTaggedClump(t.a, 1), 0u);  // never upwards
    EXPECT_EQ(RwFindTaggedClump(t.root, 99), 0u);
}

TEST_F(ClumpTree, HierarchyWalkOrderStopAndDestroyedParts) {
    const TaggedTree t = makeTaggedTree();
    std::vector<RwClump> seen;
    ASSERT_EQ(RwForAllClumpsInHierarchy(t.root, recordClump, &seen), 1);
    EXPECT_EQ(seen, (std::vector<RwClump>{t.root, t.a, t.a1, t.a2, t.b}));

    seen.clear();
    auto stopAtA1 = [](RwClump clump, void* data) {
        static_cast<std::vector<RwClump>*>(data)->push_back(clump);
        return RwGetClumpTag(clump) == 5 ? 0 : 1;
    };
    RwForAllClumpsInHierarchy(t.root, stopAtA1, &seen);
    EXPECT_EQ(seen.back(), t.a1);
    EXPECT_EQ(seen.size(), 3u);

    // A callback that destroys a part: what is gone is skipped, nothing breaks.
    seen.clear();
    struct Walk {
        RwClump victim;
        std::vector<RwClump> seen;
    } walk{t.a, {}};
    auto destroyVictim = [](RwClump clump, void* data) {
        auto* w = static_cast<Walk*>(data);
        w->seen.push_back(clump);
        if (RwGetClumpTag(clump) == 1) RwDestroyClump(w->victim);
        return 1;
    };
    ASSERT_EQ(RwForAllClumpsInHierarchy(t.root, destroyVictim, &walk), 1);
    EXPECT_EQ(walk.seen, (std::vector<RwClump>{t.root, t.b}));
}

TEST_F(ClumpTree, StatesTagsAndUserData) {
    const TaggedTree t = makeTaggedTree();
    ASSERT_EQ(RwSetClumpState(t.a, rwOFF), 1);
    EXPECT_EQ(RwGetClumpState(t.a1), rwON);
    EXPECT_FALSE(object(t.a1).visible());  // a hidden parent hides its parts
    EXPECT_TRUE(object(t.b).visible());

    ASSERT_EQ(RwSetHierarchyState(t.root, rwOFF), 1);
    for (RwClump c : {t.root, t.a, t.a1, t.a2, t.b}) EXPECT_EQ(RwGetClumpState(c), rwOFF);
    ASSERT_EQ(RwSetHierarchyState(t.root, rwON), 1);
    EXPECT_TRUE(object(t.a2).visible());
    expectFailure(RwSetClumpState(t.a, 0), rwBADARG);
    expectFailure(RwSetHierarchyState(t.a, 3), rwBADARG);

    int record = 0;
    ASSERT_EQ(RwSetClumpData(t.b, &record), 1);
    EXPECT_EQ(RwGetClumpData(t.b), &record);
    ASSERT_EQ(RwSetClumpTag(t.b, 400), 1);
    EXPECT_EQ(RwFindTaggedClump(t.root, 400), t.b);
}

TEST_F(ClumpTree, DestroyTakesThePartsAndLeavesStaleHandles) {
    const TaggedTree t = makeTaggedTree();
    ASSERT_EQ(RwDestroyClump(t.a), 1);
    EXPECT_EQ(RwGetClumpNumChildren(t.root), 1);
    EXPECT_EQ(RwGetClumpChild(t.root, 0), t.b);

    // Every call on a destroyed clump or part fails cleanly.
    RwV3d v;
    const RwMatrix m = RwCreateMatrix();
    for (RwClump stale : {t.a, t.a1, t.a2}) {
        SCOPED_TRACE(stale);
        expectFailure(RwDestroyClump(stale), rwBADHANDLE);
        expectFailure(RwSetClumpTag(stale, 3), rwBADHANDLE);
        expectFailure(RwAddChildToClump(t.root, stale), rwBADHANDLE);
        expectFailure(RwAddChildToClump(stale, t.b), rwBADHANDLE);
        expectFailure(RwGetClumpOrigin(stale, &v), rwBADHANDLE);
        expectFailure(RwTransformClump(stale, m, rwREPLACE), rwBADHANDLE);
        expectFailure(static_cast<int>(RwGetClumpRoot(stale)), rwBADHANDLE);
    }
    // Handles of another kind are not clumps, and a clump is not a matrix.
    expectFailure(RwSetClumpTag(m, 3), rwBADHANDLE);
    expectFailure(RwTransformClump(t.root, t.b, rwREPLACE), rwBADHANDLE);
    expectFailure(RwDestroyClump(0), rwBADHANDLE);
}

}  // namespace
}  // namespace rwl::api_test
