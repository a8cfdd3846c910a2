/*
 * Shows machines of the production line at work or at rest by moving tagged parts of their models.
 * CimStartMachine finds the object by number and picks the way by its type: a row of the pose
 * table, or a routine of its own for PELLION, PROCST and WELDST. Poses made of absolute steps can
 * be repeated freely, while relative ones depend on a door state kept per type and emptied by
 * ResetMachineDoors. After a pose, parts standing in certain machines are put at the seat that
 * belongs to it. CimSetErrorStatus hangs an error sign over an object or takes it off.
 */
#include "sim3d/cim/cim_machines.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/log/safe_format.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/cim/cim_weld.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/machine_routines.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

// What a step does to its part. The To moves and the turns set the joint outright, so repeating
// them changes nothing; moveBy adds to the joint, so it needs a guard against running twice.
enum class Op { moveTo, moveBy, turnX, turnY, turnXMove, show, hide, status };

// One change to one tagged part. The fields are shared between operations: {turnX, 4, -90} holds
// its angle in x, and {status, 9, 1} its picture digit.
struct Step {
    Op op;
    std::int32_t tag;           // 0: the machine itself (status pictures)
    float x = 0, y = 0, z = 0;  // a move, the angle of a turn or the status digit in x
    float turn = 0;             // turnXMove: the turn about x that the move (x, y, z) follows
};

// The two step lists for a machine type. A row with a moveBy step needs door set and opposite
// amounts in its two lists, or the part drifts away with each cycle.
struct Pose {
    const char* type;
    bool door;  // the pose changes only when the door state allows it
    std::vector<Step> working, resting;
};

using enum Op;

// One row per machine type, kept one line per pose where it fits.
// clang-format off
const std::vector<Pose>& poses() {
    // A moveTo without numbers puts the part back to its modelled place. In the 1000VDR row part
    // 14 goes 0.24 along x for work and -0.24 for rest, which brings it back to where it began.
    static const std::vector<Pose> all = {
        {"MILL_S", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"LATH_S", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"MILL_M", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"LATH_M", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"MILL_L", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"LATH_L", false, {{status, 0, 1}}, {{status, 0, 0}}},
        {"LENGRV", false,
         {{status, 11, 1}, {turnX, 4, 0}, {moveTo, 1, 0, 0, 0.255f}, {moveTo, 2, -0.34f, 0, 0}},
         {{status, 11, 0}, {turnX, 4, -90}, {moveTo, 1}, {moveTo, 2}}},
        {"BXFM", false,
         {{moveTo, 15, 0, 0, -0.2f}, {moveTo, 5, 0.25f, 0, 0}, {moveTo, 6, 0, 0, 0.025f}, {moveTo, 7, 0, 0, -0.025f},
          {moveTo, 3, -0.24f, 0, 0}, {moveTo, 1, 0, 0, 0.2f}, {moveTo, 8, 0, -0.16f, 0}, {status, 9, 1}},
         {{moveTo, 15}, {moveTo, 5}, {moveTo, 6}, {moveTo, 7}, {moveTo, 3}, {moveTo, 1}, {moveTo, 8}, {status, 9, 0}}},
        {"BXFL", false,
         {{moveTo, 12, 0.275f, 0, 0}, {moveTo, 13, 0, 0, -0.01f}, {moveTo, 11, 0, 0, 0.01f}, {moveTo, 8, 0, 0.01f, 0},
          {moveTo, 10, 0, -0.01f, 0}, {moveTo, 3, 0.24f, 0, 0}, {moveTo, 4, 0, -0.07f, 0}, {status, 9, 1}},
         {{moveTo, 12}, {moveTo, 13}, {moveTo, 11}, {moveTo, 8}, {moveTo, 10}, {moveTo, 3}, {moveTo, 4}, {status, 9, 0}}},
        {"LSM", false, {{show, 1}}, {{hide, 1}}},
        {"1000VDR", true, {{moveTo, 7, 0, -0.14f, 0}, {moveBy, 14, 0.24f, 0, 0}}, {{moveTo, 7}, {moveBy, 14, -0.24f, 0, 0}}},
        {"3000VDK", false,
         {{turnX, 60, -11.4f}, {moveTo, 61, 0, 0.15f, 0}, {turnX, 62, 0}, {turnX, 63, 0}, {moveTo, 201}, {moveTo, 202},
          {moveTo, 203}, {moveTo, 3, -0.144f, 0, 0}, {moveTo, 2, 0, -0.08f, 0}},
         {{turnX, 60, -8.1f}, {moveTo, 61, 0, 0.0283f, 0}, {turnX, 62, -60}, {turnX, 63, 60}, {moveTo, 201, 0, 0.03f, 0},
          {moveTo, 202, 0, -0.015f, -0.02598f}, {moveTo, 203, 0, -0.015f, 0.02598f}, {moveTo, 3}, {moveTo, 2}}},
        {"QXM", true, {{moveTo, 4, 0, -0.14f, 0}, {moveBy, 2, 0.16f, 0, 0}}, {{moveTo, 4}, {moveBy, 2, -0.16f, 0, 0}}},
        {"QXT", false,
         {{turnXMove, 18}, {moveTo, 201}, {moveTo, 202}, {moveTo, 203}, {moveTo, 2, -0.07f, 0, 0}, {moveTo, 3, 0, -0.045f, 0}},
         {{turnXMove, 18, 0, 0.233f, -0.2795f, -220}, {moveTo, 201, 0, 0.03f, 0}, {moveTo, 202, 0, -0.015f, -0.02598f},
          {moveTo, 203, 0, -0.015f, 0.02598f}, {moveTo, 2}, {moveTo, 3}}},
        {"TARKROUTER", true,
         {{moveTo, 2, 0, -0.08f, 0}, {moveBy, 1, 0, 0, 0.286f}, {turnY, 18, 0}},
         {{moveTo, 2}, {moveBy, 1, 0, 0, -0.286f}, {turnY, 18, -180}}},
        {"PCMILL", false, {{show, 17}, {moveTo, 12, 0, 0, -0.5f}, {moveTo, 20, 0, -0.1f, 0}}, {{moveTo, 12}, {moveTo, 20}, {hide, 17}}},
        {"PCTURN", false,
         {{show, 53}, {moveTo, 30, 0, -0.14f, 0}, {moveTo, 10, -0.1f, 0, 0}, {moveTo, 21}, {moveTo, 20}, {moveTo, 22}},
         {{hide, 53}, {moveTo, 30, 0.08f, 0, 0}, {moveTo, 10}, {moveTo, 21, 0, -0.02598f, 0.015f},
          {moveTo, 20, 0, 0.02598f, 0.015f}, {moveTo, 22, 0, 0, -0.03f}}},
        {"CMM", false,
         {{moveTo, 1, -0.835f, 0, 0}, {moveTo, 2, 0, 0, -0.465f}, {moveTo, 3, 0, -0.393f, 0}, {moveTo, 4}},
         {{moveTo, 1}, {moveTo, 2}, {moveTo, 3}, {moveTo, 4}}},
        {"CALPST", false,
         {{moveTo, 10, 0.064f, 0, 0}, {moveTo, 12, 0.064f, 0, 0}, {moveTo, 16, 0.064f, 0, 0}, {moveTo, 17, 0.064f, 0, 0}},
         {{moveTo, 10}, {moveTo, 12}, {moveTo, 16}, {moveTo, 17}}},
        {"HYDRAST", false, {{moveTo, 210, 0, -0.09f, 0}}, {{moveTo, 210}}},
        {"PNEUJIG", false, {{moveTo, 201, -0.045f, 0, 0}, {moveTo, 202, 0, 0, 0.045f}},
         {{moveTo, 201, -0.125f, 0, 0}, {moveTo, 202, 0, 0, 0.08f}}},
        {"READER", false, {{show, 10}}, {{hide, 10}}},
        {"VISION", false, {{show, 10}}, {{hide, 10}}},
        {"SCREWD", false, {{moveTo, 3, 0, -0.25f, 0}}, {{moveTo, 3}}},
    };
    return all;
}
// clang-format on

std::map<std::string, int>& door_states() {
    // Keyed by machine type, not by object. A type not yet entered reads as 0, the resting state,
    // which is how a model is taken to start.
    static std::map<std::string, int> doors;
    return doors;
}

void apply(RwClump part, const Step& s) {
    // Each case that uses the scratch matrix begins with rwREPLACE, so whatever an earlier user
    // left in it does not matter.
    const RwMatrix m = RwScratchMatrix();
    switch (s.op) {
    case moveTo:
        RwTranslateMatrix(m, s.x, s.y, s.z, rwREPLACE);
        RwTransformClumpJoint(part, m, rwREPLACE);
        break;
    case moveBy:
        RwTranslateMatrix(m, s.x, s.y, s.z, rwREPLACE);
        // Added to the present joint: two runs of 0.24 would leave the part at 0.48, which the
        // door state in set_pose prevents.
        RwTransformClumpJoint(part, m, rwPOSTCONCAT);
        break;
    case turnX:
    case turnY:
        RwRotateMatrix(m, s.op == turnX ? 1.0f : 0.0f, s.op == turnY ? 1.0f : 0.0f, 0, s.x, rwREPLACE);
        RwTransformClumpJoint(part, m, rwREPLACE);
        break;
    case turnXMove:
        // A door on a hinge off its origin: turned first, then moved in the machine's frame.
        RwRotateMatrix(m, 1, 0, 0, s.turn, rwREPLACE);
        // Added after the turn, so the offset is not itself rotated: a move of 0.233 in y stays
        // along the parent's y even with a turn of -220.
        RwTranslateMatrix(m, s.x, s.y, s.z, rwPOSTCONCAT);
        RwTransformClumpJoint(part, m, rwREPLACE);
        break;
    case show: RwSetClumpState(part, rwON); break;
    case hide: RwSetClumpState(part, rwOFF); break;
    case status: break;  // needs the catalogue row: set_status
    }
}

// The part's first geometry: its polygon tagged 1, else its first polygon.
// A machine built around an included model holds its faces in that model,
// below its own clump, so the part's hierarchy is searched in order.
RwPolygon first_geometry(RwClump part) {
    struct Found {
        RwPolygon tagged = 0, first = 0;
    } found;
    RwForAllClumpsInHierarchy(
        part,
        [](RwClump c, void* data) {
            Found& f = *static_cast<Found*>(data);
            if (!f.tagged) f.tagged = RwFindTaggedPolygon(c, 1);
            if (!f.first) f.first = RwGetClumpPolygon(c, 0);
            // The search ends only at a tagged polygon. Stopping at the first untagged one would
            // miss a tagged one further down the hierarchy.
            return f.tagged ? 0 : 1;
        },
        &found);
    return found.tagged ? found.tagged : found.first;
}

// The status picture "<bitmap1 stem><digit>.BMP" on the part's first geometry.
int set_status(SimWindowContext& context, RwClump part, const std::string& type, int digit) {
    const ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(type));
    const RwPolygon polygon = first_geometry(part);
    // An unknown type or a part without polygons gives 0 with no message; only a picture that
    // cannot be read is reported.
    if (!row || !polygon) return 0;
    // The catalogue field has a fixed width and may fill it without a terminator or be padded with
    // blanks. A field of "ABC  " with digit 1 gives ABC1.BMP.
    std::string stem(row->bitmap1, strnlen(row->bitmap1, sizeof row->bitmap1));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    const std::string file = stem + std::to_string(digit) + ".BMP";
    // A name that is not a plain file name is never opened and ends in the same message as a
    // missing picture.
    const RwTexture texture = IsPlainFileName(file) ? RwReadTexture(file.c_str()) : 0;
    if (!texture) {
        SendLineMessage(&context, platform::format_message("SetMachineStatus Error: Cannot read %s", {file}));
        return 0;
    }
    RwSetPolygonTexture(polygon, texture);
    return 1;
}

bool record_type_is(RwClump clump, const char* type) {
    const koObjectData* r = clump ? ObjectRecord(clump) : nullptr;
    return r && std::strncmp(r->type, type, sizeof r->type) == 0;
}

// The parts standing in a machine go to its seat: the catalogue's connect
// point, moved while working to where the machine's table or chuck is.
void seat_parts(RwClump machine, const std::string& type, bool working) {
    // The lambdas change the catalogue's seat for the working pose only. An empty one still
    // matters: its type has the same seat in both poses, but its parts are put there, while the
    // parts of a type not listed are left alone.
    static const std::map<std::string, std::function<void(float*)>> kWorkingSeat = {
        {"PCMILL", [](float* p) { p[2] -= 0.5f; }},
        {"1000VDR", [](float* p) { p[0] = 0; }},
        {"PELLION", [](float* p) { p[0] += 0.25f, p[2] -= 0.08f; }},
        {"QXM", [](float* p) { p[0] = 0; }},
        {"BXFM", [](float* p) { p[0] -= 0.24f, p[2] += 0.2f; }},
        {"BXFL", [](float*) {}},
        {"TARKROUTER", [](float*) {}},
    };
    const auto seat = kWorkingSeat.find(type);
    const ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(type));
    if (seat == kWorkingSeat.end() || !row) return;
    // A copy, so the shift for the working pose never reaches the shared catalogue row. For PCMILL
    // a connect z of 0.1 becomes -0.4 at work and is 0.1 again at rest.
    float at[3] = {row->connectPoint[0], row->connectPoint[1], row->connectPoint[2]};
    if (working) seat->second(at);
    // Gathered before anything is moved, because RwAddChildToClump below changes the hierarchy
    // that this walk follows.
    std::vector<RwClump> parts;
    RwForAllClumpsInHierarchy(
        machine,
        [](RwClump c, void* data) {
            // A part that sits on another part is left out; it travels with the one below it, and
            // seating it too would break up the stack.
            if (record_type_is(c, "PART") && !record_type_is(RwGetClumpParent(c), "PART"))
                static_cast<std::vector<RwClump>*>(data)->push_back(c);
            return 1;
        },
        &parts);
    for (RwClump part : parts) {
        // At the seat in the machine's frame, turned as the machine is.
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, at[0], at[1], at[2], rwREPLACE);
        RwTransformClumpJoint(part, m, rwREPLACE);
        // The joint is relative to the parent, so the part has to hang directly from the machine
        // for the seat to be in the machine's frame. This also takes it off any clump in between.
        RwAddChildToClump(machine, part);
    }
}

RwClump part_of(RwClump machine, std::int32_t tag) { return tag == 0 ? machine : RwFindTaggedClump(machine, tag); }

int set_pose(SimWindowContext& context, RwClump machine, const Pose& pose, bool working) {
    const std::vector<Step>& steps = working ? pose.working : pose.resting;
    // Every part first: a model lacking one is left as it was.
    for (const Step& s : steps) {
        // Leaving here, before the door state or any joint is touched, keeps a failed command from
        // leaving the machine half moved.
        if (!part_of(machine, s.tag)) return 0;
    }
    if (pose.door) {
        int& state = door_states()[pose.type];
        // With the state already right the whole step list is skipped, not just its moveBy steps.
        // Parts are still seated, since one may have arrived since the last command.
        if (state == (working ? 1 : 0)) {
            seat_parts(machine, pose.type, working);  // the door is there already
            return 1;
        }
        state = working ? 1 : 0;
    }
    int result = 1;
    for (const Step& s : steps) {
        // A failed picture does not stop the remaining steps. It turns the result to 0 only for
        // tag 0, where the picture is the whole pose; a LENGRV whose picture on part 11 fails
        // still returns 1.
        if (s.op != status)
            apply(part_of(machine, s.tag), s);
        else if (!set_status(context, part_of(machine, s.tag), pose.type, static_cast<int>(s.x)) && s.tag == 0)
            result = 0;
    }
    seat_parts(machine, pose.type, working);
    return result;
}

// The way covers of a PELLION by the bellows rule of its axis moves, for
// the Y and Z values in 1/10,000 mm: lengths 80, 100, 165.4, 88.6 working.
void set_pellion_covers(RwClump machine, float yValue, float zValue) {
    // Each axis has two covers that share a fixed length, 180 for y and 254 for z, so one grows as
    // the other shrinks. At rest both values are 0 and the lengths are 0, 180, 5.4 and 248.6. A
    // model lacking any of the four is left before the first is changed.
    RwClump covers[4];
    for (int i = 0; i < 4; ++i) {
        covers[i] = RwFindTaggedClump(machine, 61 + i);
        if (!covers[i]) return;
    }
    const float y = yValue / 10000, z = zValue / 10000;
    const float l61 = -y, l63 = -(z - 5.4f);
    SetBellows(covers[0], l61, 3, -1);
    SetBellows(covers[1], 180 - l61, 3, 1);
    SetBellows(covers[2], l63, 2, -1);
    SetBellows(covers[3], 254 - l63, 2, 1);
}

int pellion_pose(RwClump machine, bool working) {
    static constexpr std::int32_t kRequired[] = {31, 71, 72, 73, 74, 75, 76, 77, 78, 2, 3, 4};
    for (std::int32_t tag : kRequired) {
        // The parts used without a test further down are checked here, so the routine gives up
        // before it has moved anything.
        if (!RwFindTaggedClump(machine, tag)) return 0;
    }
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, working ? 0.0f : 0.345f, working ? 0.0f : -0.12f, rwREPLACE);
    // Put in front of the move, so the part turns by -40 about its own x axis first and is then
    // shifted. At work the matrix is a zero move, which sets the joint to its modelled place.
    if (!working) RwRotateMatrix(m, 1, 0, 0, -40, rwPRECONCAT);
    RwTransformClumpJoint(RwFindTaggedClump(machine, 31), m, rwREPLACE);
    static constexpr float kGuards[4] = {94, 68, -73.4f, -6};
    // Tags 71 to 74 and 75 to 78 take the same four angles in turn: tag 77 is i = 6 and gets entry
    // 2, -73.4. At rest the angle is 0.
    for (int i = 0; i < 8; ++i)
        apply(RwFindTaggedClump(machine, 71 + i), {turnX, 71 + i, working ? kGuards[i % 4] : 0});
    // The vise and its jaws are optional: a machine without them still takes its pose and returns
    // 1. The jaws are looked up below the vise, not below the whole machine.
    if (const RwClump vise = RwFindTaggedClump(machine, 200)) {
        if (const RwClump jaw = RwFindTaggedClump(vise, 201))
            apply(jaw, {moveTo, 201, working ? -0.047f : -0.125f, 0, 0});
        if (const RwClump jaw = RwFindTaggedClump(vise, 202)) apply(jaw, {moveTo, 202, 0, 0, working ? 0.047f : 0.08f});
    }
    set_pellion_covers(machine, working ? -800000.0f : 0.0f, working ? -1600000.0f : 0.0f);
    int& door = door_states()["PELLION"];
    // Parts 2 and 3 move by relative steps, so they run only when the state changes. Work shifts
    // part 2 by 0.25 and rest by -0.25, and repeating either command leaves it where it is.
    if (door != (working ? 1 : 0)) {
        door = working ? 1 : 0;
        const float d = working ? 1.0f : -1.0f;
        apply(RwFindTaggedClump(machine, 4), {moveTo, 4, 0, working ? -0.16f : 0.0f, 0});
        apply(RwFindTaggedClump(machine, 2), {moveBy, 2, 0.25f * d, 0, 0});
        apply(RwFindTaggedClump(machine, 3), {moveBy, 3, 0, 0, -0.08f * d});
    }
    seat_parts(machine, "PELLION", working);
    return 1;
}

// A process station moves its part itself: out to its second place while
// working, back onto its template at rest. Its robot and device are the
// station named by the command's number less 200.
int process_station_cycle(SimWindowContext& context, RwClump station, int n, bool working) {
    // The station must have a robot entry before its part is looked for; without one the command
    // gives 0.
    if (!FindCimRobotEntry(context, station)) return 0;
    std::pair<RwClump, RwClump> found{0, 0};
    RwForAllClumpsInHierarchy(
        station,
        [](RwClump c, void* data) {
            auto* f = static_cast<std::pair<RwClump, RwClump>*>(data);
            // The first match in hierarchy order is kept, so of several parts or templates only
            // one of each takes part in the cycle.
            if (!f->first && record_type_is(c, "PART")) f->first = c;
            if (!f->second && record_type_is(c, "TEMPLATE")) f->second = c;
            return 1;
        },
        &found);
    const RwClump part = found.first, templ = found.second;
    // The part and the template must both have this station as their root, or no transfer is
    // started.
    if (!part || !templ || GetRootClump(part) != station || GetRootClump(templ) != station) return 0;
    // Command number 205 gives self 5. It is taken from the number as sent, so it relies on the
    // station being addressed in its form above 200.
    const int partId = ObjectRecord(part)->extId, templateId = ObjectRecord(templ)->extId, self = n - 200;
    if (working) {
        // These are the calls that a MOVE line and then a CLOSE line would make, so the order has
        // to stay. Their results are not looked at, and the cycle returns 1 once both have been
        // called.
        CimTransfer(context, self, partId, self, 1, true);
        CimTransfer(context, self, partId, self, 2, false);
    } else {
        CimTransfer(context, self, partId, templateId, 1, true);
        CimTransfer(context, self, partId, templateId, 1, false);
    }
    return 1;
}

float highest_point(RwClump object) {
    // Starts below any real height, so the first extent replaces it even when the object lies
    // below zero.
    float top = -1e30f;
    RwForAllClumpsInHierarchy(
        object,
        [](RwClump part, void* data) {
            float& best = *static_cast<float*>(data);
            RwV3d lo, hi;
            best = std::max(best, ClumpExtent(part, kMaxY, &lo, &hi));
            return 1;
        },
        &top);
    return top;
}

}  // namespace

// Forgets the states without moving a part. Models should be in their resting pose by then,
// because the next working command will apply its relative steps again.
void ResetMachineDoors() { door_states().clear(); }

int CimStartMachine(SimWindowContext& context, int n, bool working) {
    RwClump machine = FindLineObject(context, n);
    // Numbers above 200 can name a device by its number plus 200: with no object 203, object 3 is
    // started. An object that really has the number sent comes first.
    if (!machine && n > 200) machine = FindLineObject(context, n - 200);
    if (!machine) {
        SendLineMessage(&context,
                        platform::format_message("Cannot start machine. Object %d not found.", {std::to_string(n)}));
        return 0;
    }
    const koObjectData* record = ObjectRecord(machine);
    if (!record) return 0;
    const std::string type = RecordType(*record);
    // These three types are handled before the table and have no row in it. A type found in
    // neither gives 0 without a message.
    if (type == "PELLION") return pellion_pose(machine, working);
    if (type == "PROCST") return process_station_cycle(context, machine, n, working);
    if (type == "WELDST") return CimWeldProcess(context, machine, working);
    for (const Pose& pose : poses()) {
        if (type == pose.type) return set_pose(context, machine, pose, working);
    }
    return 0;
}

int CimSetErrorStatus(SimWindowContext& context, int e, int flag) {
    const RwClump object = FindLineObject(context, e);
    if (!object) {
        SendLineMessage(&context,
                        platform::format_message("Cannot set error status. Object %d not found.", {std::to_string(e)}));
        return 0;
    }
    if (flag == 0) {
        // Clearing an object that carries no sign also returns 1, so the host may send it at any
        // time.
        if (const RwClump sign = RwFindTaggedClump(object, 990)) RwDestroyClump(sign);
        return 1;
    }
    RwV3d origin{};
    RwGetClumpOrigin(object, &origin);
    // The sign hangs from the object, so the height is taken relative to its origin: a top at 2.0
    // over an origin at 0.5 gives 1.62. Parts standing on the object count towards the top.
    const float height = highest_point(object) - origin.y + 0.12f;
    const RwTexture texture = RwReadTexture("ERROR.BMP");
    if (!texture) {
        SendLineMessage(&context, "Cannot set error status. ERROR.BMP can not be read !");
        return 1;
    }
    const RwClump sign = RwCreateSpriteClump(texture, 1);
    if (!sign) {
        SendLineMessage(&context, "Cannot set error status. Sprite is NULL !");
        return 1;
    }
    const RwMatrix m = RwScratchMatrix();
    RwScaleMatrix(m, 0.25f, 0.2f, 1, rwREPLACE);
    // Added after the scaling, so the height is not shrunk by the 0.2 that flattens the sprite.
    RwTranslateMatrix(m, 0, height, 0, rwPOSTCONCAT);
    RwTransformClumpJoint(sign, m, rwREPLACE);
    // The tag is how a later call with flag 0 finds the sign again, so both places must use the
    // same number.
    RwSetClumpTag(sign, 990);
    RwAddChildToClump(object, sign);
    return 1;
}

}  // namespace ko3d
