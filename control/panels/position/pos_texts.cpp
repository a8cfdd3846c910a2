/*
 * Turns the position server's numbers into fixed-width texts and keeps them in two forms. The
 * readout rows are compared character by character with the new text, so each row gathers change
 * flags until TakeChangedChars collects them. The table block is simply overwritten slot by slot.
 * Both paths format through AxisText, which picks decimals, factor and suffix by unit.
 */
#include "control/panels/position/pos_texts.h"

#include <cmath>
#include <cstring>

#include "control/kernel/machine/position_server.h"
#include "control/panels/position/pos_format.h"

PositionTexts::PositionTexts(const PosDisplayFormat& format) : format_(format) {
    // Clamped to 10..15, so a text leaves at least one zero byte in its 16-byte slot and its
    // change flags fit in 32 bits.
    format_.width = clamp_pos_text_width(format_.width);
    for (int a = 0; a < kPosAxes; ++a) {
        readout_[a].fill(' ');
        readout_[a][0] = format_.letters[a];
    }
}

std::string PositionTexts::AxisText(int axis, double value, bool inch, bool readout) const {
    AxisTextStyle style;
    style.letter = format_.letters[axis];
    style.axis = axis;
    style.decimals = inch ? format_.inchDecimals[axis] : format_.mmDecimals[axis];
    style.factor = inch ? format_.inchFactors[axis] : format_.mmFactors[axis];
    style.suffix = axis == kRotaryAxis ? format_.rotarySuffix : (inch ? format_.inchSuffix : format_.mmSuffix);
    style.readout = readout;
    return format_axis_text(value, style, format_.width);
}

void PositionTexts::FormatReadout(uint8_t mask, const PositionServer& server) {
    const auto positions = server.Positions();
    const auto shift = server.PositionShift();
    const bool inch = server.State() != 0;
    for (int a = 0; a < format_.axisCount && a < kPosAxes; ++a) {
        if (!(mask & (1u << a))) continue;
        const std::string text = AxisText(a, positions[a] - shift[a], inch, true);
        for (int i = 0; i < format_.width; ++i) {
            if (readout_[a][i] == text[i]) continue;
            readout_[a][i] = text[i];
            // Flags add up until they are taken, so several formats may precede one repaint. "X
            // 0.0000 in" becoming "X  1.0000 in" sets only bit 3.
            changed_[a] |= 1u << i;
        }
    }
}

void PositionTexts::FormatTable(uint8_t mask, const PositionServer& server) {
    const auto positions = server.Positions();
    const auto shift = server.PositionShift();
    const auto target = server.Target();
    const auto offsets = server.WorkOffsets();
    const int system = server.ActiveSystem();
    const bool inch = server.State() != 0;
    for (int a = 0; a < format_.axisCount && a < kPosAxes; ++a) {
        if (!(mask & (1u << a))) continue;
        // A system number outside the table counts as a zero offset, which makes Relative equal to
        // Absolute.
        const double work = system >= 0 && system < POSITION_WORK_SYSTEMS ? offsets[system][a] : 0.0;
        const double values[kPosColumns] = {
            positions[a] - shift[a],
            positions[a] - shift[a] + work,
            positions[a],
            std::fabs(target[a] - positions[a]),
        };
        for (int k = 0; k < kPosColumns; ++k) {
            const std::string text = AxisText(a, values[k], inch, false);
            // Axis-major layout: axis 2, column 3 is slot 11 and starts at byte 176.
            char* slot = &table_[static_cast<std::size_t>((a * kPosColumns + k) * kPosSlot)];
            std::memset(slot, 0, kPosSlot);
            std::memcpy(slot, text.data(), text.size());
        }
    }
}

std::string PositionTexts::ReadoutRow(int axis) const {
    return std::string(readout_[axis].data(), static_cast<std::size_t>(format_.width));
}

uint32_t PositionTexts::TakeChangedChars(int axis) {
    const uint32_t flags = changed_[axis];
    changed_[axis] = 0;
    return flags;
}

std::string PositionTexts::TableText(int axis, int column) const {
    const char* slot = &table_[static_cast<std::size_t>((axis * kPosColumns + column) * kPosSlot)];
    // The length is bounded by the slot; a slot not formatted yet yields an empty string.
    return std::string(slot, strnlen(slot, kPosSlot));
}
