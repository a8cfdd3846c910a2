#pragma once
// What the station items of the tool-changer menu say about a station's
// tool, when the edition keeps its tools elsewhere than the mill's library
// (the lathe's tool library server). Installed at start-up; empty: the
// mill's library.

#include <functional>
#include <optional>
#include <string>

// The tool's description, or none when the library does not hold the tool.
// May throw when the library fails; the items then show the tool as invalid.
using StationToolDescription = std::function<std::optional<std::string>(int tool, bool metric)>;
void set_station_tool_description(StationToolDescription describe);
const StationToolDescription& station_tool_description();

// "%s &%d : (T%d - %s)" with the description on one line ("\n" as "; "),
// or "%s &%d : Invalid" without one.
std::string station_item_text(const std::string& word, int station, int tool,
                              const std::optional<std::string>& description);
