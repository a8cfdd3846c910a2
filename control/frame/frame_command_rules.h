#pragma once
// When the main frame's machine commands are enabled: one rule per command,
// decided from a snapshot of the program's state so that menus, toolbars and
// accelerator keys all ask the same question.

#include <cstdint>

namespace shell {
class CommandAccessTable;
}

// What the rules look at, read once per update.
struct FrameRuleState {
    bool hasContext = false;
    uint32_t runFlags = 0;      // RunFlags of the controller context
    uint32_t capabilities = 0;  // CapabilityBits
    int axisCount = 0;
    int kind = 0;                                       // ControllerKind
    bool wizardOpen = false;                            // APP_WIZARD_OPEN
    bool motionEdition = false;                         // the edition with the 3D machine
    bool documentOpen = false;                          // a program document is open
    const shell::CommandAccessTable* access = nullptr;  // null: everything allowed
};

enum class FrameRule {
    None,            // always enabled
    Idle,            // no run, no wizard, the access table allows the id
    IdleOwnAccess,   // no run, no wizard; the command asks the access table itself
    Run,             // Run and QuickRun
    Verify,          // at most 3 axes, a document, the idle rule
    FewAxesIdle,     // at most 3 axes and the idle rule (Set Axis To Zero)
    FewAxes,         // at most 3 axes (Verify Window, Verify Screen)
    NotRunning,      // no program runs
    WorkSystem,      // the idle rule, asked for "Select Coord Sys"
    VerifySettings,  // no run and fewer than 4 axes
};

// The rule of a command id; FrameRule::None for ids this table does not know.
FrameRule frame_command_rule(unsigned id);
bool frame_rule_enabled(FrameRule rule, const FrameRuleState& state, unsigned id);
// The two together.
bool frame_command_enabled(const FrameRuleState& state, unsigned id);

// The shared rule: no program runs, no wizard is open and the access table
// allows the command.
bool frame_idle_rule(const FrameRuleState& state, unsigned id);
