// The operator panel's lamps, read from the document and the machine on
// every refresh.

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"

namespace emul {

// Tries the key as a mode, step and axis key in turn before the fixed key numbers. Without a
// context, and for unknown keys, the lamp is dark.
bool CEmulDoc::IsLampLit(int key) const {
    if (!m_pContext) return false;
    const ControlContext& ctx = *m_pContext;
    // In HOME mode the JOG lamp is lit beside the HOME lamp until homing starts.
    if (const int mode = MapModeKey(key); mode >= 0)
        return mode == m_nMode || (mode == MODE_JOG && m_nMode == MODE_HOME && !m_bHoming);
    if (const int step = MapStepKey(key); step >= 0) {
        // HOME shows the jog speed because ModeKey sets that index on the way in.
        if (m_nMode == MODE_HOME || m_nMode == MODE_JOG) return step == m_nJogSpeed;
        if (m_nMode == MODE_HND) return step == m_nJogStep;
        if (m_nMode == MODE_MPG) return step == m_nMpgStep;
        return false;
    }
    if (MapJogKey(key) >= 0) return m_nMode == MODE_MPG && m_nLastAxisKey == key;
    switch (key) {
    case 1211: return ctx.HasRunFlags(RUN_SINGLE_STEP);
    case 1212: return ctx.HasRunFlags(RUN_OPTIONAL_SKIP);
    case 1213: return ctx.HasRunFlags(RUN_OPTIONAL_STOP);
    case 1220: return m_bDryRun;
    case 1221: return m_bProgramTest;
    case 1222: return m_bAxisInhibit;
    // Exactly one of the three override lamps is lit: 95 lights the first, 100 the second, 105 the
    // third.
    case 1232: return m_nSpindleOverride < 100;
    case 1233: return m_nSpindleOverride == 100;
    case 1234: return m_nSpindleOverride > 100;
    case kKeyCycleStart:
        // Blinks in HOME mode while nothing runs; otherwise the lamp is lit only during a paused
        // run.
        if (m_nMode == MODE_HOME && !ctx.HasRunFlags(RUN_RUNNING)) return m_bBlink;
        return ctx.HasRunFlags(RUN_RUNNING) && ctx.HasRunFlags(RUN_PAUSED);
    case kKeyCyclePause:
        return ctx.HasRunFlags(RUN_RUNNING) && ctx.HasRunFlags(RUN_PAUSED) && ctx.HasRunFlags(RUN_HOLD_BUTTON);
    case 1241: return ctl_output_is_on(&ctx, 0);
    case 1242: return !ctl_output_is_on(&ctx, 0);
    case 1244: return m_nCoolant == 1;
    case 1245: return m_nCoolant == 0;
    // Also the state ModeKey restores at each mode change.
    case 1246: return m_nCoolant == 2;
    case kKeyEmergencyStop: return (ctx.interlocks.load() & 1) != 0;
    default: return false;
    }
}

}  // namespace emul
