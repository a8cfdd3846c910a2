/*
 * Builds a table of services that mostly do nothing or report nothing, and keeps it in one static
 * for the whole process. kernel_services hands out a mutable reference, so a part installs itself
 * by assigning members, and later calls through the table reach its functions. The sub-program
 * limits live in a second static that the exec lambdas share, which is why reset_kernel_services
 * has to restore both. The block-pool entries are different: they act on the real pool.
 */
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"

#include "control/kernel/core/command_records.h"
#include "platform/time/clock.h"

namespace {

// The engine's sub-program limits until the engine itself keeps them.
struct EngineLimits {
    int maxSubs = 20;
    int maxSubDepth = 20;
    int poolSize = 512;
};

EngineLimits& engine_limits() {
    static EngineLimits limits;
    return limits;
}

ExecServices standin_exec() {
    ExecServices exec;
    exec.create = [](ControlContext*) { return 1; };
    exec.destroy = [](ControlContext*) {};
    // A request below 5 is raised to 5, so 3 reads back as 5 while 12 stays 12; there is no upper
    // limit.
    exec.setMaxSubs = [](int n) { engine_limits().maxSubs = n < 5 ? 5 : n; };
    exec.maxSubs = [] { return engine_limits().maxSubs; };
    exec.setMaxSubDepth = [](int n) { engine_limits().maxSubDepth = n < 5 ? 5 : n; };
    exec.maxSubDepth = [] { return engine_limits().maxSubDepth; };
    exec.hasCustomCodes = [] { return false; };
    exec.loadCustomCodes = [](ControlContext*, const char*) { return 1025; };
    exec.setBackendTypes = [](ControlContext*, const int32_t*) {};
    exec.nodePoolSetSize = [](int n) {
        engine_limits().poolSize = n;
        pool_set_size(static_cast<uint32_t>(n));
    };
    exec.nodePoolCreate = [](ControlContext*) { return 1; };
    exec.nodePoolDestroy = [](ControlContext*) {};
    exec.blockPoolRelease = [] { pool_release(); };
    // The trailing parentheses value-initialise all 74 entries, so a caller never reads garbage;
    // the array is new on each call and the caller must free it with delete[].
    exec.handlerTableCopy = [] { return new CommandHandler[COMMAND_TYPE_COUNT](); };
    exec.transformTableCopy = [] { return new TransformHandler[COMMAND_TYPE_COUNT](); };
    exec.handlerDefault = [](void*, void*, int32_t) { return 1; };
    return exec;
}

// offsetPoint stays empty here, and calling an empty std::function throws, so a user of it must
// test it first.
ToolLibraryAccess standin_tools() {
    ToolLibraryAccess tools;
    tools.count = [] { return 0; };
    tools.defined = [](int) { return false; };
    tools.station = [](int) { return 0; };
    tools.height = [](int) { return 0.0; };
    tools.diameter = [](int) { return 0.0; };
    tools.diameterOffset = [](int) { return 0.0; };
    return tools;
}

KernelServices standins() {
    // Members not assigned below keep their defaults from the class: both lathe flags false, and
    // the cycle and action pointers null.
    KernelServices s;
    s.exec = standin_exec();
    s.tools = standin_tools();
    s.rebuildMachineCfg = [](const char*) { return true; };
    s.translate = [](const std::string& text) { return text; };
    s.messageBox = [](const std::string&, bool) {};
    s.commandLineSwitch = [](const char*) { return false; };
    s.userSettingInt = [](const char*, const char*, int value) { return value; };
    s.writeUserSettingInt = [](const char*, const char*, int) {};
    s.logDumpFile = [](const std::string&) {};
    s.macroVariable = [](int) { return std::optional<std::string>(); };
    s.setMacroVariable = [](int, const std::string&) {};
    s.modelSetting = [](const char*) { return std::string(); };
    s.writeModelSetting = [](const char*, const std::string&) {};
    s.clearModelMacroSection = [] {};
    s.programTextCreate = []() -> ProgramText* { return nullptr; };
    s.programTextDestroy = [](ProgramText*) {};
    // One line is reported even for a null text, and reading it gives an empty string.
    s.programLineCount = [](ProgramText*) { return 1; };
    s.programReadLine = [](ProgramText*, int, std::string& into) { into.clear(); };
    s.inputNobodyCanSet = [](ControlContext*, int, bool) { return false; };
    s.loadExtensions = [](ControlContext*) {};
    s.unloadExtensions = [](ControlContext*) {};
    s.spindleMeterPersist = [](bool, int) { return 1; };
    s.spindleMeterTick = [](int, double) {};
    s.spindleMeterDiagCode = [] { return std::string(); };
    s.runLines = [](ControlContext*, const std::vector<std::string>&) { return 0; };
    s.progressBegin = [](const std::string&) {};
    // Without a window the wait goes on in steps of the (injectable) clock.
    s.progressUpdate = [](int) {
        platform::sleep_ms(50);
        return true;
    };
    s.progressEnd = [] {};
    s.unitsChanged = [](ControlContext*) {};
    s.clearHomingInvalid = [] {};
    s.postMainWindow = [](uint32_t, uintptr_t, intptr_t) {};
    s.spindleDialog = [](ControlContext*) { return 0; };
    s.showControllerInfo = [](const std::string&) {};
    s.queueHold = [](ControlContext*) { return 1; };
    s.pause = [](ControlContext*, const std::string&) {};
    s.runStatus = [](ControlContext*, const std::string&, int) {};
    s.runPaused = [](ControlContext*) { return 1; };
    s.syncInterpPosition = [](ControlContext*, const double*) {};
    return s;
}

}  // namespace

KernelServices& kernel_services() {
    static KernelServices services = standins();
    return services;
}

// Assigns in place, so references from kernel_services stay valid, but functions installed through
// them are gone.
void reset_kernel_services() {
    // Without this a limit of 40 set earlier would still be reported in place of 20.
    engine_limits() = EngineLimits{};
    kernel_services() = standins();
}
