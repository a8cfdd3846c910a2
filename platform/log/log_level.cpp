/*
 * Turns a level into its padded name for a log line, using a table whose index 0 is level 16.
 */
#include "platform/log/log_level.h"

#include <array>

namespace platform {

std::string_view log_level_name(LogLevel level) {
    static constexpr std::array<std::string_view, 7> names = {"Verbose   ", "Warning   ", "Error     ", "DebugErr  ",
                                                              "DebugWarn ", "Debug     ", "Sieg API  "};
    // Any int can arrive as a level, so the range is checked before indexing.
    if (level < LOG_VERBOSE || level > LOG_SIEG_API) {
        return "Unknown ";
    }
    return names[static_cast<std::size_t>(level - LOG_VERBOSE)];
}

}  // namespace platform
