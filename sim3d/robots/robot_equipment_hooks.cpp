/*
 * Keeps one hook table for the whole process, created on first use.
 */
#include "sim3d/robots/robot_equipment_hooks.h"

namespace ko3d {

RobotEquipmentHooks& robot_equipment_hooks() {
    static RobotEquipmentHooks hooks;
    return hooks;
}

}  // namespace ko3d
