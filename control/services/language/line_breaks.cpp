/*
 * Swaps the marks in its own copy; the caller's text keeps them.
 */
#include "control/services/language/line_breaks.h"

#include <algorithm>

namespace shell {

std::string with_line_breaks(std::string text) {
    std::replace(text.begin(), text.end(), '~', '\n');
    return text;
}

}  // namespace shell
