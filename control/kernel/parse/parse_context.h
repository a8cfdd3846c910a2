#pragma once
// One parsed NC block: which address letters, modal groups, axis words and
// centre words the block gave, with their values, plus the macro variables
// and the V values that outlive the block.

#include "control/kernel/parse/bracket_cache.h"
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/parse/block_switches.h"

constexpr int kGroupCount = 18;    // first group set: modal groups 0..17
constexpr int kGroup2Count = 16;   // second group set: groups 0..15
constexpr int kAddressCount = 26;  // A..Z
constexpr int kVValueCount = 10;   // V1..V10

// Second-set entries with a fixed use.
constexpr int GROUP2_ARC_CENTRE_MODE = 6;  // 1 absolute, 0 incremental
constexpr int GROUP2_HOOKS_A = 11;         // bit masks of action hooks
constexpr int GROUP2_HOOKS_B = 12;

// Block flag bits.
constexpr uint8_t BLOCK_SKIPPED = 0x1;

// Macro variables: local 100..149 and 500..531 (kept across runs).
bool macro_number_valid(long number);

struct ParseContext {
    BlockSwitches blockSwitches;
    uint32_t switchBits = 0;
    uint32_t groupPresent = 0;
    uint32_t group2Present = 0;
    uint32_t addressPresent = 0;
    int32_t groups[kGroupCount] = {};
    int32_t groups2[kGroup2Count] = {};
    double address[kAddressCount] = {};
    double axis[4] = {};
    uint8_t axisMask = 0;
    uint8_t incrementalMask = 0;
    double centre[4] = {};
    uint8_t centreMask = 0;
    uint8_t blockFlags = 0;
    // Written by the operator panels: the axis positions in program units in V1..V4.
    double vValues[kVValueCount] = {};
    // Set when a word of group 11 or 12 starts a new mask in this block.
    uint32_t hookMaskStarted = 0;
    std::map<int, std::string> variables;
    // The texts a line with macros is worked in: kept here so that their
    // storage is reused from line to line instead of allocated per line.
    std::string substitutedLine;
    std::string bracketText;
    // Each bracket expression compiled once, and the texts of its slots.
    BracketCache brackets;
    std::vector<std::string> slotTexts;
};

ParseContext* parse_context_create();
void parse_context_free(ParseContext* ctx);

// Clears the skip bit and the presence sets; values stay.
void parse_reset(ParseContext* ctx);

// 0, or 1028 for a letter index above 25.
int32_t parse_set_address(ParseContext* ctx, int letter, double value);
// The interpreter asks these for every group of every block: inline.
inline bool parse_has_address(const ParseContext* ctx, int letter) {
    return letter >= 0 && letter < kAddressCount && (ctx->addressPresent & (1u << letter));
}
double parse_address(const ParseContext* ctx, int letter);
// The value, clearing the presence bit.
double parse_take_address(ParseContext* ctx, int letter);
inline int letter_index(char c) { return c - 'A'; }

// 0, or 1029 "Unknown Group" above 17.
int32_t parse_set_group(ParseContext* ctx, int group, int32_t value);
inline bool parse_has_group(const ParseContext* ctx, int group) {
    return group >= 0 && group < kGroupCount && (ctx->groupPresent & (1u << group));
}
void parse_clear_group(ParseContext* ctx, int group);
// Runs the group's check; 0 or an error; 1029 above 15.
int32_t parse_set_group2(ParseContext* ctx, int group, int32_t value);
inline bool parse_has_group2(const ParseContext* ctx, int group) {
    return group >= 0 && group < kGroup2Count && (ctx->group2Present & (1u << group));
}
void parse_clear_group2(ParseContext* ctx, int group);

// 0, or 1028 for an axis outside 0..3.
int32_t parse_set_axis_word(ParseContext* ctx, int axis, double value);
int32_t parse_set_incremental_axis_word(ParseContext* ctx, int axis, double value);
int32_t parse_set_centre_word(ParseContext* ctx, int axis, double value);

// The axis words as a point (incremental when any word was, or in
// incremental distance mode); clears the presence mask.
void parse_get_end_point(ParseContext* ctx, AxisPoint& out);
// The centre words; absolute only in absolute distance mode with absolute
// arc centres. Clears the centre mask.
void parse_get_centre_point(ParseContext* ctx, AxisPoint& out);

// 1 absolute, 0 incremental.
void parse_set_arc_center_mode(ParseContext* ctx, int32_t absolute);
int32_t parse_arc_center_mode(const ParseContext* ctx);

// The first-set defaults the interpreter reset applies (-1 leaves a group).
void parse_group_defaults(int32_t out[kGroupCount]);
void parse_apply_group_defaults(ParseContext* ctx, const int32_t defaults[kGroupCount]);

// A macro variable's text, or nothing when it was never set.
std::optional<std::string> parse_get_variable(const ParseContext* ctx, int number);
// The variable's text where it is kept; null when the variable is not set.
const std::string* parse_find_variable(const ParseContext* ctx, int number);
// Sets a variable; an empty text deletes it. Numbers outside the ranges are ignored.
void parse_set_variable(ParseContext* ctx, int number, const std::string& text);
