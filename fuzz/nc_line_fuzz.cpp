// NC text through the line parser and the interpreter, against the shipped
// mill code table: every line must end in a result code, never in a crash,
// a hang or a lost block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control/kernel/core/block_list.h"
#include "control/kernel/parse/code_table.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

namespace {

struct Machine {
    Machine() {
        if (load_code_table_file(table, MIVO_DATA_DIR "/+SimMill3/#SIM0001/Machine.COD") != 0) std::abort();
        interp = interp_create(parse_context_create(), &table);
        registers.assign(200, 0.0);
        errors = list_new();
    }

    // Each input is a fresh run: the reset a run's preparation does.
    void start_run() {
        interp_reset(interp);
        interp_set_axis_count(interp, 3);
        interp_set_feed(interp, 10);
        interp_set_arc_resolution(interp, 5);
        interp->workSystems.assign(7, Point4{});
        interp->offsetRegisters = &registers;
        interp->flags |= INTERP_REFERENCE_SET | INTERP_OPTIONAL_SKIP | INTERP_OPTIONAL_STOP;
    }

    void run_line(std::string line, int32_t number) {
        const int32_t e = parse_line(&table, nullptr, interp->parse, line, errors);
        if (e == 0 && !(interp->parse->blockFlags & BLOCK_SKIPPED)) {
            interp_set_line_text(interp, line.c_str(), number);
            interp_block(interp, &out);
        }
        error_list_clear(errors);
        blist_free_all(&out);
    }

    CodeTable table;
    InterpreterContext* interp = nullptr;
    BlockList out;
    PtrList* errors = nullptr;
    std::vector<double> registers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Machine machine;
    machine.start_run();
    const uint32_t poolFree = pool_free_count();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t number = 1;
    while (!text.empty() && number < 200) {
        const size_t end = text.find('\n');
        machine.run_line(std::string(text.substr(0, end)), number++);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    if (pool_free_count() != poolFree) std::abort();  // a block lost by the interpreter
    return 0;
}
