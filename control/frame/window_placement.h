#pragma once
// A window's placement as the application profile keeps it: ten numbers
// "flags,show,minX,minY,maxX,maxY,left,top,right,bottom" (right and bottom
// exclusive). Flags bit value 2 marks a window that was maximised.

#include <optional>
#include <string>

struct WindowPlacement {
    static constexpr unsigned kWasMaximised = 2;
    enum ShowCommand : unsigned { kShowNormal = 1, kShowMinimised = 2, kShowMaximised = 3 };

    unsigned flags = 0;
    unsigned showCommand = kShowNormal;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const WindowPlacement&) const = default;
};

// nullopt unless the text holds all ten numbers.
std::optional<WindowPlacement> parse_window_placement(const std::string& text);
std::string format_window_placement(const WindowPlacement& placement);
