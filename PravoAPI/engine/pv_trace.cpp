/*
 * Turns a message into one line stamped with tick count and category and hands it to the program
 * log. Trace formats its arguments and AssertFailed builds a fixed text; both pass through emit,
 * which drops text of a level the log does not accept and otherwise has FormatLine build the line.
 */
#include "PravoAPI/engine/pv_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "PravoAPI/engine/pv_timing.h"
#include "platform/log/logger.h"

namespace pravo {

namespace {

platform::LogLevel level_of(TRACE_CATEGORY category) {
    switch (category) {
    case TRACE_VERBOSE: return platform::LOG_VERBOSE;
    case TRACE_DEBUG: return platform::LOG_DEBUG;
    case TRACE_WARNING: return platform::LOG_WARNING;
    // A category outside the enum is logged as an error.
    default: return platform::LOG_ERROR;
    }
}

void emit(TRACE_CATEGORY category, const std::string& text) {
    const platform::LogLevel level = level_of(category);
    if (!platform::program_log().accepts(level)) return;
    platform::program_log().write(level, CPVTrace::FormatLine(category, currentTickCount(), text));
}

}  // namespace

std::string CPVTrace::FormatLine(TRACE_CATEGORY category, std::uint32_t tick, const std::string& text) {
    char line[kLineBuffer];
    int used =
        std::snprintf(line, sizeof line, "%9lu PV:%s\t", static_cast<unsigned long>(tick), GetCategoryDesc(category));
    // A failed prefix counts as empty, so the text starts at the front of the buffer.
    if (used < 0) used = 0;
    if (static_cast<std::size_t>(used) < sizeof line)
        std::snprintf(line + used, sizeof line - used, "%s", text.c_str());
    std::string result(line);
    // A line that fills the buffer with 511 characters shrinks to 510, and the newline brings it
    // back to 511.
    if (result.size() >= kLineBuffer - 1) result.resize(kLineBuffer - 2);  // room for the newline
    if (result.empty() || result.back() != '\n') result += '\n';
    return result;
}

void CPVTrace::Trace(TRACE_CATEGORY category, const char* format, ...) {
    // Tested before formatting, so a filtered trace costs no vsnprintf; emit tests again because
    // AssertFailed calls it directly.
    if (!platform::program_log().accepts(level_of(category))) return;
    char text[kLineBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // cut, never overrun
    va_end(args);
    emit(category, text);
}

void CPVTrace::AssertFailed(const char* module, long line) {
    static thread_local bool busy = false;
    // An assertion raised while this thread is still reporting one is dropped, which stops a
    // recursion through emit. The flag is per thread, so other threads still report.
    if (busy) return;
    busy = true;
    char text[256];
    std::snprintf(text, sizeof text, "ASSERTION FAILED in %s at line %ld", module, line);
    emit(TRACE_ERROR, text);  // as plain text, never as a format
    busy = false;
}

const char* CPVTrace::GetCategoryDesc(TRACE_CATEGORY category) {
    switch (category) {
    case TRACE_VERBOSE: return "Verbose";
    case TRACE_DEBUG: return "Debug";
    case TRACE_WARNING: return "Warning";
    case TRACE_ERROR: return "Error";
    }
    // The report uses TRACE_ERROR, which has a case above, so it does not lead back here.
    AssertFailed("CPVTrace", __LINE__);
    return "Unknown";
}

}  // namespace pravo
