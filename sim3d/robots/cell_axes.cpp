/*
 * Ties a cell file's Axes sections to the scene. Each section names the robot for one slot, and
 * its further keys name devices that move as that robot's extra joints. ReadAxesFromINI finds the
 * robot and hands the device names to HandleAxisFun, which chooses the clump to move and the
 * action for it, and stores both in the window's extraAxes table under slot and joint. The axis
 * actions at the end take a change of position, not a target, and return 0 for a zero change. A
 * robot has to be in its slot before its devices are handled.
 */
#include "sim3d/robots/cell_axes.h"

#include <cmath>

#include "platform/profile/profile.h"
#include "sim3d/engine/envelope_follow.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/gripper_fitting.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

constexpr std::size_t kSummaryBytes = 80;  // with its NUL
constexpr float kConveyorEnd = 0.415f;

// Slot 0 and numbers outside the table are dropped without a message, so callers need no range
// check of their own.
void set_axis(SimWindowContext& context, int slot, int joint, RwClump object, AxisAction action) {
    if (slot < 1 || slot >= kControllerSlots || joint < 0 || joint >= kExtraAxesPerSlot) return;
    cell_state(context).extraAxes[static_cast<std::size_t>(slot)][static_cast<std::size_t>(joint)] = {0, object,
                                                                                                      action};
}

// A robot without a record counts as having no slide. In a part's record, grasping.cpp reads the
// same field as the mark of a welded group.
bool robot_has_slide(RwClump robot) {
    const koObjectData* record = ObjectRecord(robot);
    return record && record->slideLength > 0;
}

// The one name accepted here is the slot robot's own with _LSB added, so R1_LSB for a robot named
// R1. What moves is then the robot's base clump, not an object found by the device name.
void own_slide(SimWindowContext& context, std::string_view device, int slot, int joint) {
    const RwClump robot = SlotObject(context, slot);
    RobotEntry* entry = robot ? FindRobotEntry(context, robot) : nullptr;
    if (!entry || device != NameOf(robot) + "_LSB") {
        SendLineMessage(&context, ApplicationString("IDS_HandleAxisFunErrorNotFound"));
        return;
    }
    if (!robot_has_slide(robot)) {
        SendLineMessage(&context, ApplicationString("IDS_HandleAxisFunErrorHasNoLSB"));
        return;
    }
    entry->slideJoint = joint;
    set_axis(context, slot, joint, entry->base, SlideBaseAxisAction);
}

}  // namespace

std::vector<std::string> PeripheralLines(const std::vector<std::string>& items) {
    std::vector<std::string> lines;
    std::string line = "Peripherals: ";
    for (const std::string& item : items) {
        // The prefix is 13 characters. Two items of 30 bring the line to 73, and a third would
        // need 104 with the NUL, so the line is closed and a new one begun. A line with just the
        // prefix is not closed, or an overlong item would leave an empty summary ahead of it.
        if (line.size() + item.size() + 1 > kSummaryBytes && line != "Peripherals: ") {
            lines.push_back(line);
            line = "Peripherals: ";
        }
        line += item;
        // Cuts only an item that is too long even for a line of its own, one of more than 66
        // characters.
        if (line.size() + 1 > kSummaryBytes) line.resize(kSummaryBytes - 1);
    }
    // Runs for an empty list too, so a robot without devices still gets the bare prefix as its
    // line.
    lines.push_back(line);
    return lines;
}

void ReadAxesFromINI(SimWindowContext& context) {
    const std::filesystem::path file = context.sceneFile;
    for (int n = 1; n <= 25; ++n) {
        const std::string section = "Axes" + std::to_string(n);
        // The default "0" means no robot, so absent sections are skipped and the numbers in use
        // may have gaps.
        const std::string robotName = platform::get_private_profile_string(section, "Robot", "0", file);
        if (robotName == "0") continue;
        const RwClump robot = FindObjectByName(context, robotName);
        // Comes before the devices because own_slide reads the robot back from the slot. It also
        // runs with a null robot when the name is not in the scene.
        SetSlotObject(context, n, robot);
        if (!robot) {
            SendLineMessage(&context, ApplicationString("IDS_ReadAxesFromINIErrorRobotNotFound"));
            continue;
        }
        RobotEntry* entry = FindRobotEntry(context, robot);
        if (!entry) {
            SendLineMessage(&context, ApplicationString("IDS_ReadAxesErrorCannotFindRobot"));
            continue;
        }
        SetupGrippers(context, *entry);
        std::vector<std::string> items;
        // Index jointCount is the gripper's place in the joint store, so devices start one above
        // it, while the keys count from 1. A robot with 6 joints has its devices at indexes 7 to
        // 12, read from Axis8 to Axis13.
        for (int i = entry->jointCount + 1; i <= 12; ++i) {
            const std::string key = "Axis" + std::to_string(i + 1);
            const std::string device = platform::get_private_profile_string(section, key, "0", file);
            if (device.empty() || device == "0") continue;
            HandleAxisFun(context, device, n, i);
            items.push_back(key + ": " + device + ". ");
        }
        for (const std::string& line : PeripheralLines(items)) SendLineMessage(&context, line);
    }
}

// A scene object of that name is tried first, and its type picks the action. Failing that, a name
// like KOXY1_X means one axis of the table KOXY1. What is left is tried as the robot's own slide.
void HandleAxisFun(SimWindowContext& context, std::string_view device, int slot, int joint) {
    if (const RwClump object = FindObjectByName(context, device)) {
        const std::string type = TypeOf(object);
        if (type == "RTABLE") return set_axis(context, slot, joint, object, RotaryTableAxisAction);
        if (type == "BELTCVO" || type == "BELTCVG") return set_axis(context, slot, joint, object, ConveyorAxisAction);
        // Stand-alone slides and XY tables move with the welding cell's equipment.
        if (type.rfind("LSB", 0) == 0 || type == "KO_X")
            return set_axis(context, slot, joint, object, robot_equipment_hooks().slideAxis);
        return own_slide(context, device, slot, joint);
    }
    if (device.rfind("KOXY", 0) == 0) {
        const std::size_t cut = device.find('_');
        if (cut == std::string_view::npos) return;
        const RwClump table = FindObjectByName(context, device.substr(0, cut));
        if (!table || TypeOf(table) != "KOXY") return;
        const char axis = cut + 1 < device.size() ? device[cut + 1] : '\0';
        if (axis != 'X' && axis != 'Y') {
            SendLineMessage(&context, ApplicationString("IDS_InvalidAxisTypeForXYTable"));
            return;
        }
        // The KOXYCELLN model's axes are built the other way round.
        const bool swapped = RobotModelFile(table) == "KOXYCELLN.RWX";
        const RobotEquipmentHooks& hooks = robot_equipment_hooks();
        // X normally drives the first axis and Y the second. On the swapped model X gives true !=
        // true and so gets the second, and Y gets the first.
        const bool first = (axis == 'X') != swapped;
        return set_axis(context, slot, joint, table, first ? hooks.xyFirstAxis : hooks.xySecondAxis);
    }
    own_slide(context, device, slot, joint);
}

short ConveyorAxisAction(SimWindowContext& context, RwClump conveyor, std::int32_t delta) {
    if (delta == 0) return 0;
    // The parts are listed before any is moved, because detaching one changes the conveyor's
    // children and would upset a loop that indexes them.
    std::vector<RwClump> parts;
    for (int i = 0; i < RwGetClumpNumChildren(conveyor); ++i) {
        const RwClump child = RwGetClumpChild(conveyor, i);
        if (IsPartKind(TypeOf(child))) parts.push_back(child);
    }
    RwV3d origin;
    RwGetClumpOrigin(conveyor, &origin);
    for (RwClump part : parts) {
        const RwMatrix m = RwScratchMatrix();
        // delta counts millionths of a scene unit, so 250000 carries a part 0.25 along the
        // conveyor's x axis.
        RwTranslateMatrix(m, static_cast<float>(delta) / 1000000.0f, 0, 0, rwREPLACE);
        RwTransformClumpJoint(part, m, rwPOSTCONCAT);
        RwV3d at;
        RwGetClumpOrigin(part, &at);
        // Height does not count in this distance. A part past the end joins the scene before
        // ReleasePart, which works out its fall in world coordinates.
        if (std::hypot(at.x - origin.x, at.z - origin.z) > kConveyorEnd) {
            DetachKeepingWorld(part);
            RwAddClumpToScene(context.scene, part);
            ReleasePart(part, context);
        }
    }
    return 1;
}

short RotaryTableAxisAction(SimWindowContext&, RwClump table, std::int32_t delta) {
    if (delta == 0) return 0;
    const RwClump top = RwFindTaggedClump(table, 1);
    if (!top) return 0;
    const RwMatrix m = RwScratchMatrix();
    // delta counts thousandths of a degree, so 90000 is a quarter turn about y.
    RwRotateMatrix(m, 0, 1, 0, static_cast<float>(delta) / 1000.0f, rwREPLACE);
    RwTransformClumpJoint(top, m, rwPOSTCONCAT);
    return 1;
}

short SlideBaseAxisAction(SimWindowContext& context, RwClump base, std::int32_t delta) {
    if (delta == 0 || !base) return 0;
    const koObjectData* record = ObjectRecord(RwGetClumpRoot(base));
    // scale[0] of the root's record is used as a heading in degrees here, not as a size.
    const float h = record ? record->scale[0] : 0;
    const RwMatrix m = RwScratchMatrix();
    // Turning by -h, shifting along z and turning back by h adds up to a pure shift along the
    // heading, and the base itself does not turn. With h at 90 and delta at 500000 the base moves
    // 0.5 along the x axis instead of z.
    RwRotateMatrix(m, 0, 1, 0, -h, rwREPLACE);
    RwTranslateMatrix(m, 0, 0, static_cast<float>(delta) / 1000000.0f, rwPOSTCONCAT);
    RwRotateMatrix(m, 0, 1, 0, h, rwPOSTCONCAT);
    RwTransformClumpJoint(base, m, rwPOSTCONCAT);
    if (record) EnvelopeOwnerMoved(context, record->intId);
    return 1;
}

}  // namespace ko3d
