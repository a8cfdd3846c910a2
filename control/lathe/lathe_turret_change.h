#pragma once
// The record of one turret tool change, from the M6 block's reading until its
// sequence command is freed; both turret kinds' sequences run from it.

#include <cstdint>

#include "control/kernel/core/command_records.h"

namespace lathe {

struct TurretChange {
    Point4 offset{};  // the active tool offset when the block was read
    int32_t before = 0, target = 0;
    int32_t oldTool = 0, newTool = 0;
    bool skipIfSame = false, option = false, tableChanged = false;
    Point4 position{};  // the interpreter's when the change was queued
    bool overridesOff = false;
};

}  // namespace lathe
