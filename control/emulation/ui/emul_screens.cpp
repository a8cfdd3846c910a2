#include "control/emulation/ui/emul_screens.h"

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_screen_table.h"
#include "control/emulation/ui/emul_scrn_pos.h"
#include "control/emulation/ui/emul_scrn_prog.h"

namespace emul {

std::unique_ptr<CEmulScrn> make_emul_screen(CEmulDoc& doc, int screen) {
    switch (screen) {
    case SCREEN_POSITION: return std::make_unique<CEmulScrnPos>(doc);
    case SCREEN_PROGRAM: return std::make_unique<CEmulScrnProg>(doc);
    // The screens without widgets of their own come from the core's table.
    default: return make_core_emul_screen(doc, screen);
    }
}

}  // namespace emul
