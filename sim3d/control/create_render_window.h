#pragma once
// CreateRenderWindow: the render window Open3D asks for, its class named
// after the mode and a process-wide counter ("CellSimulation1", ...).

#include <string>

class QWidget;

namespace ko3d {

class RenderWindow;

// Null for a mode outside 1..5, and (after a message box) when the window
// or its context cannot be made. The mode becomes the process's mode first.
RenderWindow* CreateRenderWindow(QWidget* container, int mode, const std::string& sceneFile, int reserved);

}  // namespace ko3d
