// What every controller renderer does alike, called by name on the
// NextMove renderer as an option script calls it.

#include <gtest/gtest.h>

#include "MivoCfg/render/ctl_text.h"
#include "MivoCfg/tests/renderer_fixture.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::Outcome;
using testing::Renderer;
using testing::TempFolder;

// Fills a NextMove renderer through calls by name, then compares what it renders into INI
// sections, key by key or as whole text. gtest builds a new fixture for each test, so nm starts
// empty; tests whose cases must not see each other's state make their own Renderer inside the
// loop. The last two tests leave the objects aside and call the run packer and the number
// formatters directly.
class CfgCtlBase : public ::testing::Test {
protected:
    Renderer nm{"MivoCfg.MivoNMConfig"};
};

TEST_F(CfgCtlBase, MapsStoreWhatTheTypeMakesOfTheValue) {
    struct Case {
        const char* member;
        const char* name;
        const char* type;
        const char* value;
        const char* rendered;  // the single map run
    };
    // A run reads as first entry, number of entries, then the values. DIGITAL stores the number
    // plus one, so 3 becomes 4 and 0 becomes 1, because a 0 in the map means not mapped. LOGICAL
    // stores -1 for "tRuE" and -2 for "no", and LITERAL stores the number as given. Stored values
    // print in decimal down to -5 and in hexadecimal below that, so -6 comes out as 0xfffffffa.
    const Case cases[] = {
        {"MapInput", "XHome", "DIGITAL", "3", "100 1 4"},
        {"MapInput", "xhome", "digital", "0x10", "100 1 17"},  // automatic base
        {"MapInput", "ESTOP", "LOGICAL", "tRuE", "0 1 -1"},
        {"MapInput", "ESTOP", "Logical", "no", "0 1 -2"},
        {"MapInput", "0x1f", "LITERAL", "-6", "31 1 0xfffffffa"},
        {"MapInput", " 010 ", "LITERAL", "-5", "8 1 -5"},  // octal, blanks around the number
        {"MapInput", "511", "DIGITAL", "0", "511 1 1"},
        {"MapOutput", "Coolant", "DIGITAL", "7", "1 1 8"},
        {"MapOutput", "Coolant", "LITERAL", "-2147483648", "1 1 0x80000000"},
    };
    for (const Case& c : cases) {
        // A new renderer limits the map to this case's one entry, so the key with suffix 0 holds
        // all of it.
        Renderer renderer("MivoCfg.MivoNMConfig");
        EXPECT_EQ(renderer.ok(c.member, {c.name, c.type, c.value}), Variant(std::int32_t{-1}));
        const char* key = std::string(c.member) == "MapInput" ? "InMap0" : "OutMap0";
        EXPECT_EQ(renderer.key("NMConfig", key), c.rendered) << c.member << " " << c.name << " " << c.value;
    }
    // An output has no logical value: 0 is "not mapped".
    EXPECT_EQ(nm.ok("MapOutput", {"Coolant", "LOGICAL", "TRUE"}), Variant(std::int32_t{-1}));
    // The call succeeded but left the entry at 0, so there is no run to write and the helper
    // reports the absent key as "(none)".
    EXPECT_EQ(nm.key("NMConfig", "OutMap0"), "(none)");
}

TEST_F(CfgCtlBase, WhatALookupRefusesFailsTheMemberWithItsReasonAndStoresNothing) {
    // The text rendered before the calls is the baseline; comparing it again at the end shows that
    // no refused call left a partial record behind.
    const std::string empty = nm.text();
    struct Case {
        const char* member;
        std::vector<Variant> args;
        const char* reason;
    };
    // An input name may also be a number from 0 to 511 in C notation: 512 and -1 fall outside, and
    // "12 apples" has text left over. Values are read more strictly than names, so " 3" fails for
    // its leading blank while the name " 010 " is accepted.
    const Case cases[] = {
        {"MapInput", {"XHome", "DIGITAL", " 3"}, "Invalid InputValue Type"},
        {"MapInput", {"XHome", "DIGITAL", "x"}, "Invalid InputValue Type"},
        {"MapInput", {"XHome", "ANALOG", "3"}, "Invalid MapTo Type!"},
        {"MapInput", {"NoSuchInput", "DIGITAL", "3"}, "Invalid VirtualInput Name!"},
        {"MapInput", {"12 apples", "DIGITAL", "3"}, "Invalid VirtualInput Name!"},
        {"MapInput", {"512", "DIGITAL", "3"}, "Invalid VirtualInput Name!"},
        {"MapInput", {"-1", "DIGITAL", "3"}, "Invalid VirtualInput Name!"},
        {"MapInput", {"08", "DIGITAL", "3"}, "Invalid VirtualInput Name!"},  // 0 starts an octal number
        {"MapOutput", {"NoSuchOutput", "DIGITAL", "3"}, "Invalid VirtualOutput Name!"},
        {"MapOutput", {"Coolant", "DIGITAL", "on"}, "Invalid OutputValue Type"},
        {"MapOutput", {"Coolant", "STEPPER", "DIR9"}, "Invalid Stepper OutputValue Type"},
        {"AddADCBinary", {1, 0, "NoSuchInput", 1, 2}, "Invalid VirtualInput Name!"},
        {"AddADCSteadyState", {1, 0, "NoSuchInput", 1, 2, 3, 4, 5}, "Invalid VirtualInput Name!"},
        {"AddInput", {0, "Door", "NoSuchInput", "", "", "", 0, 0}, "Invalid VirtualInput Name!"},
        {"AddOutput", {0, "Lamp", "NoSuchOutput", "", "", "", 0, 0, 0, ""}, "Invalid VirtualOutput Name!"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = nm.call(c.member, c.args);
        EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION) << c.member;
        EXPECT_EQ(outcome.reason, c.reason) << c.member;
    }
    // A property put goes through the same name lookup as the methods and fails with the same
    // reason.
    const Outcome put = testing::call_by_name(nm.object(), "DefaultErrorInput", {"NoSuchInput"}, kPropertyPut);
    EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(put.reason, "Invalid VirtualInput Name!");
    EXPECT_EQ(nm.text(), empty);
}

TEST_F(CfgCtlBase, SlotsOutOfRangeOrFullRefuseTheRecord) {
    // Each call asks for slot 5 and gets the next free one above it, so 45 calls fill 5 to 49. The
    // search does not wrap: the next call fails although 0 to 4 are free, as the record then put
    // in slot 0 shows.
    for (int i = 5; i < 50; ++i) nm.ok("AddInput", {5, "In", "ESTOP", "", "", "", 0, 0});
    EXPECT_EQ(nm.call("AddInput", {5, "In", "ESTOP", "", "", "", 0, 0}).hr, E_INVALIDARG);
    nm.ok("AddInput", {0, "First", "ESTOP", "", "", "", 0, 0});
    EXPECT_EQ(nm.call("AddInput", {50, "In", "ESTOP", "", "", "", 0, 0}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.call("AddOutput", {-1, "Out", "Coolant", "", "", "", 0, 0, 0, ""}).hr, E_INVALIDARG);
    const auto ini = nm.render();
    EXPECT_EQ(Renderer::value_of(*ini, "Input49", "Desc"), "In");
    EXPECT_EQ(Renderer::value_of(*ini, "Input0", "Desc"), "First");
    EXPECT_EQ(Renderer::value_of(*ini, "Input1", "Desc"), "(none)");

    // Analog maps: a taken slot sends the record to the lowest free one.
    EXPECT_EQ(nm.ok("AddADCFiltered", {3, 0, 7, 1, 2, 3, 4, 5, 6}), Variant(std::int32_t{-1}));
    // Slot 3 is taken, and unlike the input search this one starts again from 0, so the record
    // lands in ADCMap0. Its Type of 3 marks it as the binary map.
    EXPECT_EQ(nm.ok("AddADCBinary", {3, 1, "Probe", 10, 20}), Variant(std::int32_t{-1}));
    EXPECT_EQ(nm.key("ADCMap0", "Type"), "3");
    // Two records exist already, so 126 more fill all 128 slots; the call after them answers 0
    // along with its error code.
    for (int i = 2; i < 128; ++i) nm.ok("AddADCBinary", {0, 1, "Probe", 10, 20});
    const Outcome full = nm.call("AddADCBinary", {0, 1, "Probe", 10, 20});
    EXPECT_EQ(full.hr, E_INVALIDARG);
    EXPECT_EQ(full.result, Variant(std::int32_t{0}));
    EXPECT_EQ(nm.call("AddADCSteadyState", {128, 1, "Probe", 1, 2, 3, 4, 5}).hr, E_INVALIDARG);
    // Axis slots run from 0 to 3. The letter, 88 for 'X', is a valid one, so the slot alone causes
    // the refusal.
    EXPECT_EQ(nm.call("AddAxis", {4, 88, 1.0, 0.0, 0}).hr, E_INVALIDARG);
}

TEST_F(CfgCtlBase, FlagWordsAndActiveLevels) {
    // The first argument is a mask, not a bit number: 6 sets bits 1 and 2, asking for 4 finds one
    // of them, asking for 9 finds neither, and clearing 2 leaves 0x4.
    nm.ok("SetOptionFlag", {6, 1});
    EXPECT_EQ(nm.ok("GetOptionFlag", {4}), Variant(std::int32_t{-1}));
    EXPECT_EQ(nm.ok("GetOptionFlag", {9}), Variant(std::int32_t{0}));
    nm.ok("SetOptionFlag", {2, 0});
    // The cast carries the top bit through a signed argument, and -1 sets the flags just as 1
    // does.
    nm.ok("SetExtraFlag", {static_cast<std::int32_t>(0x80000001u), -1});
    EXPECT_EQ(nm.ok("GetExtraFlag", {1}), Variant(std::int32_t{-1}));
    EXPECT_EQ(nm.key("Settings", "Options"), "0x4");
    EXPECT_EQ(nm.key("Settings", "ExtraFlags"), "0x80000001");

    struct Step {
        const char* list;
        std::int32_t set;
        const char* level;
    };
    // The levels start as 64 one bits, and making a line active low clears its bit. "3, 5" clears
    // 0x8 and 0x20, which turns the last byte from 0xff into 0xd7. Setting 0 puts the bit back, so
    // "2" after "all" gives 0x4. Number 63, written 0x3f, is the highest that has a bit. Text
    // between the numbers is skipped, so "in 1;in 2" clears bits 1 and 2.
    const std::vector<std::vector<Step>> sequences = {
        {{"3, 5", 1, "0xffffffffffffffd7"}},
        {{"ALL", 1, "0x0"}},
        {{"all", 1, "0x0"}, {"2", 0, "0x4"}, {"ALL", 0, "0xffffffffffffffff"}},
        {{"0x3f 64 99", 1, "0x7fffffffffffffff"}},  // automatic base; 64 and above change nothing
        {{"in 1;in 2", 1, "0xfffffffffffffff9"}},
    };
    for (const auto& sequence : sequences) {
        Renderer renderer("MivoCfg.MivoNMConfig");
        // Steps of one sequence build on each other. Inputs and outputs get the same list and must
        // reach the same level, though each has its own word.
        for (const Step& step : sequence) {
            renderer.ok("SetInputActiveLow", {step.list, step.set});
            renderer.ok("SetOutputActiveLow", {step.list, step.set});
            EXPECT_EQ(renderer.key("NMConfig", "ActiveInLevel"), step.level) << step.list;
            EXPECT_EQ(renderer.key("NMConfig", "ActiveOutLevel"), step.level) << step.list;
        }
    }
}

TEST_F(CfgCtlBase, AxesAreWrittenWithoutGapsWithTheirSoftLimits) {
    // Slot 1 stays empty on purpose: the axis in slot 2 must come out as Axis1 and the one in slot
    // 3 as Axis2.
    nm.ok("AddAxis", {0, std::int16_t{'X'}, 10.0, -0.5, 1});
    nm.ok("AddAxisEx", {2, std::int16_t{0x15A}, 300.0, 4.0, 1.5, 1});  // the low byte is the letter: 'Z'
    nm.ok("AddAxis", {3, std::int16_t{'A'}, 360.0, 2.0, 0});
    const auto ini = nm.render();
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // A negative offset is the lower limit and the stroke is added to it: -0.5 + 10 = 9.5. A
    // positive offset gives a range that starts or ends at 0, chosen by the direction flag: 1.5
    // with flag 1 gives 0 to 1.5, and 2 with flag 0 gives -2 to 0. MaxFeed is written for the axis
    // added through AddAxisEx and is absent for the plain AddAxis one.
    const Key keys[] = {
        {"Axis0", "ID", "X"},
        {"Axis0", "HomeNegDir", "1"},
        {"Axis0", "Stroke", "10"},
        {"Axis0", "MaxFeed", "(none)"},
        {"Axis0", "SoftLimNeg", "-0.5"},
        {"Axis0", "SoftLimPos", "9.5"},
        {"Axis1", "ID", "Z"},
        {"Axis1", "MaxFeed", "300"},
        {"Axis1", "SoftLimNeg", "0"},
        {"Axis1", "SoftLimPos", "1.5"},
        {"Axis2", "ID", "A"},
        {"Axis2", "HomeNegDir", "0"},
        {"Axis2", "SoftLimNeg", "-2"},
        {"Axis2", "SoftLimPos", "0"},
        {"Axis3", "ID", "(none)"},
        {"Settings", "NumAxes", "3"},
    };
    for (const Key& k : keys) EXPECT_EQ(Renderer::value_of(*ini, k.section, k.key), k.value) << k.section << k.key;
}

TEST_F(CfgCtlBase, InputsOutputsAndAnalogMapsWriteTheirKeys) {
    nm.ok("AddInput", {2, "Door", "DoorOpen", "", "open", "", 1, 0});
    nm.ok("AddOutput", {0, "Lamp", "WorkLight", "B7", "", "off", 0, 1, 1, "CycleStart"});
    // A control input that cannot be read costs only the control input.
    nm.ok("AddOutput", {1, "Air", "AirBlast", "", "", "", 0, 0, 0, "NoSuchInput"});
    // The channel keeps its low byte, 300 - 256 = 44. FMin and FMax keep 16 bits, so -1 becomes
    // 65535 and 70000 becomes 4464, while FRange stays signed at -7.
    nm.ok("AddADCFiltered", {0, 300, 9, -1, 70000, 3, 4, 5, -7});
    nm.ok("AddADCSteadyState", {5, 2, "User1", 1, 2, 3, 4, 5});
    // OnDesc, OffDesc, the flags and ControlInput appear only when they hold something, whereas
    // TBBtn is written even when empty. Analog sections keep their slot number, so slot 5 is
    // ADCMap5; they are not closed up as axes are.
    EXPECT_EQ(nm.text(),
              "[Input2]\nDesc=Door\nMapTo=1\nTBBtn=\nOnDesc=open\nIgnore=1\n\n"
              "[Output0]\nDesc=Lamp\nMapTo=2\nTBBtn=B7\nOffDesc=off\nInvert=1\nReset=1\nControlInput=32\n\n"
              "[Output1]\nDesc=Air\nMapTo=111\nTBBtn=\n\n"
              "[Settings]\nNumAxes=0\nOptions=0x0\nExtraFlags=0x0\n\n"
              "[NMCONFIG]\nActiveInLevel=0xffffffffffffffff\nActiveOutLevel=0xffffffffffffffff\n"
              "AxisMap=\nSPU=\nKP=\nKI=\nKD=\nKV=\nKVFF=\nIntRange=\nAccel=\nDecel=\nFollowErr=\n"
              "ADCModes=4 4 4 4 4 4 4 4\nCANInMap=0 0 0 0\nCANInType=0 0 0 0\nCANOutMap=0 0 0 0\nCANOutType=0 0 0 0\n\n"
              "[ADCMap0]\nChannel=44\nType=2\nMapTo=9\nFMin=65535\nFMax=4464\nFDiv=3\nFDeadband=4\nFOrigin=5\n"
              "FRange=-7\n\n"
              "[ADCMap5]\nChannel=2\nType=4\nMapTo=51\nSMinValid=1\nSMaxValid=2\nSTol=3\nSTime=4\nSCount=5\n\n");
}

TEST_F(CfgCtlBase, RendersOnlyIntoThisServersIniObjectAndReplacesKeysInPlace) {
    // The renderer's own pointer is a live dispatch object but no INI object, so a non-null
    // argument is not enough.
    EXPECT_EQ(nm.call("RenderConfiguration", {Variant(nm.pointer())}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.call("RenderConfiguration", {Variant(std::shared_ptr<IDispatch>())}).hr, E_INVALIDARG);

    std::shared_ptr<IDispatch> ini;
    ASSERT_EQ(create_instance("MivoCfg.MivoINI", &ini), S_OK);
    testing::call_by_name(*ini, "AddValue", {"Settings", "Comment", "kept"});
    // This 9 must be replaced where it stands, behind Comment. Rendering twice below shows that
    // the second pass overwrites the keys and adds no duplicates.
    testing::call_by_name(*ini, "AddValue", {"Settings", "NumAxes", "9"});
    nm.ok("AddAxis", {1, std::int16_t{'Y'}, 5.0, -1.0, 0});
    nm.ok("RenderConfiguration", {Variant(ini)});
    nm.ok("RenderConfiguration", {Variant(ini)});
    TempFolder folder;
    testing::call_by_name(*ini, "SaveINI", {folder / "m.cfg"});
    // Settings leads because it was there before rendering; new sections are appended after it.
    // Only the start of the saved text is compared.
    const std::string start =
        "[Settings]\r\nComment=kept\r\nNumAxes=1\r\nOptions=0x0\r\nExtraFlags=0x0\r\n\r\n"
        "[Axis0]\r\nID=Y\r\nHomeNegDir=0\r\nStroke=5\r\nSoftLimNeg=-1\r\nSoftLimPos=4\r\n\r\n[NMCONFIG]\r\n";
    EXPECT_EQ(folder.read("m.cfg").substr(0, start.size()), start);
}

TEST(CfgMapRuns, RunsEndAfterFourZerosOrAtTheEndOfTheMap) {
    struct Case {
        std::vector<std::pair<int, std::int32_t>> entries;
        std::vector<std::string> runs;
    };
    // Up to three zeros between values stay inside a run: 10 and 14 share one of five entries. A
    // longer gap splits it, so 10 and 16 make two runs, and the zeros that ended a run are not
    // written. From 507 four zeros still fit before the end at 511 and are dropped; from 509 only
    // two fit, so they are kept.
    const Case cases[] = {
        {{}, {}},
        {{{96, 5}, {98, 7}}, {"InMap0=96 3 5 0 7"}},
        {{{10, 1}, {14, 1}}, {"InMap0=10 5 1 0 0 0 1"}},
        {{{10, 1}, {16, 1}}, {"InMap0=10 1 1", "InMap1=16 1 1"}},
        {{{0, -6}, {1, -5}, {2, -2147483647 - 1}}, {"InMap0=0 3 0xfffffffa -5 0x80000000"}},
        {{{509, 3}}, {"InMap0=509 3 3 0 0"}},  // the end of the map ends the run, zeros included
        {{{507, 3}}, {"InMap0=507 1 3"}},
    };
    for (const Case& c : cases) {
        // The braces zero all 512 entries, so only those the case lists count as mapped.
        std::array<std::int32_t, 512> map{};
        for (const auto& [entry, value] : c.entries) map[entry] = value;
        std::vector<std::string> runs;
        for (const MapRun& run : map_runs(map, "InMap")) runs.push_back(run.key + "=" + run.value);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(CfgNumberText, GeneralFormatHasTwoDigitExponentsAndHexIsLowerCase) {
    // Six significant digits are kept, so 1234567 rounds to 1.23457e+06.
    EXPECT_EQ(g_text(1e-5), "1e-05");
    EXPECT_EQ(g_text(1234567.0), "1.23457e+06");
    EXPECT_EQ(g_text(0.1), "0.1");
    EXPECT_EQ(hex64_text(0xABCDEFull), "0xabcdef");
    EXPECT_EQ(hex64_text(0), "0x0");
}

}  // namespace
}  // namespace mivocfg
