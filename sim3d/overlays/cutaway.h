#pragma once
// Cut-away views of process-control objects and the 1000VDR machine:
// tagged parts shown or hidden so the inside can be seen.

#include "sim3d/engine/command_words.h"

namespace ko3d {

// 1 when the object's type has a cut view and all its parts exist (the
// tag argument is not used); renders all views.
short SimShowObjectCut(int intId, int tag, int show);
// SHOWOBJECTCUT id tag show; -1 for other words.
int HandleCutWord(SimWindowContext& context, const CommandArgs& command);

}  // namespace ko3d
