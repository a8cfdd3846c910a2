#pragma once
// Run control: starting, driving and ending a run of an NC program, of a few
// typed or generated lines (MDI runs), or of a run-time estimate. The run
// thread repeats run_step until the run ends and hands the end to the
// user-interface thread (UWM_RUN_FINISHED, run_finished).
//
// run_start, run_finished, run_wait_idle and the finish callbacks run on the
// user-interface thread, run_step on the run thread.

#include <cstdint>
#include <string>
#include <vector>

struct ControlContext;
class RunDocument;
struct KernelServices;

// Called once when a run has ended (or could not start), with
// failed = stop code other than 1.
using RunFinishFunction = void (*)(ControlContext* ctx, int failed, void* data);

// 1 when the run thread was started.
int run_start(ControlContext* ctx, RunFinishFunction finish, void* data);
// Nonzero while the run goes on.
int run_step(ControlContext* ctx);
// A verify run with nothing queued, sent or running, that nothing holds:
// the next ready command goes through its whole life in one step.
bool run_drains_directly(const ControlContext* ctx);
int run_is_idle(ControlContext* ctx);
// The end of a run, on the user-interface thread (UWM_RUN_FINISHED).
void run_finished(ControlContext* ctx);
// Pumps the user-interface thread's messages while a run lasts.
void run_wait_idle(ControlContext* ctx);

// Runs of a document (a program run or a verification, by RUN_VERIFY).
void run_program(ControlContext* ctx, RunDocument* document);
void run_program_finished(ControlContext* ctx, int failed, void* document);
void run_abandon(ControlContext* ctx);
// A chain hands the run of a document over to another one: it is marked
// running in place of the run's document, and the end of the run releases it
// and shows the stop in it. False, with nothing changed, when no run of a
// document (program run, verification or estimate) is under way.
bool run_hand_over_document(RunDocument* next);
// The translated message with the path in place of its "%s".
std::string run_text_with_path(const char* format, const std::string& path);

// MDI runs of NC lines; 1 (the run is under way, or its failure has been
// cleaned up).
int run_lines(ControlContext* ctx, const std::vector<std::string>& lines, int resetOutputs);
// As run_lines, leaving the run flags alone (the emulated control's key-in).
int run_lines_plain(ControlContext* ctx, const std::vector<std::string>& lines);
void run_lines_finished(ControlContext* ctx, int failed, void* saved);
// The stop code of the last finished text run when it was neither 0 nor 1.
int run_last_error();

// How the last run ended, kept by run_finished for callers that look after
// the finish callbacks have cleared the stop code.
struct RunOutcome {
    int stopCode = 0;
    std::string text;    // the stop text shown (or that would have been)
    int32_t line = 0;    // 0-based line of the stop
    int32_t column = 0;  // 1-based column for a program error
};
RunOutcome run_last_outcome();

// Status texts: colour index 0..3; the empty text clears the status.
void run_show_status(ControlContext* ctx, const std::string& text, int colour);
void run_post_status(const std::string& text, int colour);
void run_post_text(const std::string& text);
// Pauses the run showing "Program Paused"; 1.
int run_show_paused(ControlContext* ctx);
intptr_t run_send_message(uint32_t message, uintptr_t wParam, intptr_t lParam, bool post);

// Run message sinks: called with code 0 once before the first run of the
// program, 1 at run start, 2 after a node started, 3 at the end of the run;
// the status sink also with code 5 (text) and the colour index shifted left
// by 8.
using RunSink = void (*)(ControlContext* ctx, const char* text, int code);
void run_install_sinks(ControlContext* ctx);
void run_add_sink(ControlContext* ctx, RunSink sink);
void run_notify_sinks(ControlContext* ctx, int code);
void run_notify_sinks_unless_mdi(ControlContext* ctx);
void run_notify_sinks_end(ControlContext* ctx);
void run_status_sink(ControlContext* ctx, const char* text, int code);
void run_verify_sink(ControlContext* ctx, const char* text, int code);
void nop(ControlContext* ctx, const char* text, int code);

// Run-time estimates of a document: the program runs through the engine
// with handlers that only add up times and distances.
struct RunEstimate;
void run_estimate(ControlContext* ctx, RunDocument* document);
void run_estimate_begin(ControlContext* ctx);
// 1 with the result text, 0 when the run failed.
int run_estimate_end(ControlContext* ctx, std::string& text);
void run_estimate_finished(ControlContext* ctx, int failed, void* document);
// The text of the last estimate that ended normally.
std::string run_last_estimate();
// Its totals as summed: minutes and length units, and how many of its moves
// cycles generated that it took without their blocks.
struct EstimateTotals {
    double minutes = 0, distance = 0;
    long movesTaken = 0;
};
EstimateTotals run_last_estimate_totals();
// Whether estimates take the moves that cycles generate without their
// blocks (the default); off, each goes through the queue as in a run.
void run_estimate_take_generated_moves(bool on);
int32_t est_move_handler(void* first, void* second, int32_t message);
int32_t est_progress_handler(void* first, void* second, int32_t message);

// Puts run control into the kernel's service table: MDI runs (run and
// wait), the status text, the queued hold, the pause and the current target.
void run_install_services(KernelServices& services);
