/*
 * Prints the camera's placement and what lies under one pixel as plain text lines. printPick asks
 * the scene for a pick record and turns the record's handles into tags and numbers a reader can
 * look up.
 */
#include "sim3d/render/tools/pick_report.h"

namespace scenetool {

namespace {
std::ostream& operator<<(std::ostream& out, const RwV3d& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Searches for the handle among the clump's polygons, counted from 0; -1 means that the clump does
// not hold it.
int polygonIndex(RwClump clump, RwPolygon polygon) {
    const int count = RwGetClumpNumPolygons(clump);
    for (int i = 0; i < count; ++i)
        if (RwGetClumpPolygon(clump, i) == polygon) return i;
    return -1;
}
}  // namespace

bool printPick(std::ostream& out, RwScene scene, RwCamera camera, int x, int y) {
    RwV3d position, at;
    int vx, vy, width, height;
    RwGetCameraPosition(camera, &position);
    RwGetCameraLookAt(camera, &at);
    RwGetCameraViewport(camera, &vx, &vy, &width, &height);
    out << "camera at " << position << " looking along " << at << ", " << width << " x " << height << "\n";
    RwPickRecord record;
    // False means that the pick itself failed, and the camera line is already out by then. A pick
    // that hits nothing is a success and returns true.
    if (!RwPickScene(scene, x, y, camera, &record)) return false;
    out << "pick at " << x << ", " << y << ": ";
    if (record.kind != 1) {
        out << "nothing hit\n";
        return true;
    }
    out << "kind 1\n";
    out << "clump tag " << RwGetClumpTag(record.clump) << "\n";
    out << "polygon " << polygonIndex(record.clump, record.polygon) << " (from 0), tag "
        << RwGetPolygonTag(record.polygon) << "\n";
    out << "nearest vertex " << record.vertex << "\n";
    out << "point " << record.point << "\n";
    out << "distance " << record.distance << "\n";
    return true;
}

}  // namespace scenetool
