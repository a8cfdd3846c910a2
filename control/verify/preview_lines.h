#pragma once
// The text the solid engine takes: its set-up file and one command line per
// record, printed the way the engine reads them; and arcs cut where the
// engine needs them cut.

#include <string>
#include <vector>

#include "control/verify/verify_codec.h"
#include "control/verify/verify_settings.h"

namespace verify {

inline constexpr double kEngineMaxToolDiameter = 2.5;
inline constexpr double kEngineMaxToolLength = 8.0;
inline constexpr double kEngineThirdValue = 200;

// The whole set-up file "PREVIEW.RVP", empty last line included.
std::string preview_setup_text(const VerifySettings& settings);

std::string preview_move_line(long sequence, bool cutting, const double target[3]);
std::string preview_tool_line(long sequence, const ToolValues& tool);
// plane 0 XY, 1 ZX, 2 YZ.
std::string preview_arc_line(long sequence, int plane, bool ccw, const double centre[3], const double end[3]);

// One arc as the engine gets it: the centre and end of each piece, in order.
struct ArcPiece {
    double centre[3];
    double end[3];
};
// Splits the arc from `start` with centre offsets `offsets` (on the plane's
// axes) to `end`: full XY circles in two halves; ZX and YZ arcs wherever
// they cross the line through the centre parallel to their first axis.
std::vector<ArcPiece> preview_arc_pieces(int plane, bool ccw, const double start[3], const double offsets[3],
                                         const double end[3]);

}  // namespace verify
