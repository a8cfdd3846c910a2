/*
 * Picks a tool's X or Z offset out of the image by tip direction, spreads the packed mode word
 * over image fields and the caller's ModeState, and blanks the channel's error fields. The
 * functions keep no state of their own. The X offset also depends on toolOffsetFlags, which is
 * only read here.
 */
#include "Lib/Nolvex/image/image_functions.h"
#include "Lib/Nolvex/image/shared_field.h"

namespace nolvex {

namespace {

// How wear joins the geometry value for one tip direction; Geometry leaves the wear out.
enum class Combine { Sum, Difference, Geometry };

// Rows indexed by tip direction 0-8.
constexpr Combine kZ[9] = {Combine::Sum,      Combine::Difference, Combine::Sum,
                           Combine::Sum,      Combine::Difference, Combine::Difference,
                           Combine::Geometry, Combine::Sum,        Combine::Geometry};
constexpr Combine kXRadius[9] = {Combine::Sum,        Combine::Sum,        Combine::Sum,
                                 Combine::Difference, Combine::Difference, Combine::Geometry,
                                 Combine::Difference, Combine::Geometry,   Combine::Sum};
constexpr Combine kXDiameter[9] = {Combine::Sum, Combine::Difference, Combine::Difference,
                                   Combine::Sum, Combine::Sum,        Combine::Geometry,
                                   Combine::Sum, Combine::Geometry,   Combine::Difference};

double combine(Combine how, double geometry, double wear) {
    switch (how) {
    case Combine::Sum: return geometry + wear;
    case Combine::Difference: return geometry - wear;
    case Combine::Geometry: break;
    }
    return geometry;
}

}  // namespace

void ToolOffsetValue(const NCSharedMemory& image, int tool, OffsetAxis axis, double& value) {
    if (tool < 1 || tool > kToolRecords) {
        value = 0;
        return;
    }
    const NCToolRecord& record = image.tools[tool - 1];
    const int k = record.tipDirection;
    // tipDirection is unsigned, so this one test keeps the index inside the nine-entry tables.
    if (k > 8) return;
    if (axis == OffsetAxis::Z) {
        value = combine(kZ[k], record.zGeometry, record.zWear);
        return;
    }
    // Bit 0 chooses the X table. With tip direction 3, geometry 10 and wear 0.2, the radius table
    // gives 9.8 and the diameter table 10.2.
    const bool diameter = (image.channels[0].toolOffsetFlags & 1) != 0;
    value = combine(diameter ? kXDiameter[k] : kXRadius[k], record.xGeometry, record.xWear);
}

int ApplyModeFlags(NCSharedMemory& image, ModeState& mode, int32_t word) {
    const auto w = static_cast<uint32_t>(word);
    // A word of 0x213 holds system 3 and mode value 2, so both become 0 and the result is 3;
    // group8Default becomes 1 and cornerMode 2.
    int result = 0;
    uint8_t system = w & 3;
    if (system == 3) {
        system = 0;
        result |= 1;
    }
    image.gCodeSystem = system;
    image.feedPerMinuteDefault = (w >> 2) & 1;
    image.inchDefault = (w >> 3) & 1;
    mode.group8Default = (w >> 4) & 7;
    uint8_t value = (w >> 8) & 3;
    if (value >= 2) {
        value = 0;
        result |= 2;
    }
    mode.modeValue = value;
    image.cornerMode = (w >> 10) & 1 ? 1 : 2;
    // A spindle mode of 0 stays 0; otherwise bit 15 selects 1 or 2.
    if (image.channels[0].spindleMode != 0) image.channels[0].spindleMode = static_cast<uint8_t>(((w >> 15) & 1) + 1);
    return result;
}

void ClearChannelStatus(NCSharedMemory& image, int channel) {
    // channels has a single entry, so any other index is ignored.
    if (channel != 0) return;
    NCChannelRecord& c = image.channels[0];
    // The communication thread counts errors by the code.
    store_shared(c.errorCode, 0);
    c.errorKind = 0;
    c.errorBlock[0] = '\0';
    store_shared(c.errorLine, 0);
    c.errorMessage[0] = '\0';
    c.errorFlag1 = 0;
    c.errorFlag2 = 0;
}

}  // namespace nolvex
