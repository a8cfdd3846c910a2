// Controller start-up, shut-down and the persistence of control state.
#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/kernel/machine/machine_config.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/core/settings_service.h"

namespace {

constexpr const char* kCustomCodFailed = "Error loading Custom.cod file.";
// Both ends are included, so 500 to 531 makes 32 variables, kept under the keys "#500" to "#531".
constexpr int FIRST_MACRO_VAR = 500;
constexpr int LAST_MACRO_VAR = 531;
constexpr int JOG_MODE_FUNCTION = 208;

// Frees what the context owns through plain pointers, so a second start
// (after a failed one, or after a shut-down) does not leak the first.
void release_owned(ControlContext* ctx) {
    // Each pointer is nulled after its delete, so a second call finds nothing left to free. The
    // context must still be alive here, which is why reset_context calls this before it destroys
    // the record.
    delete ctx->toolChanger;
    ctx->toolChanger = nullptr;
    delete ctx->positionServer;
    ctx->positionServer = nullptr;
    delete[] ctx->handlers;
    ctx->handlers = nullptr;
    delete[] ctx->transforms;
    ctx->transforms = nullptr;
    ctx->spindleCommandsDiscarded = false;
    if (ctx->spareProgram) kernel_services().programTextDestroy(ctx->spareProgram);
    ctx->spareProgram = nullptr;
}

// The whole record back to zero, keeping the axis count.
void reset_context(ControlContext* ctx) {
    // Read before the record is destroyed and put back after it is rebuilt; every other field
    // restarts at its default.
    const uint8_t axisCount = ctx->axisCount;
    release_owned(ctx);
    std::destroy_at(ctx);
    std::construct_at(ctx);
    ctl_set_context(ctx);
    ctx->axisCount = axisCount;
}

void clear_description_maps(ControlContext* ctx) {
    for (DescriptionMap* map : {&ctx->inputText, &ctx->inputOnText, &ctx->inputOffText, &ctx->outputText,
                                &ctx->outputOnText, &ctx->outputOffText})
        map->clear();
}

bool init_backend(ControlContext* ctx, const BackendEntry& backend) {
    try {
        // An exception derived from std::exception counts as a failed start, just like a result of
        // 0; anything else thrown passes through to the caller of ctl_init.
        return backend.init(ctx) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool setup_handlers(ControlContext* ctx, const BackendEntry& backend) {
    try {
        // A back-end without this entry is accepted. The spindle state reader is installed only
        // once the handlers are in place, so a throw here leaves the reader as it was.
        if (backend.setupHandlers) backend.setupHandlers(ctx);
        ctl_set_spindle_state_reader(backend.spindleState);
        return true;
    } catch (const std::exception&) {
        clear_description_maps(ctx);
        return false;
    }
}

void apply_flow_control_settings() {
    ExecServices& exec = kernel_services().exec;
    auto& userInt = kernel_services().userSettingInt;
    // The engine's current limit goes in as the default for its own setting; the depth limit below
    // works the same way.
    exec.setMaxSubs(userInt("FlowCtl", "MaxSubs", exec.maxSubs()));
    exec.setMaxSubDepth(userInt("FlowCtl", "MaxSubDepth", exec.maxSubDepth()));
}

bool create_engine(ControlContext* ctx) {
    if (!kernel_services().exec.create(ctx)) return false;
    ctx->lengthRegister = -1;
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) ctx->axisLetters[i] = ctx->axes[i].letter;
    // The terminator follows the last letter copied: three axes put it at index 3, six axes at
    // index 4, because the loop above stops after four letters.
    ctx->axisLetters[std::min<int>(ctx->axisCount, 4)] = '\0';
    ctl_set_run_flags(ctx, RUN_SINGLE_STEP | RUN_OPTIONAL_SKIP | RUN_OPTIONAL_STOP, 0);
    // Uses the pool size ctl_init handed to nodePoolSetSize, so that call has to come first.
    if (!kernel_services().exec.nodePoolCreate(ctx)) return false;
    ctx->feedOverride = 1.0;
    // The spindle runs at its programmed speed until the operator says
    // otherwise; an override of 0 would show (and set) a stopped spindle.
    ctx->spindleOverride = 1.0;
    return true;
}

void attach_tool_changer(ControlContext* ctx) {
    ctx->toolChanger = ctl_create_atc(ctx);
    ctx->toolChanger->Attach(ctx);
    // No stop is noted yet, so the first spindle start has no run-down time to wait for.
    ctx->spindleReadyTime = kNoSpindleStop;
}

void dump_configuration_files(ControlContext* ctx) {
    SettingsService& settings = app_settings();
    if (settings.GetSettingInt("DumpINI", 1)) kernel_services().logDumpFile(settings.LayerAPath());
    // Reads the changer through the context, so this runs only after attach_tool_changer. Both
    // dumps are on unless their setting is 0.
    if (atc_is_active() && settings.GetSettingInt("DumpATC", 1)) {
        const std::string file = ctx->toolChanger->GetConfigFile();
        if (!file.empty()) kernel_services().logDumpFile(file);
    }
}

void load_custom_codes(ControlContext* ctx) {
    ExecServices& exec = kernel_services().exec;
    // Codes that are already loaded are kept, so a repeated start does not read the file again.
    if (exec.hasCustomCodes()) return;
    const int result = exec.loadCustomCodes(ctx, "Custom.cod");
    // Results 0 and 1025 pass silently. Any other shows the message, but the start still goes on.
    if (result != 0 && result != 1025)
        kernel_services().messageBox(kernel_services().translate(kCustomCodFailed), false);
}

}  // namespace

int ctl_clamp_move_buffer_size(int size) {
    if (size <= 256) return 256;
    if (size >= 32768) return 32768;
    return size;
}

namespace {

// A start that fails part way frees what it made (the handler and transform
// tables above all), so a program that gives up after it leaks nothing.
int fail_start(ControlContext* ctx) {
    release_owned(ctx);
    clear_description_maps(ctx);
    return 0;
}

// The back-end of the type in this edition: the lathe's has no NextMove
// back-end, though the program that holds it may drive a mill with it.
const BackendEntry* edition_backend(int controllerType) {
    // A null result makes ctl_init return 0 before any back-end code has run.
    if (kernel_services().latheDialect && controllerType == CONTROLLER_NEXTMOVE) return nullptr;
    return ctl_find_backend(controllerType);
}

}  // namespace

// Builds the controller in dependent steps: the record is emptied, the configuration read, the
// back-end initialised, then the handlers, the engine and the tool changer are made, and saved
// state is loaded last. Handler or engine failures go through fail_start, which frees the tables
// made so far.
int ctl_init(ControlContext* ctx, int controllerType) {
    KernelServices& services = kernel_services();
    reset_context(ctx);
    app_settings().SetSettingSection(nullptr);
    if (!services.rebuildMachineCfg("Machine.mcf")) return 0;
    ctx->codeTableName = "Machine.COD";
    // The default of 512 passes the clamp unchanged, while a setting of 100 becomes 256 and 40000
    // becomes 32768.
    services.exec.nodePoolSetSize(ctl_clamp_move_buffer_size(app_settings().GetSettingInt("MoveBufferSize", 512)));

    const BackendEntry* backend = edition_backend(controllerType);
    if (!backend || !init_backend(ctx, *backend)) return 0;

    clear_description_maps(ctx);
    ctx->auxResetOutputs.clear();
    ctx->jogOverride = 1.0;
    load_machine_config(ctx);
    if (services.commandLineSwitch("DS")) ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, 1);
    if (!setup_handlers(ctx, *backend)) return fail_start(ctx);
    ctl_load_default_texts();
    apply_flow_control_settings();
    if (!create_engine(ctx)) return fail_start(ctx);
    attach_tool_changer(ctx);

    ctx->positionServer = new PositionServer();
    ctx->spareProgram = services.programTextCreate();
    ctx->positionsChanged = 1;
    // Returns early if the flag already stands; otherwise it sets the flag and calls the
    // back-end's override slot.
    ctl_set_overrides_enabled(ctx, 1);
    ctl_set_spindle_speed(ctx, ctx->spindleSpeed);
    services.loadExtensions(ctx);
    ctx->validOutputs.Set(JOG_MODE_FUNCTION, true);
    dump_configuration_files(ctx);
    load_custom_codes(ctx);
    // The load result is also the start's result, so a back-end whose ops_persist returns 0 makes
    // ctl_init return 0 with everything already built.
    return ctl_persist(ctx, 0);
}

int ctl_shutdown(ControlContext* ctx) {
    KernelServices& services = kernel_services();
    // Motion is aborted first, while the back-end, the engine and the handlers still exist.
    ctl_abort(ctx);
    services.unloadExtensions(ctx);
    // Saving comes before ops_close and before the engine goes, so the back-end's ops_persist runs
    // ahead of its close. The save result is not passed on.
    ctl_persist(ctx, 1);
    delete ctx->positionServer;
    ctx->positionServer = nullptr;
    if (ctx->spareProgram) services.programTextDestroy(ctx->spareProgram);
    ctx->spareProgram = nullptr;
    services.exec.nodePoolDestroy(ctx);
    services.exec.blockPoolRelease();
    // Kept until the end as the return value of the whole shut-down; it is 0 when the back-end has
    // no close slot.
    const int result = call_slot(ctx, &ControllerOps::ops_close, 0);
    clear_description_maps(ctx);
    ctx->auxResetOutputs.clear();
    services.exec.destroy(ctx);
    ctx->actions.clear();
    delete ctx->toolChanger;
    ctx->toolChanger = nullptr;
    delete[] ctx->handlers;
    ctx->handlers = nullptr;
    delete[] ctx->transforms;
    ctx->transforms = nullptr;
    ctx->spindleCommandsDiscarded = false;
    ctl_set_spindle_state_reader(nullptr);
    // Left to static destruction, the sound thread would wait on events that
    // are already gone and the program would never exit.
    sound_end_thread();
    return result;
}

void ctl_save_macro_vars(ControlContext*) {
    KernelServices& services = kernel_services();
    // Emptying the section first keeps a variable that no longer has a value from coming back with
    // its old one at the next load.
    services.clearModelMacroSection();
    for (int n = FIRST_MACRO_VAR; n <= LAST_MACRO_VAR; ++n) {
        if (auto value = services.macroVariable(n))
            services.writeModelSetting(("#" + std::to_string(n)).c_str(), *value);
    }
}

void ctl_load_macro_vars(ControlContext*) {
    KernelServices& services = kernel_services();
    for (int n = FIRST_MACRO_VAR; n <= LAST_MACRO_VAR; ++n) {
        const std::string text = services.modelSetting(("#" + std::to_string(n)).c_str());
        // A variable without saved text is left as it stands, not set to zero.
        if (!text.empty()) services.setMacroVariable(n, text);
    }
}

// Saves when save is non-zero, otherwise loads. Only saving writes the machine configuration;
// loading brings back just the macro variables, as ctl_init has already called
// load_machine_config.
int ctl_persist(ControlContext* ctx, int save) {
    int result = 1;
    if (save) {
        ctl_save_macro_vars(ctx);
        result = save_machine_config(ctx);
    } else {
        ctl_load_macro_vars(ctx);
    }
    if (has_slot(ctx, &ControllerOps::ops_persist)) {
        // Called even when the save above failed, and both must succeed: 1 and 0 give 0. A
        // back-end with this slot returns here, so the spindle meter call below is reached only
        // without it.
        const int backendResult = ctx->ops->ops_persist(ctx, save);
        return (result && backendResult) ? 1 : 0;
    }
    kernel_services().spindleMeterPersist(save != 0, ctx->kind);
    return result;
}
