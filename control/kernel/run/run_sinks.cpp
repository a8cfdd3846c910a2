// The run message sinks and the status texts of a run.
#include <atomic>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"

namespace {

// Passes the events of a run to a list of sinks and turns status texts into window messages.
// run_install_sinks rebuilds the list and then announces the start; later notices walk the same
// list in the order the sinks were added. The status sink also ages the text on display, with two
// shared flags deciding which node start clears it.
constexpr int kStatusCode = 5;
constexpr int kCodeFirstRun = 0;
constexpr int kCodeRunStart = 1;
constexpr int kCodeNodeStarted = 2;
constexpr int kCodeRunEnd = 3;
constexpr const char* kProgramPaused = "Program Paused";

// Changed on the user-interface thread between runs only.
std::vector<RunSink> g_sinks;
// Never reset here, so the first-run code goes out once, at the first run that is not MDI.
bool g_firstRunNotified = false;

// A status text stays through the next node start and goes at the one after.
std::atomic<bool> g_statusShown{false};
std::atomic<bool> g_clearArmed{false};

struct StatusText {
    std::string text;
    int beeps = 0;
    bool pauses = false;
};

// "~" breaks lines; a backslash and "b" (or a backspace) asks for a beep;
// a "!" anywhere makes the text pause the run.
StatusText prepare_status(const char* raw) {
    StatusText out;
    const std::string text = raw ? raw : "";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The raw characters Hot\b~! give "Hot", a line break and "!", with one beep and a pause.
        // A backslash at the very end stays in the text.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'b') {
            ++out.beeps;
            ++i;
        } else if (c == '\b') {
            ++out.beeps;
        } else {
            out.text += c == '~' ? '\n' : c;
        }
    }
    out.pauses = out.text.find('!') != std::string::npos;
    return out;
}

void show_status(const char* raw, int colour) {
    const StatusText status = prepare_status(raw);
    // The message carries a pointer into this local text, so it is sent and not posted: a posted
    // one could be read after the text is gone.
    run_send_message(UWM_RUN_STATUS, static_cast<uintptr_t>(colour), reinterpret_cast<intptr_t>(status.text.c_str()),
                     false);
    for (int i = 0; i < status.beeps; ++i) run_host().Beep();
    g_statusShown = true;
    // Disarming gives a new text its own two node starts, even when it replaces one that was about
    // to be cleared.
    g_clearArmed = false;
    if (status.pauses) run_send_message(UWM_RUN_PAUSE, 0, reinterpret_cast<intptr_t>(status.text.c_str()), false);
}

void clear_status_after_nodes(ControlContext* ctx) {
    // With RUN_KEEP_MESSAGE set, an armed text stays armed, so the first node start after the flag
    // is gone clears it.
    if (g_clearArmed && g_statusShown && !(ctx && ctx->HasRunFlags(RUN_KEEP_MESSAGE))) {
        g_statusShown = false;
        run_send_message(UWM_RUN_STATUS, 0, 0, false);
    } else if (!g_clearArmed && g_statusShown) {
        g_clearArmed = true;
    }
}

}  // namespace

intptr_t run_send_message(uint32_t message, uintptr_t wParam, intptr_t lParam, bool post) {
    RunMessageWindow* window = run_host().MessageWindow();
    if (!window) return 0;
    if (post) return window->Post(message, wParam, lParam) ? 1 : 0;
    return window->Send(message, wParam, lParam);
}

void run_status_sink(ControlContext* ctx, const char* text, int code) {
    if ((code & 0xFF) == kStatusCode)
        show_status(text, code >> 8);
    else if (code == kCodeNodeStarted)
        clear_status_after_nodes(ctx);
}

void run_verify_sink(ControlContext* ctx, const char*, int code) {
    if (code == kCodeRunStart) {
        run_host().ShowVerifyView();
        run_host().InstallRecordingHooks(ctx);
    } else if (code == kCodeRunEnd) {
        run_host().FinishRecording(ctx);
    }
}

void nop(ControlContext*, const char*, int) {}

void run_add_sink(ControlContext*, RunSink sink) {
    if (sink) g_sinks.push_back(sink);
}

void run_notify_sinks(ControlContext* ctx, int code) {
    for (RunSink sink : g_sinks) sink(ctx, nullptr, code);
}

void run_notify_sinks_unless_mdi(ControlContext* ctx) {
    // Node starts of an MDI run are not reported, so they do not age a status text.
    if (!ctx->HasRunFlags(RUN_MDI)) run_notify_sinks(ctx, kCodeNodeStarted);
}

void run_notify_sinks_end(ControlContext* ctx) { run_notify_sinks(ctx, kCodeRunEnd); }

void run_install_sinks(ControlContext* ctx) {
    g_sinks.clear();
    run_add_sink(ctx, run_status_sink);
    // An MDI run keeps just the status sink and gets no start notice; it also leaves the first-run
    // notice for a later run.
    if (ctx->HasRunFlags(RUN_MDI)) return;
    if (ctx->HasRunFlags(RUN_VERIFY | RUN_VERIFY_WHILE_RUNNING)) run_add_sink(ctx, run_verify_sink);
    run_add_sink(ctx, nop);
    if (!g_firstRunNotified) {
        g_firstRunNotified = true;
        run_notify_sinks(ctx, kCodeFirstRun);
    }
    run_notify_sinks(ctx, kCodeRunStart);
}

void run_show_status(ControlContext* ctx, const std::string& text, int colour) {
    // The colour sits above the low byte: colour 2 gives 2 * 256 + 5 = 517, which the sink splits
    // back into code 5 and colour 2.
    run_status_sink(ctx, text.c_str(), (colour << 8) + kStatusCode);
}

void run_post_status(const std::string& text, int colour) {
    // This bypasses the two flags, so a text shown this way is not scheduled for clearing by node
    // starts.
    run_send_message(UWM_RUN_STATUS, static_cast<uintptr_t>(colour), reinterpret_cast<intptr_t>(text.c_str()), false);
}

void run_post_text(const std::string& text) {
    run_send_message(UWM_RUN_PAUSE, 0, reinterpret_cast<intptr_t>(text.c_str()), false);
}

int run_show_paused(ControlContext*) {
    const std::string text = kernel_services().translate(kProgramPaused);
    run_send_message(UWM_RUN_PAUSE, 0, reinterpret_cast<intptr_t>(text.c_str()), false);
    return 1;
}
