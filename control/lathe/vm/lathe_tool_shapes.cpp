/*
 * Turns a tool number into the points and extents the virtual lathe draws. Each query fetches the
 * tool, takes its type and points, has an outline curve made, reads that curve's box through the
 * server's entry point and then frees the curve. No library, an absent tool or a server error
 * gives false, but a curve that cannot be read still gives true with zero extents.
 */
#include "control/lathe/vm/lathe_tool_shapes.h"

#include "Turnkit/class_ids.h"
#include "Turnkit/curves/curve.h"
#include "control/lathe/tool_library_client.h"
#include "platform/com/class_registry.h"
#include "platform/dynlib/dynamic_library.h"

namespace lathe_vm {

namespace {

// The outline behind a polyline id is read through the server's own entry
// point, as the points are: the program does not link the server.
bool curve_box(std::int32_t id, turnkit::Box& box) {
    using namespace platform::com;
    using CurveOf = const turnkit::Curve* (*)(std::int32_t);
    const auto registration = class_registry().find(Guid::from(turnkit::kClsidTTool));
    if (!registration) return false;
    const platform::DynamicLibrary server = platform::DynamicLibrary::load(registration->library);
    const auto curveOf = server ? server.find_symbol<CurveOf>("TurnkitCurve") : nullptr;
    const turnkit::Curve* curve = curveOf ? curveOf(id) : nullptr;
    if (!curve) return false;
    // Copied by value, so the caller keeps no pointer into the server's curve once its id is
    // freed.
    box = curve->box;
    return true;
}

class LibraryToolShapes : public LatheToolShapes {
public:
    explicit LibraryToolShapes(std::shared_ptr<lathe::CTToolLibrary> library) : library_(std::move(library)) {}

    bool Shape(int tool, LatheToolShape& out) const override {
        if (!library_ || library_->IsEmpty()) return false;
        try {
            const lathe::CTTool t = library_->GetTool(tool);
            if (t.IsEmpty()) return false;
            // Cleared first, so the extents stay zero when the box cannot be read, whatever the
            // caller passed in.
            out = LatheToolShape{};
            out.toolType = t.ToolType();
            out.points = t.CreateToolPoints();
            const std::int32_t curve = t.CreateToolPolyline(false);
            turnkit::Box box;
            if (curve_box(curve, box)) {
                out.maxX = box.max_x;
                out.minX = box.min_x;
                // Smallest minus largest, so never positive: y from -1 to 0 gives -1.
                out.height = box.min_y - box.max_y;
            }
            t.FreeToolPolyline(curve);
            return true;
        } catch (const lathe::ComError&) {
            // A server fault leaves the station empty rather than stopping the window.
            return false;
        }
    }

private:
    std::shared_ptr<lathe::CTToolLibrary> library_;
};

}  // namespace

std::unique_ptr<LatheToolShapes> make_library_tool_shapes(std::shared_ptr<lathe::CTToolLibrary> library) {
    return std::make_unique<LibraryToolShapes>(std::move(library));
}

}  // namespace lathe_vm
