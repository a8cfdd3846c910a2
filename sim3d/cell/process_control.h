#pragma once
// The process-control training panels (LEVELFLOW, TEMPER, PRESSURE and the
// static PROCESSLINE): a host's measured values, as a record or as the
// PROCESSCTRL command, move, stretch, turn and brighten the tagged parts of
// the panel's model and fill its digit displays.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The 272-byte record a host fills; the clump crosses as a 32-bit id.
#pragma pack(push, 4)
struct ProcessCtrlItem {
    std::uint32_t clump = 0;  // 0: found by intId
    char name[32] = {};
    char type[32] = {};
    std::int32_t intId = 0;
    std::int32_t extId = 0;
    std::int32_t reserved76 = 0;
    double reserved80[2] = {};
    double lampLevel = 0;
    double level = 0;
    double reserved112 = 0;
    double inflow = 0;
    double inflowMin = 0;
    double outflow = 0;
    double outflowMin = 0;
    char display[20] = {};
    std::int32_t reserved172 = 0;
    double temperIn1 = 0;
    double reserved184 = 0;
    double heating = 0;
    std::int32_t temperIn3 = 0;
    std::int32_t reserved204 = 0;
    double pumpRate = 0;
    double pressure = 0;
    double pressureSet = 0;
    double reserved232 = 0;
    double compressor = 0;
    double gauge3 = 0;
    double gauge4 = 0;
    std::int32_t stopped = 0;
    std::int32_t alarm = 0;
};
#pragma pack(pop)
static_assert(sizeof(ProcessCtrlItem) == 272);
static_assert(offsetof(ProcessCtrlItem, display) == 152);
static_assert(offsetof(ProcessCtrlItem, temperIn1) == 176);
static_assert(offsetof(ProcessCtrlItem, stopped) == 264);

// The defaults of the record's type: stopped, no alarm, values 0, blank displays.
void InitProcessCtrlItem(ProcessCtrlItem& item);
// Draws the record (1), or 0 when its object or a part it needs is missing;
// a type of no kind draws nothing and succeeds.
short DrawProcessCtrlItem(SimWindowContext& context, const ProcessCtrlItem& item);
// DrawProcessCtrlItem, then all views rendered when it drew.
short SimDrawProcessCtrlItem(SimWindowContext& context, const ProcessCtrlItem& item);
// PROCESSCTRL id kind format CURRENTINFO,...: 1 when drawn.
short HandleProcessCtrlCommand(SimWindowContext& context, std::string_view line);
// The catalogue builder of PROCESSLINE, LEVELFLOW, TEMPER and PRESSURE.
RwClump BuildProcessCtrlObject(SimWindowContext& context, float x, float y, float z, float rotation);

// The float lever's angle for a level (mm), degrees.
float FloatLeverAngle(double level);
// The texture a display character shows ("%c.BMP"; a blank or a path
// separator shows SPACE.BMP).
std::string DisplayTexture(char c);
// The pump angle shared by every TEMPER panel, degrees.
int& PumpAngle();

}  // namespace ko3d
