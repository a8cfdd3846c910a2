// Every virtual input and output name of the three controller families,
// mapped by name as an option script maps it and read back from the
// rendered configuration.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "MivoCfg/tests/renderer_fixture.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::Renderer;

// Holds the expected name tables of the controller families and checks them against the renderers
// from both sides. One test maps each listed name on a new renderer and compares the number that
// is rendered; the other checks the table sizes and that names belonging to another family are
// refused. The tables are plain text, parsed into name and number pairs when a test needs them.
// Adding a name to a family means changing its list and the expected count together.
struct Name {
    std::string name;
    int number;
};

// "NAME NUMBER NAME NUMBER ..."
std::vector<Name> names(const std::string& list) {
    std::vector<Name> parsed;
    std::istringstream in(list);
    // One object is reused for every pair, and push_back stores a copy. Reading stops at the first
    // pair that does not parse, so "ESTOP 0 DoorOpen x" would yield just ESTOP without any error;
    // the size checks in the last test catch such a shortened list.
    Name name;
    while (in >> name.name >> name.number) parsed.push_back(name);
    return parsed;
}

// Numbers belong to a family and must not be carried over: AirOK is 4 here and 3 in the other two,
// Probe is 118 against 116, and User0 is 50 against 10.
const std::string kNMInputs =
    "ESTOP 0 DoorOpen 1 DoorLocked 2 AmpsEnabled 3 AirOK 4 CycleStart 32 CycleStop 33 KeyLock 34 RotaryPresent 35 "
    "XLimNeg 96 YLimNeg 97 ZLimNeg 98 ALimNeg 99 XHome 100 YHome 101 ZHome 102 AHome 103 XLimPos 104 YLimPos 105 "
    "ZLimPos 106 ALimPos 107 PosLimits 108 NegLimits 109 ToolInPos 110 ToolEmpty 111 SpindleReady 112 "
    "SpindleRotating 113 SpindleRotatingSafe 222 SpindleRotatingDelay 223 SpindleAtSpeedADC 114 SpindleLoadWarn 115 "
    "EncoderError 116 MachineShuttingDown 117 Probe 118 SpindleAtSpeed 121 SpindleAtSpeedMin 122 AirOKSurrogate 123 "
    "SpindleOvertemp 125 SpindleFault 126 SpindleOvertempImmed 129 SpindleProxSensor 200 User0 50 User1 51 User2 52 "
    "User3 53 User4 54 User5 55 User6 56 User7 57 User8 58 User9 59";
// One name starts with digits: 45KSpindleForward must be found as a name and give 107, not be
// taken for the number 45.
const std::string kNMOutputs =
    "SpindleOn 0 Coolant 1 WorkLight 2 Vise 3 AirCurtain 4 SpindleReverse 8 Pneumatic1 40 Pneumatic2 41 Drawbar 100 "
    "DoorOpen 101 DoorLock 102 AmpsEnable 103 AmpsPower 104 EnableOutputs 105 SpindleServoMode 106 "
    "45KSpindleForward 107 ResetSpindleFault 108 ResetATC 109 AirBlast 111 User0 20 User1 21 User2 22 User3 23 "
    "User4 24 User5 25 User6 26 User7 27 User8 28 User9 29";
// The stepper family knows these first 44 inputs of the networked family.
const std::string kStepperInputs =
    "ESTOP 0 DoorOpen 1 DoorLocked 2 AirOK 3 CycleStart 32 CycleStop 33 RotaryPresent 34 XLimNeg 96 YLimNeg 97 "
    "ZLimNeg 98 ALimNeg 99 XHome 100 YHome 101 ZHome 102 AHome 103 XLimPos 104 YLimPos 105 ZLimPos 106 ALimPos 107 "
    "PosLimits 108 NegLimits 109 ToolInPos 110 ToolEmpty 111 SpindleReady 112 SpindleRotating 113 "
    "SpindleRotatingSafe 222 SpindleRotatingDelay 223 SpindleAtSpeedADC 114 SpindleLoadWarn 115 Probe 116 "
    "SpindleAtSpeed 119 SpindleAtSpeedMin 120 AirOKSurrogate 121 SpindleOvertemp 125 SpindleFault 126 "
    "SpindleOvertempImmed 129 User0 10 User1 11 User2 12 User3 13 User4 14 User5 15 User6 16 User7 17";
// Used twice: added to the stepper inputs it completes the networked table, 44 + 11 = 55 names,
// and on its own it lists names that the stepper renderer must refuse.
const std::string kSCOnlyInputs =
    "User8 18 User9 19 AutoShieldOpen 131 AutoShieldClosed 132 ATCPlatterAtHome 130 ATCPlatterIsIn 133 "
    "ATCPlatterIsOut 134 ATCDrawbarIsOpen 137 ATCDrawbarIsClosed 136 ATCDrawbarButton 138 ATCPlatterInPosition 135";
// Shares its first 20 names with the networked outputs apart from their order in the list, and
// adds SpindleEnable, AirBlast and ATCPlatter.
const std::string kStepperOutputs =
    "SpindleOn 0 Coolant 1 WorkLight 2 Vise 3 SpindleReverse 8 Pneumatic1 40 Pneumatic2 41 Drawbar 100 DoorOpen 101 "
    "DoorLock 102 AmpsEnable 103 AmpsPower 104 User0 10 User1 11 User2 12 User3 13 User4 14 User5 15 User6 16 "
    "User7 17 SpindleEnable 110 AirBlast 111 ATCPlatter 112";
// The shared 20 names plus User8, User9 and four ATCPlatter outputs make 26.
const std::string kSCOutputs =
    "SpindleOn 0 Coolant 1 WorkLight 2 Vise 3 SpindleReverse 8 Pneumatic1 40 Pneumatic2 41 Drawbar 100 DoorOpen 101 "
    "DoorLock 102 AmpsEnable 103 AmpsPower 104 User0 10 User1 11 User2 12 User3 13 User4 14 User5 15 User6 16 "
    "User7 17 User8 18 User9 19 ATCPlatterIn 98 ATCPlatterOut 99 ATCPlatterForward 96 ATCPlatterReverse 97";

struct Family {
    const char* prog_id;
    const char* section;
    std::string inputs;
    std::string outputs;
    std::string unknown_inputs;  // names of other families this one refuses
    std::string unknown_outputs;
};

// The zeros after refused names are there because names() reads pairs; nobody looks at them. This
// array copies the strings above while it is initialised, so it has to stay below them: objects in
// one source file are initialised in the order of their definition.
const Family kFamilies[] = {
    {"MivoCfg.MivoNMConfig", "NMConfig", kNMInputs, kNMOutputs, "AutoShieldOpen 0 ATCDrawbarButton 0",
     "SpindleEnable 0 ATCPlatterIn 0"},
    {"MivoCfg.MivoPVConfig", "PVConfig", kStepperInputs, kStepperOutputs, kSCOnlyInputs + " KeyLock 0",
     "User8 0 User9 0 AirCurtain 0 ATCPlatterIn 0"},
    {"MivoCfg.MivoSCConfig", "SCConfig", kStepperInputs + " " + kSCOnlyInputs, kSCOutputs, "KeyLock 0 EncoderError 0",
     "AirBlast 0 ATCPlatter 0"},
};

// Upper case for odd entries: the names compare without regard to case.
std::string shuffled_case(const std::string& name, std::size_t index) {
    std::string changed = name;
    // Index 0 keeps its spelling and index 1 is changed, so DoorOpen is sent as DOOROPEN.
    if (index % 2) {
        // toupper needs a value in the range of unsigned char; passing a negative char is
        // undefined.
        for (char& c : changed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return changed;
}

// Maps each name to digital channel 6 and expects the run "number 1 7". Digital channels are
// stored plus one because 0 means unmapped, so XLimNeg, number 96, must give "96 1 7".
TEST(CfgRendererNames, EveryNameMapsItsOwnEntry) {
    for (const Family& family : kFamilies) {
        struct Map {
            const char* member;
            const char* key;
            std::vector<Name> names;
        };
        const Map maps[] = {{"MapInput", "InMap0", names(family.inputs)},
                            {"MapOutput", "OutMap0", names(family.outputs)}};
        for (const Map& map : maps) {
            for (std::size_t i = 0; i < map.names.size(); ++i) {
                // A new renderer for each name leaves one entry in the map. With a shared one,
                // neighbouring numbers would join into longer runs and the first run would no
                // longer belong to the name being tested.
                Renderer renderer(family.prog_id);
                renderer.ok(map.member, {shuffled_case(map.names[i].name, i), "DIGITAL", "6"});
                EXPECT_EQ(renderer.key(family.section, map.key), std::to_string(map.names[i].number) + " 1 7")
                    << family.prog_id << " " << map.member << " " << map.names[i].name;
            }
        }
    }
}

// Fixes the table sizes and checks what happens to a name a family does not know.
TEST(CfgRendererNames, EachFamilyHasItsOwnTable) {
    // The mapping test walks these lists, so a list cut short would pass there with fewer names;
    // the counts close that gap.
    EXPECT_EQ(names(kNMInputs).size(), 51u);
    EXPECT_EQ(names(kNMOutputs).size(), 29u);
    EXPECT_EQ(names(kStepperInputs).size(), 44u);
    EXPECT_EQ(names(kStepperInputs + " " + kSCOnlyInputs).size(), 55u);
    EXPECT_EQ(names(kStepperOutputs).size(), 23u);
    EXPECT_EQ(names(kSCOutputs).size(), 26u);
    for (const Family& family : kFamilies) {
        Renderer renderer(family.prog_id);
        for (const Name& name : names(family.unknown_inputs)) {
            // The failure text is compared, not the result code, so the refusal has to come from
            // the name lookup and not from the channel.
            const auto outcome = renderer.call("MapInput", {name.name, "DIGITAL", "1"});
            EXPECT_EQ(outcome.reason, "Invalid VirtualInput Name!") << family.prog_id << " " << name.name;
        }
        for (const Name& name : names(family.unknown_outputs)) {
            const auto outcome = renderer.call("MapOutput", {name.name, "DIGITAL", "1"});
            EXPECT_EQ(outcome.reason, "Invalid VirtualOutput Name!") << family.prog_id << " " << name.name;
        }
        // Anything else is a number, automatic base.
        renderer.ok("MapInput", {"0x1ff", "LITERAL", "1"});
        EXPECT_EQ(renderer.key(family.section, "InMap0"), "511 1 1");
    }
}

}  // namespace
}  // namespace mivocfg
