/*
 * Maps the names used in scripts to the numbers that index the input and output maps, with a
 * separate table for each controller family. Families share fragments where their numbers agree,
 * and join assembles the fragments into full tables at compile time. The accessors return views of
 * these constant tables, which callers pass to find_virtual_name. Fragment order matters for the
 * stepper inputs, which are a prefix of the networked table.
 */
#include "MivoCfg/render/name_tables.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/files/files.h"

namespace mivocfg {
namespace {

// One table from several parts, in order.
template <std::size_t... N>
constexpr auto join(const VirtualName (&... parts)[N]) {
    // The size is the sum of the part lengths, so a grown fragment enlarges the joined table by
    // itself. The fold below copies the parts left to right while at tracks the next free
    // position.
    std::array<VirtualName, (N + ...)> table{};
    std::size_t at = 0;
    ((std::copy(std::begin(parts), std::end(parts), table.begin() + at), at += N), ...);
    return table;
}

// Inputs every family has with the same numbers.
constexpr VirtualName kSwitchInputs[] = {
    {"XLimNeg", 96},
    {"YLimNeg", 97},
    {"ZLimNeg", 98},
    {"ALimNeg", 99},
    {"XHome", 100},
    {"YHome", 101},
    {"ZHome", 102},
    {"AHome", 103},
    {"XLimPos", 104},
    {"YLimPos", 105},
    {"ZLimPos", 106},
    {"ALimPos", 107},
    {"PosLimits", 108},
    {"NegLimits", 109},
    {"ToolInPos", 110},
    {"ToolEmpty", 111},
    {"SpindleReady", 112},
    {"SpindleRotating", 113},
    {"SpindleRotatingSafe", 222},
    {"SpindleRotatingDelay", 223},
    {"SpindleAtSpeedADC", 114},
    {"SpindleLoadWarn", 115},
};
// Kept apart from the switch inputs because each family places its own spindle entries between the
// two fragments.
constexpr VirtualName kSpindleFaultInputs[] = {
    {"SpindleOvertemp", 125},
    {"SpindleFault", 126},
    {"SpindleOvertempImmed", 129},
};

constexpr VirtualName kNMFirstInputs[] = {
    {"ESTOP", 0},       {"DoorOpen", 1},   {"DoorLocked", 2}, {"AmpsEnabled", 3},    {"AirOK", 4},
    {"CycleStart", 32}, {"CycleStop", 33}, {"KeyLock", 34},   {"RotaryPresent", 35},
};
// These names recur in the networked family under other numbers: SpindleAtSpeed is 121 here and
// 119 there. They cannot be moved into a shared fragment.
constexpr VirtualName kNMSpindleInputs[] = {
    {"EncoderError", 116},   {"MachineShuttingDown", 117}, {"Probe", 118},
    {"SpindleAtSpeed", 121}, {"SpindleAtSpeedMin", 122},   {"AirOKSurrogate", 123},
};
constexpr VirtualName kNMLastInputs[] = {
    {"SpindleProxSensor", 200},
    {"User0", 50},
    {"User1", 51},
    {"User2", 52},
    {"User3", 53},
    {"User4", 54},
    {"User5", 55},
    {"User6", 56},
    {"User7", 57},
    {"User8", 58},
    {"User9", 59},
};
constexpr auto kNMInputs = join(kNMFirstInputs, kSwitchInputs, kNMSpindleInputs, kSpindleFaultInputs, kNMLastInputs);

// Input and output names are separate sets, so DoorOpen and User0 to User9 occur in both with
// different numbers. "45KSpindleForward" starts with a digit yet resolves properly, because
// lookup_name searches the table before trying a number.
constexpr VirtualName kNMOutputs[] = {
    {"SpindleOn", 0},
    {"Coolant", 1},
    {"WorkLight", 2},
    {"Vise", 3},
    {"AirCurtain", 4},
    {"SpindleReverse", 8},
    {"Pneumatic1", 40},
    {"Pneumatic2", 41},
    {"Drawbar", 100},
    {"DoorOpen", 101},
    {"DoorLock", 102},
    {"AmpsEnable", 103},
    {"AmpsPower", 104},
    {"EnableOutputs", 105},
    {"SpindleServoMode", 106},
    {"45KSpindleForward", 107},
    {"ResetSpindleFault", 108},
    {"ResetATC", 109},
    {"AirBlast", 111},
    {"User0", 20},
    {"User1", 21},
    {"User2", 22},
    {"User3", 23},
    {"User4", 24},
    {"User5", 25},
    {"User6", 26},
    {"User7", 27},
    {"User8", 28},
    {"User9", 29},
};

// The networked family's inputs; the stepper family knows the first 44.
constexpr VirtualName kSCFirstInputs[] = {
    {"ESTOP", 0},       {"DoorOpen", 1},   {"DoorLocked", 2},     {"AirOK", 3},
    {"CycleStart", 32}, {"CycleStop", 33}, {"RotaryPresent", 34},
};
constexpr VirtualName kSCSpindleInputs[] = {
    {"Probe", 116},
    {"SpindleAtSpeed", 119},
    {"SpindleAtSpeedMin", 120},
    {"AirOKSurrogate", 121},
};
// User0 to User7 must stay the first eight entries: they are the end of the stepper's 44 inputs.
// User8 and everything after it is known to the networked family alone.
constexpr VirtualName kSCLastInputs[] = {
    {"User0", 10},
    {"User1", 11},
    {"User2", 12},
    {"User3", 13},
    {"User4", 14},
    {"User5", 15},
    {"User6", 16},
    {"User7", 17},
    {"User8", 18},
    {"User9", 19},
    {"AutoShieldOpen", 131},
    {"AutoShieldClosed", 132},
    {"ATCPlatterAtHome", 130},
    {"ATCPlatterIsIn", 133},
    {"ATCPlatterIsOut", 134},
    {"ATCDrawbarIsOpen", 137},
    {"ATCDrawbarIsClosed", 136},
    {"ATCDrawbarButton", 138},
    {"ATCPlatterInPosition", 135},
};
constexpr auto kSCInputs = join(kSCFirstInputs, kSwitchInputs, kSCSpindleInputs, kSpindleFaultInputs, kSCLastInputs);
// 7 first inputs, 22 switches, 4 spindle inputs, 3 faults and User0 to User7 make 44. Adding or
// removing an entry in an earlier fragment shifts this cut, so the count must change with it.
constexpr std::size_t kStepperInputCount = 44;

// Outputs the stepper and networked families share.
constexpr VirtualName kPlainOutputs[] = {
    {"SpindleOn", 0},    {"Coolant", 1},     {"WorkLight", 2}, {"Vise", 3},       {"SpindleReverse", 8},
    {"Pneumatic1", 40},  {"Pneumatic2", 41}, {"Drawbar", 100}, {"DoorOpen", 101}, {"DoorLock", 102},
    {"AmpsEnable", 103}, {"AmpsPower", 104}, {"User0", 10},    {"User1", 11},     {"User2", 12},
    {"User3", 13},       {"User4", 14},      {"User5", 15},    {"User6", 16},     {"User7", 17},
};
// AirBlast has the same number, 111, in the table above that also holds "45KSpindleForward", but
// the networked family has no such name.
constexpr VirtualName kStepperOnlyOutputs[] = {{"SpindleEnable", 110}, {"AirBlast", 111}, {"ATCPlatter", 112}};
constexpr auto kStepperOutputs = join(kPlainOutputs, kStepperOnlyOutputs);
constexpr VirtualName kSCOnlyOutputs[] = {
    {"User8", 18},
    {"User9", 19},
    {"ATCPlatterIn", 98},
    {"ATCPlatterOut", 99},
    {"ATCPlatterForward", 96},
    {"ATCPlatterReverse", 97},
};
constexpr auto kSCOutputs = join(kPlainOutputs, kSCOnlyOutputs);

// Numbers run in threes: 32 + 3 * n, plus 0 for BOOST, 1 for DIR and 2 for PULSE. PULSE2 is
// therefore 32 + 6 + 2 = 40.
constexpr VirtualName kStepperChannels[] = {
    {"BOOST0", 32}, {"DIR0", 33}, {"PULSE0", 34}, {"BOOST1", 35}, {"DIR1", 36}, {"PULSE1", 37},
    {"BOOST2", 38}, {"DIR2", 39}, {"PULSE2", 40}, {"BOOST3", 41}, {"DIR3", 42}, {"PULSE3", 43},
};

// Stops the build when an entry is dropped or added by accident. The checks cover sizes alone; a
// wrong number or a changed order passes unnoticed.
static_assert(kNMInputs.size() == 51 && std::size(kNMOutputs) == 29);
static_assert(kSCInputs.size() == 55 && kSCOutputs.size() == 26 && kStepperOutputs.size() == 23);

}  // namespace

// A linear search that returns the first match, so a name repeated within one table would hide its
// later entry. Unknown names give nullopt, leaving the caller to choose between an error and
// another reading.
std::optional<std::int32_t> find_virtual_name(NameTable table, std::string_view name) {
    for (const VirtualName& entry : table) {
        if (platform::equals_nocase(entry.name, name)) return entry.number;
    }
    return std::nullopt;
}

// The returned spans refer to constants with static storage, so callers may keep them for the life
// of the program.
NameTable nm_input_names() { return kNMInputs; }
NameTable nm_output_names() { return kNMOutputs; }
NameTable sc_input_names() { return kSCInputs; }
// Shares storage with the networked table, so changing one of the first 44 entries affects both
// families.
NameTable stepper_input_names() { return NameTable(kSCInputs).first(kStepperInputCount); }
NameTable sc_output_names() { return kSCOutputs; }
NameTable stepper_output_names() { return kStepperOutputs; }
NameTable stepper_channel_names() { return kStepperChannels; }

}  // namespace mivocfg
