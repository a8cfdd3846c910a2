#pragma once
// The server's own exports (turnkit_api.h) as the dialogs reach them: looked
// up in the server library that the class registration names, loaded the
// way its objects are. The program never links the server at build time,
// whose start-up reads settings through code the program has not started yet.
// Each call does nothing (false, 0, null) when the server cannot be found.

#include <cstdint>
#include <string>
#include <vector>

#include "Turnkit/setup_dialog.h"

class QPainter;

namespace turnkit {
struct Curve;
class ITTool;
class ITToolLibrary;
}  // namespace turnkit

namespace turnkit_ui {

std::int32_t register_painter(QPainter* painter);
void release_target(std::int32_t id);
const turnkit::Curve* curve_of(std::int32_t id);
void install_setup_factory(turnkit::SetupDialogFactory factory);
bool library_materials(turnkit::ITToolLibrary* library, std::vector<turnkit::MaterialEntry>* materials);
bool set_library_materials(turnkit::ITToolLibrary* library, const std::vector<turnkit::MaterialEntry>& materials);
bool tool_size(turnkit::ITTool* tool, double* size);
bool set_tool_size(turnkit::ITTool* tool, double size);
bool set_tool_backside(turnkit::ITTool* tool, bool backside);
bool set_tool_material(turnkit::ITTool* tool, const std::string& material);
// The server's geometric tolerance t; 0 without a server.
double server_tolerance();

}  // namespace turnkit_ui
