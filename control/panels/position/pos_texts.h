#pragma once
// The texts of the two position displays, formatted from the position
// server's data: the readout (one row per axis, with a change flag per
// character so only changed characters are redrawn) and the all-positions
// table (4 axes x 4 columns of 16-byte slots, axis-major, zero-filled behind
// the text: the block the emulated control receives).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class PositionServer;

inline constexpr int kPosAxes = 4;
inline constexpr int kPosColumns = 4;
inline constexpr int kPosSlot = 16;
inline constexpr int kGridCellChars = 12;                                    // a table cell shows this much of its text
using PositionsBlock = std::array<char, kPosAxes * kPosColumns * kPosSlot>;  // 256 bytes

// What the update thread hands to the windows.
struct ReadoutRowUpdate {
    int axis = 0;
    std::string text;
    uint32_t changedChars = 0;  // bit i: character i changed
};
using ReadoutUpdate = std::vector<ReadoutRowUpdate>;
struct TableRowUpdate {
    int axis = 0;
    std::array<std::string, 4> cells;
};
using TableUpdate = std::vector<TableRowUpdate>;

enum PosColumn : int { COL_ABSOLUTE = 0, COL_RELATIVE = 1, COL_MACHINE = 2, COL_DIST_TO_GO = 3 };

struct PosDisplayFormat {
    int axisCount = 3;
    char letters[kPosAxes] = {'X', 'Y', 'Z', 'A'};
    std::array<int, kPosAxes> inchDecimals{4, 4, 4, 2};
    std::array<int, kPosAxes> mmDecimals{3, 3, 3, 2};
    std::array<double, kPosAxes> inchFactors{1, 1, 1, 1};
    std::array<double, kPosAxes> mmFactors{25.4, 25.4, 25.4, 1};
    std::string inchSuffix = "in", mmSuffix = "mm", rotarySuffix = "deg";
    int width = 12;

    // The rotary axis shows degrees: its factor in both units.
    void SetDegreesPerUnit(double dpi) { inchFactors[3] = mmFactors[3] = dpi; }
};

class PositionTexts {
public:
    explicit PositionTexts(const PosDisplayFormat& format);

    // Both format the axes of `mask` (bits of absent axes are ignored).
    void FormatReadout(uint8_t mask, const PositionServer& server);
    void FormatTable(uint8_t mask, const PositionServer& server);

    std::string ReadoutRow(int axis) const;
    // Takes and clears the change flags of a row: bit i = character i changed.
    uint32_t TakeChangedChars(int axis);
    std::string TableText(int axis, int column) const;
    const PositionsBlock& TableBlock() const { return table_; }
    const PosDisplayFormat& Format() const { return format_; }
    PosDisplayFormat& Format() { return format_; }

private:
    std::string AxisText(int axis, double value, bool inch, bool readout) const;

    PosDisplayFormat format_;
    std::array<std::array<char, kPosSlot>, kPosAxes> readout_{};
    std::array<uint32_t, kPosAxes> changed_{};
    PositionsBlock table_{};
};
