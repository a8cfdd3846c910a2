#pragma once
// The operator panel's pictures, drawn by the program: the button faces
// (normal, pressed, lit) and the panel backgrounds with their group frames,
// "%" signs and scale labels. Each keeps the resource number the panel
// loads it by, so real artwork registered or loaded first takes its place.

#include <QImage>
#include <QSize>

namespace operator_panel {

// Registers every picture of the panels that nothing provides yet.
void register_panel_bitmaps();

enum class ButtonFace { Normal, Down, Lit };
QImage draw_panel_button(int controlId, ButtonFace face);
QImage draw_panel_background();

}  // namespace operator_panel
