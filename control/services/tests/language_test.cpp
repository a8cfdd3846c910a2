/*
 * Checks how texts are translated through a language file whose extension is chosen in
 * Language.INI. A test writes the files with configure, reads them in with start and looks texts
 * up; a second start plays the next run of the program. A text that is not found is logged, added
 * to the language file with a mark, and then found with that mark in the next run. The later tests
 * pass dialogs, menus, typed values and command prompts through INIFile, with small fakes for the
 * windows. Language, clock and folder check are process-wide, so the fixture resets them after
 * each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "control/services/common/string_table.h"
#include "control/services/common/wall_clock.h"
#include "platform/files/writable.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "control/services/language/translation_value.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "control/services/tests/test_files.h"

namespace shell {
namespace {

using testing::read_text;
using testing::write_text;

// Two slashes or two backslashes begin a comment, and the blanks before it go too. \n and \N
// become a line break, \s and \S two spaces. Other sequences stay as written, so C:\temp keeps its
// \t, and a single backslash at the end is kept.
TEST(TranslationValue, SyntaxRules) {
    struct Case {
        const char* value;
        const char* shown;
    } cases[] = {
        {"Fahren  \t// comment", "Fahren"},
        {"Halt \\\\ note", "Halt"},
        {"Zeile eins\\nZeile zwei", "Zeile eins\nZeile zwei"},
        {"Zeile\\Nzwei", "Zeile\nzwei"},
        {"\\sEinzug", "  Einzug"},
        {"Ende\\S", "Ende  "},
        {"C:\\temp", "C:\\temp"},
        {"a\\", "a\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_translation(c.value), c.shown) << c.value;
}

// Holds a program folder, a user's data folder and a presenter that records messages, so that
// tests can also prove that nothing was shown.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed time makes the time stamp in the error log predictable, so the whole log can be
        // compared as text.
        set_wall_clock([] { return std::time_t{1700000000}; });
        platform::profile_cache_clear();
    }
    void TearDown() override {
        // An empty function removes the test's clock and folder check. Left in place, they would
        // affect the tests that follow.
        reset_language();
        set_wall_clock({});
        platform::set_folder_writable_check({});
    }

    // The extension is both the value in Language.INI and the ending of the language file, so DEU
    // leads to MIVO.DEU. An empty extension writes Language.INI alone and ignores the language
    // text.
    void configure(const std::string& extension, const std::string& language_text) {
        write_text(program / "Language.INI", "[General]\r\nApplicationLanguage=" + extension + "\r\n");
        if (!extension.empty()) write_text(program / ("MIVO." + extension), language_text);
    }
    // Clearing the cache makes files changed since the last start count, as they would in a new
    // process. A failed ASSERT here leaves this helper only; the calling test goes on.
    void start() {
        platform::profile_cache_clear();
        ASSERT_EQ(init_language((program / "MIVO").string()), 1);
    }
    // Works on a copy and drops the return code. Tests that care about the code call
    // translate_app_string themselves.
    std::string tr(std::string text) {
        translate_app_string(text);
        return text;
    }

    testing::TempDir program;
    testing::TempDir data;
    testing::RecordingPresenter presenter;
};

TEST_F(LanguageTest, WithoutLanguageTextsStayEnglishAndNothingIsWritten) {
    // The three setups share one folder and build on each other. The case without Language.INI
    // must come first, because the later passes leave that file behind.
    enum Setup { no_language_ini, empty_language, language_file_absent };
    for (Setup setup : {no_language_ini, empty_language, language_file_absent}) {
        SCOPED_TRACE(setup);
        if (setup == empty_language) configure("", "");
        if (setup == language_file_absent)
            write_text(program / "Language.INI", "[General]\r\nApplicationLanguage=ENG\r\n");
        start();
        std::string text = "Stop";
        // Without a usable language the text counts as handled: the result is 1, not the 0 that a
        // missing entry gives.
        EXPECT_EQ(translate_app_string(text), 1);
        EXPECT_EQ(text, "Stop");
        EXPECT_FALSE(std::filesystem::exists(program / "MIVO.ERR"));
        EXPECT_FALSE(std::filesystem::exists(program / "MIVO.ENG"));
    }
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LanguageTest, FoundTextIsTranslatedWithValueSyntax) {
    configure("DEU", "[ApplicationStrings]\r\nStop=Halt  // operator stop\r\nTwo lines=Zwei\\nZeilen\r\n");
    start();
    EXPECT_EQ(tr("Stop"), "Halt");
    EXPECT_EQ(tr("Two lines"), "Zwei\nZeilen");
    EXPECT_FALSE(std::filesystem::exists(program / "MIVO.ERR"));
}

TEST_F(LanguageTest, MissingTextIsLoggedAddedAndShownMarkedNextRun) {
    configure("DEU", "[ApplicationStrings]\r\nStop=Halt\r\n");
    // A log from an earlier run must be removed at start, even before any text is looked up.
    write_text(program / "MIVO.ERR", "left by an earlier run");
    start();
    EXPECT_FALSE(std::filesystem::exists(program / "MIVO.ERR"));

    std::string text = "Feed Hold";
    // A missing text returns 0 and stays in English for this run. The mark appears only after the
    // next start.
    EXPECT_EQ(translate_app_string(text), 0);
    EXPECT_EQ(text, "Feed Hold");
    EXPECT_EQ(tr("Cycle Start"), "Cycle Start");

    // The expected stamp is built with the same local time functions, so the comparison holds in
    // any time zone. The heading stands once, followed by one line for each missing text in the
    // order of the lookups.
    const std::string when = format_mdy(local_time(1700000000)) + " " + format_hms(local_time(1700000000));
    EXPECT_EQ(read_text(program / "MIVO.ERR"),
              "\t*** See file: " + when + " " + (program / "MIVO.DEU").string() + "***\r\n\r\n" +
                  "String not found. Section: [ApplicationStrings]  Key: Feed Hold\r\n" +
                  "String not found. Section: [ApplicationStrings]  Key: Cycle Start\r\n");
    // The entry is written at once, with the English text as its value and (*) behind it, so a
    // translator can find it.
    EXPECT_EQ(platform::get_private_profile_string("ApplicationStrings", "Feed Hold", "", program / "MIVO.DEU"),
              "Feed Hold(*)");

    start();  // the next run
    EXPECT_EQ(tr("Feed Hold"), "Feed Hold(*)");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LanguageTest, ReadOnlyProgramFolderWritesToTheUsersCopy) {
    configure("DEU", "[ApplicationStrings]\r\nStop=Halt\r\n");
    // The path is captured by value because the check stays installed until TearDown. Both sides
    // are made canonical, so different spellings of the same folder compare equal.
    const std::filesystem::path program_folder = program.path();
    platform::set_folder_writable_check([program_folder](const std::filesystem::path& f) {
        return std::filesystem::weakly_canonical(f) != std::filesystem::weakly_canonical(program_folder);
    });
    start();
    // Before the data folder is known nothing can be written, and nothing is
    // reported: no message at every start.
    EXPECT_EQ(tr("Early"), "Early");
    EXPECT_TRUE(presenter.shown.empty());

    // From here on, the log and new entries go to the data folder, while Stop is still found in
    // the program's file.
    set_language_data_folder(data.folder());
    EXPECT_EQ(tr("Feed Hold"), "Feed Hold");
    EXPECT_EQ(tr("Stop"), "Halt");
    EXPECT_FALSE(std::filesystem::exists(program / "MIVO.ERR"));
    EXPECT_NE(read_text(data / "MIVO.ERR").find("Key: Feed Hold\r\n"), std::string::npos);
    // The program's file must stay exactly as configured, with no entry added.
    EXPECT_EQ(read_text(program / "MIVO.DEU"), "[ApplicationStrings]\r\nStop=Halt\r\n");

    // The data folder is given again after this start, as in the first run. All texts are now
    // found, so the old log is gone and no new one is begun.
    start();
    set_language_data_folder(data.folder());
    EXPECT_EQ(tr("Feed Hold"), "Feed Hold(*)");  // the user's copy is read on top
    EXPECT_EQ(tr("Stop"), "Halt");               // and the program's file below it
    EXPECT_FALSE(std::filesystem::exists(data / "MIVO.ERR"));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LanguageTest, UnwritableErrorLogIsReportedOnceAndAdditionsGoOn) {
    configure("DEU", "[ApplicationStrings]\r\n");
    // A folder where the error log should be: it cannot be opened as a file.
    write_text(program / "MIVO.ERR.d" / "keep", "");
    // The second argument names the error log, here a folder that was created by writing a file
    // into it.
    ASSERT_EQ(init_language((program / "MIVO").string(), (program / "MIVO.ERR.d").string()), 1);

    // The first missing text meets the log that cannot be opened: it comes back replaced, with
    // result 1 and one message. The next one stays in English, shows no further message and is
    // still added to the language file.
    std::string first = "Feed Hold";
    EXPECT_EQ(translate_app_string(first), 1);
    EXPECT_EQ(first, "String not found");
    EXPECT_EQ(tr("Cycle Start"), "Cycle Start");
    ASSERT_EQ(presenter.texts().size(), 1u);
    EXPECT_EQ(presenter.texts()[0], "Cannot open file: " + (program / "MIVO.ERR.d").string());
    EXPECT_EQ(platform::get_private_profile_string("ApplicationStrings", "Cycle Start", "", program / "MIVO.DEU"),
              "Cycle Start(*)");
}

// The check for an empty text must come before the question whether a language is set; otherwise
// this call would return 1 in silence.
TEST_F(LanguageTest, EmptyTextIsReportedEvenWithoutLanguage) {
    configure("", "");
    start();
    std::string text;
    EXPECT_EQ(translate_app_string(text), 0);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Cannot find NULL string"});
}

// A raw line break would split an ini entry in two. It is therefore written as \n in key and
// value, and turned back when read.
TEST_F(LanguageTest, TextWithLineBreakStaysOneEntry) {
    configure("DEU", "[ApplicationStrings]\r\n");
    start();
    EXPECT_EQ(tr("First line\nSecond line"), "First line\nSecond line");
    start();
    EXPECT_EQ(tr("First line\nSecond line"), "First line\nSecond line(*)");
    // The second run found the entry, so the file still holds it once.
    EXPECT_EQ(read_text(program / "MIVO.DEU"),
              "[ApplicationStrings]\r\nFirst line\\nSecond line=First line\\nSecond line(*)\r\n");
}

// Keeps the caption and the control texts by id. control_text throws for an unknown id, so the
// code under test has to ask has_control first.
class FakeWindow : public TranslatableWindow {
public:
    std::string caption() const override { return caption_; }
    void set_caption(const std::string& text) override { caption_ = text; }
    bool has_control(int id) const override { return controls.count(id) != 0; }
    std::string control_text(int id) const override { return controls.at(id); }
    void set_control_text(int id, const std::string& text) override { controls[id] = text; }

    std::string caption_;
    std::map<int, std::string> controls;
};

// A menu that owns its submenus. For a plain item submenu returns null, which is how a walk over
// the menu tells the two kinds apart.
class FakeMenu : public TranslatableMenu {
public:
    struct Item {
        std::string text;
        unsigned id = 0;
        std::unique_ptr<FakeMenu> sub;
    };
    int item_count() const override { return static_cast<int>(items.size()); }
    std::string item_text(int p) const override { return items[static_cast<size_t>(p)].text; }
    TranslatableMenu* submenu(int p) override { return items[static_cast<size_t>(p)].sub.get(); }
    unsigned item_id(int p) const override { return items[static_cast<size_t>(p)].id; }
    void set_item_text_by_position(int p, const std::string& t) override { items[static_cast<size_t>(p)].text = t; }
    // Changes the matching items of this menu without going down into submenus. Items that open a
    // submenu are passed over, so a title sharing the id keeps its text.
    void set_item_text_by_id(unsigned id, const std::string& t) override {
        for (auto& item : items)
            if (item.id == id && !item.sub) item.text = t;
    }
    std::vector<Item> items;
};

TEST_F(LanguageTest, DialogAndMenuTranslation) {
    configure("DEU",
              "[ApplicationStrings]\r\nOffsets=Versatz\r\n&Help=&Hilfe\r\n"
              "[DlgSetupOffsets]\r\n&Apply=&Anwenden\r\n"
              "[MainMenu]\r\n&Open=\\&Oeffnen\r\n&Run=&Ausfuehren\r\n");
    start();

    FakeWindow dialog;
    dialog.caption_ = "Offsets";
    // The help button is not in the ids handed over below, and its text stands in the common
    // section. It must be translated all the same, as must the caption.
    dialog.controls = {{INIFile::kHelpButtonId, "&Help"}, {1001, "&Apply"}, {1002, "&Missing"}};
    INIFile dialog_texts;
    EXPECT_EQ(dialog_texts.SetSection("DlgSetupOffsets"), 1);
    const int ids[] = {1001, 1002};
    dialog_texts.TranslateDialog(dialog, ids);
    EXPECT_EQ(dialog.caption_, "Versatz");
    EXPECT_EQ(dialog.controls[INIFile::kHelpButtonId], "&Hilfe");
    EXPECT_EQ(dialog.controls[1001], "&Anwenden");
    EXPECT_EQ(dialog.controls[1002], "&Missing");

    FakeMenu menu;
    auto file = std::make_unique<FakeMenu>();
    file->items.push_back({"&Open", 57601, nullptr});
    // An item with no text, like a separator, must be passed over without the message for empty
    // texts.
    file->items.push_back({"", 0, nullptr});
    file->items.push_back({"&Close", 57602, nullptr});
    menu.items.push_back({"&File", 0, std::move(file)});
    menu.items.push_back({"&Run", 32773, nullptr});
    INIFile menu_texts;
    menu_texts.SetSection("MainMenu");
    menu_texts.TranslateMenu(menu);
    EXPECT_EQ(menu.items[0].text, "&File");  // missing title, items still translated
    // A backslash before & is not an escape, so it stays in the result.
    EXPECT_EQ(menu.items[0].sub->items[0].text, "\\&Oeffnen");
    EXPECT_EQ(menu.items[0].sub->items[2].text, "&Close");
    EXPECT_EQ(menu.items[1].text, "&Ausfuehren");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LanguageTest, IniFileValuesAndPrompts) {
    configure("DEU",
              "[DlgTip]\r\nWidth=120px\r\nScale=1.5\r\nShow=yes\r\nOther=no\r\n"
              "[Prompts]\r\nStart the run=Lauf starten\r\nRun=Lauf\r\n");
    start();
    INIFile ini;
    // The section is written DlgTip in the file, so names must match without regard to case.
    ASSERT_EQ(ini.SetSection("dlgtip"), 1);
    int width = 0;
    double scale = 0;
    // The starting values are the opposite of the expected results, so a call that leaves its
    // output untouched is noticed.
    bool show = false, other = true, absent = true;
    // The number is read up to the first other character, so 120px gives 120.
    EXPECT_EQ(ini.GetInt("Width", 7, width), 1);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(ini.GetDouble("Scale", 0, scale), 1);
    EXPECT_DOUBLE_EQ(scale, 1.5);
    EXPECT_EQ(ini.GetBool("Show", false, show), 1);
    EXPECT_TRUE(show);
    EXPECT_EQ(ini.GetBool("Other", true, other), 1);
    EXPECT_FALSE(other);
    // An absent key returns 0 but still fills the output with the default.
    EXPECT_EQ(ini.GetBool("Absent", false, absent), 0);
    EXPECT_FALSE(absent);

    INIFile missing;
    EXPECT_EQ(missing.SetSection("NoSuchDialog"), 0);
    // With an unknown section the default 7 must replace the 120 left in width by the earlier
    // call.
    EXPECT_EQ(missing.GetInt("Width", 7, width), 0);
    EXPECT_EQ(width, 7);

    // A resource string holds the prompt and the tip with a line break between them. The last
    // argument of TranslateCommandPrompt picks the part, 0 or 1, and that part is looked up alone.
    add_res_strings({{40001, "Start the run\nRun"}, {2053, "Ready\nReady tip"}});
    INIFile prompts;
    prompts.SetSection("Prompts");
    std::string out;
    EXPECT_EQ(prompts.TranslateCommandPrompt(40001, out, 0), 1);
    EXPECT_EQ(out, "Lauf starten");
    EXPECT_EQ(prompts.TranslateCommandPrompt(40001, out, 1), 1);
    EXPECT_EQ(out, "Lauf");
    // An id may yield an empty text and still count as done. 57345 takes the prompt of string 2053
    // and returns 0, because Prompts has no entry for Ready.
    EXPECT_EQ(prompts.TranslateCommandPrompt(61185, out, 0), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(prompts.TranslateCommandPrompt(57345, out, 0), 0);
    EXPECT_EQ(out, "Ready");
    add_res_strings({{40002, "\nTip only"}});  // no prompt: nothing is looked up
    EXPECT_EQ(prompts.TranslateCommandPrompt(40002, out, 0), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{});

    // Both occurrences are replaced, while the text around them stays as it is.
    std::string target = "Run now, Run!";
    EXPECT_EQ(prompts.TranslateSubstring(target, "Run"), 1);
    EXPECT_EQ(target, "Lauf now, Lauf!");
}

}  // namespace
}  // namespace shell
