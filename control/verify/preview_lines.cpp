/*
 * Builds the engine's text from plain values and holds no state: the caller supplies the sequence
 * number and the arc's start. An arc first goes through preview_arc_pieces, and each piece then
 * becomes one preview_arc_line. Moves and ordinary arcs are printed by to_chars, the set-up text
 * and tool lines by printf patterns.
 */
#include "control/verify/preview_lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace verify {
namespace {

// Tolerance for coordinates and for angles in radians alike.
constexpr double kSame = 1e-6;
constexpr double kTwoPi = 2 * M_PI;

// Text beyond 255 characters is cut off. snprintf takes its decimal separator from the process's
// locale, unlike to_chars, so the caller needs a locale that writes a point.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// "%g" and "%ld" without printf: a verify sends a line for every move, and
// printf's parsing of its pattern cost more than the cut of a short move.
// to_chars with a precision of 6 is specified as printf's "%.6g".
void append(std::string& line, double value) {
    // The longest six-digit result, such as -1.23457e-308, has 13 characters, so the buffer cannot
    // run out.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    line.append(buffer, result.ptr);
}
void append(std::string& line, long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

// The code brings its own leading space and each value gets one: sequence 5, code 7001 and the
// values 1, 2 and 0.5 give "5 7001 1 2 0.5".
template <typename... Values>
std::string words(long sequence, const char* code, Values... values) {
    std::string line;
    line.reserve(96);
    append(line, sequence);
    line += code;
    ((line += ' ', append(line, values)), ...);
    return line;
}

// fmod keeps the sign of its argument, so a negative angle is raised by a turn: -pi/2 becomes 3
// pi/2.
double into_turn(double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

void copy3(double* to, const double* from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

std::vector<ArcPiece> xy_pieces(const double start[3], const double offsets[3], const double end[3]) {
    ArcPiece first{{start[0] + offsets[0], start[1] + offsets[1], 0}, {}};
    // Z is not compared, so a helix that ends above or below its start also counts as a full
    // circle.
    const bool full = std::abs(end[0] - start[0]) <= kSame && std::abs(end[1] - start[1]) <= kSame;
    if (!full) {
        copy3(first.end, end);
        return {first};
    }
    // The half-way point lies opposite the start: from (1, 0) with offsets (-1, 0) it is (-1, 0),
    // and subtracting the offsets gives the centre (0, 0) again. It keeps the start's Z, so any
    // change in Z falls in the second half.
    const double half[3] = {start[0] + 2 * offsets[0], start[1] + 2 * offsets[1], start[2]};
    copy3(first.end, half);
    ArcPiece second{{half[0] - offsets[0], half[1] - offsets[1], 0}, {}};
    copy3(second.end, end);
    return {first, second};
}

// ZX and YZ: u is X (ZX) or Y (YZ); angles are atan2(Z - cZ, u - cu).
std::vector<ArcPiece> vertical_pieces(int plane, bool ccw, const double start[3], const double offsets[3],
                                      const double end[3]) {
    const int u = plane == 1 ? 0 : 1;
    const int other = plane == 1 ? 1 : 0;
    double centre[3] = {0, 0, 0};
    centre[u] = start[u] + offsets[u];
    centre[2] = start[2] + offsets[2];
    // Counted in the u-Z sense; the ZX flag reads the other way round.
    const bool positive = plane == 1 ? !ccw : ccw;
    std::vector<ArcPiece> pieces;
    double from[3];
    copy3(from, start);
    // A full circle needs at most three pieces: from pi/2 upwards it is cut at pi and at 2 pi. The
    // limit of four only bounds the loop.
    for (int guard = 0; guard < 4; ++guard) {
        const double a0 = into_turn(std::atan2(from[2] - centre[2], from[u] - centre[u]));
        const double a1 = into_turn(std::atan2(end[2] - centre[2], end[u] - centre[u]));
        double sweep = positive ? a1 - a0 : a0 - a1;
        // Equal angles mean a full circle, not an empty arc. A negative sweep has passed angle 0:
        // upwards from 3 pi/2 to pi/2 gives -pi, which becomes pi.
        if (std::abs(a1 - a0) <= kSame)
            sweep = kTwoPi;
        else if (sweep < 0)
            sweep += kTwoPi;
        // Distance to the next crossing of 0 or pi in the arc's direction.
        double toCrossing = positive ? M_PI - std::fmod(a0, M_PI) : std::fmod(a0, M_PI);
        // From a start on a crossing the downward distance comes out as 0, though the next
        // crossing is half a turn away; without this the piece would have no length.
        if (toCrossing <= kSame) toCrossing = M_PI;
        ArcPiece piece{{centre[0], centre[1], centre[2]}, {}};
        // The tolerance keeps an end just past a crossing in this piece. Cut at the crossing, the
        // tiny rest would read as a full turn on the next pass.
        if (sweep <= toCrossing + kSame) {
            copy3(piece.end, end);
            pieces.push_back(piece);
            break;
        }
        const double at = positive ? a0 + toCrossing : a0 - toCrossing;
        const double radius = std::hypot(from[2] - centre[2], from[u] - centre[u]);
        piece.end[u] = centre[u] + radius * std::cos(at);
        piece.end[2] = centre[2] + radius * std::sin(at);
        piece.end[other] = end[other];
        // A crossing lands on the u line exactly.
        piece.end[2] = centre[2];
        pieces.push_back(piece);
        copy3(from, piece.end);
    }
    return pieces;
}

}  // namespace

std::string preview_setup_text(const VerifySettings& s) {
    std::string text = "0 24003 0 0 9\n0 24002 0 0 0\n";
    text += format("0 24100 %g %g\n", kEngineMaxToolDiameter, kEngineThirdValue);
    text += format("0 24101 %g\n", kEngineMaxToolLength);
    text += "0 24102 10\n";
    // The third number is the origin's Z less the stock's height: origin 0 and height 1.5 print
    // -1.5.
    text += format("0 24000 %g %g %g %g %g %g\n", s.stockOrigin[0], s.stockOrigin[1], s.stockOrigin[2] - s.stockSize[2],
                   s.stockSize[0], s.stockSize[1], s.stockSize[2]);
    text += "0 24005 0 0\n0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n";
    text += format("0 7000  %g %g %g\n", s.initialToolPos[0], s.initialToolPos[1], s.initialToolPos[2]);
    text += "\n";
    return text;
}

std::string preview_move_line(long sequence, bool cutting, const double p[3]) {
    return words(sequence, cutting ? " 7001" : " 7000", p[0], p[1], p[2]);
}

// Diameter and length each appear twice, and the shape is counted from 1. Slot 3, tool 5, shape 0,
// diameter 0.5, length 2 at sequence 7 give "7 20003 T5 1 0.5 0 0 0 0 0 2 0.5 2 1 0 0 0 0".
std::string preview_tool_line(long sequence, const ToolValues& t) {
    return format("%ld 200%02d T%d %d %g %g 0 0 %g 0 %g %g %g 1 0 0 0 0", sequence, static_cast<int>(t.slot),
                  static_cast<int>(t.number), t.shape + 1, t.diameter, t.extra, t.angle, t.length, t.diameter,
                  t.length);
}

std::string preview_arc_line(long sequence, int plane, bool ccw, const double c[3], const double e[3]) {
    static const char* const codes[] = {" 7172", " 7173", " 7182", " 7183", " 7192", " 7193"};
    // Plane 1 counter-clockwise gives 3, code 7183. The formula below yields the same codes for
    // planes 0 to 2 and serves other plane numbers.
    const int form = 2 * plane + (ccw ? 1 : 0);
    if (form < 0 || form > 5)
        return format("%ld 71%d %g %g %g %g %g %g", sequence, 10 * plane + 72 + (ccw ? 1 : 0), c[0], c[1], c[2], e[0],
                      e[1], e[2]);
    return words(sequence, codes[form], c[0], c[1], c[2], e[0], e[1], e[2]);
}

std::vector<ArcPiece> preview_arc_pieces(int plane, bool ccw, const double start[3], const double offsets[3],
                                         const double end[3]) {
    if (plane == 1 || plane == 2) return vertical_pieces(plane, ccw, start, offsets, end);
    return xy_pieces(start, offsets, end);
}

}  // namespace verify
