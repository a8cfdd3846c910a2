// The chain command on the run thread: finds the name of the next program
// (in the line, in a hand-over file, or over a serial port), asks the
// user-interface thread to open it and waits for the answer.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "control/kernel/run/chain.h"
#include "control/kernel/run/chain_port.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "platform/time/clock.h"

namespace {

// The longest name taken from the port; the 258th character between the quotes stops the run with
// STOP_COM_NAME_TOO_LONG.
constexpr std::size_t kMaxPortName = 257;
constexpr uint32_t kHandOverDeleteDelayMs = 100;
constexpr const char* kWaitPort = "Waiting for Chaining filename from COM Port #%d";
constexpr const char* kWaitFile = "Waiting for Chaining filename from %s";

// Belongs to one queued chain command, from HM_QUEUED to HM_FREE. nameReady and requested divide
// its life into three steps: finding the name, handing it over, and waiting for the answer.
struct ChainState {
    bool comMode = false;
    bool portOpen = false;
    bool nameReady = false;
    bool inQuotes = false;
    bool requested = false;
    int port = 0;
    std::string name;
    std::string handOverPath;
    // Shared with the record of the request, so either side may let go of it first.
    std::shared_ptr<std::atomic<int32_t>> result = std::make_shared<std::atomic<int32_t>>(0);
};

// The node's work area holds the state's address.
ChainState* state_of(QueueNode* node) {
    ChainState* state = nullptr;
    std::memcpy(&state, node->handlerWork, sizeof state);
    return state;
}

// The pointer is copied as bytes, which asks nothing of the type or alignment of the work area.
void set_state(QueueNode* node, ChainState* state) { std::memcpy(node->handlerWork, &state, sizeof state); }

// Only the text is turned to upper case, so `prefix` must be given in capitals.
bool starts_with_nocase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string with_value(const char* format, const std::string& value) { return run_text_with_path(format, value); }

void show_status(ControlContext* ctx, const std::string& text) { run_show_status(ctx, text, 0); }

void start_com_mode(ControlContext* ctx, QueueNode* node, ChainState& s, int port) {
    s.comMode = true;
    s.port = port;
    s.name.clear();
    s.nameReady = false;
    // On failure the code goes into node->result, which ends the command at the next poll, and
    // portOpen stays false so that release closes no port.
    if (const int code = chain_port_open_for_chain(port)) {
        node->result = static_cast<uint8_t>(code);
        return;
    }
    s.portOpen = true;
    char text[96];
    std::snprintf(text, sizeof text, kernel_services().translate(kWaitPort).c_str(), port);
    show_status(ctx, text);
}

// Sorts the line into three cases. "com2" waits on port 2; "CHAIN_FILE next.txt" waits for the
// file next.txt; anything else is the program name itself. "COM12" has five characters and so is
// taken as a file name.
void start(ControlContext* ctx, QueueNode* node) {
    ChainState& s = *state_of(node);
    char buffer[kProgramLineSize];
    const std::string line = program_text_read_line(ctx->program, node->block->intValue, buffer);
    // Assumes the name is in the line; the two waiting cases take this back.
    s.nameReady = true;
    if (line.size() == 4 && starts_with_nocase(line, "COM") && std::isdigit(static_cast<unsigned char>(line[3]))) {
        start_com_mode(ctx, node, s, line[3] - '0');
    } else if (starts_with_nocase(line, "CHAIN_FILE")) {
        // 10 is the length of "CHAIN_FILE".
        s.handOverPath = trimmed(line.substr(10));
        if (s.handOverPath.empty()) {
            node->result = STOP_CHAIN_ERROR;
            return;
        }
        s.nameReady = false;
        s.name.clear();
        show_status(ctx, with_value(kWaitFile, s.handOverPath));
    } else {
        s.name = line;
    }
}

// The first line of the hand-over file, without its line end: a name that
// kept its "\r\n" would never be found.
void read_hand_over_file(ChainState& s) {
    std::ifstream file(s.handOverPath);
    // The file is not there yet: nameReady stays false and the next poll tries again.
    if (!file) return;
    std::string line;
    std::getline(file, line);
    if (line.size() > 259) line.resize(259);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    file.close();
    s.name = line;
    s.nameReady = true;
    platform::sleep_ms(kHandOverDeleteDelayMs);  // the writer may still hold it
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // stop the chain.
    std::error_code ec;
    std::filesystem::remove(s.handOverPath, ec);
    s.handOverPath.clear();
}

// One character per poll: the name stands between two double quotes.
void read_port_character(ControlContext* ctx, QueueNode* node, ChainState& s) {
    uint8_t byte = 0;
    if (!chain_port_read_byte(&byte)) return;
    if (byte == '"') {
        if (s.inQuotes) {
            s.nameReady = true;
            show_status(ctx, "");
        }
        s.inQuotes = !s.inQuotes;
        return;
    }
    if (!s.inQuotes) return;
    if (s.name.size() >= kMaxPortName) {
        node->result = STOP_COM_NAME_TOO_LONG;
        return;
    }
    s.name += static_cast<char>(byte);
}

// Returns 0 to be polled again and 1 when the command is over, with node->result telling failure
// from success. Each call does at most one step, so a name found in this poll is handed over in
// the next one.
int32_t poll(ControlContext* ctx, QueueNode* node) {
    ChainState& s = *state_of(node);
    if (!s.nameReady) {
        if (s.comMode)
            read_port_character(ctx, node, s);
        else if (!s.handOverPath.empty())
            read_hand_over_file(s);
        return node->result != 0 ? 1 : 0;
    }
    // The request goes out once. `requested` keeps later polls from sending it again while the
    // user-interface thread is still opening the file.
    if (!s.requested) {
        s.result->store(0);
        if (chain_request(ctx, s.name, s.result))
            s.requested = true;
        else
            node->result = STOP_CHAIN_ERROR;
        return node->result != 0 ? 1 : 0;
    }
    // 0 is still pending, 1 means the new document is bound, and any other value is a failure.
    switch (s.result->load()) {
    case 0: return 0;
    case 1:
        // Runs here, on the run thread, and only after the answer 1, because it scans the text
        // that the other thread has just bound. A failure inside it is reported by the node as
        // STOP_CHAIN_ERROR.
        if (exec_rechain(ctx)) return 1;
        node->result = STOP_CHAIN_ERROR;
        return 1;
    default: node->result = STOP_CHAIN_ERROR; return 1;
    }
}

// Also serves a command that was dropped while waiting, so the port does not stay open. Clearing
// the address makes a second HM_FREE do nothing.
void release(QueueNode* node) {
    ChainState* state = state_of(node);
    if (!state) return;
    if (state->portOpen) chain_port_close();
    delete state;
    set_state(node, nullptr);
}

}  // namespace

int32_t handler_chain(void* first, void* second, int32_t message) {
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    switch (message) {
    case HM_QUEUED:
        // The queue is drained on both sides of the command, since the program text is exchanged
        // while it runs.
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        // A failed allocation stores null here, which HM_START turns into STOP_CHAIN_ERROR.
        set_state(node, new (std::nothrow) ChainState);
        return 1;
    case HM_START:
        if (!state_of(node)) {
            node->result = STOP_CHAIN_ERROR;
            return 1;
        }
        start(ctx, node);
        return 1;
    case HM_POLL:
        if (!state_of(node)) return 1;
        // A start that failed ends here with its code kept; polling on would wait for a name that
        // cannot come.
        if (node->result != 0) return 1;
        return poll(ctx, node);
    case HM_FREE: release(node); return 1;
    default: return 1;
    }
}

void chain_install() { handler_set_default(CMD_CHAIN, handler_chain); }
