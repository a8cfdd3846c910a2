/*
 * Adds a memory sink to the program log for the lifetime of one object, so a test sees only the
 * lines logged while it exists.
 */
#pragma once
// Collects the program log's lines at chosen levels while a test runs.

#include <memory>
#include <string>
#include <vector>

#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"

namespace pravo {

class TraceCapture {
public:
    explicit TraceCapture(std::uint32_t levels = platform::all_log_levels)
        : sink_(std::make_shared<platform::MemoryLogSink>()), route_(platform::program_log().add_sink(sink_, levels)) {}
    // The route ends with the object; a copy would remove the same route twice, hence no copying.
    ~TraceCapture() { platform::program_log().remove_sink(route_); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> texts() const { return sink_->texts(); }
    bool contains(const std::string& part) const {
        for (const std::string& text : texts()) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    // Must stay declared before route_, whose initializer passes this sink to the log.
    std::shared_ptr<platform::MemoryLogSink> sink_;
    platform::Logger::RouteId route_;
};

}  // namespace pravo
