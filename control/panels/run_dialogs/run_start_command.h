#pragma once
// The start of a run or verification of an NC program as its Run and
// Verify commands do it: with the quick-run preference the program runs
// from its first line at once; otherwise a run first needs the machine
// homed, then the run start dialog chooses the program and the start line.

#include <functional>
#include <vector>

#include "control/panels/run_dialogs/dlg_run_start.h"

class QWidget;
class RunDocument;
struct ControlContext;
namespace shell {
class CommandAccessTable;
}

struct RunStartRequest {
    bool verify = false;
    // The operator's "QuickRun" preference: no dialog, from the first line.
    bool quickRun = false;
    // The program whose command asked (preselected in the list).
    RunDocument* document = nullptr;
    // Every open program, in the order the program windows were opened.
    std::vector<RunStartEntry> documents;
    // Makes the chosen program the context's program (its text and path);
    // false when it could not be attached.
    std::function<bool(RunDocument*)> attach;
    // Null: every command allowed.
    const shell::CommandAccessTable* accessTable = nullptr;
    // Gets the Verify Settings command (WM_COMMAND 32816).
    QObject* mainWindow = nullptr;
};

// Returns 1 when the run was handed to run control, 0 when it was refused
// (not homed, cancelled, not attached).
int run_start_command(QWidget* parent, ControlContext* ctx, const RunStartRequest& request);

// Starts the attached program from 1-based `startLine`. A verification
// on the simulated machine starts from machine zero, as a verification
// always ends there.
void run_start_program(ControlContext* ctx, RunDocument* document, int32_t startLine, bool verify,
                       bool fromMachineZero);
