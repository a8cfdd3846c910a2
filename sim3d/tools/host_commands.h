#pragma once
// One line of the host tool's input: "call <method> args..." calls a method
// of the control by name; anything else is a text command for the render
// window (sent as the control's SendMsg does).

#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace ko3d::host {

// A word as an argument: a whole number as a 16-bit value when it fits
// (most methods take shorts), else 32 bits; a number with a point as a
// float; anything else as text ("..." quotes keep blanks).
std::vector<platform::com::Variant> ParseArguments(const std::string& text);
// Runs the line against the control; the text it prints.
std::string RunHostLine(platform::com::IDispatch& control, const std::string& line);

}  // namespace ko3d::host
