/*
 * Turns left clicks in a render window into creating or deleting objects, depending on the view's
 * nextClickMode. Arming a creation changes the main window's cursor and position; the click
 * handler then packs the mouse position and calls the catalogue, and a successful creation gives
 * the normal cursor back.
 */
#include "sim3d/control/object_clicks.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include "sim3d/control/sim_hooks.h"
#include "sim3d/objects/scene_objects_api.h"
#include "ui/messages/window_message.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

constexpr unsigned kLeftButtonDown = 0x0201;
constexpr int kCursorHotSpot = 16;  // the centre of the 32 x 32 cursor

QWidget* window_of_view(const CameraView& view) { return ui::window_of(view.window); }

}  // namespace

void WindowScenePicker::arm_creation_click(SimWindowContext& context) {
    QWidget* window = window_of_view(context.mainView);
    if (!window) return;
    window->setCursor(QCursor(QPixmap(QStringLiteral(":/ko3dsim/CreateObj.xpm")), kCursorHotSpot, kCursorHotSpot));
    // setPos wants screen coordinates, hence the mapping from the window's own.
    QCursor::setPos(window->mapToGlobal(window->rect().center()));
}

void HandleObjectClick(SimWindowContext& context, CameraView& view, unsigned message, unsigned, int x, int y) {
    // The click that armed a creation, or any mouse input just after it.
    if (MouseInputDropped(context) || message != kLeftButtonDown) return;
    // y goes in the high word and x in the low one: x 100, y 50 gives 0x00320064. The masks keep a
    // negative x from spilling into y.
    const std::uint32_t mouse = (static_cast<std::uint32_t>(y & 0xffff) << 16) | static_cast<std::uint32_t>(x & 0xffff);
    if (view.nextClickMode == 1 && CreateSceneObject(context, view, mouse, true, 0, 0, 0, 1)) {
        // After a failed creation the cursor stays as it was.
        if (QWidget* window = window_of_view(view)) window->unsetCursor();
    } else if (view.nextClickMode == 3) {
        DeleteObjectOnClick(context, view, mouse);
    }
}

void InstallObjectClicks() {
    // Static because SetScenePicker is given its address, which has to stay valid after this
    // function returns.
    static WindowScenePicker picker;
    SetScenePicker(&picker);
    if (!sim_hooks().mouseMessage) sim_hooks().mouseMessage = HandleObjectClick;
}

}  // namespace ko3d
