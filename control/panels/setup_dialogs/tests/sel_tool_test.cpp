// Tool selection over a small library: defined tools only, "(T%02d) desc",
// the picture scaled by width or by length, Select without a changer makes
// the tool current, with an automatic changer it sends the operator to the
// station configuration, Insert runs "M06 T<n>".
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/setup_dialogs/dlg_sel_tool.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"
#include "control/services/language/language_file.h"
#include "control/tooling/tool_library.h"
#include "platform/profile/profile.h"

namespace {

using namespace setup_testing;

// Drives the tool selection over a library holding tools 1 and 7, from the dialog itself down to
// the functions behind it. The fixture hands the library to a SelectToolHost, whose reset callback
// counts its calls, and every test shares that host, the controller context and the recorded MDI
// lines. The list test opens the dialog through select_tool_command, while the button test calls
// use_selected_tool directly, so each outcome can be checked without a window. Picture scale and
// translated description are checked as plain functions on tools built here. The fixture must
// start the mill before a test touches ctx.
CTool make_tool(int type, const char* desc, double diameter, double height, double outer = 0) {
    CTool tool;
    tool.Set(type, "HSS", desc, diameter, 0, height, 0, 2, 0, outer);
    return tool;
}

class SelToolTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        StartMill();
        library = std::make_shared<CToolLibrary>();
        library->Load(userFolder.folder() + "Tools.INI");  // none yet: an empty library
        library->SetTool(1, make_tool(TOOL_END_MILL, "Quarter end mill", 0.25, 1));
        library->SetTool(7, make_tool(TOOL_DRILL, "Centre drill", 0.125, 2));
        host.library = library;
        // Counts the table resets instead of doing any, so SelectAndInsert can tell which button
        // presses ask for one.
        host.resetToolTable = [this] { ++resets; };
    }
    std::shared_ptr<CToolLibrary> library;
    SelectToolHost host;
    int resets = 0;
};

TEST_F(SelToolTest, ListsTheDefinedToolsWithTheCurrentOneChosen) {
    // Tool 7 rather than tool 1, so the checks on the chosen entry fail if the dialog ignores the
    // context's current tool.
    ctx->currentTool = 7;
    // Registered before the command runs, because the command returns only once the dialog has
    // closed; the callback must therefore end by closing it.
    when_shown<CDlgSelTool>([&](CDlgSelTool& dialog) {
        auto* list = ui::find_control_as<QComboBox>(&dialog, CDlgSelTool::kToolList);
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        // Tool 0 is counted only when the library defines it without being told to, so the list
        // holds two or three entries.
        EXPECT_EQ(items.size(), 2 + (library->IsToolDefined(0) ? 1 : 0));
        EXPECT_TRUE(items.contains("(T07) Centre drill"));
        EXPECT_TRUE(items.contains("(T01) Quarter end mill"));
        EXPECT_EQ(list->currentText(), "(T07) Centre drill");
        EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, CDlgSelTool::kCurrent)->text(), "(T07) Centre drill");
        EXPECT_FALSE(ui::find_control_as<QLabel>(&dialog, CDlgSelTool::kDescription)->text().isEmpty());
        dialog.reject();
    });
    EXPECT_EQ(select_tool_command(nullptr, ctx, host), QDialog::Rejected);
}

TEST_F(SelToolTest, PictureScaleByWidthOrByLength) {
    const CTool longTool = make_tool(TOOL_END_MILL, "long", 0.1, 6);
    const CTool faceMill = make_tool(TOOL_END_MILL, "face", 4, 0.5);
    const CTool tapered = make_tool(TOOL_TAPERED_END_MILL, "taper", 0.1, 0.5, 2);
    // The expected scale is the smaller of width over diameter and length over height plus 1. Here
    // 100 / 0.1 = 1000 loses to 140 / (6 + 1) = 20, and for the face mill 140 / 1.5 = 93.3 loses
    // to 100 / 4 = 25.
    EXPECT_DOUBLE_EQ(tool_picture_scale(longTool, 1, 100, 140), 140 / 7.0);
    EXPECT_DOUBLE_EQ(tool_picture_scale(faceMill, 1, 100, 140), 100 / 4.0);
    EXPECT_DOUBLE_EQ(tool_picture_scale(tapered, 1, 100, 140), 100 / 2.0);  // by its outer diameter
}

// A phrase holding a shorter translated word keeps its own translation.
TEST_F(SelToolTest, DescriptionTranslatesPhrasesBeforeTheWordsInThem) {
    panels_testing::TempFolder program;
    // The language code is also the extension of the phrase file written next, so the two must
    // stay the same.
    program.write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
    program.write("MIVO.DEU",
                  "[Tools]\r\nDiameter=Durchmesser\r\nOuter Diameter=Aussendurchmesser\r\n"
                  "Radius=Halbmesser\r\nCorner Radius=Eckenradius\r\n");
    // Drops cached profile contents so that the language is read from the files just written.
    platform::profile_cache_clear();
    ASSERT_EQ(shell::init_language(program.folder() + "MIVO"), 1);
    const struct {
        CTool tool;
        const char* phrase;
    } cases[] = {
        {make_tool(TOOL_TAPERED_END_MILL, "taper", 0.1, 0.5, 2), "Aussendurchmesser: 2"},
        {make_tool(TOOL_BULL_MILL, "bull", 0.5, 1), "Eckenradius: "},
    };
    for (const auto& c : cases) {
        const std::string text = translated_tool_description(c.tool, false);
        EXPECT_NE(text.find(c.phrase), std::string::npos) << text;
        // The search is case-sensitive, so the small d in "Aussendurchmesser: " does not satisfy
        // it; the plain diameter must be translated as well.
        EXPECT_NE(text.find("Durchmesser: "), std::string::npos) << text;
        // Replacing the short word first would leave "Outer Durchmesser", which the phrase check
        // catches; these two checks catch English words left over.
        EXPECT_EQ(text.find("Diameter"), std::string::npos) << text;
        EXPECT_EQ(text.find("Radius"), std::string::npos) << text;
    }
    // The loaded language is not part of the fixture, so it is put back before other tests run.
    shell::reset_language();
}

TEST_F(SelToolTest, SelectAndInsert) {
    struct Case {
        const char* name;
        bool automatic;
        int current, chosen, button;
        int currentAfter;
        size_t messages;
        std::vector<std::string> lines;
    } cases[] = {
        {"select without a changer", false, 1, 7, CDlgSelTool::kSelect, 7, 0, {}},
        {"automatic changer, another tool", true, 1, 7, CDlgSelTool::kSelect, 1, 1, {}},
        {"automatic changer, the same tool", true, 7, 7, CDlgSelTool::kSelect, 7, 0, {}},
        {"insert", false, 1, 7, CDlgSelTool::kInsert, 1, 0, {"M06 T7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->currentTool = c.current;
        // The changer is created once and then only switched on or off, so the insert row also
        // covers a changer that is present but inactive.
        if (c.automatic) {
            if (!ctx->toolChanger) ctx->toolChanger = new CATC();
            ctx->toolChanger->active = true;
        } else if (ctx->toolChanger) {
            ctx->toolChanger->active = false;
        }
        presenter.shown.clear();
        // Only the second row raises a message. It is answered No, and tool 1 stays current.
        presenter.answers = {shell::IDNO};
        lines.clear();
        resets = 0;
        use_selected_tool(ctx, c.button, c.chosen, host);
        EXPECT_EQ(ctx->currentTool.load(), c.currentAfter);
        EXPECT_EQ(presenter.shown.size(), c.messages);
        EXPECT_EQ(lines, c.lines);
        // The table is reset only when Select itself makes the tool current: once in the first
        // row, and not for Insert or with an active automatic changer.
        EXPECT_EQ(resets, !c.automatic && c.button == CDlgSelTool::kSelect ? 1 : 0);
    }
    if (ctx->toolChanger) ctx->toolChanger->active = false;
}

}  // namespace
