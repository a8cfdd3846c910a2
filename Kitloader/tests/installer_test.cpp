// The installer on a temporary data folder: loading, each verb, the order
// of options and actions, and the refusals of names outside the folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "Kitloader/tests/installer_fixture.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace kitloader {
namespace {

using namespace platform::com;
using testing::InstallerFixture;
namespace fs = std::filesystem;

// Runs the installer on real files in a temporary data folder and package folder. A test writes a
// descriptor, then either calls install(), which loads and installs it and reports to the
// fixture's handler_, or calls Load and RunAction to see the code of a single verb. The outcome is
// read back from App.ini, from the copied files and from the events and result the handler kept.
// Descriptors written within one test share one path, so a later one replaces the earlier.
class InstallerTest : public InstallerFixture {
protected:
    // Counts direct entries only, files and folders alike; the default-constructed iterator is the
    // end.
    static long entries_in(const std::string& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
};

TEST_F(InstallerTest, LoadResults) {
    CInstaller missing(package("none.MCI"), data());
    EXPECT_EQ(missing.Load(), E_INVALIDARG);

    // The descriptor has a valid [Settings] section, yet Load returns S_FALSE before it gets
    // there, because it looks for option sections first.
    CInstaller bare(write_descriptor("[Other]\r\nA=1\r\n"), data());
    EXPECT_EQ(bare.Load(), S_FALSE);
    EXPECT_EQ(bare.model(), "");  // nothing read without an option
    // With no options loaded, Install still sends the status line and the completion. The model is
    // empty, so the text has two spaces after "Importing".
    EXPECT_EQ(bare.Install(handler_), S_OK);
    EXPECT_EQ(handler_.events, (std::vector<std::string>{"status:Importing  Config ''..."}));
    // The handler's result starts at 12345, so S_OK here proves that OnComplete was called.
    EXPECT_EQ(handler_.result, S_OK);
}

TEST_F(InstallerTest, ModelAndSerialMustNameOneFolder) {
    // Either name can spoil the load. The fourth entry has no Model key at all: it reads as an
    // empty string, which is refused like the others.
    for (const char* settings : {"Model=..\r\nSN=1\r\n", "Model=ORVALO\r\nSN=../../x\r\n", "Model=a/b\r\nSN=1\r\n",
                                 "SN=1\r\n", "Model=ORVALO\r\nSN=C:\\x\r\n"}) {
        // The option section is needed: without one Load would return S_FALSE before it checked
        // the names.
        CInstaller installer(write_descriptor("[Option1]\r\nAction0=DLL,x\r\n", settings), data());
        EXPECT_EQ(installer.Load(), E_INVALIDARG) << settings;
    }
}

// Section names match in any case and may carry a suffix after the number, but OPTIONX is no
// option. REGDW would turn the result into E_NOTIMPL, so S_OK shows that neither OPTIONX nor the
// excluded Option4 ran. The three writes to Order overwrite each other, so the value left tells
// which action ran last: the options go in file order, 7 before 3b, not by number.
TEST_F(InstallerTest, OptionsIncludedAnnouncedAndOrdered) {
    const std::string mci = write_descriptor(
        "[option7]\r\nName=Lower\r\nAction0=INIAPP,A,Order,first\r\n"
        "[OPTION3b]\r\nName=Suffixed\r\nACTION10=INIAPP,A,Order,second\r\nACTION2=INIAPP,A,Order,third\r\n"
        "[OPTIONX]\r\nName=NotAnOption\r\nAction0=REGDW,x\r\n"
        "[Option4]\r\nName=Excluded\r\nInclude=no\r\nAction0=REGDW,x\r\n"
        "[Option5]\r\nName=Quiet\r\nSilent=T\r\nAction0=INIAPP,A,Silent,ran\r\n");
    EXPECT_EQ(install(mci), S_OK);
    EXPECT_EQ(handler_.events, (std::vector<std::string>{"status:Importing ORVALO Config 'SN42'...", "option:Lower",
                                                         "option:Suffixed"}));
    const platform::ProfileFile app(data() + "App.ini");
    EXPECT_EQ(app.GetString("A", "Order"), "third");  // ACTION10 stood first, so ran first
    // A silent option is missing from the events but its actions run all the same.
    EXPECT_EQ(app.GetString("A", "Silent"), "ran");
}

// REGSZ fails with E_NOTIMPL and leaves the loop over the actions of Option1, so b is not written.
// The loop over the options goes on, c is written, and the success of Option2 does not wipe out
// the earlier failure.
TEST_F(InstallerTest, FailingActionEndsOnlyItsOption) {
    const std::string mci = write_descriptor(
        "[Option1]\r\nName=One\r\nAction0=INIAPP,S,a,1\r\nAction1=REGSZ,x\r\nAction2=INIAPP,S,b,1\r\n"
        "[Option2]\r\nName=Two\r\nAction0=INIAPP,S,c,1\r\n");
    EXPECT_EQ(install(mci), E_NOTIMPL);
    EXPECT_EQ(handler_.result, E_NOTIMPL);
    const platform::ProfileFile app(data() + "App.ini");
    EXPECT_EQ(app.GetString("S", "a"), "1");
    // The third argument is the default, returned because the key is absent.
    EXPECT_EQ(app.GetString("S", "b", "skipped"), "skipped");
    EXPECT_EQ(app.GetString("S", "c"), "1");
}

// The outcomes are E_NOTIMPL, E_FAIL and S_OK in that order. Only a failure replaces the stored
// result, so the second one is returned.
TEST_F(InstallerTest, LastFailureIsTheResult) {
    const std::string mci = write_descriptor(
        "[Option1]\r\nAction0=REGDW,x\r\n[Option2]\r\nAction0=COPY,missing.txt\r\n[Option3]\r\nAction0=DLL,x\r\n");
    EXPECT_EQ(install(mci), E_FAIL);
}

// RunAction is called directly, so each row sees the code of its own verb. INIAPP takes exactly
// three items, and empty ones count: two or four are refused, while three empty ones pass. A
// missing source file is E_FAIL, not E_INVALIDARG, since its name is acceptable. COPY_TEMPLATE
// succeeds even where no Template folder exists.
TEST_F(InstallerTest, VerbResults) {
    struct Case {
        const char* action;
        HRESULT result;
    } cases[] = {
        {"INIAPP,Settings,Units,1", S_OK},
        {"INIAPP,Settings,Units", E_INVALIDARG},
        {"INIAPP,Settings,Units,1,2", E_INVALIDARG},
        {"INIAPP,,,", S_OK},
        {"REGDW,HKLM,x", E_NOTIMPL},
        {"REGSZ,HKLM,x", E_NOTIMPL},
        {"DLL,x.dll", S_OK},
        {"COPY,missing.txt", E_FAIL},
        {"MAKE_DEFAULT,", S_OK},
        {"COPY_TEMPLATE,*.cfg", S_OK},
    };
    for (const Case& c : cases) {
        CInstaller installer(write_descriptor(std::string("[Option1]\r\nAction0=") + c.action + "\r\n"), data());
        ASSERT_EQ(installer.Load(), S_OK);
        ASSERT_EQ(installer.options().size(), 1u);
        EXPECT_EQ(installer.RunAction(installer.options()[0].actions[0]), c.result) << c.action;
    }
    // The first row wrote this value. The rows with two and four items were refused before they
    // reached App.ini, and MAKE_DEFAULT writes other keys of the section.
    EXPECT_EQ(platform::ProfileFile(data() + "App.ini").GetString("Settings", "Units"), "1");
}

TEST_F(InstallerTest, CopiesMakeFoldersReplaceAndClearReadOnly) {
    write("pkg/Machine.mcf", "[Settings]\r\nSN=SN42\r\n");
    // The source is read-only here, while Machine.mcf below is read-only at the destination: one
    // checks that the copy ends up writable, the other that an old file can be replaced.
    const std::string option_file = write("pkg/Options/Probe.opt", "probe");
    platform::set_read_only(option_file);
    write("pkg/Extra.dat", "extra");
    write("pkg/Plugin.opt", "plugin");
    const std::string old = write("data/+ORVALO/#SN42/Machine.mcf", "old");
    platform::set_read_only(old);

    // COPY_SN keeps the subfolder given in the name, with the backslash turned into a slash,
    // whereas COPY_OPTION adds Options/ itself. Both files end up in the same folder.
    EXPECT_EQ(
        install(write_descriptor("[Option1]\r\nAction0=COPY_SN,Machine.mcf\r\nAction1=COPY_SN,Options\\Probe.opt\r\n"
                                 "Action2=COPY,Extra.dat\r\nAction3=COPY_OPTION,Plugin.opt\r\n")),
        S_OK);
    EXPECT_EQ(read(machine("Machine.mcf")), "[Settings]\r\nSN=SN42\r\n");
    EXPECT_EQ(read(machine("Options/Probe.opt")), "probe");
    EXPECT_FALSE(platform::is_read_only(machine("Options/Probe.opt")));
    EXPECT_FALSE(platform::is_read_only(machine("Machine.mcf")));
    EXPECT_EQ(read(data() + "Extra.dat"), "extra");
    EXPECT_EQ(read(machine("Options/Plugin.opt")), "plugin");
}

TEST_F(InstallerTest, NamesOutsideTheFoldersAreRefused) {
    // This file stands beside pkg and data, so "../secret.txt" seen from the package names a file
    // that exists.
    write("secret.txt", "secret");
    write("pkg/Template/ok.cfg", "ok");
    for (const char* action : {"COPY,../secret.txt", "COPY_SN,..\\..\\secret.txt", "COPY_OPTION,/etc/hostname",
                               "COPY_SN,Options/../../../secret.txt", "COPY,C:\\secret.txt", "COPY_TEMPLATE,../*",
                               "COPY_TEMPLATE,sub/*.cfg", "COPY_TEMPLATE,.."}) {
        CInstaller installer(write_descriptor(std::string("[Option1]\r\nAction0=") + action + "\r\n"), data());
        ASSERT_EQ(installer.Load(), S_OK);
        // E_INVALIDARG comes from the check of the name, before any copying; a copy that was tried
        // and failed would give E_FAIL.
        EXPECT_EQ(installer.RunAction(installer.options()[0].actions[0]), E_INVALIDARG) << action;
    }
    // A COPY_SN that climbs two levels from +ORVALO/#SN42/ would land here.
    EXPECT_FALSE(fs::exists(tree_.path("data/secret.txt")));
    EXPECT_FALSE(fs::exists(tree_.path("data/+ORVALO/secret.txt")));
}

// The base template is copied first as Machine.cfg. The model's machine.CFG matches *.cfg because
// the pattern ignores case, and its destination resolves to the file already there, so the content
// changes and the name stays. Base.only needs its own action, a plain name being a pattern too.
TEST_F(InstallerTest, TemplatesOfTheModelWinOverTheBase) {
    write("data/Template/Machine.cfg", "base");
    write("data/Template/Base.only", "base only");
    write("data/Template/Sub/Inner.cfg", "folder skipped");
    write("data/+ORVALO/Template/machine.CFG", "model");
    EXPECT_EQ(
        install(write_descriptor("[Option1]\r\nAction0=COPY_TEMPLATE,*.cfg\r\nAction1=COPY_TEMPLATE,Base.only\r\n")),
        S_OK);
    EXPECT_EQ(read(machine("Machine.cfg")), "model");  // written into the existing name, any case
    EXPECT_EQ(read(machine("Base.only")), "base only");
    EXPECT_FALSE(fs::exists(machine("Inner.cfg")));
    EXPECT_FALSE(fs::exists(machine("machine.CFG")));
}

TEST_F(InstallerTest, FoldersTheMachineHasInAnotherCaseAreUsed) {
    // The package names the model and serial number as it pleases; a second
    // folder beside the existing one would split the machine in two.
    struct Case {
        // The rows differ from the package's spelling in the model folder, in the serial number
        // folder, and in both.
        const char* model_folder;
        const char* machine_folder;
    } cases[] = {
        {"+orvalo/", "#SN42/"},
        {"+ORVALO/", "#sn42/"},
        {"+Orvalo/", "#Sn42/"},
    };
    write("pkg/Machine.mcf", "new");
    write("pkg/Options/Probe.opt", "probe");
    const std::string descriptor = write_descriptor(
        "[Option1]\r\nAction0=COPY_SN,Machine.mcf\r\nAction1=COPY_SN,Options\\Probe.opt\r\n"
        "Action2=COPY_TEMPLATE,*.ini\r\n");
    for (const Case& c : cases) {
        // Starts each row from an empty data folder, so that the folders of the row before do not
        // disturb the counts below.
        fs::remove_all(data());
        const std::string model = data() + c.model_folder;
        const std::string machine = model + c.machine_folder;
        write("data/" + std::string(c.model_folder) + "Template/Tools.ini", "model template");
        // The existing folder is "options" in lower case, while the package says "Options".
        write("data/" + std::string(c.model_folder) + c.machine_folder + "options/Old.opt", "old");
        EXPECT_EQ(install(descriptor), S_OK) << machine;
        EXPECT_EQ(read(machine + "Machine.mcf"), "new") << machine;
        EXPECT_EQ(read(machine + "options/Probe.opt"), "probe") << machine;
        EXPECT_EQ(read(machine + "Tools.ini"), "model template") << machine;
        // Just the model folder, as no action here writes App.ini; a second spelling would make it
        // 2.
        EXPECT_EQ(entries_in(data()), 1) << machine;
        EXPECT_EQ(entries_in(model), 2) << machine;  // the machine and the template
        // Machine.mcf, Tools.ini and the options folder.
        EXPECT_EQ(entries_in(machine), 3) << machine;
    }
}

TEST_F(InstallerTest, MakeDefaultWritesTheActiveConfiguration) {
    write("data/App.ini", "[Settings]\r\nUnits=0\r\n");
    // Units was in the same section before and must survive the write of the two keys.
    EXPECT_EQ(install(write_descriptor("[Option1]\r\nAction0=MAKE_DEFAULT,\r\n")), S_OK);
    const platform::ProfileFile app(data() + "App.ini");
    EXPECT_EQ(app.GetString("Settings", "ActiveModel"), "ORVALO");
    EXPECT_EQ(app.GetString("Settings", "ActiveConfig"), "SN42");
    EXPECT_EQ(app.GetString("Settings", "Units"), "0");
}

TEST_F(InstallerTest, FailedWritesOfAppIniAreReported) {
    // App.ini cannot be written when it is a folder.
    fs::create_directories(data() + "App.ini");
    // The DLL option succeeds after the failure, and E_FAIL is still the result. The next line
    // checks the other way of writing App.ini, the single key of INIAPP.
    EXPECT_EQ(install(write_descriptor("[Option1]\r\nAction0=MAKE_DEFAULT,\r\n[Option2]\r\nAction0=DLL,\r\n")), E_FAIL);
    EXPECT_EQ(install(write_descriptor("[Option1]\r\nAction0=INIAPP,S,k,v\r\n")), E_FAIL);
}

}  // namespace
}  // namespace kitloader
