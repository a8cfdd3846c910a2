#pragma once
// The box that tells how a run ended. A normal end or the operator's stop
// is information; anything else is an error, and it names where in the
// program the run stopped: the line and, for a fault of the program
// itself, the column of the offending word - the same place the editor's
// caret jumps to.

#include <string>

#include "control/kernel/run/run_control.h"

struct RunEndMessage {
    std::string text;   // "~" already turned into line breaks
    unsigned icon = 0;  // shell::MB_ICONINFORMATION or shell::MB_ICONERROR
};

// `text` is what the run machinery shows; when it is the text `outcome`
// ended with, the outcome decides the icon and the place named.
RunEndMessage run_end_message(const std::string& text, const RunOutcome& outcome);
