/*
 * Builds a render window inside the caller's container and brings it into service: shown, tied to
 * its host, scene loaded, cameras set, timer started and finally made current. Failure gives null.
 * A missing container or context is also reported to the host with errno, while a mode out of
 * range is refused without a message.
 */
#include "sim3d/control/create_render_window.h"

#include <cerrno>

#include "platform/log/safe_format.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/sim_message.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

void creation_failed(const char* format) {
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = platform::format_message(format, {std::to_string(errno)});
    box.style = SimBoxStyle::error;
    host_sink().show_message_box(box);
}

}  // namespace

RenderWindow* CreateRenderWindow(QWidget* container, int mode, const std::string& sceneFile, int reserved) {
    EngineState& state = engine();
    state.open3dSceneFile = sceneFile;
    state.open3dReserved = reserved;
    // The scene file and the reserved value are already stored by now, so a refused mode changes
    // them but not state.mode.
    if (mode < kModeTovrana || mode > kModeProcessControl) return nullptr;
    state.mode = mode;
    if (!container) {
        creation_failed("(2) Can't create render window ! (%d)");
        return nullptr;
    }
    // The running counter keeps class names apart when several windows share a mode. It advances
    // even if the window then fails.
    const QString windowClass = QString::fromUtf8(mode_name(mode)) + QString::number(state.classCounter++);
    auto* window = new RenderWindow(container, windowClass, mode);
    SimWindowContext* context = window->context();
    if (!context) {
        delete window;
        creation_failed("(3) Can't create render window ! (%d)");
        return nullptr;
    }
    window->show();
    context->hostWindow = ui::window_handle(container);
    context->creationMode = mode;
    context->active = 1;
    LoadLanguageSettings();
    if (!sceneFile.empty() && sim_hooks().loadScene) sim_hooks().loadScene(*context, sceneFile);
    // The views look from where their records say before the first picture.
    UpdateAllViewCameras(*context);
    window->startSimTimer();
    if (mode == kModeCimSimulation) state.timedStepOn = true;
    window->makeCurrent();
    return window;
}

}  // namespace ko3d
