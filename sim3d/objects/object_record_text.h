#pragma once
// A scene-object record written as one line of text, for hosts that cannot
// hand over the 144 bytes (the host tool, scripts):
//   TYPE NAME INTID [ext=N] [scale=X,Y,Z] [placement=N] [slide=L]
//                   [capacity=N] [input=N] [vertex=N] [material=N] [color=N]
// Unknown keys, a missing word or a value that is not a number fail the
// whole line.

#include <string>
#include <string_view>

#include "sim3d/engine/object_data.h"

namespace ko3d {

// False with the reason in `error` (naming the word) when the line is bad.
bool ParseObjectRecordText(std::string_view text, koObjectData& record, std::string& error);

}  // namespace ko3d
