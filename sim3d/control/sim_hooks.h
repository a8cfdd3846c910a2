#pragma once
// Where the simulation Parts built on top of the render windows plug in:
// the timer step's stages, the overlays drawn over a view, the mouse, the
// keyboard and the scroll bar, and scene loading. An empty hook does
// nothing (and reports no change), so a window works before they exist.

#include <functional>
#include <string>

class QPainter;

namespace ko3d {

struct SimWindowContext;
struct CameraView;

struct SimHooks {
    // Timer step stages; a true result asks for a redraw.
    std::function<bool(SimWindowContext&)> stepTimeline;           // mode 4: the cell's task timeline
    std::function<bool(SimWindowContext&)> stepPalettes;           // mode 3: palettes on the conveyors
    std::function<bool(SimWindowContext&)> stepProductionDevices;  // mode 3: the line's devices
    std::function<bool(SimWindowContext&)> weldingRuns;
    std::function<void(SimWindowContext&)> animateWelding;  // one torch step, every 5th tick
    std::function<bool()> demoScriptOpen;
    std::function<void(SimWindowContext&)> stepDemoScript;  // on the other four ticks
    // Drawn over a view's picture: origin axes, labels, 2D connections, envelope.
    std::function<void(SimWindowContext&, CameraView&, QPainter&)> drawOverlays;
    // Mouse messages 0x200..0x20E with the key flags and signed x, y.
    std::function<void(SimWindowContext&, CameraView&, unsigned message, unsigned flags, int x, int y)> mouseMessage;
    std::function<void(SimWindowContext&)> escapeAll;
    std::function<void(SimWindowContext&, CameraView&, int code, int position)> verticalScroll;
    // Loads a scene file into the context (1 when loaded).
    std::function<int(SimWindowContext&, const std::string& file)> loadScene;
};

SimHooks& sim_hooks();

}  // namespace ko3d
