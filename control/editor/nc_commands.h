#pragma once
// The commands and status-bar indicators of the program windows, for the
// main frame to install (its command table takes an id, an action, an
// enabled and a checked test). Commands act on the active program window.

#include <functional>
#include <string>
#include <vector>

#include "control/editor/nc_environment.h"

class QMdiArea;

struct NCCommand {
    unsigned id;
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
    std::function<bool()> checked;  // empty: not a checked command
};

// New, Open, Close, Save, Save As, the editing commands and the program
// commands (renumber, lock, run-time, font, delete line, go to line, quick
// run and verify, evaluate).
std::vector<NCCommand> nc_document_commands();

// Status-bar indicators of the active program window: 32988 caret
// position, 32989 "LOCK", 32992 "MOD", 32993 pages; empty when not shown.
std::string nc_indicator_text(unsigned id);

// Everything the frame must do once: the client area and the environment.
void install_nc_documents(QMdiArea* area, const NCDocEnvironment& environment);
