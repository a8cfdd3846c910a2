/*
 * Takes command lines that arrive as copy-data messages, turns them into upper-case text and runs
 * them through the command processor of the current mode. A message goes through SimHandleCopyData
 * to SimCommandArrived, which either queues it, queues and drains at once, or runs it directly
 * when it is nested. The window context holds the shared state: the queue and a count of commands
 * now running, which is how nesting is noticed.
 */
#include "sim3d/engine/command_queue.h"

#include <cstring>

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/serial_lines.h"
#include "sim3d/engine/window_log.h"

namespace ko3d {
namespace {

constexpr std::size_t kShortestCommand = 3;

// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Runs one command with the window marked busy with it, so that a command
// arriving from inside it is recognised as nested.
int run_command(SimWindowContext& context, const std::string& text) {
    AppendToWindowLog(context, text + " \n");
    // A count rather than a flag, because commands nest: an inner one raises it to 2, and its end
    // must still leave the outer one marked as running.
    ++context.runningCommands;
    const int result = engine().mode == kModeCimSimulation ? ProcessProductionCommand(context, text)
                                                           : ProcessCellCommand(context, text);
    --context.runningCommands;
    return result;
}

}  // namespace

std::optional<std::string> CommandOfCopyData(SimWindowContext& context, const SimCopyData& data) {
    if (data.cbData < 0 || data.cbData >= kQueueTextLimit || (data.cbData > 0 && !data.lpData)) return std::nullopt;
    const char* bytes = static_cast<const char*>(data.lpData);
    const std::size_t size = static_cast<std::size_t>(data.cbData);
    // The text ends at the first NUL or at cbData, whichever comes first, so the sender need not
    // terminate it. Ten bytes that begin with "AB" and a NUL give a text of two characters, which
    // is dropped below.
    std::string text(bytes, bytes ? strnlen(bytes, size) : 0);
    for (char& c : text) c = upper(c);
    if (text.size() < kShortestCommand) return std::nullopt;
    if (text.size() > kCommandNodeText) {
        SendCannotProcess(&context, text);
        return std::nullopt;
    }
    return text;
}

bool QueueCommand(SimWindowContext& context, const SimCopyData& data) {
    std::optional<std::string> text = CommandOfCopyData(context, data);
    if (!text) return false;
    context.commandQueue.push_back(CommandNode{std::move(*text)});
    return true;
}

int DrainCommandQueue(SimWindowContext& context) {
    int result = 0;
    while (!context.commandQueue.empty()) {
        // The text is moved out and its node removed before the run, because the command may
        // change the queue itself: LOADFILE clears it, and the running text must outlive that.
        const std::string text = std::move(context.commandQueue.front().text);
        context.commandQueue.pop_front();
        result = run_command(context, text);
    }
    return result;
}

void DiscardQueuedCommands(SimWindowContext& context) { context.commandQueue.clear(); }

void SimCommandArrived(SimWindowContext& context, const SimCopyData& data) {
    const int mode = engine().mode;
    if (mode == kModeCimSimulation) {
        QueueCommand(context, data);
        return;
    }
    if (mode != kModeCellSimulation && mode != kModeProcessControl) return;
    int result = 0;
    // A nested command bypasses the queue. Draining here would run older waiting commands inside
    // the one that is still running.
    if (context.runningCommands > 0) {
        const std::optional<std::string> text = CommandOfCopyData(context, data);
        if (!text) return;
        result = run_command(context, *text);
    } else {
        if (!QueueCommand(context, data)) return;
        result = DrainCommandQueue(context);
    }
    // One redraw serves the whole drain, and it follows the result of the last command alone.
    if (result != 0) RenderAllViews(context);
}

bool SimHandleCopyData(SimWindowContext& context, const SimCopyData& data) {
    switch (data.dwData) {
    case COPYDATA_SERIAL_BYTES: AssembleSerialLines(data); return true;
    case COPYDATA_SIM_COMMAND: SimCommandArrived(context, data); return true;
    default: return false;
    }
}

int SendMsgToWindow(SimWindowContext& context, std::string_view text) {
    if (text.size() > kSendMsgText) {
        SendCannotProcess(&context, text);
        return 0;
    }
    host_sink().send_copy_data(context.mainView.window, COPYDATA_SIM_COMMAND, text);
    return 1;
}

}  // namespace ko3d
