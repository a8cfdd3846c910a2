// The engine record: creation, the custom code table, the back-end's type
// mask, and the tables in force.
#include "control/kernel/exec/exec_engine.h"

#include <new>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr int kToolTableSize = 100;
constexpr int kMinSubTableSize = 5;

ExecEngine g_exec_engine;
// Both limits are handed over when the interpreter is created, so a later change waits for the
// next exec_create.
int g_maxSubs = 20;
int g_maxSubDepth = 20;

// The interpreter goes before the code table because it was given a plain pointer to that table.
void release_engine(ExecEngine* e) {
    exec_free_lists(e);
    if (e->errors) {
        error_list_clear(e->errors);
        list_delete(e->errors);
        e->errors = nullptr;
    }
    interp_destroy(e->interp);  // also frees the parse context
    e->interp = nullptr;
    e->parse = nullptr;
    e->codeTable.reset();
    e->customCodeTable.reset();
    // Only the live context is touched: a context destroyed without a
    // controller shut-down must not be written to.
    if (e->ctx && e->ctx == ctl_get_context()) {
        // This points into the engine's own string, which the reset below discards.
        e->ctx->commentChars = nullptr;
        if (e->ctx->engine == e) e->ctx->engine = nullptr;
    }
    *e = ExecEngine{};
}

// Until interp_create succeeds the parse context belongs to this function; afterwards the
// interpreter frees it. A later failure leaves the interpreter in the engine for the caller to
// release.
bool create_interpreter(ExecEngine* e) {
    ParseContext* parse = parse_context_create();
    if (!parse) return false;
    e->interp = interp_create(parse, e->codeTable.get(), g_maxSubDepth, g_maxSubs);
    if (!e->interp) {
        parse_context_free(parse);
        return false;
    }
    e->parse = parse;
    try {
        e->interp->toolLengths.assign(kToolTableSize, Point4{});
        e->interp->diameterOffsets.assign(kToolTableSize, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    e->interp->arcValidator = arc_validate;
    // A canned cycle step supplied by the kernel services takes precedence over the built-in one;
    // the choice is made once, at creation.
    const auto editionCycles = kernel_services().cannedCycleStep;
    e->interp->cannedCycle = editionCycles ? editionCycles : interp_canned_cycle;
    return true;
}

}  // namespace

// Returns 1 on success and 0 on failure. The previous engine is released first, even when the new
// context turns out to be unusable.
int exec_create(ControlContext* ctx) {
    ExecEngine* e = &g_exec_engine;
    release_engine(e);
    if (!ctx || !ctx->codeTableName) return 0;
    int result = 0;
    e->codeTable = code_table_open(ctx->codeTableName, result);
    if (!e->codeTable || !create_interpreter(e)) {
        release_engine(e);
        return 0;
    }
    e->ctx = ctx;
    ctx->engine = e;
    e->commentChars = e->codeTable->comment;
    // The context borrows the string's buffer, so this pointer must be renewed whenever the string
    // changes.
    ctx->commentChars = e->commentChars.c_str();
    e->errors = list_new();
    if (!e->errors) {
        release_engine(e);
        return 0;
    }
    return 1;
}

void exec_destroy(ControlContext* ctx) {
    if (!ctx || ctx->engine != &g_exec_engine) return;
    release_engine(&g_exec_engine);
}

ExecEngine* exec_get_engine() { return &g_exec_engine; }

// These five lists are the same ones exec_holds_blocks checks; a new list has to be added to both.
void exec_free_lists(ExecEngine* e) {
    for (BlockList* list : {&e->parseList, &e->compHoldList, &e->compList, &e->interpretList, &e->pendingList})
        blist_free_all(list);
}

bool exec_holds_blocks(const ExecEngine* e) {
    return e->parseList.count || e->compHoldList.count || e->compList.count || e->interpretList.count ||
           e->pendingList.count;
}

int32_t exec_load_custom_codes(ExecEngine* engine, const char* fileName) {
    int result = 0;
    std::unique_ptr<CodeTable> table = code_table_open(fileName ? fileName : "", result);
    // On failure the custom table already loaded stays in force.
    if (!table) return result ? result : IERR_CODE_FILE_OPEN;
    engine->customCodeTable = std::move(table);
    if (!engine->customCodeTable->comment.empty()) {
        try {
            engine->commentChars += engine->customCodeTable->comment;
        } catch (const std::bad_alloc&) {
            engine->commentChars.clear();
        }
        // Appending may have moved the buffer, so the context gets the new address.
        if (engine->ctx) engine->ctx->commentChars = engine->commentChars.c_str();
    }
    return 0;
}

// The list ends at -1 and replaces the earlier selection; null clears it. Type 10 sets bit 2 of
// byte 1, and types beyond the mask are skipped.
void exec_set_backend_types(ExecEngine* engine, const int32_t* types) {
    for (uint8_t& byte : engine->typeMask) byte = 0;
    for (const int32_t* t = types; t && *t != -1; ++t)
        if (*t >= 0 && *t < kEngineTypeMaskBytes * 8) engine->typeMask[*t / 8] |= static_cast<uint8_t>(1u << (*t % 8));
}

int exec_backend_type(const ExecEngine* engine, const CommandBlock* block) {
    if (!block || block->type >= kEngineTypeMaskBytes * 8) return 0;
    return (engine->typeMask[block->type / 8] >> (block->type % 8)) & 1u;
}

// Values below the minimum are raised to it, so 3 becomes 5.
void exec_set_max_subs(int n) { g_maxSubs = n < kMinSubTableSize ? kMinSubTableSize : n; }
int exec_max_subs() { return g_maxSubs; }
void exec_set_max_sub_depth(int n) { g_maxSubDepth = n < kMinSubTableSize ? kMinSubTableSize : n; }
int exec_max_sub_depth() { return g_maxSubDepth; }

// A block without a handler comes back unchanged; otherwise the caller must go on with whatever
// the handler returns.
CommandBlock* exec_apply_transform(ExecEngine* engine, CommandBlock* block) {
    if (!block) return nullptr;
    const TransformHandler transform = transform_get(engine->transforms, block->type);
    return transform ? transform(engine, block) : block;
}
