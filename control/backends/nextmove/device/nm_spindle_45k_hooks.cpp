// The high-speed spindle's hooks into the controller: the status poll keeps
// the warm-up account, switching a cold spindle on asks the operator, and a
// program's spindle start waits for the operator's choice (asked on the
// user-interface thread while the run thread polls for the answer).
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Set while the warm-up window is open. WarmUp() clears it afterwards only if it was the one to
// set it.
constexpr uint32_t kWarmupRunFlag = 0x1000;
constexpr int kForwardOutput = 0, kReverseOutput = 8;
constexpr const char* kPauseText = "Spindle Warmup Complete";
constexpr const char* kPromptText =
    "The spindle must be warmed before you can use it.\n\nYes: warm it up now.\nNo: continue speed limited.\n"
    "Cancel: leave the spindle off.";

// The entries that InstallHooks() replaced. The hooks hand on to them and fall back to a default
// where one was null.
int (*g_savedAllowed)(ControlContext*, int, int) = nullptr;
int (*g_savedSetOutput)(ControlContext*, int, int) = nullptr;
int (*g_savedPoll)(ControlContext*) = nullptr;
CommandHandler g_savedSpindleHandler = nullptr;
// Set at HM_START, because the posted prompt_step() is given no context of its own.
ControlContext* g_ctx = nullptr;
WarmupWindow g_window = nullptr;
WarmupOptionsWindow g_optionsWindow = nullptr;
WarmupPromptWindow g_promptWindow = nullptr;
SpindleSetupWindow g_setupWindow = nullptr;
int (*g_savedSpindleDialog)(ControlContext*) = nullptr;

// The answer of the prompt step: 0 while the user-interface thread has not
// answered, 1 refused, 2 go on, 3 go on after a pause.
enum : uint32_t { ANSWER_NONE = 0, ANSWER_REFUSED = 1, ANSWER_GO = 2, ANSWER_PAUSE = 3 };

// True once the spindle is warm or the operator has chosen how to go on. EvaluateWarmup() clears
// both bits when the spindle turns cold, and from then on the question is asked again.
bool handled(const CNM& d) {
    return d.IsStatusBitSet(CXT45KSpindle::BIT_WARMED) || d.IsStatusBitSet(CXT45KSpindle::BIT_HANDLED);
}

// Can only narrow the permission: a refusal passed in stands, and a yes from the saved entry
// becomes a no for output 0 while tool 0 is current and atc_is_automatic() holds.
int hook_function_allowed(ControlContext* ctx, int n, int allowed) {
    if (!allowed) return 0;
    const int answer = g_savedAllowed ? g_savedAllowed(ctx, n, allowed) : allowed;
    if (answer && n == kForwardOutput && ctx->currentTool.load() == 0 && atc_is_automatic()) return 0;
    return answer;
}

int hook_set_output(ControlContext* ctx, int n, int on) {
    CXT45KSpindle* s = CXT45KSpindle::Current();
    // A paused program counts as idle, so switching the spindle on by hand during a pause asks
    // too. In a program that is running on, warmup_check() asks instead.
    const bool idle = !ctx->HasRunFlags(RUN_RUNNING) || ctx->HasRunFlags(RUN_PAUSED);
    if (s && s->owner && n == kForwardOutput && on && idle && !handled(*s->owner) && ctl_function_allowed(ctx, 0)) {
        if (!s->PromptWarmup(ctx)) return 0;
        // A warm-up leaves the output on, so there is nothing more to switch. After the answer No
        // it is still off, and the saved entry below switches it on.
        if (s->owner->IsOutputOn(kForwardOutput)) return 1;
    }
    return g_savedSetOutput ? g_savedSetOutput(ctx, n, on) : 0;
}

int hook_spindle_dialog(ControlContext* ctx) {
    if (g_setupWindow) return g_setupWindow(ctx);
    if (g_savedSpindleDialog) return g_savedSpindleDialog(ctx);
    return kernel_services().spindleDialog(ctx);
}

int hook_poll(ControlContext* ctx) {
    // The saved poll goes first and its result is returned as it is; the warm-up account follows
    // only for a spindle that tracks warming.
    const int result = g_savedPoll ? g_savedPoll(ctx) : 1;
    if (CXT45KSpindle* s = CXT45KSpindle::Current(); s && s->Tracking()) s->EvaluateWarmup();
    return result;
}

// One run asks at most once at a time; the answer is kept here rather than
// in the node, which a stopped run may free while the question is open.
std::atomic<uint32_t> g_answer{ANSWER_NONE};

// The prompt of a program's spindle start, on the user-interface thread.
void prompt_step(uintptr_t) {
    // Every path has to store an answer, and a missing spindle counts as a refusal: while g_answer
    // stays ANSWER_NONE, HM_POLL returns 0 and the program waits.
    CXT45KSpindle* s = CXT45KSpindle::Current();
    if (!s || !g_ctx || !s->PromptWarmup(g_ctx))
        g_answer.store(ANSWER_REFUSED);
    else
        g_answer.store((s->options & CXT45KSpindle::OPT_PAUSE_AFTER) ? ANSWER_PAUSE : ANSWER_GO);
}

// HM_START posts the question, HM_POLL returns 0 until it is answered, and HM_STOP pauses the
// program. Clearing node->handler takes the node out of the later messages, so the pause comes
// only after ANSWER_PAUSE, the one answer that keeps the handler.
int32_t warmup_check(void* first, void* second, int32_t message) {
    // Must stay ahead of the casts: on look-ahead the first argument is the engine, as
    // spindle_handler() shows, and not the controller context.
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CXT45KSpindle* s = CXT45KSpindle::Current();
    if (!ctx || !node || !s || !s->owner) return 1;
    switch (message) {
    case HM_START:
        if (handled(*s->owner)) {
            node->handler = nullptr;
            return 1;
        }
        // The answer is reset and the context stored before posting, since the user-interface
        // thread may run prompt_step() at once. A reset after the post could wipe out its answer.
        g_answer.store(ANSWER_NONE);
        g_ctx = ctx;
        kernel_services().postMainWindow(kCallInUiThreadMessage, 0, reinterpret_cast<intptr_t>(&prompt_step));
        return 1;
    case HM_POLL:
        switch (g_answer.load()) {
        case ANSWER_NONE: return 0;
        case ANSWER_REFUSED:
            ctx->stopCode = STOP_OPERATOR;
            node->handler = nullptr;
            return 1;
        case ANSWER_GO: node->handler = nullptr; return 1;
        default: return 1;
        }
    case HM_STOP: ctl_pause(ctx, kPauseText); return 1;
    case HM_QUEUED: node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER; return 1;
    default: return 1;
    }
}

// Look-ahead may see a block more than once: its check is made only once.
bool has_check_behind(const CommandBlock* block) {
    const CommandBlock* next = block->next;
    return next && next->type == CMD_CALLBACK && next->callback.function == warmup_check;
}

// Puts a warm-up check behind each spindle start that look-ahead meets; a block with intValue 0
// gets none. The start is therefore carried out before the question is asked, and SetSpeed() holds
// a cold spindle to its cold limit meanwhile. If the check cannot be allocated, 0 is returned and
// the saved handler is not called.
int32_t spindle_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        auto* block = static_cast<CommandBlock*>(second);
        if (block && block->intValue != 0 && !has_check_behind(block)) {
            CommandBlock* check = block_new_callback(warmup_check, nullptr);
            if (!check) return 0;
            exec_insert_command(engine, check, false);  // behind the spindle start
        }
    }
    return g_savedSpindleHandler ? g_savedSpindleHandler(first, second, message) : 1;
}

}  // namespace

void xt45k_set_warmup_window(WarmupWindow window) { g_window = window; }
void xt45k_set_options_window(WarmupOptionsWindow window) { g_optionsWindow = window; }
void xt45k_set_prompt_window(WarmupPromptWindow window) { g_promptWindow = window; }
void xt45k_set_spindle_setup_window(SpindleSetupWindow window) { g_setupWindow = window; }

// To be run once per controller: a second run would save the hooks as their own predecessors, and
// each would then call itself without end. The tool check is hooked for every high-speed spindle,
// the rest only when warm-up is tracked, which ReadWarmupSettings() decides, so Initialize() has
// to come first.
void CXT45KSpindle::InstallHooks() {
    ControlContext* ctx = owner ? owner->Context() : nullptr;
    ControllerOps* ops = ctx ? ctl_writable_ops(ctx) : nullptr;
    if (!ops) return;
    g_savedAllowed = ops->ops_function_allowed;
    ops->ops_function_allowed = hook_function_allowed;
    if (!tracking_) return;
    g_savedSetOutput = ops->ops_set_output;
    ops->ops_set_output = hook_set_output;
    g_savedPoll = ops->ops_poll_status;
    ops->ops_poll_status = hook_poll;
    g_savedSpindleDialog = ops->ops_spindle_dialog;
    ops->ops_spindle_dialog = hook_spindle_dialog;
    if (!ctx->handlers) return;
    g_savedSpindleHandler = ctx->handlers[CMD_SPINDLE];
    ctl_set_handler(ctx, CMD_SPINDLE, spindle_handler);
}

// Returns 1 when the spindle may run and 0 when it is to stay off. A promptMode of 0 asks, 1
// stands for the answer No, and other values stand for Yes. A failed or cancelled warm-up leaves
// BIT_HANDLED clear, so the next start asks again.
int CXT45KSpindle::PromptWarmup(ControlContext*) {
    CNM& d = *owner;
    int answer = shell::IDYES;
    if (promptMode == 1) answer = shell::IDNO;
    if (promptMode == 0) {
        answer = g_promptWindow ? g_promptWindow()
                                : shell::show_message(kernel_services().translate(kPromptText),
                                                      shell::MB_YESNOCANCEL | shell::MB_ICONQUESTION);
        platform::log_printf(platform::LOG_DEBUG, "45K: PromptWarmupSpindle(): Answer = %d\n", answer);
    }
    if (answer == shell::IDNO) {
        d.SetStatusBit(BIT_HANDLED, true);
        return 1;
    }
    if (answer != shell::IDYES || !WarmUp()) return 0;
    d.SetStatusBit(BIT_HANDLED, true);
    return 1;
}

int CXT45KSpindle::EditWarmupOptions() {
    if (!g_optionsWindow) return 0;
    // The window edits a copy, so any result but 1 leaves the spindle's own values as they were.
    WarmupOptionsModel model{promptMode, options};
    const int result = g_optionsWindow(model);
    if (result != 1) return result;
    promptMode = model.promptMode;
    options = model.options;
    SettingSectionScope section(nm_spindle_section().c_str());
    app_settings().WriteSettingInt("SuppressPrompt", promptMode);
    return result;
}

int CXT45KSpindle::WarmUp() {
    CNM& d = *owner;
    ControlContext* ctx = d.Context();
    if (!g_window || !ctx) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "45K: no warm-up window to run the warm-up in%s\n", "");
        return 0;
    }
    // Remembered so that a warm-up that is broken off switches off only a spindle it switched on
    // itself.
    const bool wasOn = d.IsOutputOn(kForwardOutput);
    const bool running = ctx->HasRunFlags(RUN_RUNNING);
    if (!wasOn) {
        bool on = false;
        if (running) {
            on = d.SetOutput(kForwardOutput, true);
        } else if (ControllerOps* ops = ctl_writable_ops(ctx)) {
            // The saved entry is put back for this one call. The spindle is idle and not yet
            // handled here, so hook_set_output() would ask again from inside its own prompt.
            ops->ops_set_output = g_savedSetOutput;
            // A switch the machine refuses answers 1 as well: the output tells.
            on = ctl_set_output(ctx, kForwardOutput, 1) != 0 && d.IsOutputOn(kForwardOutput);
            ops->ops_set_output = hook_set_output;
        }
        if (!on) return 0;
    }
    const bool flagged = ctx->HasRunFlags(kWarmupRunFlag);
    if (!flagged) ctl_set_run_flags(ctx, kWarmupRunFlag, 1);
    int value = static_cast<int>(d.SpindleOutput());
    const int warming = static_cast<int>(d.SpeedToOutput(static_cast<uint32_t>(minWarming_)));
    // Raises the drive value to the warming speed but keeps a faster one. On a drive whose values
    // rise with speed, with 400 for warming, 100 becomes 400 and 900 stays. SetSpeed() may still
    // cut the result to the cold limit.
    if (!AtOrBeyond(value, warming)) value = warming;
    SetSpeed(value, d.IsOutputOn(kReverseOutput) ? 0 : 1);
    WarmupWindowModel model;
    model.requiredMs = account_.requiredMs;
    // Dated back by the warming already done: with 200000 ms on the account, the time since
    // startTick is 200 s as the window opens, leaving 400 s of a required 600 s.
    model.startTick = platform::now_ms() - account_.accumulatedMs;
    model.showPauseBox = running && !ctx->HasRunFlags(RUN_PAUSED);
    model.pauseBoxTicked = !(options & OPT_CONTINUE);
    model.allowClose = (options & OPT_ALLOW_CLOSE) != 0;
    const int result = g_window(model);
    if (!flagged) ctl_set_run_flags(ctx, kWarmupRunFlag, 0);
    if (result) {
        // prompt_step() reads this bit after PromptWarmup() returns and turns it into ANSWER_PAUSE
        // or ANSWER_GO.
        options = model.pauseAfter ? (options | OPT_PAUSE_AFTER) : (options & ~OPT_PAUSE_AFTER);
        return 1;
    }
    if (!wasOn) d.SetOutput(kForwardOutput, false);
    return 0;
}

}  // namespace nextmove
