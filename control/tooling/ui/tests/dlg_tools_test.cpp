// The tool library dialog and the materials dialog: limits and checks of
// the entered values, the reference tool's rules, Copy and Paste, OK and
// Cancel through the command, and unique material names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/ui/dlg_matl_type.h"
#include "control/tooling/ui/dlg_tools.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tests/tool_dialog_test_support.h"
#include "platform/files/tests/test_folder.h"
#include "ui/messages/message_ids.h"

namespace {

using namespace tool_dialog_test;

// Drives the tool library and materials dialogs without an operator: values go into controls by
// id, commands go in as messages or method calls, and results are read back from the library. The
// fixture shows the dialog non-modally with a context of its own and a recorder of messages,
// installed before the dialog can ask anything. Edits reach the dialog's library copy through
// Apply, moving to another tool, or accept. Tests of the application's command run the dialog
// modally, so a zero timer set beforehand does the operator's part inside its event loop.
struct ToolsDialog {
    ControlContext ctx;
    Answers answers;
    CATC changer;
    // Declared last so that it is destroyed first, while the context it was given and the message
    // recorder still exist.
    CDlgTools dialog;

    // `stations` 0: a machine without tool changer.
    explicit ToolsDialog(const CToolLibrary& library = sample_library(), int stations = 0)
        : dialog(library, nullptr, &ctx) {
        if (stations > 0) {
            changer.stationCount = stations;
            ctx.toolChanger = &changer;
        }
        dialog.show();
    }
    // Clears the pointer before the members go, because the changer is destroyed before the
    // context that would still point to it.
    ~ToolsDialog() { ctx.toolChanger = nullptr; }
    void Select(int row) { dialog.List()->setCurrentRow(row); }
    void Apply() { dialog.OnCommand(ui::make_wparam(CDlgTools::kApply, ui::BN_CLICKED), 0); }
    void SetType(int type) { ui::find_control_as<QComboBox>(&dialog, CDlgTools::kType)->setCurrentIndex(type); }
    bool Enabled(int id) { return ui::find_control(&dialog, id)->isEnabled(); }
    CTool Tool(int index) { return dialog.Library().GetTool(index); }
};

TEST(DlgTools, EntriesAreClampedToTheirLimits) {
    struct Case {
        int tool;
        int field;
        const char* text;
        double CTool::*member;
        double expected;
    };
    // Values beyond a limit are set to the limit and accepted: height 9 becomes 8, diameter 3
    // becomes 2.5. A diameter of 0 becomes 0.00001, so the stored diameter stays above zero. The
    // entry 2*1.5 is worked out to 3, so a field takes arithmetic as well as plain numbers.
    const Case cases[] = {
        {1, CDlgTools::kHeight, "9", &CTool::Height, 8},
        {1, CDlgTools::kHeight, "-9", &CTool::Height, -8},
        {1, CDlgTools::kHeight, "2*1.5", &CTool::Height, 3},
        {1, CDlgTools::kDiameter, "3", &CTool::Diam, 2.5},
        {1, CDlgTools::kDiameter, "0", &CTool::Diam, 0.00001},
        {1, CDlgTools::kDiamOffset, "3", &CTool::DiamOffset, 2},
        {1, CDlgTools::kDiamOffset, "-3", &CTool::DiamOffset, -2},
        {3, CDlgTools::kTaper, "80", &CTool::Extra1, 75},
        {3, CDlgTools::kOuter, "4", &CTool::Extra2, 2.5},
    };
    CToolLibrary library = sample_library();
    // Taper and outer diameter belong to a tapered tool, so slot 3 becomes one. Its diameter of
    // 0.25 is below the clamped outer diameter of 2.5, which keeps the check between the two
    // diameters from refusing the entry.
    library.SetTool(3, make_tool(TOOL_TAPERED_END_MILL, 0.25, 1.0, "HSS", 10, 0.5));
    for (const Case& c : cases) {
        ToolsDialog t(library);
        t.Select(c.tool);
        type_into(&t.dialog, c.field, c.text);
        t.Apply();
        EXPECT_NEAR(t.Tool(c.tool).*c.member, c.expected, 1e-9) << c.field << " " << c.text;
    }
}

TEST(DlgTools, StationIsLimitedToTheChangersStations) {
    ToolsDialog t;
    t.Select(1);
    auto* station = ui::find_control_as<QSpinBox>(&t.dialog, CDlgTools::kStation);
    EXPECT_EQ(station->minimum(), 1);
    EXPECT_EQ(station->maximum(), 1);  // no changer: one station
}

// The field only offers the changer's stations; a tool merely looked at keeps
// the station the library gives it, and only the operator's entry changes it.
TEST(DlgTools, StationIsKeptUnlessTheOperatorChangesIt) {
    struct Case {
        int stations;  // of the changer, 0: none
        int stored;
        int entered;  // 0: the field is left alone
        int expected;
    };
    // In {4, 6, 0, 6} the stored station 6 lies beyond the changer's 4 and the field cannot show
    // it, yet it must survive; in {4, 6, 2, 2} the entered 2 replaces it.
    const Case cases[] = {
        {0, 3, 0, 3}, {4, 6, 0, 6}, {4, 2, 0, 2}, {4, 2, 3, 3}, {4, 6, 2, 2},
    };
    for (const Case& c : cases) {
        CToolLibrary library = sample_library();
        CTool tool = library.GetTool(2);
        tool.Station = c.stored;
        library.SetTool(2, tool);
        ToolsDialog t(library, c.stations);
        t.Select(2);
        if (c.entered) ui::find_control_as<QSpinBox>(&t.dialog, CDlgTools::kStation)->setValue(c.entered);
        // Leaving tool 2 stores it once, and accept after returning stores it again, so neither
        // path may write the field's limited value over an untouched station.
        t.Select(1);
        t.Select(2);
        t.dialog.accept();
        EXPECT_EQ(t.Tool(2).Station, c.expected) << c.stations << " " << c.stored << " " << c.entered;
    }
    // A tool being defined takes the station its field shows, not the
    // previous tool's.
    CToolLibrary library = sample_library();
    CTool tool = library.GetTool(2);
    tool.Station = 3;
    library.SetTool(2, tool);
    ToolsDialog t(library);
    // Tool 2 is visited first so that its station 3 would turn up in slot 5 if it were carried
    // over.
    t.Select(2);
    t.Select(5);
    t.SetType(TOOL_DRILL);
    t.Apply();
    EXPECT_EQ(t.Tool(5).Station, 1);
    EXPECT_EQ(t.Tool(2).Station, 3);
}

// The reference tool sits in no station: its field shows 0, and neither
// Apply, moving on nor OK through the command puts it into station 1.
TEST(DlgTools, TheReferenceToolKeepsStationZero) {
    ToolsDialog t;
    ASSERT_EQ(t.dialog.Selected(), 0);
    auto* station = ui::find_control_as<QSpinBox>(&t.dialog, CDlgTools::kStation);
    // An ordinary tool's minimum is 1, so the field's range has to widen for tool 0, or the spin
    // box would raise the value to 1.
    EXPECT_EQ(station->value(), 0);
    t.Apply();
    EXPECT_EQ(t.Tool(0).Station, 0);
    t.Select(1);
    EXPECT_EQ(station->value(), 1);
    t.Select(0);
    EXPECT_EQ(station->value(), 0);
    t.dialog.accept();
    EXPECT_EQ(t.Tool(0).Station, 0);
    EXPECT_EQ(t.Tool(1).Station, 1);
}

TEST(DlgTools, TypesReadAsMachinistsNameThem) {
    ToolsDialog t;
    auto* type = ui::find_control_as<QComboBox>(&t.dialog, CDlgTools::kType);
    QStringList names;
    for (int i = 0; i < type->count(); ++i) names << type->itemText(i);
    // Compares the whole list in order, because the index chosen in it is used as the type number;
    // an entry inserted in the middle would shift the types after it.
    EXPECT_EQ(names,
              (QStringList{"Undefined", "End Mill", "Ball Nose Mill", "Bull Nose Mill", "Drill", "Tapered End Mill"}));
}

TEST(DlgTools, BullAndTaperedToolsAreChecked) {
    struct Case {
        int type;
        const char* diameter;
        const char* second;  // corner radius or outer diameter
        bool accepted;
        const char* message;
    };
    // Half of 0.5 is 0.25, so a corner radius of 0.25 is refused and 0.249 passes. An outer
    // diameter of 0.4 with a diameter of 0.5 is refused, while an equal one passes.
    const Case cases[] = {
        {TOOL_BULL_MILL, "0.5", "0.25", false, "Corner Radius must be less than 1/2 of the diameter."},
        {TOOL_BULL_MILL, "0.5", "0.249", true, ""},
        {TOOL_TAPERED_END_MILL, "0.5", "0.4", false, "Taper Diameter must be larger than the diameter."},
        {TOOL_TAPERED_END_MILL, "0.5", "0.5", true, ""},
    };
    for (const Case& c : cases) {
        ToolsDialog t;
        t.Select(1);
        t.SetType(c.type);
        type_into(&t.dialog, CDlgTools::kDiameter, c.diameter);
        type_into(&t.dialog, c.type == TOOL_BULL_MILL ? CDlgTools::kCorner : CDlgTools::kOuter, c.second);
        type_into(&t.dialog, CDlgTools::kTaper, "30");
        // Moving on triggers the check. A refusal has to hold both the dialog's selected tool and
        // the list's highlighted row at 1, or the fields would show one tool and the list another.
        t.Select(2);
        EXPECT_EQ(t.dialog.Selected(), c.accepted ? 2 : 1) << c.second;
        EXPECT_EQ(t.dialog.List()->currentRow(), c.accepted ? 2 : 1);
        if (!c.accepted) {
            EXPECT_TRUE(t.answers.Saw(std::string("Parameter Error: ") + c.message)) << c.second;
            EXPECT_EQ(t.Tool(1).Type, TOOL_END_MILL);  // nothing stored
            continue;
        }
        EXPECT_EQ(t.Tool(1).Type, c.type);
        // Equal diameters leave no taper, whatever angle was entered.
        const double extra1 = c.type == TOOL_TAPERED_END_MILL ? 0.0 : 0.249;
        // Extra1 depends on the type: the corner radius for a bull nose mill, the taper angle for
        // a tapered one. The 30 typed above must therefore not end up in place of the bull nose
        // mill's 0.249.
        EXPECT_NEAR(t.Tool(1).Extra1, extra1, 1e-9);
    }
}

TEST(DlgTools, TheReferenceToolStaysDefinedAndKeepsItsPlace) {
    ToolsDialog t;
    t.Select(0);
    const int stored = t.Tool(0).Type;
    // Choosing Undefined is how a tool is removed. Tool 0 must not go that way, since it takes the
    // place of a removed current tool, so the list jumps back to the stored type.
    t.SetType(TOOL_UNDEFINED);
    EXPECT_EQ(ui::find_control_as<QComboBox>(&t.dialog, CDlgTools::kType)->currentIndex(), stored);
    for (int id : {CDlgTools::kDescription, CDlgTools::kHeight, CDlgTools::kDiamOffset, CDlgTools::kStation,
                   CDlgTools::kCurrentZ, CDlgTools::kCopy, CDlgTools::kPaste})
        EXPECT_FALSE(t.Enabled(id)) << id;
    for (int id : {CDlgTools::kType, CDlgTools::kDiameter, CDlgTools::kTeeth, CDlgTools::kMaterial})
        EXPECT_TRUE(t.Enabled(id)) << id;
    // Its type and diameter may change.
    t.SetType(TOOL_BALL_MILL);
    type_into(&t.dialog, CDlgTools::kDiameter, "0.375");
    t.Apply();
    EXPECT_EQ(t.Tool(0).Type, TOOL_BALL_MILL);
    EXPECT_NEAR(t.Tool(0).Diam, 0.375, 1e-9);
}

TEST(DlgTools, UndefinedMaterialKeepsTheToolsMaterial) {
    ToolsDialog t;
    t.Select(2);
    ui::find_control_as<QComboBox>(&t.dialog, CDlgTools::kMaterial)->setCurrentIndex(0);  // "(Undefined)"
    t.Apply();
    EXPECT_EQ(t.Tool(2).Matl, "HSS");
    // A new tool without a material takes the first one of the list.
    t.Select(5);
    t.SetType(TOOL_DRILL);
    ui::find_control_as<QComboBox>(&t.dialog, CDlgTools::kMaterial)->setCurrentIndex(0);
    t.Apply();
    // Carbide comes first although the sample library adds HSS before it, so the list's order is
    // not the order of adding.
    EXPECT_EQ(t.Tool(5).Matl, "Carbide");
}

TEST(DlgTools, CopyOnOneToolPastesOntoAnother) {
    ToolsDialog t;
    t.Select(1);
    // The text is not applied before the copy, so CopyTool has to include what is still waiting in
    // the fields.
    type_into(&t.dialog, CDlgTools::kDescription, "roughing");
    t.dialog.CopyTool();
    EXPECT_TRUE(t.Enabled(CDlgTools::kPaste));
    t.Select(4);
    t.dialog.PasteTool();
    // Moving to another slot stores the pasted tool if it was still waiting in the fields, so slot
    // 4 can be read from the library.
    t.Select(6);
    const CTool pasted = t.Tool(4);
    EXPECT_EQ(pasted.Type, TOOL_END_MILL);
    EXPECT_EQ(pasted.Desc, "roughing");
    EXPECT_NEAR(pasted.Diam, 0.5, 1e-9);
    EXPECT_NEAR(pasted.Height, 1.0, 1e-9);
    t.Select(0);
    EXPECT_FALSE(t.Enabled(CDlgTools::kPaste));  // never onto the reference tool
}

TEST(DlgTools, TaperedToolsShowTheOuterDiameterFirst) {
    ToolsDialog t;
    t.Select(1);
    EXPECT_FALSE(t.dialog.Swapped());
    t.SetType(TOOL_TAPERED_END_MILL);
    EXPECT_TRUE(t.dialog.Swapped());
    // Qt moves widgets on a later layout event; activating the layout now makes the positions
    // compared below current.
    t.dialog.layout()->activate();
    EXPECT_TRUE(ui::find_control(&t.dialog, CDlgTools::kOuter)->isVisible());
    // The added 1 turns less-than into at most: the outer diameter may share the diameter's height
    // but not stand below it.
    EXPECT_LT(ui::find_control(&t.dialog, CDlgTools::kOuter)->y(),
              ui::find_control(&t.dialog, CDlgTools::kDiameter)->y() + 1);
    t.SetType(TOOL_END_MILL);
    EXPECT_FALSE(t.dialog.Swapped());
    EXPECT_FALSE(ui::find_control(&t.dialog, CDlgTools::kOuter)->isVisible());
}

TEST(DlgTools, MissingMaterialsAreOfferedOnOpening) {
    CToolLibrary library = sample_library();
    library.SetTool(3, make_tool(TOOL_DRILL, 0.25, 1.0, "Cobalt"));
    library.SetTool(4, make_tool(TOOL_DRILL, 0.3, 1.0, "cobalt"));
    ControlContext ctx;
    Answers answers;
    // Queued before the dialog is built, because the question comes while it opens; ToolsDialog
    // opens its dialog in its constructor and would leave no time for this.
    answers.queued = {shell::IDYES};
    CDlgTools dialog(library, nullptr, &ctx);
    dialog.show();
    EXPECT_TRUE(answers.Saw("Some tools have material types that do not exist."));
    EXPECT_EQ(dialog.Library().MaterialCount(), 3);  // one Cobalt for both spellings
    EXPECT_TRUE(dialog.Library().FindMaterial("Cobalt").has_value());
}

// Renaming the shown tool's material in "Edit Tool Materials..." leaves the
// tool with its old name, "(Undefined)" shown, and the offer to recreate it;
// never another material.
TEST(DlgTools, RenamingTheShownMaterialKeepsTheToolsMaterial) {
    for (const int answer : {shell::IDNO, shell::IDYES}) {
        ToolsDialog t;
        t.Select(1);
        ASSERT_EQ(t.Tool(1).Matl, "HSS");
        t.answers.queued = {answer};
        // The command below blocks in the materials dialog's event loop, so the timer is set first
        // and fires once that loop runs.
        QTimer::singleShot(0, [] {
            auto* m = qobject_cast<CDlgMatlType*>(QApplication::activeModalWidget());
            ASSERT_NE(m, nullptr);
            ui::find_control_as<QListWidget>(m, CDlgMatlType::kList)->setCurrentRow(1);  // HSS
            type_into(m, CDlgMatlType::kName, "Steel");
            m->accept();
        });
        t.dialog.OnCommand(ui::make_wparam(CDlgTools::kEditMaterials, ui::BN_CLICKED), 0);
        EXPECT_TRUE(t.answers.Saw("Some tools have material types that do not exist.")) << answer;
        // Even with HSS recreated the list stays on the undefined entry, so the Apply that follows
        // goes through the rule that keeps the old name.
        EXPECT_EQ(ui::find_control_as<QComboBox>(&t.dialog, CDlgTools::kMaterial)->currentIndex(), 0) << answer;
        t.Apply();
        EXPECT_EQ(t.Tool(1).Matl, "HSS") << answer;
        EXPECT_EQ(t.dialog.Library().FindMaterial("HSS").has_value(), answer == shell::IDYES);
        EXPECT_TRUE(t.dialog.Library().FindMaterial("Steel").has_value());
    }
}

// The command on the application's library: OK saves the copy, Cancel
// leaves library and file alone.
TEST(ToolLibraryCommand, OkSavesTheCopyAndCancelKeepsTheLibrary) {
    const platform::test::TempFolder temp;  // a folder of its own: ctest runs tests side by side
    const std::filesystem::path folder = temp.path();
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Tools.INI").string();
    std::filesystem::remove(path);
    // Cancel goes first: its check that no file exists would fail on the one that OK writes.
    for (bool ok : {false, true}) {
        auto library = std::make_shared<CToolLibrary>(sample_library());
        set_app_tool_library(library, path);
        install_tool_library_access(kernel_services(), library);
        ControlContext ctx;
        ctx.currentTool = 2;
        Answers answers;
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<CDlgTools*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Selected(), 2);  // opens on the current tool
            ui::find_control_as<QComboBox>(dialog, CDlgTools::kType)->setCurrentIndex(TOOL_UNDEFINED);
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(run_tool_library_dialog(nullptr, &ctx), ok ? 1 : 0);
        EXPECT_EQ(library->IsToolDefined(2), !ok);
        EXPECT_EQ(std::filesystem::exists(path), ok);
        if (!ok) continue;
        // The current tool was removed: tool 0 takes its place, and the operator hears of it.
        EXPECT_EQ(ctx.currentTool.load(), 0);
        EXPECT_TRUE(answers.Saw("Tool 0 is now the current tool."));
        CToolLibrary saved;
        saved.Load(path);
        EXPECT_FALSE(saved.IsToolDefined(2));
        EXPECT_TRUE(saved.IsToolDefined(1));
    }
    std::filesystem::remove_all(folder);
    // The services outlive the test; without the reset a later one would still reach this library.
    reset_kernel_services();
}

// The reference tool selected and OK: the file keeps it out of the stations.
TEST(ToolLibraryCommand, OkOnTheReferenceToolWritesStationZero) {
    const platform::test::TempFolder temp;
    const std::string path = (temp.path() / "Tools.INI").string();
    auto library = std::make_shared<CToolLibrary>(sample_library());
    set_app_tool_library(library, path);
    install_tool_library_access(kernel_services(), library);
    ControlContext ctx;
    Answers answers;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDlgTools*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Selected(), 0);
        dialog->accept();
    });
    EXPECT_EQ(run_tool_library_dialog(nullptr, &ctx), 1);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t section = text.find("[Tool00]");
    ASSERT_NE(section, std::string::npos);
    // Both searches start at the section, so equal positions mean that its first Station entry
    // begins with 0. A Station=1 there would push the first search on to a later section or to
    // npos.
    EXPECT_EQ(text.find("Station=0", section), text.find("Station=", section)) << text.substr(section, 200);
    reset_kernel_services();
}

// The dialog edits copies of the library's materials and writes them back on accept, so the
// library can be compared with the dialog's entries until then. The dialog is created in the
// constructor body, once the library is filled, and is destroyed before it.
struct MaterialsDialog {
    ControlContext ctx;
    Answers answers;
    CToolLibrary library = sample_library();
    std::unique_ptr<CDlgMatlType> dialog;

    MaterialsDialog() {
        dialog = std::make_unique<CDlgMatlType>(library, nullptr, &ctx);
        dialog->show();
    }
    QListWidget* List() { return ui::find_control_as<QListWidget>(dialog.get(), CDlgMatlType::kList); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const ToolMaterial& m : dialog->Entries()) names.push_back(m.Name);
        return names;
    }
};

TEST(DlgMatlType, AddMakesTheNameUniqueByItsNumber) {
    MaterialsDialog m;
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"Carbide", "HSS"}));
    m.dialog->Add();  // a copy of the shown Carbide
    m.List()->setCurrentRow(0);
    m.dialog->Add();
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"Carbide", "Carbide1", "Carbide2", "HSS"}));
    // HSS 3 is not taken, yet the result is HSS 4: counting goes on from the number at the end.
    // Carbide has no number, so the taken 1 and 2 are passed over and 3 is the first free one.
    EXPECT_EQ(m.dialog->MakeUniqueName("HSS 3"), "HSS 4");
    EXPECT_EQ(m.dialog->MakeUniqueName("Carbide"), "Carbide3");
}

TEST(DlgMatlType, NamesAreUniqueByExactCase) {
    MaterialsDialog m;
    m.List()->setCurrentRow(1);  // HSS
    type_into(m.dialog.get(), CDlgMatlType::kName, "Carbide ");
    m.List()->setCurrentRow(0);
    EXPECT_TRUE(m.answers.Saw("Error: The Tool Material Name 'Carbide' already exists.\nEach name must be unique."));
    EXPECT_EQ(m.dialog->Shown(), 1);
    EXPECT_EQ(m.List()->currentRow(), 1);
    type_into(m.dialog.get(), CDlgMatlType::kName, "carbide");
    type_into(m.dialog.get(), CDlgMatlType::kMultiplier, "1.5");
    m.dialog->accept();
    EXPECT_EQ(m.dialog->result(), QDialog::Accepted);
    ASSERT_EQ(m.library.MaterialCount(), 2);
    EXPECT_EQ(m.library.GetMaterial(0)->Name, "Carbide");
    EXPECT_EQ(m.library.GetMaterial(1)->Name, "carbide");
    EXPECT_NEAR(m.library.GetMaterial(1)->Factor, 1.5, 1e-9);
}

TEST(DlgMatlType, MultiplierOutsideItsRangeIsRefused) {
    // One value lies below the range and one above it; neither is clamped as in the tool dialog,
    // but refused with a message.
    for (const char* text : {"0.001", "101"}) {
        MaterialsDialog m;
        type_into(m.dialog.get(), CDlgMatlType::kMultiplier, text);
        m.dialog->accept();
        EXPECT_NE(m.dialog->result(), QDialog::Accepted) << text;
        EXPECT_TRUE(m.answers.Saw("0.01")) << text;
        // Until accept the library keeps its own order, so index 1 is Carbide with its factor of
        // 2.
        EXPECT_NEAR(m.library.GetMaterial(1)->Factor, 2.0, 1e-9);  // the library is untouched
    }
}

TEST(DlgMatlType, AddStopsAtFiftyAndDeleteAtOne) {
    MaterialsDialog m;
    for (int i = 0; i < 48; ++i) m.dialog->Add();
    EXPECT_EQ(m.Names().size(), 50u);
    EXPECT_FALSE(ui::find_control(m.dialog.get(), CDlgMatlType::kAdd)->isEnabled());
    // Calls the method past the disabled button, so Add has to hold the limit itself.
    m.dialog->Add();
    EXPECT_EQ(m.Names().size(), 50u);
    // 49 confirmed deletions take 50 materials down to 1; the remaining 11 calls must leave the
    // last one in place.
    m.answers.queued.assign(49, shell::IDYES);
    for (int i = 0; i < 60; ++i) m.dialog->Delete();
    EXPECT_EQ(m.Names().size(), 1u);
    EXPECT_FALSE(ui::find_control(m.dialog.get(), CDlgMatlType::kDelete)->isEnabled());
    EXPECT_TRUE(ui::find_control(m.dialog.get(), CDlgMatlType::kAdd)->isEnabled());
}

TEST(DlgMatlType, CancelDropsTheCopies) {
    MaterialsDialog m;
    m.dialog->Add();
    m.answers.queued = {shell::IDYES};
    m.dialog->reject();
    EXPECT_EQ(m.library.MaterialCount(), 2);
}

}  // namespace
