#pragma once
// The label of a compound cycle's contour block: "N" and the P or Q digits,
// found anywhere in a block's text (so P10 also finds N100). The interpreter's
// capture and the syntax checker look for the group the same way.

#include <cstring>
#include <string>

namespace nolvex::turning {

inline std::string ContourLabel(int sequenceNumber) { return "N" + std::to_string(sequenceNumber); }

inline bool HasContourLabel(const char* block, const std::string& label) {
    return std::strstr(block, label.c_str()) != nullptr;
}

}  // namespace nolvex::turning
