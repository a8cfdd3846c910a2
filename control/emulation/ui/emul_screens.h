#pragma once
// The emulated control's screen objects by screen number: the document
// asks for one whenever its screen changes.

#include <memory>

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class CEmulDoc;

// The screen object of a screen number; the plain base for the screens
// that have no object of their own.
std::unique_ptr<CEmulScrn> make_emul_screen(CEmulDoc& doc, int screen);

}  // namespace emul
