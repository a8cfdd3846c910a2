#pragma once
// The screen object of each screen number, as the document makes it when
// no other factory is given; a number without its own screen gets the base.

#include <memory>

#include "control/emulation/core/emul_scrn.h"

namespace emul {

std::unique_ptr<CEmulScrn> make_core_emul_screen(CEmulDoc& doc, int screen);

}  // namespace emul
