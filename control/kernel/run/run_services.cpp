// Run control takes the places kept for it in the kernel's service table.
#include "control/kernel/run/chain.h"
#include "control/kernel/exec/home_sequence.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"

// Connects run control to the kernel's service table, so that users of the table can run lines,
// show a status, hold the queue and pause. The program text services go in first, then the
// callbacks set here, and last the flow, chain and home-sequence installers run.
void run_install_services(KernelServices& services) {
    program_text_install_services(services);
    services.runLines = [](ControlContext* ctx, const std::vector<std::string>& lines) {
        run_lines(ctx, lines, 0);
        // Blocks the caller, pumping messages, until RUN_RUNNING clears or the program quits.
        run_wait_idle(ctx);
        return 1;
    };
    services.runStatus = [](ControlContext* ctx, const std::string& text, int colour) {
        run_show_status(ctx, text, colour);
    };
    services.queueHold = [](ControlContext* ctx) { return ctl_queue_hold(ctx); };
    services.pause = [](ControlContext* ctx, const std::string& text) { ctl_pause(ctx, text); };
    program_flow_install();
    chain_install();
    home_sequence_install();
}
