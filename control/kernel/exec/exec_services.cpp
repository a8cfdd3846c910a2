/*
 * Connects the execution engine to the rest of the kernel by filling the function slots of the
 * shared kernel_services() record and by giving the transform code access to the engine. A slot
 * takes a function directly where the signatures agree, and a small lambda where an engine must be
 * found or a result converted. The lambdas look the engine up when they are called, so installing
 * needs no engine yet. At shut-down the blocks still held are given back before their pool goes.
 */
#include "control/kernel/exec/exec_services.h"

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/exec/cutter_comp.h"
#include "control/kernel/machine/data_output_files.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/parse_context.h"

namespace {

// The context's own engine comes first; without a context, or before one is linked to it, the
// global engine is used.
ExecEngine* engine_of(ControlContext* ctx) { return ctx && ctx->engine ? ctx->engine : exec_get_engine(); }

void install_exec(ExecServices& exec) {
    exec.create = exec_create;
    exec.destroy = exec_destroy;
    exec.setMaxSubs = exec_set_max_subs;
    exec.maxSubs = exec_max_subs;
    exec.setMaxSubDepth = exec_set_max_sub_depth;
    exec.maxSubDepth = exec_max_sub_depth;
    exec.hasCustomCodes = [] { return exec_get_engine()->customCodeTable != nullptr; };
    exec.loadCustomCodes = [](ControlContext* ctx, const char* name) {
        return static_cast<int>(exec_load_custom_codes(engine_of(ctx), name));
    };
    exec.setBackendTypes = [](ControlContext* ctx, const int32_t* types) {
        exec_set_backend_types(engine_of(ctx), types);
    };
    exec.nodePoolSetSize = node_pool_set_size;
    exec.nodePoolCreate = node_pool_create;
    exec.nodePoolDestroy = node_pool_destroy;
    // The blocks go back first: once the pool is released, the lists would point at storage that
    // is gone.
    exec.blockPoolRelease = [] {
        exec_free_blocks();
        pool_release();
    };
    exec.handlerTableCopy = handler_table_copy;
    exec.transformTableCopy = transform_table_copy;
    exec.handlerDefault = handler_default;
}

void install_interpreter_access(KernelServices& s) {
    s.syncInterpPosition = [](ControlContext* ctx, const double positions[4]) {
        ExecEngine* e = engine_of(ctx);
        if (!e->interp) return;
        Point4 p{positions[0], positions[1], positions[2], positions[3]};
        // Called before the assignments below, because it needs the interpreter's old position
        // beside the new one. After a move from 10 to 12 it receives 12 and 10.
        comp_resume_at(p, e->interp->machinePosition);
        e->interp->machinePosition = p;
        e->interp->blockStart = p;
    };
    s.macroVariable = [](int n) {
        const ParseContext* parse = exec_get_engine()->parse;
        // Without a parse context the result is an empty optional, not an empty text, so a caller
        // can tell the two apart.
        return parse ? parse_get_variable(parse, n) : std::optional<std::string>();
    };
    s.setMacroVariable = [](int n, const std::string& text) {
        // Without a parse context the value is dropped silently.
        if (ParseContext* parse = exec_get_engine()->parse) parse_set_variable(parse, n, text);
    };
    s.fourthAxisWordAction = action_fourth_axis_word;
    s.toolChangeManualAction = tool_change_manual;
}

void install_transforms() {
    TransformEngineAccess access;
    // These accessors accept a null engine and answer null, so a transform has to test the result
    // before using it.
    access.interpreter = [](ExecEngine* e) { return e ? e->interp : nullptr; };
    access.interpretedList = [](ExecEngine* e) { return e ? &e->interpretList : nullptr; };
    access.handler = [](ExecEngine* e, uint32_t type) { return exec_get_handler(e, type); };
    transform_set_engine_access(access);
    // Both arc directions share one transform, so it has to tell them apart by the block it is
    // given.
    transform_set_default(CMD_ARC_CW, transform_arc);
    transform_set_default(CMD_ARC_CCW, transform_arc);
    canned_cycles_install();
    cutter_comp_install();
    data_files_install();
    sound_install();
}

}  // namespace

void exec_install_services() {
    KernelServices& s = kernel_services();
    install_exec(s.exec);
    install_interpreter_access(s);
    install_transforms();
}

// Emptying the engine's lists is not enough: the compensation stage and the tool change are reset
// too, so that they keep nothing from the pool.
void exec_free_blocks() {
    exec_free_lists(exec_get_engine());
    comp_reset();
    tool_change_forget();
}
