/*
 * Shows slot 1's robot in two ways: small coloured cubes left at its tool point, and a text line
 * sent to the host. The window's flags choose between them, and UpdateRobotDisplay reads these
 * after a joint command and when a display is switched on. Marker tags come from one running
 * counter shared by all windows; clearing the trail finds the markers by their tags and resets the
 * counter.
 */
#include "sim3d/robots/path_display.h"

#include <cstdio>
#include <vector>

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/resource_strings.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

int& marker_counter() {
    static int counter = kFirstPathMarker;
    return counter;
}

int collect_markers(RwClump clump, void* out) {
    const std::int32_t tag = RwGetClumpTag(clump);
    if (tag >= kFirstPathMarker && tag <= kLastPathMarker + 1)
        static_cast<std::vector<RwClump>*>(out)->push_back(clump);
    return 1;
}

RwClump build_marker(int tag) {
    constexpr float h = 0.005f;
    RwClumpBegin();
    RwSetTag(tag);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    for (float x : {-h, h}) {
        for (float y : {-h, h}) {
            for (float z : {-h, h}) RwVertex(x, y, z);
        }
    }
    RwVertex(0, 0, 0);
    // Vertex numbers: 1 + 4(x>0) + 2(y>0) + (z>0).
    struct Face {
        int a, b, c, d;
        float r, g, bl;
    };
    for (const Face f : {Face{3, 4, 8, 7, 1, 0, 0}, Face{1, 5, 6, 2, 0, 1, 0}, Face{5, 7, 8, 6, 0, 0, 1},
                         Face{1, 2, 4, 3, 1, 1, 0}, Face{2, 6, 8, 4, 1, 0, 1}, Face{1, 3, 7, 5, 0, 1, 1}}) {
        RwSetColor(f.r, f.g, f.bl);
        RwQuad(f.a, f.b, f.c, f.d);
    }
    return RwClumpEnd();
}

}  // namespace

int NextPathMarkerTag() { return marker_counter(); }

// The host's axes differ from the scene's: x is negated, and y and z change places, so an offset
// of (-0.3, 0.2, 0.1) gives 300 100 200. The angles use whole division: joints summing to 35500
// give a pitch of -35, not -35.5.
std::string RobotXyzText(const RwV3d& d, const std::int32_t j[5]) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %.0f %.0f %.0f %.0f %.0f ", LoadResString(222), -d.x * 1000.0, d.z * 1000.0,
                  d.y * 1000.0, static_cast<double>(-(j[1] + j[2] + j[3]) / 1000), static_cast<double>(j[4] / 1000));
    return text;
}

void AddPathMarker(SimWindowContext& context, const RwV3d& toolPoint) {
    RobotEntry* entry = EntryOfSlot(context, 1);
    const RwClump marker = build_marker(marker_counter()++);
    if (!marker) return;
    const RwMatrix m = RwCreateMatrix();
    const RwClump hand =
        entry && entry->jointCount > 0 ? entry->links[static_cast<std::size_t>(entry->jointCount - 1)] : 0;
    if (hand) {
        RwGetClumpLTM(hand, m);
        // Clearing the translation row leaves just the hand's rotation, so the marker turns with
        // the hand but is placed by the tool point alone.
        for (int c = 0; c < 3; ++c) RwSetMatrixElement(m, 3, c, 0);
    }
    RwTranslateMatrix(m, toolPoint.x, toolPoint.y, toolPoint.z, rwPOSTCONCAT);
    RwTransformClump(marker, m, rwREPLACE);
    RwDestroyMatrix(m);
    RwAddClumpToScene(context.scene, marker);
}

void UpdateRobotDisplay(SimWindowContext& context) {
    RobotEntry* entry = EntryOfSlot(context, 1);
    RwV3d tool;
    if (!entry || !GetRobotToolPoint(context, tool)) return;
    if (context.robotPathDisplay) {
        // After tag 1500 the old trail is dropped before the next marker is built, which then gets
        // tag 1001 again.
        if (marker_counter() > kLastPathMarker) ClearRobotPath(context);
        AddPathMarker(context, tool);
    }
    if (context.robotXyzDisplay) {
        RwV3d origin;
        RwGetClumpOrigin(entry->clump, &origin);
        // The angles are those of the last unhindered move, as HandleJointCommand leaves the store
        // alone after a hit, while the tool point is read from the scene as it stands.
        const auto& store = cell_state(context).jointStore[1];
        SendLineMessage(&context,
                        RobotXyzText({tool.x - origin.x, tool.y - origin.y, tool.z - origin.z}, store.data()));
    }
}

// The robot that moved is not looked at, so a JOINT for another slot also refreshes slot 1's
// display.
void UpdateRobotPathDisplay(SimWindowContext& context, const RobotEntry&) { UpdateRobotDisplay(context); }

short ClearRobotPath(SimWindowContext& context) {
    // The markers are collected before any is destroyed, so the scene's clump list does not change
    // while it is being walked.
    std::vector<RwClump> markers;
    if (context.scene) RwForAllClumpsInScene(context.scene, collect_markers, &markers);
    for (RwClump marker : markers) RwDestroyClump(marker);
    marker_counter() = kFirstPathMarker;
    RenderAllViews(context);
    return 1;
}

short SimShowRobotXYZ(int flag) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    context->robotXyzDisplay = flag;
    // The position and joint displays exclude each other: switching one on turns the other off,
    // while switching it off leaves the other as it is.
    if (flag) {
        context->robotJointDisplay = 0;
        UpdateRobotDisplay(*context);
    }
    return 1;
}
short SimGetShowRobotXYZ() { return CurrentContext() ? static_cast<short>(CurrentContext()->robotXyzDisplay) : 0; }

short SimShowRobotJoints(int flag) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    context->robotJointDisplay = flag;
    if (flag) {
        context->robotXyzDisplay = 0;
        UpdateRobotDisplay(*context);
    }
    return 1;
}
short SimGetShowRobotJoints() { return CurrentContext() ? static_cast<short>(CurrentContext()->robotJointDisplay) : 0; }

short SimShowRobotPath(int flag) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    context->robotPathDisplay = flag;
    if (flag) UpdateRobotDisplay(*CurrentContext());
    return 1;
}
short SimGetShowRobotPath() { return CurrentContext() ? static_cast<short>(CurrentContext()->robotPathDisplay) : 0; }

short SimClearRobotPath() { return CurrentContext() ? ClearRobotPath(*CurrentContext()) : 0; }

}  // namespace ko3d
