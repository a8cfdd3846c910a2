// The console of netctl: typed commands switch single raw inputs, which the
// host reads in the status; a wrong command changes nothing.
#include "hwsim/netctl/input_console.h"

#include <gtest/gtest.h>

#include <vector>

#include "hwsim/netctl/mill_image.h"

namespace hwsim {
namespace {

uint32_t reported_inputs(ControllerModel& model) {
    const std::vector<uint8_t> poll(4 + 18 * 80);  // a packet of no blocks
    const auto reply = model.data_packet(poll.data(), poll.size());
    const uint8_t* inputs = reply.data() + 4 + 24;
    return inputs[0] | inputs[1] << 8 | inputs[2] << 16 | static_cast<uint32_t>(inputs[3]) << 24;
}

TEST(InputConsole, SwitchesOneRawInputAndKeepsTheOthers) {
    ControllerModel model;
    load_three_axis_mill(model);
    const uint32_t platter = reported_inputs(model);  // the platter rig's sensors
    struct Case {
        const char* line;
        const char* answer;
        uint32_t inputs;  // expected, besides the platter's
    };
    const Case cases[] = {
        {"input 4 on", "ok", 1u << 4},
        {"input 31 on", "ok", 1u << 4 | 1u << 31},
        {"input 4 off", "ok", 1u << 31},
        {"input 32 on", "raw input 32 is not one the host reads (0-31)", 1u << 31},
        {"input -1 on", "raw input -1 is not one the host reads (0-31)", 1u << 31},
        {"input 5 maybe", "usage: input N on|off", 1u << 31},
        {"input 5 on now", "usage: input N on|off", 1u << 31},
        {"input", "usage: input N on|off", 1u << 31},
        {"output 5 on", "unknown command 'output' (input N on|off)", 1u << 31},
        {"   ", "", 1u << 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console_command(model, c.line), c.answer) << c.line;
        EXPECT_EQ(reported_inputs(model), platter | c.inputs) << c.line;
    }
}

}  // namespace
}  // namespace hwsim
