/*
 * Puts the built-in interpreter and a library's behind the same four callables, so the commands
 * drive both alike. The built-in one gets its macro callbacks as closures from StartInterpreter; a
 * library takes plain function pointers, so read_macro and write_macro find the image and
 * variables in the file-wide context. Both ways hold the image and variables by address, so these
 * must outlive the last call, which is finish.
 */
#include "Lib/Nolvex/tools/interpreter_calls.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "Lib/Nolvex/model/work_offset_variables.h"
#include "Lib/Nolvex/tools/decode_command.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "platform/dynlib/dynamic_library.h"

namespace nolvexctl {

namespace {

using namespace nolvex;
using nolvex::turning::OutputBuffer;

using MacroReadProc = int32_t (*)(int32_t, double*);
using MacroWriteProc = void (*)(int32_t, double);
using InitializeProc = int32_t (*)(NCSharedMemory*, OutputBuffer**, MacroReadProc, MacroWriteProc);
using ChannelProc = void (*)(int32_t, int32_t);
using QueryProc = OutputBuffer* (*)(int32_t, int32_t);
using FinalizeProc = int32_t (*)();

// The library's macro operations are plain functions: they reach the one
// run's image and variables here.
struct MacroContext {
    NCSharedMemory* image = nullptr;
    MacroVariables* variables = nullptr;
    bool checking = false;
};
// Each opening of a library overwrites this, so only one library interpreter can be in use at a
// time. The decode command keeps to that: it finishes its check before opening its run, and the
// run before checking again.
MacroContext context;

int32_t read_macro(int32_t n, double* value) {
    if (double* slot = WorkOffsetVariable(*context.image, n)) {
        *value = *slot;
        return 0;
    }
    return context.variables->read(n, *value, context.checking);
}

// A work offset is written straight into the image; for other variables the checking flag goes
// along to pick the buffer.
void write_macro(int32_t n, double value) {
    if (double* slot = WorkOffsetVariable(*context.image, n))
        *slot = value;
    else
        context.variables->write(n, value, context.checking);
}

void built_in(NCSharedMemory& image, MacroVariables& variables, bool checking, InterpreterCalls& calls,
              OutputBuffer** buffer) {
    StartInterpreter(image, variables, buffer, checking);
    calls.reset = [] { turning::DoExecute_NCChannel_Reset(0, 0); };
    calls.query = [] { return turning::DoQuery_NCChannel_GCodeBuffer(0, 0); };
    calls.checkStart = [] { turning::DoExecute_NCChannel_CheckStart(0, 0); };
    calls.finish = [] { turning::NCDecoding_Finalization(); };
}

}  // namespace

bool OpenInterpreter(const std::string& library, NCSharedMemory& image, MacroVariables& variables, bool checking,
                     InterpreterCalls& calls, OutputBuffer** buffer) {
    if (library.empty()) {
        built_in(image, variables, checking, calls, buffer);
        return true;
    }
    auto loaded = std::make_shared<platform::DynamicLibrary>(platform::DynamicLibrary::load(library + ".dll"));
    if (!*loaded) {
        std::fprintf(stderr, "nolvexctl: %s\n", loaded->error().c_str());
        return false;
    }
    try {
        // The five exports are looked up before anything starts, so a missing one leaves context
        // and calls as they were.
        const auto initialize = loaded->symbol<InitializeProc>("NCDecoding_Initialization");
        const auto finalize = loaded->symbol<FinalizeProc>("NCDecoding_Finalization");
        const auto reset = loaded->symbol<ChannelProc>("DoExecute_NCChannel_Reset");
        const auto query = loaded->symbol<QueryProc>("DoQuery_NCChannel_GCodeBuffer");
        const auto checkStart = loaded->symbol<ChannelProc>("DoExecute_NCChannel_CheckStart");
        // Filled before initialize receives the two callbacks, which dereference its pointers
        // without a test.
        context = MacroContext{&image, &variables, checking};
        initialize(&image, buffer, read_macro, write_macro);
        // These closures hold bare function pointers, valid only while finish keeps its share of
        // the library.
        calls.reset = [reset] { reset(0, 0); };
        calls.query = [query] { return query(0, 0); };
        calls.checkStart = [checkStart] { checkStart(0, 0); };
        // The library stays loaded until its work areas are freed.
        calls.finish = [finalize, loaded] { finalize(); };
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nolvexctl: %s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace nolvexctl
