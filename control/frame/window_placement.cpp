/*
 * Turns a window placement into ten comma-separated numbers and back, keeping the field order the
 * same in both directions.
 */
#include "control/frame/window_placement.h"

#include <cstdio>

std::optional<WindowPlacement> parse_window_placement(const std::string& text) {
    WindowPlacement p;
    char tail = 0;
    // The result is 10 when the text ends at the last number and 11 when a character follows, so
    // `tail` tells "400 " from "400x".
    const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%c", &p.flags, &p.showCommand, &p.minX,
                                 &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom, &tail);
    // Anything after the tenth number but blanks makes the entry damaged.
    if (read < 10 || (read == 11 && tail != ' ' && tail != '\t')) return std::nullopt;
    return p;
}

std::string format_window_placement(const WindowPlacement& p) {
    // The longest text is 2 * 10 + 8 * 11 digits and signs, 9 commas and the terminator: 118
    // characters.
    char text[160];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minX, p.minY, p.maxX,
                  p.maxY, p.left, p.top, p.right, p.bottom);
    return text;
}
