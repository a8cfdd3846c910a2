// What the NextMove, stepper and networked renderers do differently, their
// axis objects, and one golden rendering per family.

#include <gtest/gtest.h>

#include "MivoCfg/render/axis_objects.h"
#include "MivoCfg/render/sc_config.h"
#include "MivoCfg/server/server_module.h"
#include "MivoCfg/tests/renderer_fixture.h"
#include "platform/com/user_message.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::Outcome;
using testing::Renderer;

// Checks where the three controller renderers part ways: which channel types a map accepts, how
// configuring an axis fills its switch entries, and what an axis object shares with its renderer.
// The tests create a renderer by ProgID, call its members by name and compare rendered keys with
// expected text. Reading a key renders the configuration, and rendering moves configured slots
// together, so calls that address a slot by number belong before the first key is read. The
// constant below is what a successful ConfigureAxis returns.
const Variant kTrue(std::int32_t{-1});

// Runs one map call per row and reads back the first run of the input or output map. Type and
// channel names are given in mixed case on purpose, because they compare without regard to case.
TEST(CfgRendererFamilies, MapToTypesOfCanModulesAndStepperChannels) {
    struct Case {
        const char* prog_id;
        const char* section;
        const char* member;
        std::vector<Variant> args;
        const char* run;     // the rendered map run, when the call succeeds
        const char* reason;  // the failure, when it fails
    };
    // A run reads as first number, count of values, values. A CAN channel comes out as 128 + 32 *
    // module + channel: CAN1 with 5 gives 128 + 32 + 5 = 165, and CAN3 with 0x1f gives 128 + 96 +
    // 31 = 255, so four modules of 32 channels fill 128 to 255. A value of 0 stands for "not
    // mapped" and leaves no run, which is why the STEPPER input succeeds yet reads back as
    // "(none)".
    const Case cases[] = {
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapInput", {"User0", "CAN1", "5"}, "50 1 165", ""},
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapInput", {"User0", "can3", "0x1f"}, "50 1 255", ""},
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapInput", {"User0", "STEPPER", "DIR1"}, "(none)", ""},  // 0
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapOutput", {"Coolant", "STEPPER", "DIR1"}, "1 1 36", ""},
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapOutput", {"Coolant", "DIGITAL", "relay"}, "1 1 16", ""},
        {"MivoCfg.MivoNMConfig", "NMConfig", "MapOutput", {"Coolant", "CAN0", "2"}, "1 1 130", ""},
        {"MivoCfg.MivoSCConfig", "SCConfig", "MapOutput", {"Coolant", "STEPPER", "PULSE0"}, "1 1 34", ""},
        {"MivoCfg.MivoSCConfig", "SCConfig", "MapOutput", {"Coolant", "stepper", "pulse3"}, "1 1 43", ""},
        {"MivoCfg.MivoSCConfig", "SCConfig", "MapOutput", {"Coolant", "DIGITAL", "RELAY"}, "1 1 16", ""},
        {"MivoCfg.MivoSCConfig", "SCConfig", "MapInput", {"User8", "CAN2", "1"}, "18 1 193", ""},
        {"MivoCfg.MivoSCConfig",
         "SCConfig",
         "MapOutput",
         {"Coolant", "STEPPER", "STEP0"},
         "",
         "Invalid Stepper OutputValue Type"},
        {"MivoCfg.MivoPVConfig", "PVConfig", "MapOutput", {"Coolant", "STEPPER", "PULSE0"}, "", "Invalid MapTo Type!"},
        {"MivoCfg.MivoPVConfig", "PVConfig", "MapInput", {"ESTOP", "CAN0", "1"}, "", "Invalid MapTo Type!"},
        {"MivoCfg.MivoPVConfig",
         "PVConfig",
         "MapOutput",
         {"Coolant", "DIGITAL", "RELAY"},
         "",
         "Invalid OutputValue Type"},
        {"MivoCfg.MivoPVConfig", "PVConfig", "MapInput", {"User8", "DIGITAL", "1"}, "", "Invalid VirtualInput Name!"},
    };
    for (const Case& c : cases) {
        // A new renderer for each row keeps the map down to one entry, so the result can be looked
        // for in run 0.
        Renderer renderer(c.prog_id);
        const Outcome outcome = renderer.call(c.member, c.args);
        // The member is turned into a std::string because == on two const char pointers would
        // compare addresses, not text.
        const char* key = std::string(c.member) == "MapInput" ? "InMap0" : "OutMap0";
        // The first character of the reason picks the branch, so a row must fill in either its run
        // or its reason, not both.
        if (*c.reason) {
            EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION) << c.prog_id << " " << c.member;
            EXPECT_EQ(outcome.reason, c.reason) << c.prog_id << " " << c.member;
            // A refused map call must leave nothing behind: the key is still absent from the
            // rendering.
            EXPECT_EQ(renderer.key(c.section, key), "(none)");
        } else {
            EXPECT_EQ(outcome.hr, S_OK) << c.prog_id << " " << c.member << ": " << outcome.reason;
            EXPECT_EQ(renderer.key(c.section, key), c.run) << c.prog_id << " " << c.member;
        }
    }
}

// Follows the limit and home channels from ConfigureAxis into the input map for each family, and
// checks when a slot may be configured again. Switch channels are stored plus one, since 0 means
// unmapped.
TEST(CfgRendererFamilies, ConfiguringAnAxisMapsItsSwitches) {
    // NextMove: the home switch is the limit switch the axis homes toward; a slot is never replaced.
    Renderer nm("MivoCfg.MivoNMConfig");
    EXPECT_EQ(nm.call("ConfigureAxis", {1, 1, 100.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 0.1, 6, 7}).hr,
              E_INVALIDARG);  // no axis 1 yet
    // Slot 1 has to be described by AddAxis before ConfigureAxis accepts it; the same
    // ConfigureAxis arguments failed just above. Slots 5 and 6 are configured without AddAxis in
    // later tests, so the rule does not hold for every slot.
    nm.ok("AddAxis", {1, std::int16_t{'Y'}, 10.0, 0.0, 0});
    EXPECT_EQ(nm.ok("ConfigureAxis", {1, 1, 100.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 0.1, 6, 7}), kTrue);
    // Slot 1 is taken now. The refused call carries 999.0 so that an overwrite would show up in
    // the SPU key read below.
    EXPECT_EQ(nm.call("ConfigureAxis", {1, 2, 999.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 0.1, 0, 0}).hr,
              E_INVALIDARG);
    // Valid slots run from 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(nm.call("ConfigureAxis", {8, 2, 999.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 0.1, 0, 0}).hr,
              E_INVALIDARG);
    // Numbers 97 to 105 make nine values. Channel 6 is stored as 7 at 97, channel 7 as 8 at 105,
    // and 101 repeats the 8 because this axis homes toward that limit. Unmapped inputs in between
    // are written as 0.
    EXPECT_EQ(nm.key("NMConfig", "InMap0"), "97 9 7 0 0 0 8 0 0 0 8");  // 97 = 7, 101 = 8, 105 = 8
    // One value only: neither the refused 999.0 nor the unconfigured slots are written.
    EXPECT_EQ(nm.key("NMConfig", "SPU"), "100");

    // Stepper: a second configuration replaces the first and maps again.
    Renderer pv("MivoCfg.MivoPVConfig");
    pv.ok("AddAxis", {1, std::int16_t{'Y'}, 0.0, 10.0, 0.0, 1});
    pv.ok("ConfigureAxis", {1, 1, 100.0, 5.0, 6, 7});
    // The channels change from 6 and 7 to 2 and 3, so stale entries from the first call would be
    // visible as 7 or 8 in the map.
    EXPECT_EQ(pv.ok("ConfigureAxis", {1, 2, 200.0, 8.0, 2, 3}), kTrue);
    EXPECT_EQ(pv.key("PVConfig", "InMap0"), "97 9 3 0 0 0 3 0 0 0 4");  // homes negative: 101 = NegLim + 1
    EXPECT_EQ(pv.key("PVConfig", "SPU"), "200");
    // Slot 0 has had no AddAxis here, so it is refused, although the renderings above have already
    // moved the configured record down into it.
    EXPECT_EQ(pv.call("ConfigureAxis", {0, 0, 1.0, 1.0, 0, 0}).hr, E_INVALIDARG);

    // Networked: the home switch is given, whatever the homing direction.
    Renderer sc("MivoCfg.MivoSCConfig");
    sc.ok("AddAxis", {0, std::int16_t{'X'}, 0.0, 10.0, 0.0, 1});
    // The last three arguments are the two limit channels and the home channel. 4, 5 and 12 become
    // 5 at 96, 6 at 104 and 13 at 100.
    sc.ok("ConfigureAxis", {0, 0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 4, 5, 12});
    // Even a repeat with identical arguments is refused once the slot is taken, as with NextMove
    // and unlike the stepper family.
    EXPECT_EQ(sc.call("ConfigureAxis", {0, 0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 4, 5, 12}).hr,
              E_INVALIDARG);
    EXPECT_EQ(sc.key("SCConfig", "InMap0"), "96 9 5 0 0 0 13 0 0 0 6");
}

// Shows that rendering changes the renderer itself: configured records move to the lowest slots in
// their old order, and the slot numbers a caller used before no longer apply afterwards.
TEST(CfgRendererFamilies, RenderingCompactsTheConfiguredSlotsForGood) {
    Renderer pv("MivoCfg.MivoPVConfig");
    pv.ok("AddAxis", {1, std::int16_t{'Y'}, 0.0, 10.0, 0.0, 1});
    pv.ok("AddAxis", {3, std::int16_t{'A'}, 0.0, 10.0, 0.0, 1});
    // Slots 1 and 3 are used, leaving gaps at 0 and 2 for the rendering to close. The second
    // argument, 2 here and 0 for slot 3, is what appears in AxisMap.
    pv.ok("ConfigureAxis", {1, 2, 1000.0, 1e-5, 0, 0});
    pv.ok("ConfigureAxis", {3, 0, 2000.0, 20.0, 0, 0});
    EXPECT_EQ(pv.ok("AxesDefined"), Variant(std::int32_t{2}));
    // The keys below are all read from this single rendering, so they describe the same state.
    const auto ini = pv.render();
    EXPECT_EQ(Renderer::value_of(*ini, "PVConfig", "AxisMap"), "2 0");
    EXPECT_EQ(Renderer::value_of(*ini, "PVConfig", "SPU"), "1000 2000");
    // Small numbers are written in exponent form, so 1e-5 appears as "1e-05".
    EXPECT_EQ(Renderer::value_of(*ini, "PVConfig", "AxisAccel"), "1e-05 20");
    // The record of slot 3 now sits in slot 1.
    Variant axis = pv.ok("GetPVAxis", {1});
    std::shared_ptr<IDispatch> second;
    ASSERT_EQ(to_dispatch(axis, second), S_OK);
    EXPECT_EQ(testing::call_by_name(*second, "SPU", {}).result, Variant(2000.0));
}

// Covers members whose stored value and rendered value differ: unset analog modes, CAN module
// types and the default error input.
TEST(CfgRendererFamilies, NextMoveAnalogModesCanModulesAndErrorInput) {
    Renderer nm("MivoCfg.MivoNMConfig");
    // A mode nobody has set is rendered as 4, while GetADCMode below reports it as -1. Setting
    // mode 7 to 0 is a real setting and is rendered as 0.
    EXPECT_EQ(nm.key("NMConfig", "ADCModes"), "4 4 4 4 4 4 4 4");
    EXPECT_EQ(nm.key("NMConfig", "DefaultErrorInput"), "(none)");
    nm.ok("SetADCMode", {2, 7});
    nm.ok("SetADCMode", {7, 0});
    EXPECT_EQ(nm.call("SetADCMode", {8, 1}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.call("GetADCMode", {-1}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.ok("GetADCMode", {2}), Variant(std::int32_t{7}));
    EXPECT_EQ(nm.ok("GetADCMode", {3}), Variant(std::int32_t{-1}));

    std::vector<std::string> messages;
    // The lambda writes into a local vector, so the previous sink must be put back before this
    // test returns; otherwise a later message would reach a destroyed vector.
    const auto previous = set_user_message_sink([&](std::string_view text) { messages.emplace_back(text); });
    EXPECT_EQ(nm.call("AddCANModule", {"inout24", 2, 9}).hr, S_OK);
    EXPECT_EQ(nm.call("AddCANModule", {"OUT8", 0, 0x104}).hr, S_OK);  // the node keeps its low 8 bits
    EXPECT_EQ(nm.call("AddCANModule", {"RELAY8", 1, 3}).hr, S_OK);
    EXPECT_EQ(nm.call("AddCANModule", {"IN8", 3, 5}).hr, S_OK);
    // A refused module both returns E_INVALIDARG and sends a message. It reuses index 0, where
    // OUT8 already sits, so the CANOutMap check below would also reveal a partial write.
    EXPECT_EQ(nm.call("AddCANModule", {"OUT16", 0, 1}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.call("AddCANModule", {"IN8", 4, 1}).hr, E_INVALIDARG);
    EXPECT_EQ(nm.call("AddCANModule", {"IN8", -1, 1}).hr, E_INVALIDARG);
    set_user_message_sink(previous);
    EXPECT_EQ(messages, (std::vector<std::string>{"Unknown CAN Module Type: OUT16", "Invalid CAN Node Index (4)",
                                                  "Invalid CAN Node Index (-1)"}));

    EXPECT_EQ(nm.ok("DefaultErrorInput"), Variant("-1"));
    // A property put needs its own call kind; the renderer's call helper asks for a method or a
    // property get.
    EXPECT_EQ(testing::call_by_name(nm.object(), "DefaultErrorInput", {"Probe"}, kPropertyPut).hr, S_OK);
    EXPECT_EQ(nm.ok("DefaultErrorInput"), Variant("118"));
    const auto ini = nm.render();
    // The four positions are the node indexes 0 to 3. INOUT24 at index 2 appears in both the input
    // and the output lists, with node 9 and type 8. IN8 fills only the input side and OUT8 and
    // RELAY8 only the output side. Node 0x104 is rendered as 4.
    const std::pair<const char*, const char*> keys[] = {
        {"ADCModes", "4 4 7 4 4 4 4 0"}, {"DefaultErrorInput", "118"}, {"CANInMap", "0 0 9 5"},
        {"CANInType", "0 0 8 1"},        {"CANOutMap", "4 3 9 0"},     {"CANOutType", "2 3 8 0"},
    };
    for (const auto& [key, value] : keys) EXPECT_EQ(Renderer::value_of(*ini, "NMConfig", key), value) << key;
    EXPECT_EQ(testing::call_by_name(nm.object(), "DefaultErrorInput", {""}, kPropertyPut).hr, S_OK);
    EXPECT_EQ(nm.ok("DefaultErrorInput"), Variant("-1"));
}

// Some members exist in C++ but cannot be found by name, so the test checks the name lookup first
// and then uses the concrete classes to reach them.
TEST(CfgRendererFamilies, NetworkedRendererKeepsItsExtrasFromScripts) {
    Renderer sc("MivoCfg.MivoSCConfig");
    for (const char* member : {"AddADCFiltered", "AddADCBinary", "AddADCSteadyState", "DefaultErrorInput"}) {
        DispId id = 0;
        EXPECT_EQ(sc.object().id_of_name(member, &id), DISP_E_UNKNOWNNAME) << member;
    }
    EXPECT_EQ(sc.key("SCConfig", "DefaultErrorInput"), "(none)");

    // A C++ caller reaches the default error input and the axis tuning.
    auto config = std::dynamic_pointer_cast<CSCConfig>(sc.pointer());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->put_DefaultErrorInput("Probe"), S_OK);
    // An unknown name is refused and the earlier choice stays, so the key below is still 116, this
    // family's number for Probe; NextMove uses 118.
    EXPECT_EQ(config->put_DefaultErrorInput("NoSuchInput"), DISP_E_EXCEPTION);
    EXPECT_EQ(sc.key("SCConfig", "DefaultErrorInput"), "116");
    sc.ok("ConfigureAxis", {5, 3, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0, 0, 0});
    // The result holds an IUnknown, so it has to be cast to the concrete axis class before its C++
    // accessors can be called.
    auto axis = std::dynamic_pointer_cast<CSCAxis>(sc.ok("GetSCAxis", {5}).as<std::shared_ptr<IUnknown>>().value());
    ASSERT_TRUE(axis);
    double kp = 0;
    EXPECT_EQ(axis->get_KP(&kp), S_OK);
    EXPECT_EQ(kp, 2.0);
    // Written through the axis object and read through the renderer, which proves that both work
    // on one record.
    EXPECT_EQ(axis->put_FollowErr(0.25), S_OK);
    EXPECT_EQ(sc.key("SCConfig", "FollowErr"), "0.25");
    DispId id = 0;
    EXPECT_EQ(axis->id_of_name("KP", &id), DISP_E_UNKNOWNNAME);
}

// Checks the lifetime and sharing of axis records: a renderer and the axis objects it hands out
// use the same record, and that record lives on while an axis object holds it.
TEST(CfgRendererFamilies, AxisObjectsShareTheirRecord) {
    struct Family {
        const char* prog_id;
        const char* getter;
        const char* axis_prog_id;
        // The lists differ in length, but each puts 7.0 where Accel is expected, so one check
        // below serves the three families.
        std::vector<Variant> configure;
        const char* section;
    };
    const Family families[] = {
        {"MivoCfg.MivoNMConfig",
         "GetNMAxis",
         "MivoCfg.MivoNMAxis",
         {5, 1, 10.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 0, 0},
         "NMConfig"},
        {"MivoCfg.MivoPVConfig", "GetPVAxis", "MivoCfg.MivoPVAxis", {5, 1, 10.0, 7.0, 0, 0}, "PVConfig"},
        {"MivoCfg.MivoSCConfig",
         "GetSCAxis",
         "MivoCfg.MivoSCAxis",
         {5, 1, 10.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 0, 0, 0},
         "SCConfig"},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.prog_id);
        // Declared outside the inner block so that it outlives the renderer.
        std::shared_ptr<IDispatch> axis;
        {
            Renderer renderer(family.prog_id);
            EXPECT_EQ(renderer.call(family.getter, {8}).hr, E_INVALIDARG);
            EXPECT_EQ(renderer.call(family.getter, {-1}).hr, E_INVALIDARG);
            std::shared_ptr<IDispatch> empty;
            // Asking for an unconfigured slot succeeds and yields an object without a record; the
            // failure comes only when a property is used.
            ASSERT_EQ(to_dispatch(renderer.ok(family.getter, {5}), empty), S_OK);
            EXPECT_EQ(testing::call_by_name(*empty, "SPU", {}).hr, E_FAIL);

            renderer.ok("ConfigureAxis", family.configure);
            ASSERT_EQ(to_dispatch(renderer.ok(family.getter, {5}), axis), S_OK);
            EXPECT_EQ(testing::call_by_name(*axis, "Accel", {}).result, Variant(7.0));
            EXPECT_EQ(testing::call_by_name(*axis, "SPU", {12.5}, kPropertyPut).hr, S_OK);
            EXPECT_EQ(renderer.key(family.section, "SPU"), "12.5");
            // The object was fetched before ConfigureAxis and stays without a record; it does not
            // pick up the one made later for the same slot.
            EXPECT_EQ(testing::call_by_name(*empty, "Accel", {1.0}, kPropertyPut).hr, E_FAIL);
        }
        // The renderer is gone; the axis object still has its record.
        EXPECT_EQ(testing::call_by_name(*axis, "SPU", {}).result, Variant(12.5));

        std::shared_ptr<IDispatch> orphan;
        // An axis object created by its own ProgID belongs to no renderer, so reads and writes
        // fail in the same way as for an empty slot.
        ASSERT_EQ(create_instance(family.axis_prog_id, &orphan), S_OK);
        EXPECT_EQ(testing::call_by_name(*orphan, "SPU", {}).hr, E_FAIL);
        EXPECT_EQ(testing::call_by_name(*orphan, "Accel", {1.0}, kPropertyPut).hr, E_FAIL);
    }
    // The NextMove axis offers its whole tuning.
    Renderer nm("MivoCfg.MivoNMConfig");
    nm.ok("ConfigureAxis", {6, 1, 10.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 0, 0});
    std::shared_ptr<IDispatch> axis;
    ASSERT_EQ(to_dispatch(nm.ok("GetNMAxis", {6}), axis), S_OK);
    // The values follow the order of the ConfigureAxis arguments, with 7 left out because it is
    // Accel. Being distinct, they would expose two swapped properties.
    const std::pair<const char*, double> tuning[] = {{"KP", 1},   {"KI", 2},       {"KD", 3},    {"KV", 4},
                                                     {"KVFF", 5}, {"IntRange", 6}, {"Decel", 8}, {"FollowErr", 9}};
    for (const auto& [name, value] : tuning) {
        EXPECT_EQ(testing::call_by_name(*axis, name, {}).result, Variant(value)) << name;
        // Writes ten times the configured value, so KVFF goes from 5 to 50 and FollowErr from 9 to
        // 90 in the rendering below.
        EXPECT_EQ(testing::call_by_name(*axis, name, {value * 10}, kPropertyPut).hr, S_OK) << name;
    }
    EXPECT_EQ(nm.key("NMConfig", "KVFF"), "50");
    EXPECT_EQ(nm.key("NMConfig", "FollowErr"), "90");
}

}  // namespace
}  // namespace mivocfg
