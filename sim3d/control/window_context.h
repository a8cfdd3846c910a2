#pragma once
// The life of a render window's simulation context: the 3D engine opened by
// the first window and closed by the last, the context's camera, scene,
// lights and work matrices, and their release.

#include <memory>
#include <string>
#include <vector>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The devices tried in turn when the first window opens the engine; the
// program's order by default ("MSWindows", "MSWindowsWinG", "NullDevice").
void set_sim_devices(std::vector<std::string> devices);
const std::vector<std::string>& sim_devices();

// The engine's host, views and scene objects over real windows and the
// scene library, unless a host installed its own; before the first message.
void InstallWindowServices();

// WM_CREATE: null (after the failure's message) when the engine, the
// camera, the scene, the lights or the work matrix cannot be made.
std::unique_ptr<SimWindowContext> CreateWindowContext(WindowId window, int clientWidth, int clientHeight);
// The rest of a new context's fields; false when the work matrix failed.
bool InitWindowContext(SimWindowContext& context);
void FreeWindowContext(std::unique_ptr<SimWindowContext> context);
// WM_DESTROY: frees an active context; the last window closes the engine.
void OnRenderWindowDestroy(std::unique_ptr<SimWindowContext> context);

}  // namespace ko3d
