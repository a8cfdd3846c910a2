#pragma once
// A conveyor definition as one line of text, for hosts that cannot hand
// over the record's address (the host tool, scripts):
//   NAME INTID [ext=N] [nolegs=0|1] [dir=D] [width=W] [radius=R]
//        parts=K[:L],K[:L],...  [points=X:Z:S,X:Z:S,...]
// Width and radius default to 0.2 and 0.3. Unknown keys or bad numbers
// fail the whole line.

#include <string>
#include <string_view>
#include <vector>

#include "sim3d/conveyors/conveyor_record.h"

namespace ko3d {

struct ConveyerDefinition {
    ConveyerRecord record;  // its arrays point into the vectors below
    std::vector<ConveyerPartItem> parts;
    std::vector<ConveyerControlPoint> points;
};

// False with the reason in `error` when the line is bad.
bool ParseConveyerText(std::string_view text, ConveyerDefinition& definition, std::string& error);

}  // namespace ko3d
