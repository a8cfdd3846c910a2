/*
 * Routes entries to sinks through a list that is replaced, not edited: adding or removing a sink
 * copies the list under the mutex and swaps the pointer, while readers fetch the current pointer
 * under the mutex and walk the list unlocked. The copies share the same Route objects, so a mask
 * set through one list is seen through the others.
 */
#include "platform/log/logger.h"

#include <algorithm>

namespace platform {
namespace {

// Cuts one "\n" or "\r\n" from the view without copying; a lone "\r" stays.
std::string_view without_line_end(std::string_view text) {
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
    }
    return text;
}

}  // namespace

Logger::Logger(WallClock clock)
    : clock_(clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); })) {}

Logger::RouteId Logger::add_sink(std::shared_ptr<LogSink> sink, std::uint32_t level_mask) {
    std::lock_guard lock(routes_mutex_);
    const RouteId id = next_id_++;
    auto route = std::make_shared<Route>();
    route->id = id;
    route->sink = std::move(sink);
    route->mask = level_mask;
    auto updated = std::make_shared<Routes>(*routes_);
    updated->push_back(std::move(route));
    routes_ = std::move(updated);
    return id;
}

void Logger::remove_sink(RouteId route) {
    std::lock_guard lock(routes_mutex_);
    auto updated = std::make_shared<Routes>(*routes_);
    // An unknown id erases nothing. Ids count upwards and are not handed out again, so an old id
    // cannot hit a later route.
    std::erase_if(*updated, [route](const auto& r) { return r->id == route; });
    routes_ = std::move(updated);
}

std::shared_ptr<const Logger::Routes> Logger::routes() const {
    std::lock_guard lock(routes_mutex_);
    return routes_;
}

std::shared_ptr<Logger::Route> Logger::find(RouteId route) const {
    const auto all = routes();
    const auto found = std::find_if(all->begin(), all->end(), [route](const auto& r) { return r->id == route; });
    return found == all->end() ? nullptr : *found;
}

std::uint32_t Logger::level_mask(RouteId route) const {
    const auto found = find(route);
    // 0 stands both for a missing route and for a mask that admits nothing.
    return found ? found->mask.load() : 0;
}

bool Logger::set_level_mask(RouteId route, std::uint32_t mask) {
    const auto found = find(route);
    // The exchange stores and returns the old mask in one atomic step, so of two threads setting
    // the same new mask just one gets true.
    return found && found->mask.exchange(mask) != mask;
}

bool Logger::accepts(LogLevel level) const {
    const auto all = routes();
    return std::any_of(all->begin(), all->end(),
                       [level](const auto& r) { return mask_has_level(r->mask.load(), level); });
}

void Logger::write(LogLevel level, std::string_view text) {
    // The clock is read once per entry, so the sinks agree on its time. The text still points into
    // the caller's buffer.
    const LogEntry entry{.level = level, .time = clock_(), .text = without_line_end(text)};
    for (const auto& route : *routes()) {
        if (mask_has_level(route->mask.load(), level)) {
            route->sink->write(entry);
        }
    }
}

Logger& program_log() {
    // Never destroyed: objects torn down at exit may still log on their way out.
    static Logger* const log = new Logger();
    return *log;
}

void log_message(LogLevel level, std::string_view text) { program_log().write(level, text); }

}  // namespace platform
