/*
 * Turns a screen number into the object that draws and runs that screen. The caller owns the
 * result, which works on the given document and so must not outlive it. Unlisted numbers get the
 * plain base screen rather than null, so callers need no null check.
 */
#include "control/emulation/core/emul_screen_table.h"

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_scrn_custom.h"
#include "control/emulation/core/emul_scrn_graph.h"
#include "control/emulation/core/emul_scrn_msg.h"
#include "control/emulation/core/emul_scrn_offset.h"
#include "control/emulation/core/emul_scrn_sys.h"

namespace emul {

std::unique_ptr<CEmulScrn> make_core_emul_screen(CEmulDoc& doc, int screen) {
    switch (screen) {
    case SCREEN_OFFSET: return std::make_unique<CEmulScrnOffset>(doc);
    case SCREEN_CUSTOM: return std::make_unique<CEmulScrnCustom>(doc);
    case SCREEN_SYSTEM: return std::make_unique<CEmulScrnSys>(doc);
    case SCREEN_MESSAGE: return std::make_unique<CEmulScrnMsg>(doc);
    case SCREEN_GRAPH: return std::make_unique<CEmulScrnGraph>(doc);
    default: return std::make_unique<CEmulScrn>(doc);
    }
}

}  // namespace emul
