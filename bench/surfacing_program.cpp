/*
 * Generates a G-code program of any length from a formula, sweeping a wavy surface in passes along
 * X that step through Y, and reports whether the text could be written.
 */
#include "bench/surfacing_program.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double kWidth = 9.0;         // X travel of a pass
constexpr double kDepth = 5.0;         // Y travel over all passes
constexpr long kPointsPerPass = 1000;  // moves along one pass

// For X from 0.5 to 9.5 the height stays between about -1.44 and -0.76, below the Z0.1 used for
// rapid moves.
double surface(double x, double y) { return -1.0 + 0.25 * std::sin(x * 1.3) * std::cos(y * 0.9) - 0.02 * x; }

}  // namespace

bool write_surfacing_program(const std::string& path, long moves) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
    if (!file) return false;
    std::FILE* f = file.get();
    std::fprintf(f, "(3D surfacing, %ld moves)\nG90 G20 G17\nG0 Z0.1\nG0 X0.5 Y-0.5\nG1 Z-1 F40\n", moves);
    // Rounded up: 2,500 moves make 3 passes, 2.5 apart in Y. A single pass gets step 0, avoiding a
    // division by zero.
    const long passes = (moves + kPointsPerPass - 1) / kPointsPerPass;
    const double stepY = passes > 1 ? kDepth / static_cast<double>(passes - 1) : 0.0;
    for (long i = 0; i < moves; ++i) {
        const long pass = i / kPointsPerPass;
        long along = i % kPointsPerPass;
        if (pass % 2) along = kPointsPerPass - 1 - along;  // back the other way
        const double x = 0.5 + kWidth * static_cast<double>(along) / (kPointsPerPass - 1);
        const double y = -0.5 - stepY * static_cast<double>(pass);
        std::fprintf(f, "G1 X%.4f Y%.4f Z%.4f\n", x, y, surface(x, y));
    }
    std::fprintf(f, "G0 Z0.1\nM30\n");
    return std::fflush(f) == 0;
}
