// One whole machine described to each controller family, its rendering
// compared with the configuration kept beside this test.

#include <gtest/gtest.h>

#include "MivoCfg/tests/renderer_fixture.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::Renderer;

// Replays lists of calls on a new renderer and compares the whole rendered text with a stored
// file. The calls shared by the families run first, then the list of the family under test, and
// each must succeed. The text passes through a saved file on its way back, so the writing of the
// INI is covered too. An intended change in rendering therefore needs the stored text changed with
// it.
struct Call {
    const char* member;
    std::vector<Variant> args;
};

// What every family is told alike: three axes, inputs, outputs, maps, flags.
const std::vector<Call> kCommon = {
    {"SetOptionFlag", {0x21, 1}},
    {"SetExtraFlag", {0x100, 1}},
    {"SetInputActiveLow", {"0, 4, 0x3f", 1}},
    {"SetOutputActiveLow", {"ALL", 1}},
    {"MapInput", {"ESTOP", "DIGITAL", "0"}},
    {"MapInput", {"DoorOpen", "LOGICAL", "false"}},
    {"MapInput", {"CycleStart", "DIGITAL", "12"}},
    {"MapInput", {"Probe", "LITERAL", "-7"}},
    {"MapOutput", {"SpindleOn", "DIGITAL", "0"}},
    {"MapOutput", {"Coolant", "DIGITAL", "1"}},
    {"MapOutput", {"Drawbar", "LITERAL", "0x7fffffff"}},
    {"AddInput", {0, "Door open", "DoorOpen", "Door", "Open", "Closed", 0, 0}},
    {"AddInput", {0, "Probe", "Probe", "", "", "", 1, 1}},
    {"AddOutput", {3, "Coolant", "Coolant", "Cool", "", "", 0, 0, 1, "CycleStart"}},
};

// The slots are configured in the order 0, 2, 1, so the stored text also fixes how the rendering
// orders them. Each AddAxis or AddAxisEx precedes the ConfigureAxis of its slot.
const std::vector<Call> kNextMove = {
    {"AddAxis", {0, std::int16_t{'X'}, 12.0, -0.05, 1}},
    {"AddAxisEx", {1, std::int16_t{'Y'}, 150.0, 8.0, 0.1, 1}},
    {"AddAxisEx", {2, std::int16_t{'Z'}, 90.0, 6.0, 0.02, 0}},
    {"ConfigureAxis", {0, 0, 20320.0, 0.8, 0.002, 4.5, 0.0, 1e-5, 50.0, 10.0, 12.5, 0.25, 0, 1}},
    {"ConfigureAxis", {2, 2, 20320.0, 0.9, 0.001, 5.0, 0.5, 0.0, 40.0, 8.0, 8.0, 0.2, 4, 5}},
    {"ConfigureAxis", {1, 1, 20320.0, 0.8, 0.002, 4.5, 0.0, 1e-5, 50.0, 10.0, 12.5, 0.25, 2, 3}},
    {"MapOutput", {"Vise", "STEPPER", "BOOST2"}},
    {"MapInput", {"User3", "CAN0", "7"}},
    {"SetADCMode", {1, 2}},
    {"AddCANModule", {"INOUT24", 0, 17}},
    {"AddADCFiltered", {0, 1, 114, 10, 1000, 4, 2, 512, 4000}},
    {"AddADCBinary", {0, 2, "SpindleLoadWarn", 100, 900}},
};

// AddAxis takes one more number here than in the NextMove list, and ConfigureAxis has just speed
// and switch values without the tuning gains. The argument lists are not interchangeable between
// families.
const std::vector<Call> kStepper = {
    {"AddAxis", {0, std::int16_t{'X'}, 80.0, 12.0, -0.05, 1}},
    {"AddAxis", {1, std::int16_t{'Y'}, 80.0, 8.0, 0.1, 1}},
    {"AddAxis", {2, std::int16_t{'Z'}, 60.0, 6.0, 0.02, 0}},
    {"ConfigureAxis", {0, 0, 8000.0, 25.0, 0, 1}},
    {"ConfigureAxis", {1, 1, 8000.0, 25.0, 2, 3}},
    {"ConfigureAxis", {2, 2, 16000.0, 12.5, 4, 5}},
    {"MapOutput", {"ATCPlatter", "DIGITAL", "9"}},
    {"AddADCSteadyState", {4, 0, "SpindleAtSpeed", 100, 4000, 20, 250, 3}},
};

// Slot 4 is configured first and has no AddAxis, and slots 1 and 3 stay unused, so this machine
// makes the rendering close gaps.
const std::vector<Call> kNetworked = {
    {"AddAxis", {0, std::int16_t{'X'}, 100.0, 12.0, -0.05, 1}},
    {"AddAxis", {2, std::int16_t{'Z'}, 100.0, 6.0, 0.02, 0}},
    {"ConfigureAxis", {4, 3, 1000.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 0.01, 0, 0, 0}},
    {"ConfigureAxis", {0, 0, 5000.0, 1.2, 0.01, 3.0, 0.0, 0.0, 20.0, 15.0, 15.0, 0.05, 0, 1, 8}},
    {"ConfigureAxis", {2, 2, 5000.0, 1.5, 0.01, 3.5, 0.0, 0.0, 20.0, 10.0, 10.0, 0.05, 4, 5, 9}},
    {"MapOutput", {"ATCPlatterForward", "STEPPER", "PULSE1"}},
    {"MapInput", {"ATCPlatterIsIn", "CAN3", "1"}},
};

std::string rendered(const char* prog_id, const std::vector<Call>& family_calls) {
    Renderer renderer(prog_id);
    // Iterates over pointers, which keeps the two lists from being copied and fixes the order:
    // common calls first, so family maps add to what is already there.
    for (const auto* calls : {&kCommon, &family_calls}) {
        for (const Call& call : *calls) renderer.ok(call.member, call.args);
    }
    // Carriage returns are removed from this text, so the stored file must use plain "\n" line
    // ends to match.
    return renderer.text();
}

// The folder comes from a macro that the build has to define. A failed read is reported with the
// file name, but the test goes on to the comparison.
std::string golden(const char* name) {
    std::string text;
    EXPECT_TRUE(platform::read_file(std::string(MIVOCFG_GOLDEN_DIR) + "/" + name, text)) << name;
    return text;
}

TEST(CfgRendererGolden, EachFamilyWritesItsMachine) {
    EXPECT_EQ(rendered("MivoCfg.MivoNMConfig", kNextMove), golden("nextmove.cfg"));
    EXPECT_EQ(rendered("MivoCfg.MivoPVConfig", kStepper), golden("stepper.cfg"));
    EXPECT_EQ(rendered("MivoCfg.MivoSCConfig", kNetworked), golden("networked.cfg"));
}

}  // namespace
}  // namespace mivocfg
