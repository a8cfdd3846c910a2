/*
 * Writes synthetic G-code programs of a requested size, each stressing one kind of work: plain
 * moves, arcs, macro arithmetic or lathe cycles. The three mill writers share open_program for the
 * header and close_program for the ending, while the lathe writer makes its own. Content depends
 * only on the count asked for, so equal arguments give equal programs. Each writer returns false
 * if the file cannot be opened or the final flush fails.
 */
#include "bench/bench_programs.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File open_program(const std::string& path, const char* title, long count) {
    File file(std::fopen(path.c_str(), "w"), std::fclose);
    if (file) std::fprintf(file.get(), "(%s, %ld)\nG90 G20 G17\nG0 Z0.1\nG0 X0.5 Y-0.5\nG1 Z-0.1 F40\n", title, count);
    return file;
}

// The flush is checked here because the unique_ptr discards the result of fclose when it closes
// the file.
bool close_program(File& file) {
    std::fprintf(file.get(), "G0 Z0.1\nM30\n");
    return std::fflush(file.get()) == 0;
}

// A radius from 0.05 to 0.5 in that changes from arc to arc.
double arc_radius(long i) { return 0.05 + 0.05 * static_cast<double>((i * 7) % 10); }

}  // namespace

bool write_lines_program(const std::string& path, long moves) {
    File file = open_program(path, "plain lines", moves);
    if (!file) return false;
    for (long i = 0; i < moves; ++i) {
        // X takes 900 steps of 0.01, from 0.5 to 9.49, then starts again one row lower: move 899
        // is at X9.49, move 900 at X0.5.
        const double x = 0.5 + static_cast<double>(i % 900) * 0.01;
        // Odd moves lie 0.005 lower, which makes the zigzag. After 450 rows Y returns to the top,
        // so it never goes below -4.995.
        const double y = -0.5 - static_cast<double>((i / 900) % 450) * 0.01 - (i % 2 ? 0.005 : 0.0);
        std::fprintf(file.get(), "G1 X%.4f Y%.4f\n", x, y);
    }
    return close_program(file);
}

bool write_arcs_program(const std::string& path, long arcs) {
    File file = open_program(path, "half circles", arcs);
    if (!file) return false;
    constexpr double kRowStart = 0.5, kRowEnd = 9.5, kRowPitch = 1.1;
    double x = kRowStart, y = -0.5;
    for (long i = 0; i < arcs; ++i) {
        const double r = arc_radius(i);
        // The whole diameter must fit before the arc is written. Rows lie at Y -0.5, -1.6, -2.7
        // and -3.8; the next would be -4.9, past -4.5, so Y goes back to -0.5.
        if (x + 2 * r > kRowEnd) {  // the next row, back at its start
            y = y - kRowPitch < -4.5 ? -0.5 : y - kRowPitch;
            x = kRowStart;
            std::fprintf(file.get(), "G1 X%.4f Y%.4f\n", x, y);
        }
        // The centre is r to the right of the start, so the arc ends 2r along the same row. G2
        // bulges above the row and G3 below it.
        std::fprintf(file.get(), "G%d X%.4f Y%.4f I%.4f J0\n", i % 2 ? 3 : 2, x + 2 * r, y, r);
        x += 2 * r;
    }
    return close_program(file);
}

bool write_macro_program(const std::string& path, long lines) {
    File file = open_program(path, "macro assignments and expressions", lines);
    if (!file) return false;
    std::fprintf(file.get(), "#100=0\n#101=0.5\n");
    // Each pass writes three lines, so a count that is not a multiple of three is rounded up: 10
    // gives 12.
    for (long i = 0; i < lines; i += 3) {
        std::fprintf(file.get(), "#100=[#100+0.001]\n");
        std::fprintf(file.get(), "#102=[#100*2.5-#101/4+%ld*0.0001]\n", i % 1000);
        std::fprintf(file.get(), "G1 X[#101+#100*0.9] Y[-0.5-#102/4] Z[-0.1-#100*0.01]\n");
        // After 3000 passes #100 has grown to 3.0 and X to 3.2; setting it back to zero keeps the
        // moves bounded in long programs.
        if (i % 9000 == 8997) std::fprintf(file.get(), "#100=0\n");
    }
    return close_program(file);
}

bool write_lathe_cycles_program(const std::string& path, long lines) {
    static constexpr const char* kGroup[] = {"G0 Z-0.5 X-1.0", "G77 Z-1.5 X-1.3 Q0.1 F6",          "G80",
                                             "G0 Z-0.5 X0",    "G83 R-0.6 Z-1.35 Q0.25 F5",        "G80",
                                             "G0 Z-1.0 X-1.5", "G72 Z-1.5 X-1.0 K-0.5 I0 Q0.2 F5", "G80",
                                             "G0 Z-1.0 X-1.0", "G78 Z-1.5 X-1.05 Q0.02 F10",       "G80"};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
    if (!file) return false;
    std::fprintf(file.get(), "(lathe cycles, %ld)\nG90 G20\n", lines);
    constexpr long kAround = 4;  // the title, units, return and end lines
    // A round is twelve lines, so 1000 lines give 996 here, or 83 full rounds. Other counts may
    // end partway through a group.
    for (long i = 0; i < lines - kAround; ++i)
        std::fprintf(file.get(), "%s\n", kGroup[i % static_cast<long>(std::size(kGroup))]);
    std::fprintf(file.get(), "G0 Z0 X0\nM30\n");
    return std::fflush(file.get()) == 0;
}
