#pragma once
// The station items of the lathe edition describe each station's tool from
// the lathe tool library.

#include <optional>
#include <string>

namespace lathe {

class CTToolLibrary;

// The tool's description; none when the library does not hold the tool.
// Server faults reach the caller as ComError.
std::optional<std::string> station_tool_description(const CTToolLibrary* library, int tool, bool metric);

void install_lathe_station_texts();

}  // namespace lathe
