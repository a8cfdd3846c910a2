// The server as programs and scripts see it: created by class id or ProgID
// through the registration the build wrote, and called by name.

#include "platform/com/server.h"

#include <gtest/gtest.h>

#include "MivoCfg/interfaces.h"
#include "MivoCfg/tests/temp_folder.h"
#include "platform/com/class_registry.h"
#include "platform/dynlib/dynamic_library.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::TempFolder;

// Objects are created from a class id or ProgID and then driven through IDispatch by member name,
// with arguments and results carried in Variants. The tests check both the result code and the
// value, because several members report "no" through a success code. The last test also asks the
// library whether it can be unloaded, which depends on the objects still alive.
TEST(CfgServer, IsRegisteredUnderItsClassIdsAndProgIds) {
    for (const char* prog_id :
         {"MivoCfg.MivoOptionMgr.1", "MivoCfg.MivoINI", "mivocfg.mivooptionobj", "MivoCfg.MivoINISection.1"}) {
        std::shared_ptr<IDispatch> object;
        EXPECT_EQ(create_instance(prog_id, &object), S_OK) << prog_id;
    }
    std::shared_ptr<IMivoINI> ini;
    // The class id is accepted as lower-case text in braces, and the object is asked for as
    // IMivoINI directly rather than as IDispatch.
    EXPECT_EQ(create_instance("{aabb8e63-2f35-11d2-b21b-00008608948b}", &ini), S_OK);
    std::shared_ptr<IMivoOptionMgr> not_an_ini;
    // The class exists but lacks the interface asked for, so the answer is E_NOINTERFACE and not a
    // failure to find the class.
    EXPECT_EQ(create_instance(std::string(kClsidMivoINI), &not_an_ini), E_NOINTERFACE);
    // The renderers and the code-table writer, by class id as published and by ProgID.
    for (const std::string_view clsid : {kClsidMivoNMConfig, kClsidMivoNMAxis, kClsidMivoPVConfig, kClsidMivoPVAxis,
                                         kClsidMivoSCConfig, kClsidMivoSCAxis, kClsidMivoCustomCOD}) {
        std::shared_ptr<IDispatch> object;
        EXPECT_EQ(create_instance(std::string(clsid), &object), S_OK) << clsid;
    }
    for (const char* prog_id :
         {"MivoCfg.MivoNMConfig.1", "MivoCfg.MivoPVAxis.1", "MivoCfg.MivoSCConfig.1", "MivoCfg.MivoCustomCOD.1"}) {
        std::shared_ptr<IDispatch> object;
        EXPECT_EQ(create_instance(prog_id, &object), S_OK) << prog_id;
    }
}

TEST(CfgServer, OptionManagerByNameAsAScriptCallsIt) {
    TempFolder folder;
    // Probe needs an option of group Axis. Axis3 offers that group but is missing from the
    // machine's [Options], so it is loaded without being enabled and validation fails at first.
    folder.write("prog/Options/Probe.mop", "[Info]\nFriendlyName=Tool probe\n[Dependencies]\nRequiredGroups=Axis\n");
    folder.write("prog/Options/Axis3.mop", "[Info]\nGroup=Axis\n");
    folder.write("cfg/Machine.mcf", "[Options]\nProbe=1\n");
    std::shared_ptr<IDispatch> manager;
    ASSERT_EQ(create_instance("MivoCfg.MivoOptionMgr", &manager), S_OK);

    Variant result;
    // The member name is in capitals on purpose: names are matched without regard to case.
    ASSERT_EQ(call(*manager, "LOADALLOPTIONS", {folder / "prog", folder / "cfg/Machine.mcf"}, &result), S_OK);
    EXPECT_EQ(result, Variant(std::int32_t{1}));
    EXPECT_EQ(get_property(*manager, "OptionCount", &result), S_OK);
    // The count is 2, not 1: LoadAllOptions also brings in Axis3, which the machine file does not
    // list.
    EXPECT_EQ(result, Variant(std::int16_t{2}));

    Variant errors;
    // The message comes back through the reference to errors, while the result holds only the
    // verdict: 0 for an invalid selection.
    EXPECT_EQ(call(*manager, "ValidateOptionSelection", {Variant::ref(errors)}, &result), S_OK);
    EXPECT_EQ(result, Variant(std::int32_t{0}));
    EXPECT_EQ(errors, Variant("You must install and enable an 'Axis' Option."));

    Variant option;
    // With two options, index 5 is out of range. The out value is still set, to a null object, so
    // a script can test it for Nothing.
    EXPECT_EQ(get_property(*manager, "Option", &option, {std::int32_t{5}}), E_INVALIDARG);
    EXPECT_EQ(option, Variant(std::shared_ptr<IUnknown>()));
    // An unknown name gives S_FALSE, which is a success code; a caller testing only for failure
    // must also look at the object.
    EXPECT_EQ(call(*manager, "FindOption", {"nothing"}, &option), S_FALSE);
    EXPECT_EQ(option, Variant(std::shared_ptr<IUnknown>()));

    ASSERT_EQ(call(*manager, "FindOption", {"axis3"}, &option), S_OK);
    std::shared_ptr<IDispatch> axis;
    ASSERT_EQ(to_dispatch(option, axis), S_OK);
    EXPECT_EQ(put_property(*axis, "Installed", true), S_OK);  // VBScript's True is -1: stored as given
    EXPECT_EQ(put_property(*axis, "Enabled", std::int32_t{1}), S_OK);
    // Does in two steps what call() is given in one: look up the id of the name, then invoke by
    // that id.
    DispId validate = 0;
    ASSERT_EQ(manager->id_of_name("validateoptionselection", &validate), S_OK);
    const Variant args[] = {Variant::ref(errors)};
    EXPECT_EQ(manager->invoke(validate, kMethod, args, &result), S_OK);
    // Valid is -1, the number VBScript uses for True.
    EXPECT_EQ(result, Variant(std::int32_t{-1}));
    // errors still held the earlier message, so the empty text shows that a valid selection
    // overwrites it.
    EXPECT_EQ(errors, Variant(""));

    ASSERT_EQ(call(*manager, "Option", {std::int16_t{0}}, &option), S_OK);
    std::shared_ptr<IDispatch> first;
    ASSERT_EQ(to_dispatch(option, first), S_OK);
    EXPECT_EQ(get_property(*first, "FriendlyName", &result), S_OK);
    EXPECT_EQ(result, Variant("Tool probe"));
    // Probe names nothing to load after, and asking for the first entry gives an empty text with
    // S_OK, not an index error.
    EXPECT_EQ(call(*first, "LoadAfter", {std::int16_t{0}}, &result), S_OK);
    EXPECT_EQ(result, Variant(""));
}

TEST(CfgServer, IniByNameAndEveryObjectGoesWithItsLastReference) {
    // The library is loaded here to reach its unload entry directly; the handle has to outlive
    // both calls of can_unload.
    auto library = platform::DynamicLibrary::load("MivoCfg.dll");
    ASSERT_TRUE(library) << library.error();
    auto can_unload = library.symbol<CanUnloadNowFunction>(kCanUnloadNowEntry);
    {
        std::shared_ptr<IDispatch> ini;
        ASSERT_EQ(create_instance("MivoCfg.MivoINI", &ini), S_OK);
        EXPECT_EQ(put_property(*ini, "Section", "Axis0"), S_OK);
        EXPECT_EQ(call(*ini, "SetValue", {"Steps", std::int32_t{200}}), S_OK);  // numbers arrive as text
        Variant result;
        // Section and key match in another case, and the default is passed as text too.
        EXPECT_EQ(call(*ini, "GetLong", {"axis0", "STEPS", "0"}, &result), S_OK);
        EXPECT_EQ(result, Variant(std::int32_t{200}));
        EXPECT_EQ(call(*ini, "MergeSection", {"a", "b"}), E_FAIL);
        // The default value is not optional: leaving it out is an argument count error.
        EXPECT_EQ(call(*ini, "GetLong", {"axis0", "STEPS"}), DISP_E_BADPARAMCOUNT);
        Variant section;
        ASSERT_EQ(call(*ini, "FindSection", {"Axis0"}, &section), S_OK);
        // The INI object and the section found in it are both alive here. They go at the end of
        // the block, and only then may the answer become S_OK.
        EXPECT_EQ(can_unload(), S_FALSE);
    }
    EXPECT_EQ(can_unload(), S_OK);
}

}  // namespace
}  // namespace mivocfg
