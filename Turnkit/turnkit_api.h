#pragma once
// What the Turnkit library exports besides its object entry points: the
// handle table's registration of drawing targets, the look-up of the curves
// and point lists its tools hand out, and the installation of the set-up
// dialog. A program that links Turnkit calls these directly.

#include <cstdint>
#include <vector>

#include "Turnkit/setup_dialog.h"

class QImage;
class QPainter;

namespace turnkit {
struct Curve;
class ITTool;
class ITToolLibrary;
}  // namespace turnkit

#define TURNKIT_API __attribute__((visibility("default")))

extern "C" {

// An image standing for a window's client area (DrawTool's hWnd); 0 for none.
TURNKIT_API std::int32_t TurnkitRegisterImage(QImage* image);
// An active painter standing for a device context (DrawToolDC's hDC).
TURNKIT_API std::int32_t TurnkitRegisterPainter(QPainter* painter);
// Forgets a registered target; false for an id that is not one.
TURNKIT_API bool TurnkitReleaseTarget(std::int32_t id);

// The outline of CreateToolPolyline's id; null for an unknown or freed id.
TURNKIT_API const turnkit::Curve* TurnkitCurve(std::int32_t id);
// The (x, y) pairs of CreateToolPoints' id and their count; null for an unknown id.
TURNKIT_API const double* TurnkitPoints(std::int32_t id, std::int32_t* count);

// Installs the maker of the set-up dialog; null returns to "cancelled".
TURNKIT_API void TurnkitSetSetupDialogFactory(turnkit::SetupDialogFactory factory);

// What the set-up dialogs edit beyond the objects' interfaces. Each takes an
// object of this server and returns false for any other.
// The library's materials in library order, and their replacement.
TURNKIT_API bool TurnkitGetMaterials(turnkit::ITToolLibrary* library, std::vector<turnkit::MaterialEntry>* materials);
TURNKIT_API bool TurnkitSetMaterials(turnkit::ITToolLibrary* library,
                                     const std::vector<turnkit::MaterialEntry>* materials);
// A tool's insert height; setting it applies the size rule.
TURNKIT_API bool TurnkitGetToolSize(turnkit::ITTool* tool, double* size);
TURNKIT_API bool TurnkitSetToolSize(turnkit::ITTool* tool, double size);
TURNKIT_API bool TurnkitSetToolBackside(turnkit::ITTool* tool, std::int32_t backside);
// The name of a tool's material, changed alone: a renamed material keeps its
// tools, which DefineTool would otherwise redefine from scratch.
TURNKIT_API bool TurnkitSetToolMaterial(turnkit::ITTool* tool, const char* material);
// The server's geometric tolerance t (inches).
TURNKIT_API double TurnkitTolerance();
}
