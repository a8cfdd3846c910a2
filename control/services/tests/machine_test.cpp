/*
 * Checks how a machine configuration is described, found, selected and copied on disk. Each test
 * builds folders of the form +model/#serial in a temporary data folder. Selection then works from
 * the machine recorded in App.ini, from a file named on the command line or from the chooser, and
 * records the result in App.ini again. A scripted chooser and a recording presenter replace the
 * dialogs, so the tests can count the questions and supply the answers.
 */
#include <gtest/gtest.h>

#include "control/services/machine/machine_selection.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"

namespace shell {
namespace {

using testing::read_text;
using testing::write_text;

// Answers from a prepared value and keeps what it was offered. The answer is an index into the
// list, and an empty optional means that the user cancelled.
class ScriptedChooser : public MachineChooser {
public:
    std::optional<size_t> choose(const std::vector<MachineIdent>& list, size_t selected,
                                 const std::string& current_name) override {
        ++calls;
        offered = list;
        last_selected = selected;
        last_current_name = current_name;
        return answer;
    }
    int calls = 0;
    std::vector<MachineIdent> offered;
    // 99 is no index in these short lists, so it shows that the chooser was not called yet.
    size_t last_selected = 99;
    std::string last_current_name;
    std::optional<size_t> answer = 0;
};

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { platform::profile_cache_clear(); }

    // Writes Model.dat for the model and Machine.mcf for the serial. The returned path ends in a
    // slash, the form GetConfigFolder gives, so tests can compare the two directly.
    std::string add_config(const std::string& model, const std::string& serial, const std::string& mcf_model) {
        write_text(data / ("+" + model) / "Model.dat",
                   "[Model]\r\nMachineType=Zazi\r\nControllerType=nextmove\r\nAppName=Brennic CNC\r\n");
        const auto folder = data / ("+" + model) / ("#" + serial);
        write_text(folder / "Machine.mcf", "[Settings]\r\nModel=" + mcf_model + "\r\nSN=" + serial + "\r\n");
        return folder.string() + "/";
    }
    // The values follow the member order of MachineSelectionInput: data folder, program folder,
    // settings file, machine file, and whether to force the chooser.
    MachineSelectionInput input(const std::string& file = "", bool force = false) const {
        return {data.folder(), program.folder(), (data / "App.ini").string(), file, force};
    }
    // Reads the recorded machine from the user's App.ini, which shows what a selection stored.
    std::string active(const char* key) {
        return platform::get_private_profile_string("Settings", key, "", data / "App.ini");
    }

    testing::TempDir data;
    testing::TempDir program;
    testing::RecordingPresenter presenter;
    ScriptedChooser chooser;
};

TEST_F(MachineTest, DescriptionOfAConfiguration) {
    const std::string folder = add_config("ORVALO", "SN 0042", "ORVALO");
    MachineConfigInfo info;
    ASSERT_EQ(info.Load(folder), kMachineLoaded);
    EXPECT_EQ(info.GetModelName(), "ORVALO");
    EXPECT_EQ(info.GetModelFolder(), (data / "+ORVALO").string() + "/");
    EXPECT_EQ(info.GetConfigFolder(), folder);
    int code = 0;
    EXPECT_EQ(info.GetControllerType(&code), "nextmove");
    EXPECT_EQ(code, kControllerNextMove);
    // The key is written AppName in Model.dat, so values are found without regard to case.
    EXPECT_EQ(info.GetValue("appname"), "Brennic CNC");
    // An empty result means that the running program fits the machine. Otherwise the result names
    // the edition that does, so a Zazi machine in Divuz gives "Zazi".
    EXPECT_EQ(other_edition_for(info, "ZAZI"), "");
    EXPECT_EQ(other_edition_for(info, "Divuz"), "Zazi");

    // Names given in another case find the folders as they are on disk.
    MachineConfigInfo upper;
    // The path is in lower case and lacks the final slash, yet the result must equal the folder as
    // it was created.
    ASSERT_EQ(upper.Load((data / "+orvalo/#sn 0042").string()), kMachineLoaded);
    EXPECT_EQ(upper.GetConfigFolder(), folder);

    MachineConfigInfo none;
    EXPECT_EQ(none.Load((data / "+ORVALO").string()), kMachineInvalid);  // no Machine.mcf
    EXPECT_EQ(controller_type_code("Pravo"), kControllerPravo);
    EXPECT_EQ(controller_type_code("other"), kControllerUnknown);
}

TEST_F(MachineTest, MachineTypesPickTheirEditionWithoutCase) {
    const std::string folder = add_config("ORVALO", "SN 1", "ORVALO");
    // Each row holds the machine type, the running program and the edition to change to. Divuz and
    // LATHE count as one edition: either type in ZAZI gives "Divuz", and Divuz in LATHE gives
    // nothing. An unknown type such as Mill, or an empty one, gives nothing as well.
    struct Case {
        const char* type;
        const char* program;
        const char* other;
    } cases[] = {
        {"Divuz", "LATHE", ""},    {"LATHE", "LATHE", ""}, {"lathe", "LATHE", ""},     {"divuz", "Divuz", ""},
        {"Zazi", "LATHE", "Zazi"}, {"ZAZI", "ZAZI", ""},   {"Divuz", "ZAZI", "Divuz"}, {"LATHE", "ZAZI", "Divuz"},
        {"Mill", "LATHE", ""},     {"Mill", "ZAZI", ""},   {"", "LATHE", ""},
    };
    for (const Case& c : cases) {
        // Each row overwrites the same Model.dat. The cache is cleared so that Load does not see
        // the type of the row before.
        write_text(data / "+ORVALO/Model.dat", std::string("[Model]\r\nMachineType=") + c.type + "\r\n");
        platform::profile_cache_clear();
        MachineConfigInfo info;
        ASSERT_EQ(info.Load(folder), kMachineLoaded);
        EXPECT_EQ(other_edition_for(info, c.program), c.other) << c.type << " in " << c.program;
    }
    EXPECT_TRUE(names_lathe_edition("Lathe"));
    EXPECT_FALSE(names_lathe_edition("Zazi"));
}

TEST_F(MachineTest, ScanListsConfigurationsButSkipsIgnoredOnes) {
    add_config("ORVALO", "SN 2", "ORVALO");
    add_config("ORVALO", "SN 1", "ORVALO");
    add_config("LATHE", "A", "LATHE");
    // This folder is complete and would be listed but for the marker file beside it, whose name
    // must match in mixed case.
    write_text(data / "+LATHE/#Old/Machine.mcf", "[Settings]\r\nModel=LATHE\r\n");
    write_text(data / "+LATHE/#Old/ignore.ME", "");
    write_text(data / "+ORVALO/#Broken/App.ini", "");  // no Machine.mcf
    write_text(data / "+NoModel/#X/Machine.mcf", "");  // no Model.dat

    CMultiMachineMgr manager(data.folder(), (data / "App.ini").string());
    ASSERT_EQ(manager.Scan(), 3);
    std::vector<std::string> texts;
    for (const auto& m : manager.List()) texts.push_back(m.list_text);
    // The list is sorted, although SN 2 was added before SN 1 and LATHE last. Its texts use a
    // display name where there is one: ORVALO appears as Orvalo 3300, while LATHE stays as it is.
    EXPECT_EQ(texts, (std::vector<std::string>{"LATHE: A", "Orvalo 3300: SN 1", "Orvalo 3300: SN 2"}));
    EXPECT_EQ(manager.Scan(), 3);  // no second scan
}

TEST_F(MachineTest, SingleConfigurationIsTakenWithoutDialogOrMessage) {
    const std::string folder = add_config("ORVALO", "SN 0042", "ORVALO");
    std::unique_ptr<MachineConfigInfo> info;
    // With one configuration there is nothing to ask, but the choice is still recorded, as the
    // ActiveModel and ActiveConfig checks show.
    EXPECT_EQ(SelectMachineConfiguration(input(), chooser, info), 1);
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(info->GetConfigFolder(), folder);
    EXPECT_EQ(active("ActiveModel"), "ORVALO");
    EXPECT_EQ(active("ActiveConfig"), "SN 0042");

    // Both mouse buttons held: the chooser comes even for one configuration.
    EXPECT_EQ(SelectMachineConfiguration(input("", true), chooser, info), 1);
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.last_current_name, "Orvalo 3300");
}

TEST_F(MachineTest, LastMachineFromTheUserOrTheInstallation) {
    add_config("ORVALO", "SN 1", "ORVALO");
    const std::string second = add_config("ORVALO", "SN 2", "ORVALO");
    // The user has no App.ini yet, so the record in the installation's Mivo.INI decides. Its names
    // differ in case from the folders, and SN 2 is named so that taking the first entry would
    // fail.
    write_text(program / "Mivo.INI", "[General]\r\nActiveModel=orvalo\r\nActiveConfig=sn 2\r\n");
    std::unique_ptr<MachineConfigInfo> info;
    EXPECT_EQ(SelectMachineConfiguration(input(), chooser, info), 1);
    EXPECT_EQ(info->GetConfigFolder(), second);
    // The recorded name is copied as it was written, not as the folder is spelled.
    EXPECT_EQ(active("ActiveModel"), "orvalo");  // copied into the user's settings
    EXPECT_EQ(chooser.calls, 0);

    // A recorded machine that is gone: message, then the chooser.
    write_text(data / "App.ini", "[Settings]\r\nActiveModel=GONE\r\nActiveConfig=1\r\n");
    platform::profile_cache_clear();
    chooser.answer = 0;
    EXPECT_EQ(SelectMachineConfiguration(input(), chooser, info), 1);
    // Both messages come in this order: first the failed load, then the notice about the last
    // machine. The chooser then gets a placeholder for the current name.
    EXPECT_EQ(presenter.texts(), (std::vector<std::string>{"Error loading config from path.",
                                                           "Unable to locate last machine configuration used."}));
    EXPECT_EQ(chooser.last_current_name, "<not found>");

    // Cancelling a forced chooser gives 0, although a valid machine was recorded just before.
    chooser.answer = std::nullopt;
    EXPECT_EQ(SelectMachineConfiguration(input("", true), chooser, info), 0);
}

// With no configuration at all the result is 0 and info stays null, so callers must look at the
// result before they use info.
TEST_F(MachineTest, NothingInstalledSelectsNothing) {
    std::unique_ptr<MachineConfigInfo> info;
    EXPECT_EQ(SelectMachineConfiguration(input(), chooser, info), 0);
    EXPECT_EQ(info, nullptr);
}

TEST_F(MachineTest, CommandLineMachineFile) {
    // The name after the last slash or backslash must begin with machine.mcf in any case. More
    // text may follow, as in Machine.mcf.fact, but nothing may come before it, so OLDMACHINE.MCF
    // is refused.
    for (const char* yes : {"MACHINE.MCF", "/a/b/machine.mcf", "C:\\x\\Machine.mcf.fact"})
        EXPECT_TRUE(names_machine_file(yes)) << yes;
    for (const char* no : {"OLDMACHINE.MCF", "/a/OldMachine.mcf", "prog.nc"})
        EXPECT_FALSE(names_machine_file(no)) << no;

    add_config("ORVALO", "SN 1", "ORVALO");
    // The chooser would answer 0, which is SN 1. Naming the second machine proves that the file
    // decided.
    const std::string second = add_config("ORVALO", "SN 2", "ORVALO");
    std::unique_ptr<MachineConfigInfo> info;
    EXPECT_EQ(SelectMachineConfiguration(input(second + "machine.MCF"), chooser, info), 1);
    EXPECT_EQ(info->GetConfigFolder(), second);
    EXPECT_EQ(active("ActiveConfig"), "SN 2");

    // A file that is not there is reported, and the selection then goes on without it and still
    // succeeds.
    EXPECT_EQ(SelectMachineConfiguration(input("/nowhere/MACHINE.MCF"), chooser, info), 1);
    EXPECT_EQ(presenter.texts().at(0), "Specified Configuration file not found (/nowhere/MACHINE.MCF)");
}

TEST_F(MachineTest, ChooseMachineAsksBeforeARestart) {
    const std::string first = add_config("ORVALO", "SN 1", "ORVALO");
    add_config("ORVALO", "SN 2", "ORVALO");
    CMultiMachineMgr manager(data.folder(), (data / "App.ini").string());
    // Starts as true, so the check below proves that choosing the active machine sets it to false.
    bool changed = true;
    chooser.answer = 0;
    EXPECT_EQ(manager.Choose(first, changed, false, true, chooser), kChooseDone);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(presenter.shown.empty());  // the active one: nothing asked

    chooser.answer = 1;
    // Answering No leaves the selection cancelled. The mask 0xF00 takes the default button out of
    // the message type: it must be the second one, so pressing Enter does not start a restart by
    // accident.
    presenter.answers = {IDNO};
    EXPECT_EQ(manager.Choose(first, changed, false, true, chooser), kChooseCancelled);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].type & 0xF00u, static_cast<unsigned>(MB_DEFBUTTON2));
    presenter.answers = {IDYES};
    EXPECT_EQ(manager.Choose(first, changed, false, true, chooser), kChooseDone);
    EXPECT_TRUE(changed);
    // The new machine is recorded once the question is answered with Yes.
    EXPECT_EQ(active("ActiveConfig"), "SN 2");
}

TEST_F(MachineTest, SaveACopyUnderANewSerial) {
    const std::string folder = add_config("ORVALO", "SN 1", "ORVALO");
    write_text(std::filesystem::path(folder) / "Machine.cfg", "[Settings]\r\nSN=SN 1\r\n");
    write_text(std::filesystem::path(folder) / "Programs/p.nc", "G0\n");
    MachineConfigInfo info;
    ASSERT_EQ(info.Load(folder), kMachineLoaded);

    // The blanks around the serial are cut off before it is used, so the folder is #Copy 7. The
    // serial is rewritten in both Machine.mcf and Machine.cfg of the copy, subfolders come along,
    // and the source keeps SN 1.
    EXPECT_EQ(copy_current_configuration(info, "  Copy 7 "), CopyResult::copied);
    const auto copy = data / "+ORVALO/#Copy 7";
    EXPECT_EQ(platform::get_private_profile_string("Settings", "SN", "", copy / "Machine.mcf"), "Copy 7");
    EXPECT_EQ(platform::get_private_profile_string("Settings", "SN", "", copy / "Machine.cfg"), "Copy 7");
    EXPECT_FALSE(std::filesystem::exists(copy / "MACHINE.MCI"));  // only copies are written
    EXPECT_EQ(read_text(copy / "Programs/p.nc"), "G0\n");
    EXPECT_EQ(platform::get_private_profile_string("Settings", "SN", "", std::filesystem::path(folder) / "Machine.mcf"),
              "SN 1");

    // The serial of the current configuration, compared without regard to case, has its own result
    // and shows no message.
    EXPECT_EQ(copy_current_configuration(info, "sn 1"), CopyResult::same_configuration);
    EXPECT_TRUE(presenter.shown.empty());
    // Refused are an empty serial, two that contain path separators and would lead to other
    // folders, and one whose folder exists from the copy above. Each shows one message, which
    // makes four.
    for (const char* bad : {"", "../../x", "a/b", "Copy 7"})
        EXPECT_EQ(copy_current_configuration(info, bad), CopyResult::refused) << bad;
    EXPECT_EQ(presenter.shown.size(), 4u);
}

}  // namespace
}  // namespace shell
