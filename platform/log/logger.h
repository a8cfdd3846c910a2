#pragma once
// Hands log entries to sinks, each sink with its own level mask.
//
// Sinks receive entries in the order they were added, one sink at a time;
// the logger holds no lock while a sink writes, so a slow file never holds up
// entries bound for other sinks, and each sink guards itself.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/log/log_level.h"
#include "platform/log/log_sink.h"
#include "platform/log/printf_format.h"

namespace platform {

class Logger {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    using RouteId = std::size_t;

    // `clock` stamps the entries; the system clock when none is given.
    explicit Logger(WallClock clock = {});

    // Sends entries whose level bit is set in `level_mask` to `sink`.
    RouteId add_sink(std::shared_ptr<LogSink> sink, std::uint32_t level_mask = all_log_levels);
    void remove_sink(RouteId route);

    std::uint32_t level_mask(RouteId route) const;
    // True when the mask changed; false when it already had that value or the
    // route does not exist.
    bool set_level_mask(RouteId route, std::uint32_t mask);

    // True when some sink takes entries of `level`.
    bool accepts(LogLevel level) const;

    // Writes `text` as it is (it is never read as a format); one trailing line
    // end is dropped, since each entry becomes a line of its own.
    void write(LogLevel level, std::string_view text);

private:
    struct Route {
        RouteId id;
        std::shared_ptr<LogSink> sink;
        std::atomic<std::uint32_t> mask;
    };
    using Routes = std::vector<std::shared_ptr<Route>>;

    std::shared_ptr<const Routes> routes() const;
    std::shared_ptr<Route> find(RouteId route) const;

    WallClock clock_;
    mutable std::mutex routes_mutex_;  // guards the pointer, not the sinks
    std::shared_ptr<const Routes> routes_ = std::make_shared<Routes>();
    RouteId next_id_ = 1;
};

// The program's one log, alive from first use until the process ends.
Logger& program_log();

// Writes `text` to the program log as it is.
void log_message(LogLevel level, std::string_view text);

// Formats with a format fixed in the code and writes the result to the
// program log; skipped when no sink takes the level.
template <typename... Args>
void log_printf(LogLevel level, PrintfFormat<std::type_identity_t<Args>...> format, const Args&... args) {
    if (program_log().accepts(level)) {
        program_log().write(level, format_printf<Args...>(format, args...));
    }
}

}  // namespace platform
