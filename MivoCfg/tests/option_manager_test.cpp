/*
 * Exercises the option manager on real files in a temporary folder, from finding option files to
 * saving the base configuration. A test writes option files under the program and configuration
 * folders, loads a base file, and then checks the answers of the COM-style object or of the
 * manager inside it. The files come first because the load builds the option list from them. Later
 * changes go through the option objects and reach the base file only when the test saves, so the
 * saving tests compare its whole text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MivoCfg/objects/opt_mgr_obj.h"
#include "MivoCfg/server/server_module.h"
#include "MivoCfg/tests/temp_folder.h"
#include "platform/process/self.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::TempFolder;

// A program folder "prog/" with its Options folder, and a machine's
// configuration folder "cfg/" with its own.
class CfgOptionManager : public ::testing::Test {
protected:
    std::string prog() const { return folder / "prog"; }
    std::string base() const { return folder / "cfg/Machine.mcf"; }

    // Only the loaded flag is passed on, not the result code of the call. It starts at 0, so a
    // load that never sets it counts as failed. The tests here leave all at true, which also lists
    // options that the base file does not name.
    std::int32_t load(const std::string& base_text, bool all = true) {
        folder.write("cfg/Machine.mcf", base_text);
        std::int32_t loaded = 0;
        all ? manager->LoadAllOptions(prog(), base(), &loaded) : manager->LoadOptions(prog(), base(), &loaded);
        return loaded;
    }

    std::vector<std::string> names(const COptionMgr::OptionList& options) const {
        std::vector<std::string> list;
        for (const auto& option : options) list.push_back(option->option().name);
        return list;
    }

    // Callers use the result at once, so the name has to be in the loaded list; its case does not
    // matter. For an unlisted name FindOption leaves found empty.
    std::shared_ptr<IMivoOptionObj> option(const std::string& name) {
        std::shared_ptr<IUnknown> found;
        manager->FindOption(name, &found);
        return query<IMivoOptionObj>(found);
    }

    TempFolder folder;
    // Declared after folder, so it is released before folder is destroyed. Each test gets a new
    // fixture and with it an empty manager.
    std::shared_ptr<COptMgr> manager = server_module().make<COptMgr>();
};

// Probe lies in two places and the configuration's Options folder wins; Spindle shows that the
// program's Options folder comes before the program folder itself. The path has the spelling found
// on disk, so asking for probe.mop gives Probe.MOP.
TEST_F(CfgOptionManager, FindsOptionFilesInSearchOrderWithoutCase) {
    folder.write("cfg/Options/Probe.MOP", "");
    folder.write("prog/Options/probe.mop", "");
    folder.write("prog/Options/Spindle.mop", "");
    folder.write("prog/SPINDLE.MOP", "");
    folder.write("prog/Coolant.mop", "");
    load("[Options]\n");
    std::string path;
    manager->LocateOptionFile("probe.mop", &path);
    EXPECT_EQ(path, folder / "cfg/Options/Probe.MOP");
    manager->LocateOptionFile("Spindle.mop", &path);
    EXPECT_EQ(path, folder / "prog/Options/Spindle.mop");
    manager->LocateOptionFile("coolant.MOP", &path);
    EXPECT_EQ(path, folder / "prog/Coolant.mop");
    // A file found nowhere still yields a path, in the folder of the running executable and with
    // the name as asked for.
    manager->LocateOptionFile("Nowhere.mop", &path);
    EXPECT_EQ(path, (platform::executable_folder() / "Nowhere.mop").string());
}

// A name ending in .dll, in either case, is turned into lib plus the stem plus .so before the
// search: AxisOpt.DLL becomes libAxisOpt.so. The fallback path for a missing library uses the
// changed name too.
TEST_F(CfgOptionManager, PlugInLibraryNamesStandForTheSharedLibraryOfThisSystem) {
    folder.write("cfg/Options/libAxisOpt.so", "");
    load("[Options]\n");
    std::string path;
    EXPECT_EQ(manager->LocateOptionFile("AxisOpt.DLL", &path), S_OK);
    EXPECT_EQ(path, folder / "cfg/Options/libAxisOpt.so");
    manager->LocateOptionFile("Missing.dll", &path);
    EXPECT_EQ(path, (platform::executable_folder() / "libMissing.so").string());
}

// On a case-sensitive file system prog and PROG are different folders. Comparing them without case
// would take the second for a repeat of the first, and its Options folder would be skipped.
TEST_F(CfgOptionManager, AConfigurationFolderNamedLikeTheProgramFolderInOtherLettersIsSearched) {
    folder.write("PROG/Machine.mcf", "[Options]\n");
    folder.write("PROG/Options/Probe.mop", "");
    std::int32_t loaded = 0;
    manager->LoadOptions(prog(), folder / "PROG/Machine.mcf", &loaded);
    std::string path;
    manager->LocateOptionFile("Probe.mop", &path);
    EXPECT_EQ(path, folder / "PROG/Options/Probe.mop");
}

TEST_F(CfgOptionManager, ListsInstalledOptionsFirstAndEachNameOnce) {
    folder.write("prog/Options/Axis3.mop", "[Info]\nPlatform=NM\n");
    folder.write("prog/Options/Probe.mop", "");
    folder.write("prog/probe.MOP", "");  // same title in a later folder
    folder.write("cfg/Options/Coolant.mop", "");
    // Version is read as the manager's version, Ghost has no option file and the last line is a
    // comment, so none of them becomes an option. Probe and Axis3 keep the order of this section,
    // and Coolant, found only on disk, follows them.
    ASSERT_EQ(load("[Options]\nVersion=0x200\nProbe=2\nAxis3=0\nGhost=1\n;Comment=1\n"), 1);
    EXPECT_EQ(names(manager->manager().options()), (std::vector<std::string>{"Probe", "Axis3", "Coolant"}));
    std::int32_t value = 0;
    option("probe")->get_Installed(&value);
    EXPECT_EQ(value, 1);
    // The file says Probe=2, yet the enabled state reads as 1; any check against the raw number
    // would go wrong here.
    option("probe")->get_Enabled(&value);
    EXPECT_EQ(value, 1);
    option("Axis3")->get_Enabled(&value);
    EXPECT_EQ(value, 0);
    option("Coolant")->get_Installed(&value);
    EXPECT_EQ(value, 0);
    manager->get_Version(&value);
    EXPECT_EQ(value, 512);
}

TEST_F(CfgOptionManager, ReportsLookupsOutsideTheList) {
    folder.write("prog/Options/Probe.mop", "[Info]\nInternalName=ToolProbe\n");
    load("[Options]\nProbe=1\n");
    std::shared_ptr<IUnknown> found;
    EXPECT_EQ(manager->FindOption("Nothing", &found), S_FALSE);
    EXPECT_FALSE(found);
    // Valid indexes run from 0 to the count minus one, so with one option 1 is already outside.
    EXPECT_EQ(manager->get_Option(1, &found), E_INVALIDARG);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager->get_Option(-1, &found), E_INVALIDARG);
    EXPECT_EQ(manager->get_Option(0, &found), S_OK);
    std::int32_t answer = 0;
    // The manager is a valid object but no option, so the call refuses it instead of answering no.
    EXPECT_EQ(manager->IsOptionValidForPlatform(query<IUnknown>(manager), &answer), E_INVALIDARG);
    EXPECT_EQ(manager->IsOptionValidForPlatform(found, &answer), S_OK);
    EXPECT_EQ(answer, -1);  // no platform on either side
    // isOptionEnabled goes by the internal name from the option file, without case. The listed
    // name Probe therefore gives 0 below, although that option is enabled.
    manager->isOptionEnabled("toolprobe", &answer);
    EXPECT_EQ(answer, -1);
    manager->isOptionEnabled("Probe", &answer);
    EXPECT_EQ(answer, 0);
}

TEST_F(CfgOptionManager, AnUnreadableBaseFileLoadsNothing) {
    // The outputs start with values the calls must not leave behind, so the zeros below show that
    // they were really written.
    std::int32_t loaded = 1;
    manager->LoadOptions(prog(), folder / "cfg/missing.mcf", &loaded);
    EXPECT_EQ(loaded, 0);
    manager->LoadAllOptions(prog(), folder / "cfg/missing.mcf", &loaded);
    EXPECT_EQ(loaded, 0);
    std::int16_t count = -1;
    manager->get_OptionCount(&count);
    EXPECT_EQ(count, 0);
    std::int32_t version = 0;
    manager->get_Version(&version);
    EXPECT_EQ(version, 256);
}

struct OrderCase {
    const char* name;
    const char* a_file;
    const char* b_file;
    std::vector<std::string> order;
};

TEST_F(CfgOptionManager, OrdersByLoadOrderThenLoadAfter) {
    // Both options are enabled, and equal load orders keep the A, B order of the base file. In the
    // second case the numbers alone give B (5) before A (10), then LoadAfter=a moves B behind A.
    // In the last case A should follow B, but because A also names itself the order stays as it
    // was.
    const OrderCase cases[] = {
        {"load order alone", "[Info]\nLoadOrder=10\n", "[Info]\nLoadOrder=5\n", {"B", "A"}},
        {"B loads after A", "[Info]\nLoadOrder=10\n", "[Info]\nLoadOrder=5\n[Dependencies]\nLoadAfter=a\n", {"A", "B"}},
        {"names of absent options are ignored", "", "[Dependencies]\nLoadAfter=Zed\n", {"A", "B"}},
        {"each after the other ends anyway",
         "[Dependencies]\nLoadAfter=B\n",
         "[Dependencies]\nLoadAfter=A\n",
         {"A", "B"}},
        {"naming itself stops the ordering", "[Dependencies]\nLoadAfter=A,B\n", "", {"A", "B"}},
    };
    for (const OrderCase& c : cases) {
        // Every case has its own folder and its own plain manager, which hides the fixture's, so
        // no option of an earlier case remains.
        TempFolder tree;
        tree.write("prog/Options/A.mop", c.a_file);
        tree.write("prog/Options/B.mop", c.b_file);
        tree.write("cfg/Machine.mcf", "[Options]\nA=1\nB=1\n");
        COptionMgr manager;
        ASSERT_EQ(manager.LoadOptions(tree / "prog", tree / "cfg/Machine.mcf"), 1);
        EXPECT_EQ(names(manager.OrderEnabledOptions()), c.order) << c.name;
    }
}

TEST_F(CfgOptionManager, ValidationNamesEveryUnsatisfiedGroupOfThePlatform) {
    folder.write("prog/NM.mop", "[Info]\nGroup=Platform\nPlatform=NM\n");
    folder.write("prog/Options/Probe.mop", "[Info]\nPlatform=NM\n[Dependencies]\nRequiredGroups=Axis,Spindle,Robot\n");
    folder.write("prog/Options/Axis3.mop", "[Info]\nPlatform=NM\nGroup=Axis\n");
    folder.write("prog/Options/Spindle.mop", "[Info]\nPlatform=NM\nGroup=Spindle\n");
    folder.write("prog/Options/Robot.mop", "[Info]\nPlatform=PV\nGroup=Robot\n");
    // NM is the enabled option of the Platform group and so decides the platform. Spindle is
    // installed but disabled, and Axis3 is not installed at all.
    load("[Options]\nNM=1\nProbe=1\nSpindle=0\n");
    std::string platform_name;
    manager->get_Platform(&platform_name);
    EXPECT_EQ(platform_name, "NM");

    std::string errors;
    std::int32_t valid = 0;
    manager->ValidateOptionSelection(&errors, &valid);
    EXPECT_EQ(valid, 0);
    // Robot is required too but gets no message, because the only option of that group belongs to
    // platform PV.
    EXPECT_EQ(errors, "You must install and enable an 'Axis' Option.\nYou must install and enable a 'Spindle' Option.");

    // Axis3 needs both calls, since installing alone does not enable it; Spindle is already
    // installed.
    option("Axis3")->put_Installed(1);
    option("Axis3")->put_Enabled(1);
    option("Spindle")->put_Enabled(1);
    manager->ValidateOptionSelection(&errors, &valid);
    EXPECT_EQ(valid, -1);
    EXPECT_EQ(errors, "");
}

TEST_F(CfgOptionManager, ChangingThePlatformInstallsOnlyItsOwnOption) {
    folder.write("prog/NM.mop", "[Info]\nGroup=Platform\nPlatform=NM\n");
    folder.write("prog/PV.mop", "[Info]\nGroup=platform\nPlatform=PV\n");
    folder.write("prog/Options/Probe.mop", "[Info]\nPlatform=PV\n");
    load("[Options]\nNM=1\nProbe=1\n");
    manager->put_Platform("nm");
    std::int32_t installed = 0;
    option("Probe")->get_Installed(&installed);
    EXPECT_EQ(installed, 1);  // same platform in other case: nothing changes

    // A real change installs and enables the option of the new platform and uninstalls the others.
    // Probe goes as well, although its own platform is PV.
    manager->put_Platform("PV");
    std::int32_t enabled = 0;
    option("PV")->get_Installed(&installed);
    option("PV")->get_Enabled(&enabled);
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(enabled, 1);
    option("Probe")->get_Installed(&installed);
    EXPECT_EQ(installed, 0);
    option("NM")->get_Installed(&installed);
    EXPECT_EQ(installed, 0);
}

TEST_F(CfgOptionManager, SavingWritesOnlyWhatChanged) {
    folder.write("prog/Options/Probe.mop", "");
    folder.write("prog/Options/Axis3.mop", "");
    folder.write("prog/Options/Coolant.mop", "");
    const std::string text = "[Options]\r\nProbe=2\r\nAxis3=0\r\n\r\n[Machine]\r\nName=Mill\r\n\r\n";
    load(text);
    struct stat before {};
    ::stat(base().c_str(), &before);
    // With 0 a save touches the file only if something changed. The inode tells, since a save puts
    // a new file in place of the old one.
    EXPECT_EQ(manager->SaveOptions(0), S_FALSE);
    struct stat after {};
    ::stat(base().c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);  // not even rewritten
    EXPECT_EQ(folder.read("cfg/Machine.mcf"), text);

    // With 1 the file is written regardless, but the result still says that nothing had changed.
    EXPECT_EQ(manager->SaveOptions(1), S_FALSE);
    ::stat(base().c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);

    option("Axis3")->put_Enabled(1);
    option("Probe")->put_Installed(0);
    option("Coolant")->put_Installed(1);
    EXPECT_EQ(manager->SaveOptions(0), S_OK);
    // Probe's line is gone, Axis3 is updated in place, and Coolant is added at the end of the
    // section with 0, as it was installed but not enabled. The other section and the blank lines
    // stay.
    EXPECT_EQ(folder.read("cfg/Machine.mcf"),
              "[Options]\r\nAxis3=1\r\nCoolant=0\r\n\r\n[Machine]\r\nName=Mill\r\n\r\n");
    EXPECT_EQ(manager->SaveOptions(0), S_FALSE);  // a removal already written is no change

    option("Probe")->put_Installed(1);  // installed again: back into the file, where it was
    EXPECT_EQ(manager->SaveOptions(0), S_OK);
    EXPECT_EQ(folder.read("cfg/Machine.mcf"),
              "[Options]\r\nProbe=2\r\nAxis3=1\r\nCoolant=0\r\n\r\n[Machine]\r\nName=Mill\r\n\r\n");

    ::chmod(base().c_str(), 0444);
    // The base file is read-only by now, so this change cannot be written and the save has to
    // report it.
    option("Probe")->put_Enabled(0);
    EXPECT_EQ(manager->SaveOptions(0), E_FAIL);
}

TEST_F(CfgOptionManager, SavingCreatesAMissingOptionsSectionAndKeepsConfigINIEdits) {
    folder.write("prog/Options/Probe.mop", "");
    load("[Machine]\nName=Mill\n");
    option("Probe")->put_Installed(1);
    option("Probe")->put_Enabled(1);

    std::shared_ptr<IDispatch> dispatch;
    ASSERT_EQ(manager->get_ConfigINI(&dispatch), S_OK);
    auto config = query<IMivoINI>(dispatch);
    // This edit bypasses the option objects, yet the next save writes it, because the INI object
    // works on the manager's own base configuration. The new Options section goes to the end, and
    // the line ends become CRLF.
    config->AddValue("Machine", "Axes", "4");
    EXPECT_EQ(manager->SaveOptions(0), S_OK);
    EXPECT_EQ(folder.read("cfg/Machine.mcf"), "[Machine]\r\nName=Mill\r\nAxes=4\r\n\r\n[Options]\r\nProbe=1\r\n\r\n");

    manager.reset();  // the INI shares the base configuration: still usable
    std::string name;
    config->GetValue("Machine", "Name", &name);
    EXPECT_EQ(name, "Mill");
}

}  // namespace
}  // namespace mivocfg
