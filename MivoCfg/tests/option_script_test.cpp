// ProcessOptions: the script built from the base configuration and the
// enabled options, both passes and the files they leave, and every way a
// build fails (123), with what the person at the machine is shown.

#include <gtest/gtest.h>

#include <functional>

#include "MivoCfg/objects/opt_mgr_obj.h"
#include "MivoCfg/server/server_module.h"
#include "MivoCfg/tests/temp_folder.h"
#include "platform/com/user_message.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::TempFolder;

constexpr std::int32_t kFailed = 123;

// These lines stand between the install sections and the final ones. Each renders only when its
// object has axes, so a script that adds no axes passes through them without effect. They take up
// three lines in the line numbers of the error tests.
const std::string kRenderLines =
    "if nm.AxesDefined > 0 then nm.RenderConfiguration ini\n"
    "if PRAVO.AxesDefined > 0 then PRAVO.RenderConfiguration ini\n"
    "if sc.AxesDefined > 0 then sc.RenderConfiguration ini\n";

// A program folder "prog/", a configuration folder "cfg/" with Machine.mcf
// and its options, and an output folder "out/".
struct MachineFolders {
    // The output folder must exist beforehand, because a build does not create it: the failure
    // case with a missing folder relies on that.
    MachineFolders() {
        std::filesystem::create_directories(folder.path() / "prog");
        std::filesystem::create_directories(folder.path() / "out");
    }

    std::string cfg(const std::string& name = {}) const { return folder / ("cfg/" + name); }
    std::string out(const std::string& name = {}) const { return folder / ("out/" + name); }

    // A failed ASSERT leaves only this function, not the test that called it, so the test runs on
    // with nothing loaded.
    void load(const std::string& base_text) {
        folder.write("cfg/Machine.mcf", base_text);
        std::int32_t loaded = 0;
        manager->LoadOptions(folder / "prog", cfg("Machine.mcf"), &loaded);
        ASSERT_EQ(loaded, 1);
    }

    // The call itself returns S_OK even when the build fails; success or failure is in result
    // alone. Starting at -1 keeps an unset result from passing as 0.
    std::int32_t process(const std::string& output) {
        std::int32_t result = -1;
        EXPECT_EQ(manager->ProcessOptions(output, 0, &result), S_OK);
        return result;
    }

    TempFolder folder;
    std::shared_ptr<COptMgr> manager = server_module().make<COptMgr>();
};

// The folders, and the messages the person at the machine would see.
class CfgOptionScriptRun : public ::testing::Test, public MachineFolders {
protected:
    // The sink holds a pointer to this fixture, so the previous one must be put back in TearDown.
    // Otherwise a later message would be written into a destroyed object.
    void SetUp() override {
        previous_sink_ = set_user_message_sink([this](std::string_view text) { messages.emplace_back(text); });
    }
    void TearDown() override { set_user_message_sink(previous_sink_); }

    // The line the script has before each section it takes, naming the file of that section.
    // Quotes are not doubled here, so it fits only paths without them.
    static std::string source_line(const std::string& file) { return "ini.SetSourceINIFile \"" + file + "\"\n"; }

    std::vector<std::string> messages;

private:
    UserMessageSink previous_sink_;
};

TEST_F(CfgOptionScriptRun, ScriptTextTakesSectionsInOptionOrderWithTheirSourceLines) {
    // Load orders 1, 5 and 10 put NoScript first, then B, then A, while the base file comes before
    // them all. NoScript has no script text left once remarks are removed, so it gets no source
    // line either, and Off is disabled. B keeps the blank that stood before its remark.
    folder.write("cfg/Options/A.MOP", "[Info]\nLoadOrder=10\n[Install]\n;a = 1\n[Final]\n;a = 2\n");
    folder.write("cfg/Options/B.MOP", "[Info]\nLoadOrder=5\n[Install]\n;b = 1 ' remark\n");
    folder.write("cfg/Options/NoScript.MOP", "[Info]\nLoadOrder=1\n[Install]\nKey=Value\n[Final]\n; ' remark only\n");
    folder.write("cfg/Options/Off.MOP", "[Install]\n;off = 1\n");
    load("[Options]\nA=1\nB=1\nNoScript=1\nOff=0\n[Install]\n;base = 1\n[Final]\n;base = 2\n");
    const std::string base = cfg("Machine.mcf");
    EXPECT_EQ(manager->manager().ScriptText(), source_line(base) + "base = 1\n" + source_line(cfg("Options/B.MOP")) +
                                                   "b = 1 \n" + source_line(cfg("Options/A.MOP")) + "a = 1\n" +
                                                   kRenderLines + "CustomCod.WriteFile \"" + cfg("Custom.cod") +
                                                   "\"\n" + source_line(base) + "base = 2\n" +
                                                   source_line(cfg("Options/A.MOP")) + "a = 2\n");
}

TEST_F(CfgOptionScriptRun, WithoutScriptSectionsOnlyTheRenderAndCodeTableLinesRemain) {
    // Without script text in the base file there is no source line for it, so the script starts
    // directly with the render lines.
    load("[Settings]\nModel=Mill\n");
    EXPECT_EQ(manager->manager().ScriptText(), kRenderLines + "CustomCod.WriteFile \"" + cfg("Custom.cod") + "\"\n");
}

TEST_F(CfgOptionScriptRun, QuotesInFolderNamesAreDoubledSoTheyCannotEndTheString) {
    // Copied as it is into a quoted string, this folder name would close the string at its first
    // quote and run the rest as a statement of its own.
    const std::string odd = "we\"ird\" : INI.AddValue \"Injected\", \"By\", \"Path";
    folder.write(odd + "/Machine.mcf", "[Settings]\nModel=Mill\n[Install]\n;CustomCOD.AddEntry \"M\", \"08\"\n");
    std::int32_t loaded = 0;
    manager->LoadOptions(folder / "prog", folder / (odd + "/Machine.mcf"), &loaded);
    ASSERT_EQ(loaded, 1);
    const std::string script = manager->manager().ScriptText();
    // Each quote must appear twice in the script. When the script runs, the pair is read as one
    // quote again, so the code table below still lands in the folder with the odd name.
    EXPECT_NE(script.find("we\"\"ird\"\" : INI.AddValue \"\"Injected\"\""), std::string::npos) << script;
    EXPECT_EQ(process(out("Machine.cfg")), 0) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(folder.read("out/Machine.cfg").find("Injected"), std::string::npos);
    EXPECT_FALSE(folder.read(odd + "/Custom.cod").empty());
}

TEST_F(CfgOptionScriptRun, TheScriptFileStaysOnlyWhenDebugSaveScriptIsNotZero) {
    const std::pair<const char*, bool> cases[] = {
        {"[Debug]\nSaveScript=1\n", true},
        {"[Debug]\nSaveScript=0\n", false},
        {"[Debug]\nSaveScript=yes\n", false},
        {"", false},
    };
    for (const auto& [debug, kept] : cases) {
        // A new manager and the removal of the old script file keep one case from deciding the
        // next: the file kept by the first would otherwise still be there for the second.
        manager = server_module().make<COptMgr>();
        std::filesystem::remove(out("Machine.cfg.script"));
        load(std::string("[Settings]\nModel=Mill\n") + debug);
        EXPECT_EQ(process(out("Machine.cfg")), 0) << debug;
        EXPECT_EQ(std::filesystem::exists(out("Machine.cfg.script")), kept) << debug;
        // The kept file must be the very text that ran, so that the line numbers in messages can
        // be looked up in it.
        if (kept) {
            EXPECT_EQ(folder.read("out/Machine.cfg.script"), manager->manager().ScriptText());
        }
    }
}

TEST_F(CfgOptionScriptRun, BothPassesWriteTheirConfigurationAndCodeTable) {
    // MergeSection copies from the source file named last, here this option file, so Input=116
    // ends up in section Built. The entry 09 is added only when Simulate is true, which makes the
    // code tables of the two passes differ.
    folder.write("cfg/Options/Probe.MOP",
                 "[Install]\n;CustomCOD.AddEntry \"M\", \"08\"\n;If Simulate Then CustomCOD.AddEntry \"M\", \"09\"\n"
                 ";INI.MergeSection \"Probe\", \"Built\"\n"
                 "[Probe]\nInput=116\n");
    load(
        "[Settings]\nModel=Mill\n[Options]\nVersion=300\nProbe=1\n"
        "[Final]\n"
        ";INI.AddValue \"Built\", \"Version\", Options.Version\n"
        ";If Simulate Then\n"
        ";  INI.AddValue \"Built\", \"Simulate\", \"true\"\n"
        ";Else\n"
        ";  INI.AddValue \"Built\", \"Simulate\", \"false\"\n"
        ";End If\n");
    // An older table that both passes have to replace. At the end not even the backup holds it,
    // because the second pass backs up the table of the first.
    folder.write("out/Custom.cod", "before");

    EXPECT_EQ(process(out("Machine.cfg")), 0) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    const std::string first = folder.read("out/Machine.cfg");
    const std::string second = folder.read("out/MachineSim.cfg");
    // The first pass runs with Simulate false and writes the requested file; the second runs with
    // it true and writes MachineSim.cfg beside it.
    EXPECT_NE(first.find("[Built]\r\nInput=116\r\nVersion=300\r\nSimulate=false\r\n"), std::string::npos) << first;
    EXPECT_NE(second.find("[Built]\r\nInput=116\r\nVersion=300\r\nSimulate=true\r\n"), std::string::npos) << second;
    EXPECT_NE(first.find("Model=Mill"), std::string::npos);

    const std::string pass_one_table = "{\r\nComments: \"\"\r\n{\r\n\t'M'\r\n\t08\r\n}\r\n}\r\n";
    const std::string pass_two_table = "{\r\nComments: \"\"\r\n{\r\n\t'M'\r\n\t08\r\n\t09\r\n}\r\n}\r\n";
    // The second pass kept what the first wrote before writing its own.
    EXPECT_EQ(folder.read("out/Custom.cod.bak"), pass_one_table);
    EXPECT_EQ(folder.read("out/Custom.cod"), pass_two_table);
    // The configuration folder also ends with the table of the second pass, but there no backup is
    // made.
    EXPECT_EQ(folder.read("cfg/Custom.cod"), pass_two_table);
    EXPECT_FALSE(std::filesystem::exists(cfg("Custom.cod.bak")));
    EXPECT_FALSE(std::filesystem::exists(out("Machine.cfg.script")));
}

TEST_F(CfgOptionScriptRun, AnOutputWithoutFolderIsWrittenInTheCurrentFolder) {
    load("[Settings]\nModel=Mill\n[Install]\n;CustomCOD.AddEntry \"G\", \"65\"\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(out());
    // The current folder belongs to the whole process, so the result is kept and the folder put
    // back before anything is checked.
    const std::int32_t result = process("Built.cfg");
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, 0);
    // Only the first name follows the output argument; the other two stay the same whatever the
    // output is called.
    for (const char* name : {"Built.cfg", "MachineSim.cfg", "Custom.cod"}) {
        EXPECT_TRUE(std::filesystem::exists(out(name))) << name;
    }
}

TEST_F(CfgOptionScriptRun, EachFamilyOptionBuildsTheMachineTheRendererTestsDescribe) {
    const std::pair<const char*, const char*> families[] = {
        {"NextMove", "nextmove.cfg"}, {"Stepper", "stepper.cfg"}, {"Networked", "networked.cfg"}};
    for (const auto& [option, golden_name] : families) {
        manager = server_module().make<COptMgr>();
        std::string option_text;
        ASSERT_TRUE(platform::read_file(std::string(MIVOCFG_OPTIONS_DIR) + "/" + option + ".MOP", option_text));
        // The option file of the previous family must go before the next one is written, so that
        // each build finds just its own.
        std::filesystem::remove_all(cfg("Options"));
        folder.write(std::string("cfg/Options/") + option + ".MOP", option_text);
        // The final script deletes the Options section and then its own, since the expected files
        // hold only the finished machine.
        load(std::string("[Options]\n") + option + "=1\n[Final]\n;INI.DeleteSection \"Options\"\n" +
             ";INI.DeleteSection \"Final\"\n");
        EXPECT_EQ(process(out("Machine.cfg")), 0) << option << (messages.empty() ? "" : messages[0]);
        std::string golden;
        ASSERT_TRUE(platform::read_file(std::string(MIVOCFG_GOLDEN_DIR) + "/" + golden_name, golden));
        // Nothing in these builds may depend on Simulate, so both passes are compared with the
        // same expected file. That file has plain line feeds, hence the removal of the carriage
        // returns.
        for (const char* built : {"out/Machine.cfg", "out/MachineSim.cfg"}) {
            std::string text = folder.read(built);
            std::erase(text, '\r');
            EXPECT_EQ(text, golden) << option << " " << built;
        }
    }
}

TEST_F(CfgOptionScriptRun, ARendererLookupErrorIsShownWithItsScriptLine) {
    folder.write("cfg/Options/Bad.MOP",
                 "[Install]\n;NM.AddAxis 0, 88, 12, 0, 1\n;x = 1\n;x = 2\n;x = 3\n;x = 4\n;x = 5\n"
                 ";NM.MapInput \"NoSuchInput\", \"DIGITAL\", \"1\"\n");
    load("[Options]\nBad=1\n");
    EXPECT_EQ(process(out("Machine.cfg")), kFailed);
    // Lines are counted from zero over the whole script, not within the option file. The source
    // line is 0, AddAxis is 1, the five assignments are 2 to 6, and MapInput is 7.
    EXPECT_EQ(messages, std::vector<std::string>{"Error 'Invalid VirtualInput Name!'\nOn Line 7"});
    // The error ends the first pass before its configuration is written.
    EXPECT_FALSE(std::filesystem::exists(out("Machine.cfg")));
}

struct FailureCase {
    const char* what;
    std::string base;
    std::function<void(MachineFolders&)> arrange;  // after loading
    std::string output;                            // relative to the temporary folder
    // Empty where the build fails outside the running script. Only errors raised while the script
    // is read or run are shown to the user.
    std::vector<std::string> messages;
};

TEST_F(CfgOptionScriptRun, EveryFailureGives123) {
    const std::string plain = "[Settings]\nModel=Mill\n";
    const std::string with_code = plain + "[Install]\n;CustomCOD.AddEntry \"M\", \"08\"\n";
    const auto nothing = [](MachineFolders&) {};
    const FailureCase cases[] = {
        {"syntax error",
         plain + "[Install]\n;x = 1\n;If x Then y = \n",
         nothing,
         "out/Machine.cfg",
         {"Error 'Expected expression'\nOn Line 2"}},
        {"run-time error in [Final] after the renderers",
         plain + "[Final]\n;x = 1 / 0\n",
         nothing,
         "out/Machine.cfg",
         {"Error 'Division by zero'\nOn Line 5"}},
        {"runaway loop",
         plain + "[Install]\n;Do\n;Loop\n",
         nothing,
         "out/Machine.cfg",
         {"Error 'Statement budget exceeded'\nOn Line 1"}},
        {"object creation",
         plain + "[Install]\n;Set fs = CreateObject(\"Scripting.FileSystemObject\")\n",
         nothing,
         "out/Machine.cfg",
         {"Error 'Type mismatch: 'CreateObject''\nOn Line 1"}},
        {"script file cannot be made", plain, nothing, "missing/Machine.cfg", {}},
        {"base file gone before the pass",
         plain,
         [](MachineFolders& t) { std::filesystem::remove(t.cfg("Machine.mcf")); },
         "out/Machine.cfg",
         {}},
        {"output cannot be written",
         plain,
         [](MachineFolders& t) { std::filesystem::create_directories(t.out("Machine.cfg")); },
         "out/Machine.cfg",
         {}},
        {"code table of the output folder cannot be written",
         with_code,
         [](MachineFolders& t) { std::filesystem::create_directories(t.out("Custom.cod")); },
         "out/Machine.cfg",
         {}},
        {"code table of the configuration folder cannot be written",
         with_code,
         [](MachineFolders& t) { std::filesystem::create_directories(t.cfg("Custom.cod")); },
         "out/Machine.cfg",
         {"Error 'Unspecified error'\nOn Line 5"}},
    };
    for (const FailureCase& c : cases) {
        // Each case gets new folders, so the obstacles of one do not reach the next. The messages
        // still arrive in this fixture, whose sink serves every manager, and must be cleared by
        // hand.
        MachineFolders machine;
        messages.clear();
        machine.load(c.base);
        c.arrange(machine);
        EXPECT_EQ(machine.process(machine.folder / c.output), kFailed) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

// With no base file loaded the build must end with the failure code, while the call still returns
// S_OK.
TEST_F(CfgOptionScriptRun, ProcessOptionsBeforeLoadOptionsFails) { EXPECT_EQ(process(out("Machine.cfg")), kFailed); }

}  // namespace
}  // namespace mivocfg
