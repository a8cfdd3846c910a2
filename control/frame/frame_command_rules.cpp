#include "control/frame/frame_command_rules.h"

#include "control/kernel/core/control_flags.h"
#include "control/services/security/command_access_table.h"

namespace {

// The access table's entry for choosing a work coordinate system.
constexpr unsigned kSelectCoordSystem = 32986;

struct RuleEntry {
    unsigned first, last;
    FrameRule rule;
};

// Commands whose enabled state is one of the shared rules. Commands with a
// rule of their own (the tool changer, outputs, the 3D view) decide it where
// they are installed.
constexpr RuleEntry kRules[] = {
    {32773, 32773, FrameRule::Run},          // Run
    {32858, 32858, FrameRule::Run},          // QuickRun
    {32774, 32774, FrameRule::Verify},       // Verify
    {32855, 32855, FrameRule::Idle},         // Home
    {32784, 32786, FrameRule::Idle},         // Set Position, Zero Position, Goto Position
    {33021, 33021, FrameRule::FewAxesIdle},  // Set Axis To Zero
    {32827, 32829, FrameRule::Idle},         // Backlash, Setup Offsets, Setup Spindle
    {32857, 32857, FrameRule::Idle},         // Soft Limits
    {32790, 32790, FrameRule::Idle},         // Coord. Systems
    {32866, 32867, FrameRule::Idle},         // Inch, Metric
    {32809, 32815, FrameRule::WorkSystem},   // Work Coordinates, User CS 1 to 6
    {32886, 32886, FrameRule::Idle},         // Tool Wizard
    {33033, 33033, FrameRule::NotRunning},   // Fanuc Screen
    {32789, 32789, FrameRule::Idle},         // Tool Library
    {32865, 32865, FrameRule::Idle},         // Select Tool
    {59402, 59402, FrameRule::FewAxes},      // Verify Window
    {33024, 33024, FrameRule::FewAxes},      // Verify Screen
    {33023, 33023, FrameRule::Idle},         // Close All Windows
    {32816, 32816, FrameRule::VerifySettings},
    {32981, 32981, FrameRule::Idle},  // Choose Machine
    {33018, 33020, FrameRule::Idle},  // On-Line, Simulation, Save a Copy of the Configuration
    // Preferences stays enabled in user mode: the administrator's password,
    // which it asks for, is the only way back to administrator mode.
    {32788, 32788, FrameRule::IdleOwnAccess},
    // Init Station n: a taught station takes the machine's position, which a
    // run moves; its access entry, "Init ATC Stations", is asked where it is installed.
    {38601, 38620, FrameRule::IdleOwnAccess},
};

bool running(const FrameRuleState& s) { return (s.runFlags & RUN_RUNNING) != 0; }
bool idle(const FrameRuleState& s) { return !running(s) && !s.wizardOpen; }
// No controller context counts as a machine with few axes.
bool few_axes(const FrameRuleState& s) { return !s.hasContext || s.axisCount <= 3; }

}  // namespace

FrameRule frame_command_rule(unsigned id) {
    for (const RuleEntry& e : kRules)
        if (id >= e.first && id <= e.last) return e.rule;
    return FrameRule::None;
}

bool frame_idle_rule(const FrameRuleState& s, unsigned id) {
    const bool allowed = !s.access || s.access->IsAllowed(id) != 0;
    return idle(s) && allowed;
}

bool frame_rule_enabled(FrameRule rule, const FrameRuleState& s, unsigned id) {
    switch (rule) {
    case FrameRule::None: return true;
    case FrameRule::Idle: return frame_idle_rule(s, id);
    case FrameRule::IdleOwnAccess: return idle(s);
    case FrameRule::Run: {
        const bool mayStart = frame_idle_rule(s, id) || (s.runFlags & RUN_PAUSED) != 0;
        // The simulation runs programs only in the edition that shows the 3D machine.
        const bool machine = s.motionEdition || s.kind != KIND_SIMULATION;
        return mayStart && s.documentOpen && machine;
    }
    case FrameRule::Verify: return few_axes(s) && s.documentOpen && frame_idle_rule(s, id);
    case FrameRule::FewAxesIdle: return few_axes(s) && frame_idle_rule(s, id);
    case FrameRule::FewAxes: return few_axes(s);
    case FrameRule::NotRunning: return !running(s);
    case FrameRule::WorkSystem: return frame_idle_rule(s, kSelectCoordSystem);
    case FrameRule::VerifySettings: return !running(s) && (!s.hasContext || s.axisCount < 4);
    }
    return true;
}

bool frame_command_enabled(const FrameRuleState& s, unsigned id) {
    return frame_rule_enabled(frame_command_rule(id), s, id);
}
