#pragma once
// What the virtual lathe needs of a lathe tool to draw it: its insert
// outline (the points the tool library hands out for drawing), the extent
// of its outline curve, and its type word. The model reads tools only
// through this, so it is tested on made-up tools without the library server.

#include <memory>
#include <vector>

namespace lathe {
class CTToolLibrary;
}

namespace lathe_vm {

struct LatheToolShape {
    int toolType = 0;
    std::vector<double> points;  // (x, y) pairs, inches
    // Of the outline curve drawn below the axis, in inches: its largest x,
    // its smallest x, and its smallest y minus its largest y.
    double maxX = 0, minX = 0, height = 0;
};

class LatheToolShapes {
public:
    virtual ~LatheToolShapes() = default;
    // False when the library has no such tool (or none at all).
    virtual bool Shape(int tool, LatheToolShape& out) const = 0;
};

// The shapes of the tools of the lathe tool library server.
std::unique_ptr<LatheToolShapes> make_library_tool_shapes(std::shared_ptr<lathe::CTToolLibrary> library);

}  // namespace lathe_vm
