#pragma once
// Levels of log entries. A level is also its bit number in a level mask,
// which decides which levels a sink receives.

#include <cstdint>
#include <string_view>

namespace platform {

// Any int is a valid level value; the named ones are those the program uses.
enum LogLevel : int {
    LOG_VERBOSE = 16,
    LOG_WARNING = 17,
    LOG_ERROR = 18,
    LOG_DEBUG_ERR = 19,
    LOG_DEBUG_WARN = 20,
    LOG_DEBUG = 21,
    LOG_SIEG_API = 22,
};

// Every bit set: a sink that receives every level.
inline constexpr std::uint32_t all_log_levels = 0xFFFFFFFFu;

// The level's name as written in log lines: ten characters wide for the
// named levels, "Unknown " for any other value.
std::string_view log_level_name(LogLevel level);

// The level's bit in a mask. Levels outside 0..31 wrap modulo 32.
constexpr std::uint32_t log_level_bit(LogLevel level) { return 1u << (static_cast<std::uint32_t>(level) & 31u); }

constexpr bool mask_has_level(std::uint32_t mask, LogLevel level) { return (mask & log_level_bit(level)) != 0; }

}  // namespace platform
