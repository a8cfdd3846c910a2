#include "hwsim/netctl/mill_image.h"

#include <cmath>
#include <cstring>

namespace hwsim {

namespace {

constexpr uint16_t kBank = 8;
constexpr uint16_t kExtraAxes = 97;  // axes beyond X, Y, Z
constexpr uint16_t kNamedAxes = 98;  // bit j: axis j+1 has a name register
constexpr uint16_t kToolMask = 99;   // bit t-1: tool t is kept
constexpr uint16_t kAxisNames[] = {114, 134, 154};
constexpr uint32_t kGeometryItem = 2, kToolNumberItem = 7;

uint16_t tool_register(int t, uint32_t item) { return static_cast<uint16_t>(16 * t + 184 + item); }
// The word that says which items of tool t the controller keeps.
uint16_t tool_items_register(int t) { return static_cast<uint16_t>(215 + 16 * (t - 1)); }

int32_t name_word(char letter) {
    const char text[4] = {letter, 0, 0, 0};
    int32_t word = 0;
    std::memcpy(&word, text, sizeof word);
    return word;
}

}  // namespace

void load_three_axis_mill(ControllerModel& model) {
    model.write_register(kBank, kExtraAxes, 0);
    model.write_register(kBank, kNamedAxes, 0b111);
    const char letters[] = {'X', 'Y', 'Z'};
    for (int k = 0; k < 3; ++k) model.write_register(kBank, kAxisNames[k], name_word(letters[k]));
    uint32_t mask = 0;
    for (const MillTool& tool : kMillTools) {
        mask |= 1u << (tool.record - 1);
        model.write_register(kBank, tool_items_register(tool.record),
                             static_cast<int32_t>((1u << kGeometryItem) | (1u << kToolNumberItem)));
        model.write_register(kBank, tool_register(tool.record, kGeometryItem),
                             static_cast<int32_t>(std::lround(tool.length * 10000)));
        model.write_register(kBank, tool_register(tool.record, kToolNumberItem), tool.record);
    }
    model.write_register(kBank, kToolMask, static_cast<int32_t>(mask));
    model.fit_platter();
}

}  // namespace hwsim
