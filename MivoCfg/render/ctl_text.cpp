/*
 * Turns numbers and the input and output maps into the text stored in the configuration. For a
 * map, map_runs skips the zeros, finds where each run ends, and has entry_text append the entries
 * one by one. Nothing here keeps state between calls.
 */
#include "MivoCfg/render/ctl_text.h"

#include <cstdio>

#include "MivoCfg/ini/ini_numbers.h"
#include "platform/profile/text_convert.h"

namespace mivocfg {

std::string g_text(double value) { return platform::format_g(value); }

std::string hex64_text(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

namespace {

constexpr int kZerosEndingRun = 4;

std::string entry_text(std::int32_t entry) {
    // Small negatives, such as the -1 and -2 stored for logical inputs, stay decimal.
    if (entry > -6) return " " + long_text(entry);
    char text[16];
    std::snprintf(text, sizeof text, " 0x%08x", static_cast<unsigned>(entry));
    return text;
}

}  // namespace

std::vector<MapRun> map_runs(const std::array<std::int32_t, 512>& map, std::string_view prefix) {
    std::vector<MapRun> runs;
    const int size = static_cast<int>(map.size());
    int at = 0;
    for (;;) {
        while (at < size && map[at] == 0) ++at;
        if (at == size) break;
        const int start = at;
        int last = start;
        int zeros = 0;
        for (at = start + 1; at < size && zeros < kZerosEndingRun; ++at) {
            if (map[at] != 0) {
                last = at;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
        // With 5, 0, 7 at entries 96 to 98 and zeros after, the scan stops past entry 102, last is
        // 98 and end is 99, giving "96 3 5 0 7". If 508 is the last non-zero entry, only three
        // zeros follow and the run extends to 512.
        const int end = zeros == kZerosEndingRun ? last + 1 : size;
        MapRun run{std::string(prefix) + long_text(static_cast<std::int32_t>(runs.size())),
                   long_text(start) + " " + long_text(end - start)};
        for (int entry = start; entry < end; ++entry) run.value += entry_text(map[entry]);
        runs.push_back(std::move(run));
        at = end;
    }
    return runs;
}

}  // namespace mivocfg
