#pragma once
// Program chaining: the chain command (M20) hands the run over to another
// program file named by the line after it, by a hand-over file that another
// program writes later ("CHAIN_FILE path"), or by a serial port ("COM2").
// The run thread finds the name; the user-interface thread opens the file
// and binds it to the controller; the run goes on from its first line.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct ControlContext;

// What travels with UWM_RUN_CHAIN (lParam). The result word is shared, so
// that it stays valid when the run ends before the user-interface thread
// answers: 0 pending, 1 done, 2 failed.
struct ChainHandOver {
    std::string name;
    std::shared_ptr<std::atomic<int32_t>> result;
};

// The default handler of CMD_CHAIN, and its registration.
int32_t handler_chain(void* first, void* second, int32_t message);
void chain_install();

// 1 when UWM_RUN_CHAIN was handed to the run message window, 0 when the
// window did not prove to be the message bar.
int chain_request(ControlContext* ctx, const std::string& name, std::shared_ptr<std::atomic<int32_t>> result);
// 1 when the new program may run (labels found again, sub-programs scanned).
int exec_rechain(ControlContext* ctx);

// What the program's documents offer the chain (user-interface thread).
// Unset entries behave as "no documents": nothing opens, nothing is asked.
struct ChainDocuments {
    // Path of the running document ("" when it has none).
    std::function<std::string()> runningPath;
    // Opens the file as a document, makes it the running one and binds it
    // to the controller's program text; false when that failed.
    std::function<bool(const std::string& path)> openAsRunning;
    // The operator looks for a file the chain could not find; true with
    // the chosen path.
    std::function<bool(const std::string& sought, std::string& path)> askOperator;
    std::function<std::string()> defaultExt;  // "NC" when unset
    std::function<std::string()> dataFolder;  // used when the running document has no folder
    // True while a run is active.
    std::function<bool()> runActive;
};
void chain_set_documents(ChainDocuments documents);

// User-interface thread: 1 when the named program now is the running one.
int run_chain_document(const std::string& name);
// 1 with the path of a readable file for the name.
int chain_locate_file(const std::string& name, std::string& path);
// The message bar's answer to UWM_RUN_CHAIN. Consumes the record.
void chain_handle_request(ChainHandOver* record, bool runActive);

// "Chain command has been cancelled because program has stopped"
extern const char* const kChainCancelled;
