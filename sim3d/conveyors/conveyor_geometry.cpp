/*
 * Builds a conveyor's model as one clump and measures its path. BuildConveyer opens the clump and
 * lay_path moves the current transform (CTM) from piece to piece; a tagged triangle left where it
 * stops lets path_closes compare that point with the origin. Station blocks, then station children
 * with their records, go in by the conveyor's own frame. A path that does not close is torn down
 * again, records first. The steps depend on the children and the transform left by earlier ones,
 * so their order matters.
 */
#include "sim3d/conveyors/conveyor_geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using platform::get_private_profile_int;

constexpr float kDeckHeight = 0.03f;

// Adds a quad facing `up` (its normal's side), whatever order the corners come in.
void quad_facing(const RwV3d (&p)[4], const RwV3d& up) {
    int n[4];
    for (int i = 0; i < 4; ++i) n[i] = RwVertex(p[i].x, p[i].y, p[i].z);
    const RwV3d a{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const RwV3d b{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    // The cross product of two edges tells which side the corner order faces. Corners (0,0,0),
    // (0,0,1), (1,0,1) give (0,1,0), so with `up` = (0,1,0) the order stays; a negative dot
    // product reverses it.
    const RwV3d normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    if (normal.x * up.x + normal.y * up.y + normal.z * up.z >= 0)
        RwQuad(n[0], n[1], n[2], n[3]);
    else
        RwQuad(n[3], n[2], n[1], n[0]);
}

// Angles run from +x towards -z, so 90 degrees lies at z = -rho; `shift` moves the turn centre
// sideways from the piece's origin.
RwV3d arc_point(float rho, float degrees, float height, float shift) {
    const float a = degrees * kDegToRad;
    return {rho * std::cos(a) + shift, height, -rho * std::sin(a)};
}

// A ring band about the piece's turn centre (radius `piece` away) between
// two radii at one height, or a wall at one radius between two heights;
// walls are seen from both sides.
void curve_band(float piece, float r, float w, bool right, float h0, float h1, bool wall) {
    // Both turns start at the piece's origin and lead towards -z. A left turn has its centre at x
    // = -piece and sweeps 0 to 90 degrees; a right turn has it at +piece and sweeps 90 to 180,
    // with the origin at 180. For piece 0.3 the far ends are (-0.3, -0.3) and (0.3, -0.3) in x and
    // z.
    const float start = right ? 90.0f : 0.0f, shift = right ? piece : -piece;
    for (int i = 0; i < 6; ++i) {
        const float a0 = start + 15.0f * i, a1 = a0 + 15.0f;
        if (!wall) {
            const RwV3d q[4] = {arc_point(r - w, a0, h0, shift), arc_point(r + w, a0, h0, shift),
                                arc_point(r + w, a1, h0, shift), arc_point(r - w, a1, h0, shift)};
            quad_facing(q, RwV3d{0, 1, 0});
            continue;
        }
        const RwV3d q[4] = {arc_point(r, a0, h0, shift), arc_point(r, a1, h0, shift), arc_point(r, a1, h1, shift),
                            arc_point(r, a0, h1, shift)};
        const float mid = (a0 + a1) / 2 * kDegToRad;
        quad_facing(q, RwV3d{std::cos(mid), 0, -std::sin(mid)});
        quad_facing(q, RwV3d{-std::cos(mid), 0, std::sin(mid)});
    }
}

void build_curve(float radius, float width, bool right) {
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.4f, 0.4f, 0.4f);
    curve_band(radius, radius, width / 2, right, kDeckHeight, kDeckHeight, false);
    curve_band(radius, radius - width / 2, 0, right, -kDeckHeight, kDeckHeight, true);
    curve_band(radius, radius + width / 2, 0, right, -kDeckHeight, kDeckHeight, true);
    RwSetColor(0.8f, 0.8f, 0.6f);
    // The strip's height equals the top of the 0.07 block in build_straight, and keeps it clear of
    // the deck at 0.03.
    curve_band(radius, radius, 0.02f, right, 0.035f, 0.035f, false);
    RwClumpEnd();
}

void build_straight(float width, float length) {
    RwClumpBegin();
    // Stretches a block of depth 1 to the wanted length. lay_path goes on moving in plain metres
    // afterwards, so it relies on the scale ending with this clump.
    RwScaleCTM(1, 1, length);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.4f, 0.4f, 0.4f);
    RwBlock(width, 0.06f, 1);
    RwSetColor(0.8f, 0.8f, 0.6f);
    RwBlock(0.04f, 0.07f, 1);
    RwClumpEnd();
}

void build_station_block() {
    RwClumpBegin();
    RwSetSurface(0.2f, 0.2f, 0.3f);
    RwSetColor(1, 1, 1);
    RwBlock(0.18f, 0.084f, 0.18f);
    RwClumpEnd();
}

void texture_station_blocks(RwClump conveyor, int firstChild) {
    const RwTexture texture = RwReadTexture("station.bmp");
    if (!texture) return;
    for (int i = firstChild; i < RwGetClumpNumChildren(conveyor); ++i) {
        const RwPolygon polygon = RwGetClumpPolygon(RwGetClumpChild(conveyor, i), 2);
        if (polygon) RwSetPolygonTexture(polygon, texture);
    }
}

void build_leg(float tableHeight) {
    RwClumpBegin();
    // Puts the leg's top at the deck's underside and its foot on the floor. With a table height of
    // 0.8 the centre is at -0.43 and the leg spans -0.03 to -0.83, while the conveyor itself is
    // placed at 0.83.
    RwTranslateCTM(0, -(tableHeight + 0.06f) / 2, 0);
    RwSetColor(0.4f, 0.4f, 0.4f);
    RwBlock(0.05f, tableHeight, 0.05f);
    RwClumpEnd();
}

struct PathCount {
    int left = 0, right = 0;
};

std::string number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

// Leaves the CTM at the end of the path, where mark_path_end needs it. The record's parts must
// hold numParts items.
PathCount lay_path(const ConveyerRecord& record, float tableHeight) {
    PathCount count;
    int d = record.startDirection;
    const float r = record.radius;
    for (int i = 0; i < record.numParts; ++i) {
        const ConveyerPartItem& item = record.parts[i];
        if (item.kind == 4 || item.kind == 5) {
            // Blocks are centred on their origin, so the path advances half the length, draws, and
            // advances the other half.
            RwTranslateCTM(0, 0, -item.length / 2);
            build_straight(record.width, item.length);
            if (record.noLegs == 0) build_leg(tableHeight);
            RwTranslateCTM(0, 0, -item.length / 2);
            continue;
        }
        if (item.kind < 0 || item.kind > 3) continue;
        const TurnKind turn = ConveyorTurn(d, item.kind);
        if (turn == TurnKind::error) {
            ShowSimMessage(4, "Conveyer error: Item no. %d is wrong.\nDirection=%d, PartItem=%d, DirTable=%d ",
                           {std::to_string(i), std::to_string(d), std::to_string(item.kind), std::to_string(0)});
            // A wrong turn adds no piece and changes neither place nor direction; the path runs on
            // and the closure test decides.
            continue;
        }
        const bool right = turn == TurnKind::right;
        build_curve(r, record.width, right);
        // Goes to the turn's far end and turns the frame so that -z is the way ahead again. The
        // direction follows: right from 3 gives 0, left from 0 gives 3. Adding 3 instead of taking
        // 1 keeps the remainder from going negative.
        RwTranslateCTM(right ? r : -r, 0, -r);
        RwRotateCTM(0, 1, 0, right ? 270.0f : 90.0f);
        d = right ? (d + 1) % 4 : (d + 3) % 4;
        ++(right ? count.right : count.left);
    }
    return count;
}

void mark_path_end() {
    RwSetColor(1, 0, 0);
    // The first vertex is the path's end point itself, and path_closes reads just that one. This
    // must run before place_station_blocks resets the CTM.
    const int a = RwVertex(0, 0, 0), b = RwVertex(0.02f, 0, 0.02f), c = RwVertex(-0.02f, 0, 0.02f);
    RwTagNextPolygons(kConveyorEndTag);
    RwTriangle(a, b, c);
    RwTagNextPolygons(0);
}

void place_station_blocks(const ConveyerRecord& record) {
    for (int i = 0; i < record.numControlPoints; ++i) {
        const ConveyerControlPoint& p = record.controlPoints[i];
        if (p.station == 0) continue;
        // Control points are given in the conveyor's frame, so each block starts from the
        // identity, not from where the path ended.
        RwIdentityCTM();
        RwTranslateCTM(p.x, 0, p.z);
        RwRotateCTM(0, 1, 0, 180.0f - ControlPointHeading(record, i));
        build_station_block();
    }
}

// Gives each station a child clump of one vertex, tagged with the station number and carrying its
// own record: station 3 of "Belt" is named "Belt#3". FreeStationRecords has to free these records.
void add_station_children(RwClump conveyor, const ConveyerRecord& record) {
    const std::string name(record.name, strnlen(record.name, sizeof record.name));
    for (int i = 0; i < record.numControlPoints; ++i) {
        const ConveyerControlPoint& p = record.controlPoints[i];
        if (p.station == 0) continue;
        RwClumpBegin();
        RwVertex(p.x, 0, p.z);
        RwSetTag(p.station);
        const RwClump child = RwClumpEnd();
        if (!child) continue;
        koObjectData station;
        std::snprintf(station.name, sizeof station.name, "%s#%d", name.c_str(), p.station);
        std::snprintf(station.type, sizeof station.type, "STATION");
        station.intId = p.station;
        station.showText = 1;
        AttachObjectRecord(child, station);
        RwAddChildToClump(conveyor, child);
    }
}

// The path starts at the origin, so the end vertex itself is the gap. A missing marker or an
// unreadable vertex counts as not closed, without a message.
bool path_closes(RwClump conveyor) {
    const RwPolygon end = RwFindTaggedPolygon(conveyor, kConveyorEndTag);
    int first = 0;
    RwV3d v;
    if (!end || RwGetPolygonVertices(end, &first, 1) < 1 || !RwGetClumpVertex(conveyor, first, &v)) return false;
    if (std::fabs(v.x) <= kClosureTolerance && std::fabs(v.y) <= kClosureTolerance &&
        std::fabs(v.z) <= kClosureTolerance)
        return true;
    ShowSimMessage(4, "Conveyer not closed !\nEnd vertex is %.5f, %.5f, %.5f", {number(v.x), number(v.y), number(v.z)});
    return false;
}

}  // namespace

TurnKind ConveyorTurn(int direction, int kind) {
    using T = TurnKind;
    // Rows are directions, columns part kinds. Each kind fits two directions, as a right turn in
    // one and a left turn in the other: kind 0 is right at 0 and left at 3. From direction 0 the
    // kinds 0, 3, 2, 1 make four right turns and come back to 0.
    static constexpr T table[4][4] = {
        {T::right, T::error, T::error, T::left},
        {T::error, T::error, T::left, T::right},
        {T::error, T::left, T::right, T::error},
        {T::left, T::right, T::error, T::error},
    };
    if (direction < 0 || direction > 3 || kind < 0 || kind > 3) return T::error;
    return table[direction][kind];
}

RwClump BuildConveyer(SimWindowContext& context, const ConveyerRecord& record, float x, float z) {
    const float tableHeight = HeightOfLevel(1);
    RwClumpBegin();
    // Each step of direction is -90 degrees, the same as the 270 of a right turn, which is why
    // lay_path adds 1 to the direction there.
    RwRotateCTM(0, 1, 0, -(record.startDirection + 1) * 90.0f);
    const PathCount count = lay_path(record, tableHeight);
    mark_path_end();
    place_station_blocks(record);
    RwIdentityCTM();
    const RwClump conveyor = RwClumpEnd();
    if (!conveyor) return 0;
    // The station blocks are the children after the path's pieces.
    int pieces = RwGetClumpNumChildren(conveyor);
    for (int i = 0; i < record.numControlPoints; ++i) pieces -= record.controlPoints[i].station != 0 ? 1 : 0;
    // Counting and texturing come before add_station_children, which adds more children to the
    // same clump.
    texture_station_blocks(conveyor, pieces);
    const bool inverse = get_private_profile_int("Conveyers", "Inverse", 0, context.sceneFile) != 0;
    // Four right turns and no left give 1, or 0 with Inverse set; equal counts give 0 either way.
    SetConveyerSense(inverse ? (count.right < count.left ? 1 : 0) : (count.left < count.right ? 1 : 0));
    add_station_children(conveyor, record);
    if (!path_closes(conveyor)) {
        // The records are reached through the children, so they go while the clump still exists.
        FreeStationRecords(conveyor);
        RwDestroyClump(conveyor);
        return 0;
    }
    const RwMatrix place = RwScratchMatrix();
    RwIdentityMatrix(place);
    // Raising by half the deck's thickness rests its underside on the table.
    RwTranslateMatrix(place, x, tableHeight + kDeckHeight, z, rwREPLACE);
    RwTransformClump(conveyor, place, rwREPLACE);
    return conveyor;
}

float ConveyerPathLength(const ConveyerRecord& record) {
    const float r = record.radius;
    const float c = std::cos(15.0f * kDegToRad), s = std::sin(15.0f * kDegToRad);
    const float quarter = 6.0f * std::sqrt((r - r * c) * (r - r * c) + (r - r * s) * (r - r * s));
    float length = 0;
    // A null parts list gives length 0, and kinds outside 0..5 add nothing, as in lay_path.
    for (int i = 0; i < record.numParts && record.parts; ++i) {
        const int kind = record.parts[i].kind;
        if (kind == 4 || kind == 5) length += record.parts[i].length;
        if (kind >= 0 && kind <= 3) length += quarter;
    }
    return length;
}

float ControlPointHeading(const ConveyerRecord& record, int i) {
    if (i + 1 >= record.numControlPoints) return 0;
    const ConveyerControlPoint& a = record.controlPoints[i];
    const ConveyerControlPoint& b = record.controlPoints[i + 1];
    // Measured from +z towards +x: from (0, 0) to (1, 0) the heading is 90.
    return std::atan2(b.x - a.x, b.z - a.z) / kDegToRad;
}

// Visits path pieces too; deleting a null record does nothing. Clearing the data leaves no child
// pointing at a freed record.
void FreeStationRecords(RwClump conveyor) {
    for (int i = 0; i < RwGetClumpNumChildren(conveyor); ++i) {
        const RwClump child = RwGetClumpChild(conveyor, i);
        delete ObjectRecord(child);
        RwSetClumpData(child, nullptr);
    }
}

}  // namespace ko3d
