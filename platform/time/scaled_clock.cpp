/*
 * Turns text into a speed factor, with 0 as the one answer for rejected input.
 */
#include "platform/time/scaled_clock.h"

#include <cmath>
#include <cstdlib>

namespace platform {

double parse_speed_factor(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    // "2x" leaves end at 'x' and is refused.
    if (*end != '\0' || !std::isfinite(factor) || factor <= 0 || factor > 1000) return 0;
    return factor;
}

}  // namespace platform
