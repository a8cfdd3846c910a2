// The spindle start of a networked run: a spindle-on block becomes a
// sequence of the spindle block itself and a wait until the spindle is at
// speed; unlike the cards' start, no stop of a spindle turning the other
// way and no wait for it go ahead of it.
#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/spindle_start.h"

namespace networked {

CommandBlock* sc_spindle_transform(ExecEngine*, CommandBlock* block) { return hw_spindle_start_sequence(block, false); }

}  // namespace networked
