#pragma once
// A tool's outline points for its tool record: asked of the lathe tool
// library server, empty when the library, the tool or its outline is
// missing (the record then carries no points).

#include <vector>

namespace lathe {
class CTToolLibrary;
}

namespace lathe_verify {

std::vector<double> library_tool_outline(const lathe::CTToolLibrary* library, int tool);

}  // namespace lathe_verify
