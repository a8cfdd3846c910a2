#pragma once
// What a production-line window keeps for its palettes: the palettes of
// each conveyor slot by number and the palette period of the timer step.
// One set per render window, made on first use.

#include <array>
#include <cstdint>

#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

inline constexpr int kPalettesPerConveyor = 32;
inline constexpr std::int32_t kPaletteTagBase = 10000;

struct CimState {
    std::array<std::array<RwClump, kPalettesPerConveyor>, kConveyorSlots> palettes{};
    std::int32_t palettePeriod = 0;      // ms per control point
    std::int32_t basePalettePeriod = 0;  // before the speed factor
    std::uint32_t lastPaletteTick = 0;
};

CimState& cim_state(SimWindowContext& context);
void ForgetCimState(SimWindowContext& context);

// The palette words a control point carries in mode 3.
struct PointWords {
    float height = 0;
    std::int32_t palette = 0;  // 0: none
    std::int16_t stopped = 0;
};
PointWords ReadPointWords(const ConveyerControlPoint& point);
void WritePointWords(ConveyerControlPoint& point, const PointWords& words);

}  // namespace ko3d
