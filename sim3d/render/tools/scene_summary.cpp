/*
 * Writes a clump hierarchy as indented text, each parent before its children. One TreeCounts is
 * passed by reference down the recursion, so the totals line covers just what was printed above
 * it.
 */
#include "sim3d/render/tools/scene_summary.h"

#include <string>

namespace scenetool {

namespace {
void printClump(std::ostream& out, RwClump clump, int depth, TreeCounts& counts) {
    const int vertices = RwGetClumpNumVertices(clump);
    const int polygons = RwGetClumpNumPolygons(clump);
    ++counts.clumps;
    counts.vertices += vertices;
    counts.polygons += polygons;
    // Two spaces a level: a grandchild, at depth 2, is indented by four.
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << "clump tag " << RwGetClumpTag(clump) << ": " << vertices
        << " vertices, " << polygons << " polygons";
    // A hidden clump is marked but still counted, and its children are still listed.
    if (RwGetClumpState(clump) == rwOFF) out << " (hidden)";
    out << '\n';
    const int children = RwGetClumpNumChildren(clump);
    for (int i = 0; i < children; ++i) printClump(out, RwGetClumpChild(clump, i), depth + 1, counts);
}
}  // namespace

TreeCounts printTree(std::ostream& out, RwClump root) {
    TreeCounts counts;
    printClump(out, root, 0, counts);
    out << "total: " << counts.clumps << " clumps, " << counts.vertices << " vertices, " << counts.polygons
        << " polygons\n";
    return counts;
}

}  // namespace scenetool
