/*
 * Passes the solid player's calls to the one process-wide binding and turns its bool results into
 * 1 or 0. The engine belongs to that binding, so destroying any instance closes it.
 */
#include "control/verify/preview_solid_engine.h"

#include "control/verify/preview_binding.h"

namespace verify {

// Destroying the solid player closes the engine and unloads it.
PreviewSolidEngine::~PreviewSolidEngine() { PreviewBinding::Instance().CloseAndUnload(); }

int PreviewSolidEngine::Open(PlayerWindow* window, const VerifySettings& settings) {
    PreviewBinding& binding = PreviewBinding::Instance();
    // Written before opening, and a failure ends here with the engine untouched. The folder is
    // joined as it stands, so it must end in a separator.
    if (!binding.WriteSetupFile(folder_ + "PREVIEW.RVP", settings)) return 0;
    void* surface = window ? window->EngineSurface() : nullptr;
    const int width = window ? window->ClientWidth() : 0;
    const int height = window ? window->ClientHeight() : 0;
    // A viewTheta of 45 goes out as -135. Without a window the sizes are 0, which OpenEngine
    // raises.
    return binding.OpenEngine(surface, width, height, -(settings.viewTheta + 90), settings.viewPhi,
                              folder_ + "PREVIEW.PRJ")
               ? 1
               : 0;
}

int PreviewSolidEngine::Move(const double target[3], bool cutting) {
    return PreviewBinding::Instance().Move(cutting, target) ? 1 : 0;
}

int PreviewSolidEngine::Arc(int plane, bool ccw, const double offsets[3], const double end[3]) {
    return PreviewBinding::Instance().Arc(plane, ccw, offsets, end) ? 1 : 0;
}

int PreviewSolidEngine::DefineTool(const ToolValues& tool) { return PreviewBinding::Instance().Tool(tool) ? 1 : 0; }

void PreviewSolidEngine::Redraw() { PreviewBinding::Instance().Redraw(); }

}  // namespace verify
