// The chain's hand-over between the run thread and the user-interface
// thread, and the search for the chained program file.
#include <filesystem>
#include <mutex>

#include "control/kernel/run/chain.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"
#include "control/kernel/run/run_thread.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

const char* const kChainCancelled = "Chain command has been cancelled because program has stopped";

namespace {

constexpr const char* kVerifying = "Verifying '%s'";
constexpr const char* kRunning = "Running '%s'";

// Guards only the copying of the callbacks. They run from a copy with the lock released, so one
// that takes long or calls chain_set_documents does not block or deadlock.
std::mutex g_documentsLock;
ChainDocuments g_documents;

ChainDocuments documents() {
    std::lock_guard guard(g_documentsLock);
    return g_documents;
}

// `found` gets the path as the search matched it, which may differ in case from the name in the
// program, and is left alone when nothing fits.
bool readable(const fs::path& path, std::string& found) {
    const auto match = platform::find_path_nocase(path);
    if (!match || !platform::regular_file_exists(*match)) return false;
    found = match->string();
    return true;
}

// A name written the Windows way keeps working: "\" separates folders.
fs::path as_path(const std::string& name) { return fs::path(platform::from_windows_path(name)); }

// "PART" becomes "PART.NC" with the default extension, while "PART.TXT" stays. Whatever follows
// the last dot counts as an extension, so "PART.1" gets nothing added.
std::string with_default_extension(const std::string& name, const ChainDocuments& d) {
    const fs::path path = as_path(name);
    if (path.has_extension()) return path.string();
    return path.string() + "." + (d.defaultExt ? d.defaultExt() : std::string("NC"));
}

fs::path search_folder(const ChainDocuments& d) {
    const std::string running = d.runningPath ? d.runningPath() : std::string();
    if (!running.empty() && fs::path(running).has_parent_path()) return fs::path(running).parent_path();
    return fs::path(d.dataFolder ? d.dataFolder() : std::string());
}

bool run_active(const ChainDocuments& d) { return d.runActive && d.runActive(); }

}  // namespace

void chain_set_documents(ChainDocuments documents) {
    std::lock_guard guard(g_documentsLock);
    g_documents = std::move(documents);
}

// The query comes first so that the record's address goes only to a window that gave the expected
// answer. Once the second message is accepted, chain_handle_request owns the record and deletes
// it; otherwise it is deleted here.
int chain_request(ControlContext*, const std::string& name, std::shared_ptr<std::atomic<int32_t>> result) {
    if (run_send_message(UWM_RUN_QUERY, 0, 0, false) != RUN_QUERY_ANSWER) return 0;
    auto* record = new ChainHandOver{name, std::move(result)};
    if (run_send_message(UWM_RUN_CHAIN, 0, reinterpret_cast<intptr_t>(record), true)) return 1;
    delete record;
    return 0;
}

// Labels found so far belong to the previous text, so the table is reset before the scan of the
// new one.
int exec_rechain(ControlContext* ctx) {
    ctx->stopCode = STOP_NONE;
    if (ctx->engine) label_table_reset(ctx->engine);
    if (ctx->HasRunFlags(RUN_SUBPROGRAMS) && subprog_prescan(ctx) != 0) {
        ctx->stopCode = STOP_SUB_PARSE_ERROR;
        return 0;
    }
    // The stop code was cleared at the top, so a value here was set during the steps above and
    // also bars the new program.
    return ctx->stopCode == STOP_NONE ? 1 : 0;
}

// A name that comes to "sub/PART.NC" is tried as it stands first; with "/jobs/MAIN.NC" running,
// "/jobs/PART.NC" is next. The operator is asked last, and only while a run is active. The
// operator's choice is passed on without a further check here.
int chain_locate_file(const std::string& name, std::string& path) {
    const ChainDocuments d = documents();
    const fs::path wanted = with_default_extension(name, d);
    if (wanted.has_parent_path() && readable(wanted, path)) return 1;
    if (readable(search_folder(d) / wanted.filename(), path)) return 1;
    if (!d.askOperator || !run_active(d)) return 0;
    return d.askOperator(wanted.filename().string(), path) ? 1 : 0;
}

int run_chain_document(const std::string& name) {
    const ChainDocuments d = documents();
    std::string path;
    if (!chain_locate_file(name, path)) return 0;
    // The search may have waited for the operator, and the run may have ended meanwhile; the
    // running document must not be exchanged then.
    if (!run_active(d)) return 0;
    const std::string running = d.runningPath ? d.runningPath() : std::string();
    // The running program itself restarts from its first line.
    // The file system decides: "PART.NC" and "part.NC" are two programs.
    if (!platform::same_file_path(path, running)) {
        // The run is asked about once more after the opening, so that a chain is not reported as
        // done to a run that is over.
        if (!d.openAsRunning || !d.openAsRunning(path) || !run_active(d)) return 0;
    }
    ControlContext* ctx = CRunThread::Instance().Context();
    const bool verify = ctx && ctx->HasRunFlags(RUN_VERIFY);
    run_host().SetMessageBarText(run_text_with_path(verify ? kVerifying : kRunning, path));
    return 1;
}

// Takes ownership of the record on both paths. Without an active run the result word is left as it
// is and the operator gets the cancelled message instead.
void chain_handle_request(ChainHandOver* record, bool runActive) {
    if (!record) return;
    if (runActive) {
        const int done = run_chain_document(record->name);
        // Stored last, when the new document is already bound: the run thread goes on to scan the
        // program text as soon as it sees 1.
        record->result->store(done ? 1 : 2);
    } else {
        run_host().ShowProgramMessage(kernel_services().translate(kChainCancelled));
    }
    delete record;
}
