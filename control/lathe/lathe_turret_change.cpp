// The M6 of the turret and its tool-change sequence: the interpreter notes
// the change, the sequence clears the homed flag, advances, backs up twice,
// sets the flag again and makes the target station current.
#include <new>

#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/parse_context.h"
#include "control/lathe/lathe_turret.h"
#include "control/lathe/lathe_turret_change.h"
#include "control/lathe/lathe_sc_turret.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/stepper_changer_link.h"

namespace lathe {
namespace {

// The change between the block's reading and its queueing; afterwards its
// sequence owns it.
TurretChange* g_change = nullptr;

// Deleting null is harmless, so this may be called with nothing noted. A record left by a block
// whose reading failed stays here until the next note_change drops it.
void discard_change() {
    delete g_change;
    g_change = nullptr;
}

// Null without a context, without a changer, or when the changer is of another kind; callers test
// the result before using it.
CATCPVTurret* turret_of(ControlContext* ctx) { return ctx ? dynamic_cast<CATCPVTurret*>(ctx->toolChanger) : nullptr; }

// A false answer also promises that ctx and ctx->toolChanger are not null, and turret_m6_action
// relies on that when it uses the changer without a further test.
bool manual_change_applies(ControlContext* ctx) {
    if (!ctx || ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating) return true;
    return !ctx->toolChanger || !ctx->toolChanger->active;
}

// Tool 0 passes before the library is asked. Other numbers must lie in 1 to the tool count and be
// defined, so a negative T fails here.
bool valid_tool(ControlContext* ctx, int32_t tool) {
    if (tool == 0) return true;  // the empty turret position homes it
    return tool > 0 && tool <= ctl_tool_count(ctx) && kernel_services().tools.defined(tool);
}

// A T word in the block wins over a T pending from an earlier one. Either way the pending mark is
// cleared, so the next M6 without a T does not pick up an old number.
int32_t take_new_tool(InterpreterContext* in, TurretChange& change) {
    ParseContext* p = in->parse;
    if (parse_has_address(p, kToolWordT))
        change.newTool = tool_word_whole(parse_address(p, kToolWordT));
    else if (in->toolPending)
        change.newTool = in->pendingTool;
    else
        return IERR_TOOL_CHANGE_NEEDS_T;
    in->toolPending = false;
    return 0;
}

// Only the two reference-tool codes are taken out of the block; another Q value stays in it. Both
// codes set skipIfSame, and option tells removing from inserting.
void take_q_code(ParseContext* p, TurretChange& change) {
    if (!parse_has_address(p, kToolWordQ)) return;
    const int32_t q = tool_word_whole(parse_address(p, kToolWordQ));
    if (q != kQInsertReferenceTool && q != kQRemoveReferenceTool) return;
    change.skipIfSame = true;
    change.option = q == kQRemoveReferenceTool;
    parse_take_address(p, kToolWordQ);
}

// Runs while the block is read. The old station and tool are copied into the record first, because
// the last lines overwrite both with the new ones.
int32_t note_change(ControlContext* ctx, CATC* changer, InterpreterContext* in, bool stationWords) {
    discard_change();
    g_change = new (std::nothrow) TurretChange;
    if (!g_change) return IERR_OUT_OF_MEMORY;
    TurretChange& change = *g_change;
    change.offset = in->toolLength;
    change.before = changer->GetRunStation();
    change.oldTool = in->currentTool;
    if (const int32_t missing = take_new_tool(in, change)) return missing;
    ParseContext* p = in->parse;
    // A tool length code written in the block is kept; without one the change takes the length
    // from the table.
    if (!parse_has_group(p, kToolLengthGroup)) parse_set_group(p, kToolLengthGroup, kToolLengthFromTable);
    take_q_code(p, change);
    if (stationWords && change.newTool < 0) {
        // T-n selects station n and the tool the run-time table keeps there.
        if (-change.newTool > changer->stationCount) return IERR_INVALID_T;
        // Station words count from 1 and the table from 0: T-3 gives target 2 and the tool kept
        // there. The T word is then rewritten, so code reading it afterwards finds a tool number,
        // not a negative station.
        change.target = -change.newTool - 1;
        change.newTool = changer->GetRunStationTool(change.target);
        parse_set_address(p, kToolWordT, change.newTool);
    } else {
        // Here the tool is given and its station looked up. The number is checked first, so the
        // look-up is made only for tool 0 or a defined tool.
        if (!valid_tool(ctx, change.newTool)) return IERR_INVALID_T;
        change.target = ctl_tool_station(ctx, change.newTool);
    }
    // Brings the run-time table into line with the library's station for this tool. After T-n
    // nothing differs, as the tool was just read from this entry.
    if (changer->GetRunStationTool(change.target) != change.newTool) {
        changer->SetRunStationTool(change.target, change.newTool);
        change.tableChanged = true;
    }
    // With a reference-tool Q code, asking for the tool already in use ends the M6 and queues
    // nothing. Tool 0 is excepted because changing to it homes the turret.
    if (change.newTool == in->currentTool && change.skipIfSame && change.newTool != 0) {
        discard_change();
        return IERR_HOOK_FINISHED;
    }
    // Station and tool move on at reading time, ahead of the machine, so blocks read after this
    // one work from the new values.
    changer->SetRunStation(change.target);
    in->currentTool = change.newTool;
    return 0;
}

// Without a noted change there is nothing to queue. Ownership passes to the sequence only once its
// block exists: if that fails, g_change still holds the record and discard_change can free it.
int32_t queue_change(InterpreterContext* in, BlockList* out) {
    if (!g_change) return 0;
    g_change->position = in->machinePosition;
    const bool networked = dynamic_cast<CATCSCTurret*>(ctl_get_context() ? ctl_get_context()->toolChanger : nullptr);
    CommandBlock* sequence = block_new_sequence(kToolChangeSequence, g_change,
                                                networked ? sc_turret_change_sequence : turret_change_sequence);
    if (!sequence) return IERR_OUT_OF_MEMORY;
    g_change = nullptr;
    return interp_append(out, sequence);
}

enum TurretStep : uint32_t { STEP_HOMED = 1, STEP_MOVE = 2 };
// Packs a step into the callback's one argument: code from bit 24, mode from 16, old station from
// 8, target from 0. A back-up (mode 1) from station 6 to 2 gives 0x02010602. Stations are cut to
// eight bits.
constexpr uint32_t step_value(uint32_t code, uint32_t mode, int32_t before, int32_t target) {
    return code << 24 | mode << 16 | static_cast<uint32_t>(before & 0xFF) << 8 | static_cast<uint32_t>(target & 0xFF);
}

// The homed flag, set or cleared when the command starts.
int32_t homed_callback(void* first, void* second, int32_t message) {
    // An answer of 0 or more from the common handling is final; only a negative one lets this
    // callback go on.
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    // The mode byte carries the flag's new value. Without a turret the step still reports itself
    // done, so the sequence is not held up.
    if (CATCPVTurret* turret = turret_of(context_arg(first)))
        turret->SetHomed(((atc_step_value_of(second) >> 16) & 0xFF) != 0);
    return atc_step_done(second);
}

// The simulation's turret move: nothing turns; an advance to station 0 holds
// the look-ahead until it has run (its start, as nothing moves; or its stop).
int32_t sim_move_callback(void* first, void* second, int32_t message) {
    // At look-ahead the second argument is the command block itself and the context comes from the
    // kernel. The barrier goes up only for mode 0 with target 0; the back-ups to station 0 leave
    // it alone.
    if (message == HM_LOOKAHEAD) {
        const auto* block = static_cast<const CommandBlock*>(second);
        const uint32_t value = block ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block->callback.argument)) : 0;
        const bool advanceToHome = ((value >> 16) & 0xFF) == 0 && (value & 0xFF) == 0;
        ControlContext* ctx = ctl_get_context();
        if (ctx && advanceToHome) ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 1);
        return 1;
    }
    // Comes before the common answer, which may return early and would leave the barrier standing.
    if (message == HM_START || message == HM_STOP) ctl_set_run_flags(context_arg(first), RUN_QUEUE_BARRIER, 0);
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    return message == HM_START ? atc_step_done(second) : 1;
}

// The argument is a packed number carried in a pointer, so it is only converted back and never
// followed.
uint32_t block_value(const CommandBlock* block) {
    return block ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block->callback.argument)) : 0;
}

// Undoes step_value: 0x02010602 gives mode 1, from station 6, to station 2. The code byte is not
// needed here.
TurretMoveRequest stepper_move_of(const CATCPVTurret& turret, uint32_t value) {
    return stepper_turret_move(turret, static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                               static_cast<int>(value & 0xFF));
}

// Raises the barrier like the simulated move but lowers it only at the stop, since a real axis is
// still turning after the start. The remaining work of each message is the link's.
int32_t stepper_move_callback(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        const uint32_t value = block_value(static_cast<const CommandBlock*>(second));
        const bool advanceToHome = ((value >> 16) & 0xFF) == 0 && (value & 0xFF) == 0;
        ControlContext* ctx = ctl_get_context();
        if (ctx && advanceToHome) ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 1);
        return 1;
    }
    ControlContext* ctx = context_arg(first);
    // Done before the link and turret are tested, so the barrier falls even when one of them is
    // gone.
    if (message == HM_STOP) ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
    StepperChangerLink* link = stepper_changer_link();
    CATCPVTurret* turret = turret_of(ctx);
    auto* node = static_cast<QueueNode*>(second);
    if (!link || !turret || !node) return 1;
    return link->TurretMove(first, second, message, stepper_move_of(*turret, block_value(node->block)));
}

void add_in_order(ExecEngine* e, CommandBlock* first, CommandBlock* second = nullptr) {
    // Blocks of one call run in the reverse order of their adding.
    if (second) exec_add_command(e, second);
    exec_add_command(e, first);
}

// Queues the blocks of step at and returns the next step, -1 when finished. A full change runs 0
// to 6, then 10; one whose target is already the run station goes from 0 to 10, unless it is
// station 0, which has to home.
int32_t run_step(ExecEngine* e, TurretChange& change, int32_t at) {
    ControlContext* ctx = e->ctx;
    switch (at) {
    case 0:
        // Overrides are switched off only if they were on, and the record remembers it so that
        // step 10 restores just what was changed.
        if (ctx && ctx->HasRunFlags(RUN_OVERRIDES_ENABLED)) {
            change.overridesOff = true;
            add_in_order(e, block_new_overrides(0));
        }
        return change.target == change.before && change.target != 0 ? 10 : 1;
    case 1: add_in_order(e, atc_callback(homed_callback, step_value(STEP_HOMED, 0, 0, 0))); return 2;
    // The three moves share this code, with at - 2 as mode: 0 advances, 1 backs up and 2 makes the
    // short final back-up. Since step 1 cleared the homed flag and step 5 sets it, a change broken
    // off here leaves the turret unhomed.
    case 2:
    case 3:
    case 4: {
        const CATCPVTurret* turret = turret_of(ctx);
        const CommandHandler move = turret && turret->OnStepper() ? stepper_move_callback : sim_move_callback;
        add_in_order(
            e, atc_callback(move, step_value(STEP_MOVE, static_cast<uint32_t>(at - 2), change.before, change.target)));
        return at + 1;
    }
    case 5: add_in_order(e, atc_callback(homed_callback, step_value(STEP_HOMED, 1, 0, 0))); return 6;
    case 6:
        add_in_order(e, atc_callback(atc_step_set_station, static_cast<uint32_t>(change.target)),
                     block_new_select_tool(change.newTool));
        return 10;
    default:
        if (change.overridesOff) add_in_order(e, block_new_overrides(1));
        return -1;
    }
}

}  // namespace

// Station 0's entry in the run-time table decides the kind of move: a tool there gives relative
// travel, tool 0 a seek.
TurretMoveRequest stepper_turret_move(const CATCPVTurret& turret, int mode, int fromStation, int toStation) {
    TurretMoveRequest move;
    move.feed = turret.MoveFeed(mode);
    if (turret.GetRunStationTool(0) != 0) {
        move.distance = turret.MoveDistance(mode, fromStation, toStation);
        return move;
    }
    // The fallback to 1 avoids dividing by zero. With 8 stations the seeking back-up is -0.25 / 8
    // = -0.03125, and the advance has distance 0.
    const int n = turret.stationCount > 0 ? turret.stationCount : 1;
    move.seek = true;
    move.distance = mode == 0 ? 0.0 : mode == 1 ? -0.25 / n : -0.001;
    return move;
}

// Each call runs one step and stores the next. A call without an engine means the block is being
// freed: the record is deleted and the pointer cleared, so a second such call does no harm.
int32_t turret_change_sequence(ExecEngine* engine, CommandBlock* sequence) {
    auto* change = static_cast<TurretChange*>(sequence->sequence.state);
    if (!engine) {
        delete change;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!change) {
        sequence->sequence.step = -1;
        return 1;
    }
    sequence->sequence.step = run_step(engine, *change, sequence->sequence.step);
    return 1;
}

int32_t turret_m6_action(int32_t phase, InterpreterContext* in, BlockList* out) {
    ControlContext* ctx = ctl_get_context();
    if (manual_change_applies(ctx)) return kernel_services().toolChangeManualAction(phase, in, out);
    CATC* changer = ctx->toolChanger;
    ExecEngine* engine = exec_get_engine();
    // While the engine skips blocks, no change is noted; the changer only remembers that an M6 was
    // passed over.
    if (engine && (engine->flags & ENGINE_SKIPPING)) {
        changer->m06Skipped = 1;
        return IERR_HOOK_FINISHED;
    }
    switch (phase) {
    // Only the networked turret accepts T-n as a station.
    case 0: return note_change(ctx, changer, in, dynamic_cast<CATCSCTurret*>(changer) != nullptr);
    case 2: return queue_change(in, out);
    case 3: return IERR_HOOK_FINISHED;
    default: return 0;
    }
}

// Naming CATC:: calls the base class's own test, so an override in a derived turret is not
// reached.
bool turret_selects_tool(CATC& changer, int tool) { return tool == 0 || changer.CATC::SelectsTool(tool); }

}  // namespace lathe
