/*
 * Formats the tool-changer menu's station items and keeps the replaceable source of tool
 * descriptions in one function-local slot.
 */
#include "control/frame/station_tool_texts.h"

#include "platform/log/safe_format.h"

namespace {
StationToolDescription& describe_slot() {
    static StationToolDescription describe;
    return describe;
}
}  // namespace

void set_station_tool_description(StationToolDescription describe) { describe_slot() = std::move(describe); }
const StationToolDescription& station_tool_description() { return describe_slot(); }

std::string station_item_text(const std::string& word, int station, int tool,
                              const std::optional<std::string>& description) {
    // Stations count from 0 but are shown from 1: station 0 gives "&1".
    const std::string number = std::to_string(station + 1);
    if (!description) return platform::format_message("%s &%d : Invalid", {word, number});
    std::string line;
    // Dropping "\r" lets both line endings give the same text: "a\r\nb" and "a\nb" become "a; b".
    for (char c : *description) {
        if (c == '\n')
            line += "; ";
        else if (c != '\r')
            line += c;
    }
    return platform::format_message("%s &%d : (T%d - %s)", {word, number, std::to_string(tool), line});
}
