// The dispatcher of the emulated control's keys: every key of the CRT, the
// MDI keypad, the operator panel and the PC keyboard acts here.

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/run/run_control.h"

namespace emul {
namespace {

constexpr uint8_t kSimulationKind = 3;
constexpr int kEStopInput = 0;
constexpr int kSpindleOutput = 0;
constexpr int kHighSpeed = 4;

// Jog panel step modes and speeds by index (steps A..C, continuous; slow,
// medium, fast).
constexpr int kContinuous = 3, kFast = 2;
// Five panel positions share three speeds: indexes 0 and 1 give 0, index 2 gives 1, indexes 3 and
// 4 give 2.
constexpr int kJogSpeeds[5] = {0, 0, 1, 2, 2};
constexpr int kStepModes[4] = {0, 0, 1, 2};

bool in_modes(int mode, std::initializer_list<int> modes) {
    for (int m : modes)
        if (m == mode) return true;
    return false;
}

}  // namespace

// Consulted by OnPanelKey only while homing is in progress. Both key ranges are inclusive, so the
// position screen lets three keys through and the message screen two.
bool CEmulDoc::ReferenceGateAllows(int key) const {
    if (key == kKeyHome || key == kKeyReset || key == kKeyEmergencyStop || key == kKeyCycleStop) return true;
    if (IsFunctionKey(key)) return true;
    if (m_nScreen == SCREEN_POSITION && key >= 1002 && key <= 1004) return true;
    return m_nScreen == SCREEN_MESSAGE && key >= 1002 && key <= 1003;
}

void CEmulDoc::OnPanelKey(int key, int pressed) {
    // The helpers below use the context without testing it, so nothing may get past this point
    // while it is null.
    if (!m_pContext) return;
    // While homing only the keys that stop or look act.
    if (key == kKeyCycleStart && m_nMode == MODE_HOME && !m_bHoming &&
        (m_nAlarmBits == 0 || m_nAlarmBits == kAlarmNotReferenced)) {
        // Must come before the general alarm test below, which would swallow the key. The
        // not-referenced alarm alone still lets homing start; a second alarm bit makes the
        // equality fail.
        HomeMachine();
        return;
    }
    if (m_bHoming && !ReferenceGateAllows(key)) return;
    // Swallowed before the wheel and the shift are touched, so a start refused by an alarm leaves
    // both as they were.
    if (key == kKeyCycleStart && m_nAlarmBits != 0) return;

    // Only the axis keys keep the jog panel's jog mode alive while the
    // emulation has the focus; a stop ends it like any other key.
    if (key == kKeyReset) {
        AbortAndWait(STOP_OPERATOR);
        if (m_pScreen) m_pScreen->OnReset();
        m_host.SetWheelActive(false);
    } else if (key == kKeyEmergencyStop) {
        if (!EmergencyStop()) return;
        m_host.SetWheelActive(false);
    } else if (MapJogKey(key) >= 0) {
        // Returns before the shift handling at the end, so a latched shift survives jogging.
        AxisKey(key, pressed);
        return;
    } else {
        m_host.SetWheelActive(false);
        if (MapModeKey(key) >= 0) {
            if (m_bHoming) return;
            ModeKey(MapModeKey(key));
        } else if (MapStepKey(key) >= 0) {
            StepKey(MapStepKey(key));
        } else if (key == kKeyHelp) {
            m_host.Help();
        } else {
            // Both get the key, the screen first, so MachineKey sees m_nScreen as ScreenKey left
            // it.
            ScreenKey(key);
            MachineKey(key);
        }
    }
    // The shift is a latch for one key: pressing it twice cancels it, and another key that gets
    // this far uses it up.
    if (key == kKeyShift)
        m_bShift = !m_bShift;
    else
        m_bShift = 0;
    if (m_pScreen && m_pScreen->IsKeyInOpen()) m_pScreen->DrawKeyInLine();
}

// Outside the simulation this is a plain operator stop. In the simulation the key toggles the
// emergency stop input: the first press sets it and aborts, the next clears it without an abort.
// False means that the input is not marked valid, and then nothing has changed.
bool CEmulDoc::EmergencyStop() {
    if (ctl_get_kind() != kSimulationKind) {
        AbortAndWait(STOP_OPERATOR);
        if (m_pScreen) m_pScreen->OnReset();
        return true;
    }
    if (!m_pContext->validInputs.Test(kEStopInput)) return false;
    const bool on = !m_pContext->inputs.Test(kEStopInput);
    m_pContext->inputs.Set(kEStopInput, on);
    if (on) {
        // Stored before the abort, since ctl_abort is given nothing but the context.
        m_pContext->stopCode = STOP_OPERATOR;
        ctl_abort(m_pContext);
    }
    return true;
}

void CEmulDoc::AxisKey(int key, int pressed) {
    // Remembered even when the mode does not jog by key; the axis lamps in MPG mode read it. The
    // comparison depends on the numeric order of the mode constants.
    if (m_nMode >= MODE_JOG) m_nLastAxisKey = key;
    if (!IsJogMode(m_nMode)) return;
    m_host.SetWheelActive(true);
    // The keypad command activates the panel's jog mode; once it is active
    // it would toggle the hand-wheel style instead, so a release keeps it.
    if (!pressed && !m_host.JogModeActive()) m_host.JogKeypad();
    m_host.JogButton(MapJogKey(key), pressed != 0);
}

// HOME can be entered only from JOG and selects speed index 4 on the way, which SetJogSpeed turns
// into the fast speed.
void CEmulDoc::ModeKey(int mode) {
    if (mode == MODE_HOME) {
        if (m_nMode != MODE_JOG) return;
        m_nJogSpeed = kHighSpeed;
        SetJogSpeed(kHighSpeed);
    }
    // Pressing the key of the current mode must not go on to the abort below and stop a run.
    if (mode == m_nMode) return;
    AbortAndWait(STOP_OPERATOR);
    m_nSoftKeyLevel = 0;
    m_nMode = mode;
    m_nCoolant = 2;
    // The modes share one step mode and one speed in the host, so the index remembered for the new
    // mode has to be sent again.
    if (mode == MODE_JOG) SetJogSpeed(m_nJogSpeed);
    if (mode == MODE_HND) SetJogStep(m_nJogStep);
    if (mode == MODE_MPG) SetMpgStep(m_nMpgStep);
    if (m_pScreen) m_pScreen->Activate();
}

// One row of keys serves three modes, each with its own remembered index. In other modes the key
// has no effect, and the setters reject an index outside their range.
void CEmulDoc::StepKey(int index) {
    if (m_nMode == MODE_JOG) SetJogSpeed(index);
    if (m_nMode == MODE_HND) SetJogStep(index);
    if (m_nMode == MODE_MPG) SetMpgStep(index);
}

void CEmulDoc::ScreenKey(int key) {
    if (!m_pScreen) return;
    // The first mapping that accepts the key wins, so the order of these tests decides if two
    // mappings ever claim the same key.
    if (const int soft = MapSoftKey(key); soft >= 0) {
        m_pScreen->OnSoftKey(soft);
    } else if (const int c = MapCharKey(key); c >= 0) {
        m_pScreen->OnKeyIn(static_cast<char>(c));
    } else if (key == kKeyInput) {
        m_pScreen->OnInput();
    } else if (key == kKeyCancel) {
        m_pScreen->OnCancel();
    } else if (MapEditKey(key) >= 0) {
        m_pScreen->OnEditKey(key);
    } else if (const int screen = MapFunctionKey(key); screen >= 0) {
        SetScreen(screen, m_nMode, false);
    } else if (MapCursorKey(key) >= 0) {
        m_pScreen->OnCursorKey(key);
    } else if (MapPageKey(key) >= 0) {
        m_pScreen->OnPageKey(key);
    }
}

void CEmulDoc::MachineKey(int key) {
    ControlContext* ctx = m_pContext;
    const bool running = ctx->HasRunFlags(RUN_RUNNING);
    // On the GRAPH screen the run keys act in whatever mode is selected.
    const bool runKeysAct = m_nScreen == SCREEN_GRAPH || m_nMode == MODE_MEM || m_nMode == MODE_MDI;
    const bool machineModes = in_modes(m_nMode, {MODE_MEM, MODE_MDI, MODE_JOG, MODE_HND});
    auto toggle_flag = [ctx](uint32_t bit) { ctl_set_run_flags(ctx, bit, ctx->HasRunFlags(bit) ? 0 : 1); };
    auto set_override = [this, ctx](int percent) {
        // Keeps the override within 50 to 150 percent: 150 + 5 is held at 150. The machine gets it
        // as a factor, so 115 becomes 1.15.
        m_nSpindleOverride = std::clamp(percent, 50, 150);
        ctl_set_spindle_override(ctx, m_nSpindleOverride / 100.0);
    };
    switch (key) {
    case 1211: toggle_flag(RUN_SINGLE_STEP); break;
    case 1212: toggle_flag(RUN_OPTIONAL_SKIP); break;
    case 1213: toggle_flag(RUN_OPTIONAL_STOP); break;
    case 1220:
        // Dry run, program test and axis inhibit are fixed for the length of a run; the flags
        // toggled above may change during one.
        if (!running) m_bDryRun = !m_bDryRun;
        break;
    case 1221:
        if (!running) m_bProgramTest = !m_bProgramTest;
        break;
    case 1222:
        if (!running) m_bAxisInhibit = !m_bAxisInhibit;
        break;
    case kKeyCycleStart:
        if (!runKeysAct) break;
        // During a run the start key resumes instead of starting a second one.
        if (running)
            m_host.ResumeFromPause();
        else
            CycleStart();
        break;
    case kKeyCycleStop: AbortAndWait(STOP_OPERATOR); break;
    case kKeyCyclePause:
        if (runKeysAct && running) m_host.FrameCommand(ctx->HasRunFlags(RUN_VERIFY) ? kCommandPause : kCommandFeedHold);
        break;
    case 1241:
        if (machineModes && !running) ctl_set_output(ctx, kSpindleOutput, 1);
        break;
    case 1242:
        if (machineModes && !running) ctl_set_output(ctx, kSpindleOutput, 0);
        break;
    case 1232: set_override(m_nSpindleOverride - 5); break;
    case 1233: set_override(100); break;
    case 1234: set_override(m_nSpindleOverride + 5); break;
    case 1244:
        if (machineModes) m_nCoolant = 1;
        break;
    case 1245:
        if (machineModes) m_nCoolant = 0;
        break;
    case 1246:
        if (machineModes) m_nCoolant = 2;
        break;
    default: break;
    }
}

// False is returned only for an empty MDI buffer or a refused machine run. A mode with nothing to
// start gives true.
bool CEmulDoc::CycleStart() {
    const bool verify = m_nScreen == SCREEN_GRAPH || m_bProgramTest;
    // Where the main frame's Run is off, so is a run from here: the
    // program test still verifies.
    const bool refused = !verify && !m_host.MachineRunAllowed();
    // The refusal's message stands until a run does start.
    if (!refused && m_strMessage == kMachineRunRefused) m_strMessage.clear();
    // Tested before MDI, so the GRAPH screen runs the program even in MDI mode and the MDI blocks
    // stay untouched.
    if (m_nScreen == SCREEN_GRAPH || m_nMode == MODE_MEM) {
        if (refused) return RefuseMachineRun();
        StartRun(verify);
        return true;
    }
    if (m_nMode != MODE_MDI) return true;
    if (m_mdiBlocks.empty()) return false;
    if (refused) return RefuseMachineRun();
    std::vector<std::string> lines;
    // Every block but the last ends in CR LF: blocks A, B, C become "A\r\n", "B\r\n", "C".
    for (size_t i = 0; i < m_mdiBlocks.size(); ++i)
        lines.push_back(m_mdiBlocks[i] + (i + 1 < m_mdiBlocks.size() ? "\r\n" : ""));
    // The program test alone decides here, since the GRAPH screen has been dealt with above. Both
    // flags are set before the run starts.
    ctl_set_run_flags(m_pContext, RUN_VERIFY, m_bProgramTest ? 1 : 0);
    m_bMdiRun = 1;
    run_lines_plain(m_pContext, lines);
    return true;
}

bool CEmulDoc::RefuseMachineRun() {
    m_strMessage = kMachineRunRefused;
    return false;
}

void CEmulDoc::StartRun(bool verify) {
    // Nothing to run when no program could be opened or created.
    if (!m_pProgDoc) return;
    // Text, verify flag and start line all have to be in the context before run_program. The run
    // begins at the current block, not necessarily at the top.
    m_pProgDoc->AttachAsProgramText(m_pContext);
    ctl_set_run_flags(m_pContext, RUN_VERIFY, verify ? 1 : 0);
    m_pContext->startLine = m_nCurrentBlock;
    m_bMdiRun = 0;
    run_program(m_pContext, m_pProgDoc->RunDoc());
}

void CEmulDoc::HomeMachine() {
    m_bHoming = 1;
    CATC* changer = m_pContext->toolChanger;
    // Clearance is asked only of a tool changer that exists and is active; the reference run
    // starts only if it passes.
    if (changer && changer->active && !changer->CheckClearance()) return;
    m_host.SetHomingInvalid();
    ctl_reference_point(m_pContext, 1, 0);
}

// An index outside 0 to 4 changes neither the remembered index nor the host. Index 2 gives
// continuous travel at speed 1.
void CEmulDoc::SetJogSpeed(int index) {
    if (index < 0 || index > 4) return;
    m_nJogSpeed = index;
    m_host.SetJogStepMode(kContinuous);
    m_host.SetJogSpeed(kJogSpeeds[index]);
}

// Indexes 0 and 1 share step mode 0, index 2 gives 1 and index 3 gives 2. The speed is fast for
// each of them.
void CEmulDoc::SetJogStep(int index) {
    if (index < 0 || index > 3) return;
    m_nJogStep = index;
    m_host.SetJogStepMode(kStepModes[index]);
    m_host.SetJogSpeed(kFast);
}

// Same mapping as SetJogStep, but remembered apart, so HND and MPG each get their own step back
// when selected again.
void CEmulDoc::SetMpgStep(int index) {
    if (index < 0 || index > 3) return;
    m_nMpgStep = index;
    m_host.SetJogStepMode(kStepModes[index]);
    m_host.SetJogSpeed(kFast);
}

}  // namespace emul
