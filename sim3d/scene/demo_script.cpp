/*
 * Plays a script file line by line, one line per call of StepDemoScript. The open file and the end
 * of the current delay sit in one static object shared by all functions here. Opening switches the
 * engine's timed step on, and reaching the end of the file closes the script.
 */
#include "sim3d/scene/demo_script.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/log/safe_format.h"
#include "platform/time/clock.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct DemoScript {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::uint64_t waitUntilMs = 0;
};

DemoScript& script() {
    static DemoScript s;
    return s;
}

// The next line, cut at kMaxScriptLine characters; false at the end.
bool read_line(std::FILE* file, std::string& line) {
    // One place is for the terminator: a line of 300 characters comes back as 254 and then 46.
    char buffer[kMaxScriptLine + 1];
    if (!std::fgets(buffer, sizeof buffer, file)) return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
}

void send_to_window(SimWindowContext& context, const std::string& line) {
    // The record only borrows the line's characters, so it must not outlive this call.
    const SimCopyData data{COPYDATA_SIM_COMMAND, static_cast<std::int32_t>(line.size()), line.data()};
    SimCommandArrived(context, data);
}

}  // namespace

int OpenDemoScript(const std::string& path) {
    // Done first, so a failed open leaves no script running.
    CloseDemoScript();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        engine().timedStepOn = false;
        SimMessageBox box;
        box.caption = "Script Reader";
        box.text = platform::format_message("Cannot load script file %s.\n", {path});
        box.style = SimBoxStyle::error;
        host_sink().show_message_box(box);
        return 1;
    }
    script().file.reset(file);
    script().waitUntilMs = 0;
    engine().timedStepOn = true;
    return 1;
}

void StepDemoScript(SimWindowContext& context) {
    DemoScript& s = script();
    if (!s.file || platform::now_ms() < s.waitUntilMs) return;
    std::string line;
    if (!read_line(s.file.get(), line)) {
        CloseDemoScript();
        return;
    }
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    first = UpperText(first);
    // A blank line uses up one step.
    if (first.empty()) return;
    if (first == "DELAY") {
        const long seconds = std::strtol(second.c_str(), nullptr, 10);
        // "DELAY 3" sets the end 3000 ms from now; a negative or unreadable number gives no wait.
        s.waitUntilMs = platform::now_ms() + static_cast<std::uint64_t>(seconds > 0 ? seconds : 0) * 1000;
    } else if (first == "RESET") {
        std::rewind(s.file.get());
    } else if (first == "LOADFILE") {
        SendLineMessage(&context, line);
        // Without a name the current scene file is loaded again.
        SimLoad3DFile(second.empty() ? context.sceneFile : second, LoadOrigin::script);
    } else {
        send_to_window(context, line);
    }
}

void CloseDemoScript() { script().file.reset(); }

bool IsDemoScriptOpen() { return script().file != nullptr; }

}  // namespace ko3d
