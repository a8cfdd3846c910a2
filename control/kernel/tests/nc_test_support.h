#pragma once
// Shared by the parser and interpreter tests: the mill code table shipped
// in data/, and a machine that parses and interprets lines against it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/tests/sample_data.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/parse/code_table.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

inline std::filesystem::path shipped_mill_code_table() { return sample_mill_folder() / "Machine.COD"; }

// One interpreter over the shipped table, as the engine sets it up for a run.
class NcMachine {
public:
    NcMachine() {
        const int result = load_code_table_file(table, shipped_mill_code_table());
        EXPECT_EQ(result, 0) << "the shipped Machine.COD must load";
        interp = interp_create(parse_context_create(), &table);
        interp_set_axis_count(interp, 3);
        interp_set_feed(interp, 10);
        interp_set_arc_resolution(interp, 5);
        interp->workSystems.assign(7, Point4{});
        interp->offsetRegisters = &registers;
        registers.assign(200, 0.0);
        errors = list_new();
    }
    ~NcMachine() {
        blist_free_all(&out);
        error_list_clear(errors);
        list_delete(errors);
        interp_destroy(interp);
    }
    NcMachine(const NcMachine&) = delete;
    NcMachine& operator=(const NcMachine&) = delete;

    // Parses and interprets one line; 0 or the first error.
    int32_t run(std::string line) {
        int32_t e = parse_line(&table, overlay, interp->parse, line, errors);
        lastLine = line;
        if (e) return e;
        if (interp->parse->blockFlags & BLOCK_SKIPPED) return 0;
        interp_set_line_text(interp, line.c_str(), lineNumber++);
        return interp_block(interp, &out);
    }

    // Types of the blocks made so far, and forgets them.
    std::vector<uint32_t> take_types() {
        std::vector<uint32_t> types;
        for (CommandBlock* b = out.first; b; b = b->next) types.push_back(b->type);
        blist_free_all(&out);
        return types;
    }

    CommandBlock* last() const { return out.last; }

    CodeTable table;
    const CodeTable* overlay = nullptr;
    InterpreterContext* interp = nullptr;
    BlockList out;
    PtrList* errors = nullptr;
    std::vector<double> registers;
    std::string lastLine;
    int32_t lineNumber = 0;
};
