/*
 * Builds the cell's devices, from weld stations and jigs to poster tables, and enters the builders
 * in the object catalogue by type name. Most builders load a model and pass it through Model,
 * which finds tagged parts, adds vertices and notes their numbers in the context's pending object
 * record. The first required step that fails turns the later ones into no-ops, and finish then
 * destroys the model and returns 0. The cube and the poster are assembled directly from primitives
 * and profile shapes. The welding machine and gun also share the context's cable ends, which both
 * must fill before the cable is built.
 */
#include "sim3d/cell/device_builders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_hooks.h"

namespace ko3d {
namespace {

// Steps on the model just built; a required part that is missing, or a
// vertex that cannot be added, fails the build.
class Model {
public:
    // A model that did not load starts out failed, so callers need not test the root before taking
    // further steps.
    Model(SimWindowContext& context, RwClump root) : context_(context), root_(root), ok_(root != 0) {}
    // Returns 0 for a missing part, but only a required one fails the build. Once the build has
    // failed, nothing is looked up any more.
    RwClump part(int tag, bool required) {
        const RwClump p = ok_ ? RwFindTaggedClump(root_, tag) : 0;
        if (!p && required) ok_ = false;
        return p;
    }
    void hide(std::initializer_list<int> tags, bool required) {
        for (int tag : tags) {
            if (const RwClump p = part(tag, required)) RwSetClumpState(p, rwOFF);
        }
    }
    // Returns the new vertex's number, which is positive on success; 0 or less fails the whole
    // build.
    int vertex(RwV3d at) {
        const int n = ok_ ? RwAddVertexToClump(root_, at.x, at.y, at.z) : 0;
        if (n <= 0) ok_ = false;
        return n;
    }
    void approach(RwV3d at) {
        const int n = vertex(at);
        // The number is stored only if the vertex was added, so a failed step leaves the record's
        // old value alone.
        if (ok_) record().approachVertex = n;
    }
    void link(int tag) {
        if (const RwClump p = part(tag, true)) record().linkedClump = p;
    }
    koObjectData& record() { return context_.pendingObject; }
    RwClump root() const { return root_; }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // Call this last: on failure it destroys the clump, and root() must not be used after that. On
    // success the caller gets the finished clump.
    RwClump finish() {
        if (ok_) return root_;
        if (root_) RwDestroyClump(root_);
        return 0;
    }

private:
    SimWindowContext& context_;
    RwClump root_;
    bool ok_;
};

Model generic(SimWindowContext& context, float x, float y, float z, float rotation) {
    return Model(context, BuildRwxObject(context, x, y, z, rotation));
}

RwClump build_glue(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    m.approach({0.087f, 0.16f, 0});
    m.link(8);
    return m.finish();
}

RwClump build_calibration_plate(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    // The part is optional; when present it is shifted by -0.04 along x, on top of the joint
    // position it already has.
    if (const RwClump p = m.part(101, false)) {
        const RwMatrix shift = RwScratchMatrix();
        RwTranslateMatrix(shift, -0.04f, 0, 0, rwREPLACE);
        RwTransformClumpJoint(p, shift, rwPOSTCONCAT);
    }
    // The connection point comes from the catalogue row; without a row the plate is still built,
    // just with no approach vertex.
    if (const ObjectTypeEntry* row = PendingRow(c))
        m.approach({row->connectPoint[0], row->connectPoint[1], row->connectPoint[2]});
    m.link(100);
    return m.finish();
}

RwClump build_reader(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    m.hide({10}, false);
    return m.finish();
}

RwClump build_vision(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    m.hide({10}, false);
    m.approach({0, 0.2f, -0.36f});
    return m.finish();
}

RwClump build_bxf_mill(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    // Part 10 is removed for good here, whereas the reader and vision builders only switch theirs
    // off.
    if (const RwClump p = m.part(10, false)) RwDestroyClump(p);
    m.approach({0.3f, 0.3f, 0});
    return m.finish();
}

RwClump build_bxf_lathe(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    m.approach({0, 0.3f, -0.3f});
    return m.finish();
}

RwClump build_cmm(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    m.approach({-0.55f, 0.3f, 0});
    return m.finish();
}

RwClump build_lsm(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    // Part 1 is required, so a model without it is rejected instead of being shown unhidden.
    m.hide({1}, true);
    return m.finish();
}

RwClump build_engraver(SimWindowContext& c, float x, float y, float z, float r) {
    Model m = generic(c, x, y, z, r);
    if (const RwClump p = m.part(4, false)) {
        const RwMatrix turn = RwScratchMatrix();
        // Part 4 is turned by -90 degrees about x, after its existing joint transform.
        RwRotateMatrix(turn, 1, 0, 0, -90, rwREPLACE);
        RwTransformClumpJoint(p, turn, rwPOSTCONCAT);
    }
    const ObjectTypeEntry* row = PendingRow(c);
    const RwClump plate = m.part(11, false);
    const RwPolygon face = plate ? RwFindTaggedPolygon(plate, 1) : 0;
    // The face is textured only if the plate, its polygon 1 and the catalogue row all exist; if
    // one is missing, the model keeps its own look and the build goes on.
    if (face && row) {
        std::string stem = row->bitmap1;
        while (!stem.empty() && stem.back() == ' ') stem.pop_back();
        char file[600];
        // Trailing blanks are cut from the catalogue name first, so "PLATE  " gives "PLATE0.BMP".
        std::snprintf(file, sizeof file, "%s0.BMP", stem.c_str());
        // A name that is not a plain file name is never read and ends in the same error as an
        // unreadable bitmap.
        const RwTexture texture = IsPlainFileName(file) ? RwReadTexture(file) : 0;
        if (!texture) {
            SendLineMessage(&c, std::string("Error: Cannot read ") + file);
            // From here on the build counts as failed: the approach step below does nothing, and
            // finish destroys the model.
            m.fail();
        } else {
            RwSetPolygonTexture(face, texture);
        }
    }
    m.approach({0, 1.1f, 0.4f});
    return m.finish();
}

RwClump build_jig(SimWindowContext& c, float x, float y, float z, float r, bool jigA) {
    Model m = generic(c, x, y, z, r);
    if (jigA) {
        m.hide({11, 12}, true);
        m.hide({101, 102}, false);
        // For the jigs, capacity and digitalInput hold the numbers of two added vertices, not an
        // amount or a channel.
        m.record().capacity = m.vertex({-0.037f, 0.052f, 0});
        m.record().digitalInput = m.vertex({-0.02f, 0.06f, 0});
    } else {
        m.hide({12, 13}, true);
        m.hide({101, 102, 103}, false);
        m.record().capacity = m.vertex({-0.005f, 0.06f, 0});
        m.record().digitalInput = m.vertex({-0.034f, 0.05f, 0});
    }
    return m.finish();
}
RwClump build_jig1(SimWindowContext& c, float x, float y, float z, float r) { return build_jig(c, x, y, z, r, false); }
RwClump build_jig_a(SimWindowContext& c, float x, float y, float z, float r) { return build_jig(c, x, y, z, r, true); }

// The red cable between welding machine and gun stand, once both stand.
void cable_when_both_stand(SimWindowContext& context, const char* otherName) {
    // Each side calls this with the other's name, after storing its own cable end. Whichever is
    // built second finds the other and builds the cable; an existing cable stops a second one.
    if (context.weldCable || !FindObjectByName(context, otherName)) return;
    BuildWeldCable(context);
}

// Spreads the whole bitmap over a four-cornered polygon by giving its corners the ends of the 0 to
// 1 texture range.
int set_uv(RwPolygon polygon, void*) {
    static constexpr float kCorners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) RwSetPolygonUV(polygon, k, kCorners[k][0], kCorners[k][1]);
    return 1;
}

// A missing key reads as "0.0", and text that does not start with a number also gives 0, so a bad
// entry moves the point instead of failing.
float profile_float(const std::string& key, const std::string& file) {
    return static_cast<float>(std::atof(platform::get_private_profile_string("GripperFromWeldingPoint", key, "0.0", file).c_str()));
}

}  // namespace

RwClump BuildWeldStation(SimWindowContext& context, float x, float y, float z, float rotation) {
    Model m = generic(context, x, y, z, rotation);
    // Without a model there is no clump whose vertex 1 could be moved, so the builder stops here.
    if (!m.ok()) return 0;
    const RwV3d first{-0.3f, 0.825f, 0};
    RwSetClumpVertex(m.root(), 1, &first);
    m.vertex({-0.413f, 0.888f, 0.102f});
    int firstPath = 0;
    // 64 steps of 5.625 degrees make one full circle of radius 0.03 around (-0.3, 1.025, 0). Step
    // 0 lies at z 0.03, and step 16, at 90 degrees, lies at x -0.27 and z 0. The end point is not
    // repeated.
    for (int k = 0; k < 64; ++k) {
        const float a = 5.625f * static_cast<float>(k) * kDegToRad;
        const int n = m.vertex({-0.3f + 0.03f * std::sin(a), 1.025f, 0.03f * std::cos(a)});
        if (k == 0) firstPath = n;
    }
    m.hide({32, 33, 34, 35}, false);
    m.hide({11}, true);
    m.link(1);
    // The path is handed on as its first vertex number and its length, so capacity must match the
    // loop count of 64.
    m.record().approachVertex = firstPath;
    m.record().capacity = 64;
    return m.finish();
}

RwClump BuildWeldingMachine(SimWindowContext& context, float x, float y, float z, float rotation) {
    Model m = generic(context, x, y, z, rotation);
    const RwClump panel = m.part(11, true);
    if (CurrentSimMode() == kModeKelvast) {
        // The end must be stored before the cable is considered, since the cable joins both ends.
        // Part 10 is required in this mode only.
        context.weldCableEnds[1] = m.part(10, true);
        if (m.ok()) cable_when_both_stand(context, "GUN1");
    }
    // The panel may be 0 at this point, so this check has to come before its polygons are visited.
    if (!m.ok()) return m.finish();
    RwForAllPolygonsInClump(panel, set_uv, nullptr);
    for (int tag = 1; tag <= 32; ++tag) {
        const RwPolygon face = RwFindTaggedPolygon(panel, tag);
        const std::string file = "switch" + std::to_string(tag) + ".bmp";
        // A missing face or bitmap leaves that switch plain and does not fail the machine; the
        // files run from switch1.bmp to switch32.bmp.
        if (const RwTexture texture = face ? RwReadTexture(file.c_str()) : 0) RwSetPolygonTexture(face, texture);
    }
    return m.finish();
}

RwClump BuildWeldGun(SimWindowContext& context, float x, float y, float z, float rotation) {
    const int mode = CurrentSimMode();
    if (mode != kModeKelvast && mode != kModeCellSimulation) return 0;
    // The simulation mode picks the model, not the type name that led here, as three catalogue
    // names share this builder.
    const int row = FindObjectType(mode == kModeKelvast ? "GUNSTAND" : "GUN");
    if (row < 0) return 0;
    // Must be set before the model is built, because the record may still name the type that was
    // asked for.
    context.pendingObject.typeIndex = row;
    Model m = generic(context, x, y, z, rotation);
    if (mode == kModeKelvast) {
        context.weldCableEnds[0] = m.part(10, true);
        if (m.ok()) cable_when_both_stand(context, "WELDING1");
    }
    const std::string& file = context.sceneFile;
    const float gx = profile_float("X", file), gy = profile_float("Y", file), gz = profile_float("Z", file);
    // Height is the file's Z but the model's y, so Y and Z change places. With X 0.1, Y 0.2 and Z
    // 0.3 the vertex is (0.1, 0.39545, 0.22955); with no entries it is (0, 0.09545, 0.02955).
    m.record().capacity = m.vertex({gx, gz + 0.09545f, gy + 0.02955f});
    if (mode == kModeCellSimulation) m.record().digitalInput = m.vertex({0, 0.1595f, 0.0016f});
    return m.finish();
}

RwClump BuildCncCube(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& r = context.pendingObject;
    const Rgb c = ColorRefToRgb(r.color);
    // A cube with a material is opaque; one with material 0 is drawn at 0.7 so that it can be seen
    // through.
    const float opacity = r.material != 0 ? 1.0f : 0.7f;
    // Half the height lifts the centred block onto its base, and the extra 0.0001 keeps its
    // underside just above the origin. A height of 0.05 gives 0.0251.
    const float mid = r.scale[1] / 2 + 0.0001f;
    RwClumpBegin();
    RwSetColor(c.r, c.g, c.b);
    RwSetSurface(0.6f, 0.1f, 0.1f);
    RwSetOpacity(opacity);
    // The outer clump carries two vertices, the base point and the block's centre; the block
    // itself goes into an inner clump.
    RwVertex(0, 0, 0);
    RwVertex(0, mid, 0);
    RwClumpBegin();
    RwSetColor(c.r, c.g, c.b);
    RwSetSurface(0.6f, 0.1f, 0.1f);
    RwSetOpacity(opacity);
    RwTranslateCTM(0, mid, 0);
    RwBlock(r.scale[0], r.scale[1], r.scale[2]);
    // Ends the inner clump, which becomes a child of the outer one; the next call ends the outer
    // clump.
    RwClumpEnd();
    const RwClump cube = EndClumpReported();
    if (!cube) return 0;
    const RwMatrix m = WorkMatrix(context);
    // Rotation comes before translation, so the cube turns about its own vertical axis and then
    // moves to its place.
    RwRotateMatrix(m, 0, 1, 0, rotation, rwREPLACE);
    RwTranslateMatrix(m, x, y, z, rwPOSTCONCAT);
    RwTransformClumpJoint(cube, m, rwREPLACE);
    return cube;
}

PosterRails PosterLowerRails(float width, float depth) {
    // The front rail is set back by 0.3, or by a third of the depth on tables shallower than 0.8.
    // A depth of 0.6 gives 0.2, so the rails lie at 0.12 and -0.32.
    float a = depth >= 0.8f ? 0.3f : depth / 3;
    // Tables of 0.2 or less in either direction get no setback, which puts the rails at equal
    // distances from the middle.
    if (width <= 0.2f || depth <= 0.2f) a = 0;
    return {depth / 2 - a + 0.02f, -(depth / 2 + 0.02f)};
}

namespace {

// A profile model placed at (x, h, z), turned about y and stretched along
// its length (x) to `length`, as a child of the table.
void add_profile(RwClump table, const char* file, float x, float h, float z, bool turned, float length) {
    const RwClump profile = RwReadShape(file);
    // A profile file that cannot be read is left out, and the table is still built.
    if (!profile) return;
    const RwMatrix m = RwScratchMatrix();
    // Stretching comes first, while the length still lies along x; after the turn it would act on
    // the wrong axis. A length of 0 keeps the model's own size.
    RwScaleMatrix(m, length > 0 ? length : 1, 1, 1, rwREPLACE);
    if (turned) RwRotateMatrix(m, 0, 1, 0, 90, rwPOSTCONCAT);
    RwTranslateMatrix(m, x, h, z, rwPOSTCONCAT);
    RwTransformClumpJoint(profile, m, rwREPLACE);
    RwAddChildToClump(table, profile);
}

RwClump poster_top(float w, float d) {
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(1, 1, 1);
    // Without the bitmap the top stays plain white.
    if (const RwTexture t = RwReadTexture("Textures\\Floor\\Floor_11.bmp")) RwSetTexture(t);
    const float hw = w / 2, hd = d / 2;
    RwVertexExt(hw, 0, hd, 0, 0.5f);
    RwVertexExt(hw, 0, -hd, 0.25f, 0.5f);
    RwVertexExt(-hw, 0, -hd, 0.25f, 0);
    RwVertexExt(-hw, 0, hd, 0, 0);
    RwVertexExt(1 + hw, 0, 1 + hd, 0.25f, 1);
    RwVertexExt(1 + hw, 0, 1 - hd, 0.5f, 1);
    RwVertexExt(1 - hw, 0, 1 - hd, 0.5f, 0.5f);
    RwVertexExt(1 - hw, 0, 1 + hd, 0.25f, 0.5f);
    RwQuad(1, 2, 3, 4);
    RwQuad(5, 6, 7, 8);
    return RwClumpEnd();
}

void poster_feet(RwClump top, float w, float d, float legLength) {
    RwClumpBegin();
    RwSetColor(0.1f, 0.1f, 0.1f);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwVertex(0, 0, 0);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            // Moves add up on the current matrix, so each corner starts again from identity;
            // otherwise every foot would be offset from the last one.
            RwIdentityCTM();
            RwTranslateCTM(sx * (w / 2 + 0.02f), 0.004f - legLength - 0.001f, sz * (d / 2 + 0.02f));
            RwCylinder(0.016f, 0.03f, 0.03f, 32);
            RwDisc(0.016f, 0.03f, 32);
            // Raises the narrower cylinder by the height of the lower one, so that it stands on
            // top of it.
            RwTranslateCTM(0, 0.016f, 0);
            RwCylinder(0.028f, 0.01f, 0.01f, 16);
        }
    }
    if (const RwClump feet = RwClumpEnd()) RwAddChildToClump(top, feet);
}

}  // namespace

// The height argument has no name and no effect, as the table always stands at its fixed height.
RwClump BuildPoster(SimWindowContext& context, float x, float, float z, float rotation) {
    const float w = context.pendingObject.scale[0], d = context.pendingObject.scale[1];
    const RwClump top = poster_top(w, d);
    if (!top) {
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    // The legs hang down by the same height at which the top is placed below, so they start 0.004
    // above the floor and the feet, 0.001 lower, at 0.003.
    const float legLength = kHeightTable[1];
    poster_feet(top, w, d, legLength);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f})
            add_profile(top, "TableProf1Leg.RWX", sx * (w / 2 + 0.02f), 0.004f - legLength, sz * (d / 2 + 0.02f), false, 0);
    }
    for (float s : {-1.0f, 1.0f}) {
        add_profile(top, "TableProf2.RWX", 0, -0.036f, s * (d / 2 + 0.02f), false, w);
        // The cross rails are turned by 90 degrees, so their stretched length is the table's
        // depth, not its width.
        add_profile(top, "TableProf2.RWX", s * (w / 2 + 0.02f), -0.036f, 0, true, d);
    }
    const PosterRails rails = PosterLowerRails(w, d);
    add_profile(top, "TableProf1.RWX", 0, -0.6f, rails.frontZ, false, w);
    add_profile(top, "TableProf1.RWX", 0, -0.6f, rails.backZ, false, w);
    for (float s : {-1.0f, 1.0f}) add_profile(top, "TableProf1.RWX", s * (w / 2 + 0.02f), -0.6f, 0, true, d);
    // The parts were attached in the table's own coordinates, so placing the top last carries all
    // of them along.
    PlaceClump(context, top, x, kHeightTable[1], z, rotation);
    return top;
}

void InstallDeviceBuilders() {
    struct Row {
        const char* type;
        ObjectBuilder builder;
    };
    for (const Row row : {Row{"WELDST", BuildWeldStation}, Row{"GLUE", build_glue}, Row{"CALP", build_calibration_plate},
                          Row{"READER", build_reader}, Row{"VISION", build_vision}, Row{"BXFM", build_bxf_mill},
                          Row{"BXFL", build_bxf_lathe}, Row{"LENGRV", build_engraver}, Row{"CMM", build_cmm},
                          Row{"LSM", build_lsm}, Row{"WELDING", BuildWeldingMachine}, Row{"WELDGUN", BuildWeldGun},
                          Row{"GUNSTAND", BuildWeldGun}, Row{"GUN", BuildWeldGun}, Row{"WELDJIG1", build_jig1},
                          Row{"WELDJIGA", build_jig_a}, Row{"CNCCUBE", BuildCncCube}, Row{"POSTER", BuildPoster}}) {
        // Types the catalogue lacks are skipped; for the others this replaces any builder set
        // before.
        if (ObjectTypeEntry* entry = ObjectTypeRow(FindObjectType(row.type))) entry->builder = row.builder;
    }
}

}  // namespace ko3d
