/*
 * Turns per-axis text files of lead-screw values into float tables, passes them to the card and
 * sets the compensation mode of each axis. nm_load_leadscrew_tables walks the axes; for each one
 * in the mask the reader checks the header, allocates the arrays and fills them value by value,
 * and the device then loads the result. An axis that fails at either stage leaves the mask and
 * gets mode 0. Tables given in millimetres are scaled to inches while they are read, so nothing
 * later has to know the file's units.
 */
#include "control/backends/nextmove/device/leadscrew_table.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/core/settings_service.h"
#include "control/nextmove/controller.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/common/string_table.h"

namespace nextmove {

namespace {
constexpr double kInchPerMillimetre = 0.03937007874015748;
// Bit of the header's optional sixth number; it turns off the check of the distance between
// neighbouring values.
constexpr int kNoSpacingCheck = 0x1;
}  // namespace

// With count at 0, SetValue refuses every index, so a cleared table cannot be written to.
void LeadscrewTable::Clear() {
    count = 0;
    forward.reset();
    reverse.reset();
    twoDirectional = 0;
}

bool LeadscrewTable::Allocate(double start_position, int32_t points, double step, bool two_directional) {
    Clear();
    // A table longer than the card takes would only be refused when it is
    // sent, and an absurd count from a damaged file must not exhaust memory.
    if (points < 0 || points > kMaxTablePoints) return false;
    const std::size_t elements = static_cast<std::size_t>(points) + 1;
    // The nothrow form returns null on lack of memory, which the test below turns into false; the
    // trailing parentheses zero the elements.
    forward.reset(new (std::nothrow) float[elements]());
    if (two_directional) reverse.reset(new (std::nothrow) float[elements]());
    if (!forward || (two_directional && !reverse)) {
        Clear();
        return false;
    }
    start = start_position;
    count = points;
    spacing = step;
    twoDirectional = two_directional ? 1 : 0;
    forward[0] = static_cast<float>(points);
    return true;
}

bool LeadscrewTable::SetValue(int32_t index, bool reverse_set, double value) {
    // With a count of 3 the valid indexes are 0 to 2; they land in forward elements 1 to 3 or
    // reverse elements 0 to 2.
    if (index < 0 || index >= count || (reverse_set && !reverse)) return false;
    // The card takes the count from the forward table only: the reverse
    // values start at element 0.
    float& slot = reverse_set ? reverse[index] : forward[index + 1];
    slot = static_cast<float>(value);
    return true;
}

const float* LeadscrewTable::Values(bool reverse_set) const { return reverse_set ? reverse.get() : forward.get(); }

// On LEC_NO_FILE the table keeps its former content; every other failure leaves it empty.
int nm_read_leadscrew_file(const std::string& path, LeadscrewTable& table) {
    std::ifstream in(path);
    if (!in) return LEC_NO_FILE;
    table.Clear();
    std::string header;
    if (!std::getline(in, header)) {
        if (in.bad()) return LEC_SHORT;
        return LEC_BAD_HEADER;
    }
    int units = 0, count = 0, twoWay = 0;
    double start = 0.0, spacing = 0.0;
    long options = 0;
    const int fields =
        std::sscanf(header.c_str(), "%d%lf%d%lf%d%li", &units, &start, &count, &spacing, &twoWay, &options);
    // Units, start, count and spacing are required. The two-way mark and the options may be left
    // out and then count as 0.
    if (fields < 4) return LEC_BAD_HEADER;
    // Tested apart from a negative count because the loader treats this code as a deliberate "no
    // compensation".
    if (count == 0) return LEC_NO_POINTS;
    if (count < 0 || std::fabs(spacing) <= geo_tolerance()) return LEC_BAD_DATA;
    if (fields < 5) twoWay = 0;
    if (fields < 6) options = 0;
    const double factor = units == 0 ? kInchPerMillimetre : 1.0;
    start *= factor;
    spacing *= factor;
    if (!table.Allocate(start, count, spacing, twoWay != 0)) return LEC_NO_MEMORY;
    // Neighbouring values must differ by half to one and a half spacings, in the direction of its
    // sign. A spacing of 0.5 allows steps from 0.25 to 0.75, one of -0.5 allows -0.75 to -0.25;
    // the products swap places so that low stays the smaller.
    const double low = spacing > 0 ? 0.5 * spacing : 1.5 * spacing;
    const double high = spacing > 0 ? 1.5 * spacing : 0.5 * spacing;
    for (int set = 0; set < (twoWay ? 2 : 1); ++set) {
        // Starts afresh for the reverse set, whose first value must not be compared with the last
        // forward one.
        bool havePrevious = false;
        double previous = 0.0;
        for (int i = 0; i < count; ++i) {
            std::string line;
            if (!std::getline(in, line)) {
                // A read error is no table either: the axis stays uncompensated.
                table.Clear();
                return LEC_SHORT;
            }
            const double value = std::atof(line.c_str()) * factor;
            if (havePrevious && !(options & kNoSpacingCheck)) {
                const double step = value - previous;
                if (step < low || step > high) {
                    table.Clear();
                    return LEC_BAD_DATA;
                }
            }
            table.SetValue(i, set == 1, value);
            previous = value;
            havePrevious = true;
        }
    }
    return LEC_OK;
}

int nm_load_leadscrew_tables(CNM& device, uint32_t& mask) {
    add_nm_device_strings();
    int result = 1;
    const std::string folder = app_settings().Folders().configFolder + "LSAxis";
    ControlContext* context = device.Context();
    const int axes = context ? context->axisCount.load() : device.ConfiguredAxes();
    for (int i = 0; i < axes && i < kCardAxes; ++i) {
        int mode = 0;
        if (mask & (1u << i)) {
            LeadscrewTable table;
            const int code = nm_read_leadscrew_file(folder + std::to_string(i) + ".LEC", table);
            if (code != LEC_OK || !device.LoadLeadscrewTable(i, table)) {
                mask &= ~(1u << i);
                // An empty table drops the axis silently and does not affect the result. When the
                // file was good but the device refused it, the message shows code 0.
                if (code != LEC_NO_POINTS) {
                    shell::show_message(platform::format_message(shell::res_string_raw(IDS_LEADSCREW_LOAD_ERROR),
                                                                 {std::to_string(i), std::to_string(code)}),
                                        shell::MB_OK | shell::MB_ICONERROR);
                    result = 0;
                }
            } else {
                mode = table.twoDirectional ? 2 : 1;
            }
        }
        // Also reached by axes outside the mask, so their mode is set to 0.
        device.Wrapper().SetParam314(device.CardAxis(i), mode);
        device.SetCompMode(i, mode);
    }
    // The homed state is dropped whatever the result, even if no table was loaded.
    device.SetHomed(false);
    return result;
}

}  // namespace nextmove
