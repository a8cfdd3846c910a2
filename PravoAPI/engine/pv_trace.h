#pragma once
// The engine's trace: one line per call, "%9lu PV:%s\t" (tick count and
// category) and the text, written to the program log at the level of its
// category, where each sink's level mask filters it. Assertion failures are
// traced as errors and never stop the engine.

#include <cstdint>
#include <string>

namespace pravo {

enum TRACE_CATEGORY : int { TRACE_VERBOSE = 0, TRACE_DEBUG = 1, TRACE_WARNING = 2, TRACE_ERROR = 3 };

class CPVTrace {
public:
    static void Trace(TRACE_CATEGORY category, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void AssertFailed(const char* module, long line);
    static const char* GetCategoryDesc(TRACE_CATEGORY category);
    // The finished line for a text (for tests of the line form).
    static std::string FormatLine(TRACE_CATEGORY category, std::uint32_t tick, const std::string& text);

    static constexpr std::size_t kLineBuffer = 512;
};

#define PV_ASSERT(module, condition)                                         \
    do {                                                                     \
        if (!(condition)) ::pravo::CPVTrace::AssertFailed(module, __LINE__); \
    } while (0)

}  // namespace pravo
