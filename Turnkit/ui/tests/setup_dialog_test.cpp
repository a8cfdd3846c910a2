// The "Setup Tool Library" dialog on a working copy of a real library.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <filesystem>

#include "Turnkit/ui/server_exports.h"
#include "Turnkit/ui/btn_tool_preview.h"
#include "Turnkit/ui/dlg_tmatl_type.h"
#include "Turnkit/ui/dlg_turnkit.h"
#include "Turnkit/ui/list_tools.h"
#include "Turnkit/ui/tests/turnkit_dialog_fixture.h"
#include "Turnkit/ui/tool_field_rules.h"
#include "control/panels/run_dialogs/tests/modal_driver.h"

namespace turnkit_ui::testing {
namespace {

using D = CDlgTurnkit;

// Drives the set-up dialog through its controls and then reads the tools back through the server's
// interfaces. Most tests fill in the request, open the dialog without blocking, select a row, type
// or choose, and confirm with Apply or OK; the result is then looked up in request.working. The
// request has to be complete before Open, which builds the dialog from it. The last two tests go
// through the library's Setup instead, where the dialog runs modally and a callback registered
// beforehand operates it. There the library itself is checked, since OK carries the working copy
// into it and Cancel does not.
class SetupDialogTest : public TurnkitDialogTest {
protected:
    // Uses show() rather than exec(), so control returns to the test while the dialog is open.
    std::unique_ptr<CDlgTurnkit> Open() {
        auto dialog = std::make_unique<CDlgTurnkit>(request);
        dialog->show();
        return dialog;
    }
    static bool Enabled(QWidget& dialog, int id) { return control(dialog, id)->isEnabled(); }
    // Asks isHidden() and not isVisible(): it tells whether the control itself was hidden,
    // whatever the state of the windows around it.
    static bool Shown(QWidget& dialog, int id) { return !control(dialog, id)->isHidden(); }
    // Takes a row, which equals the tool number as long as no foreign tool is listed. The dialog
    // may refuse the change and go back to the old row.
    static void Select(CDlgTurnkit& dialog, int row) { dialog.ToolList().setCurrentRow(row); }
    // The position in the type list is the type's number, so the index can be compared with the
    // kType constants.
    static int Type(QWidget& dialog) { return ui::find_control_as<QComboBox>(&dialog, D::kToolType)->currentIndex(); }
    static std::string ShownMaterial(QWidget& dialog) {
        return ui::std_text(ui::find_control_as<QComboBox>(&dialog, D::kMaterial)->currentText());
    }
};

TEST_F(SetupDialogTest, ListsEveryToolAndAsksTheClientToTranslate) {
    request.initial_tool = 2;
    auto dialog = Open();
    CListTools& list = dialog->ToolList();
    std::int16_t size = 0;
    library->get_LibrarySize(&size);
    // The list has one row per tool of the library, the undefined ones included.
    ASSERT_EQ(list.EntryCount(), size);
    EXPECT_EQ(list.item(3)->text(), "03");
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), CListTools::kItemHeight);
    EXPECT_EQ(CListTools::Caption(4), "Tool 04");
    EXPECT_GT(list.Scale(), 1.0);  // fitted to the largest outline, in pixels per inch
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(dialog->windowTitle(), "Setup Tool Library");
    EXPECT_EQ(text_of(*dialog, D::kDescription), "Finishing");
    // The button for the current position stays hidden because this request leaves use_position
    // alone.
    EXPECT_FALSE(Shown(*dialog, D::kUsePosition));

    ASSERT_EQ(client.received.size(), 1u);
    // 0x004A is WM_COPYDATA. The client has exactly one message by now, sent while the dialog
    // opened, and the dialog names itself as the source.
    EXPECT_EQ(client.received[0].message, 0x004Au);
    EXPECT_EQ(client.received[0].wParam, 32868u);
    EXPECT_EQ(client.received[0].lParam, 4);
    EXPECT_EQ(client.received[0].source, dialog.get());
}

TEST_F(SetupDialogTest, FieldsShownAndEnabledByType) {
    auto dialog = Open();
    Select(*dialog, 1);
    struct Case {
        int type;
        bool angle, rightAngle, width, radius, height, cut, reference;
    };
    const int bitmaps[] = {135, 146, 147, 148, 149, 155, 156};
    // Cut direction and reference go together except for a trace, which has a cut direction but no
    // reference.
    const Case cases[] = {
        {kTypeUndefined, false, false, false, true, true, false, false},
        {kTypeDiamond, true, false, false, true, true, true, true},
        {kTypeTriangle, true, true, false, true, true, true, true},
        {kTypeButton, false, false, false, true, false, true, true},
        {kTypeGrooving, false, false, true, true, true, true, true},
        {kTypeThread, false, false, true, false, true, false, false},
        {kTypeTrace, false, false, false, false, true, true, false},
    };
    // One dialog runs through all the types without Apply, so each row also checks the change from
    // the type before it. Tool 1 starts as a diamond; beginning with undefined makes the diamond
    // row a real change, as a combo box signals nothing when its index stays the same.
    for (const Case& c : cases) {
        choose(*dialog, D::kToolType, c.type);
        EXPECT_EQ(Shown(*dialog, kFieldAngle), c.angle) << c.type;
        EXPECT_EQ(Shown(*dialog, kLabelAngle), c.angle) << c.type;
        EXPECT_EQ(Shown(*dialog, kFieldRightAngle), c.rightAngle) << c.type;
        EXPECT_EQ(Shown(*dialog, kFieldWidth), c.width) << c.type;
        EXPECT_EQ(Shown(*dialog, kFieldRadius), c.radius) << c.type;
        EXPECT_EQ(Shown(*dialog, kFieldHeight), c.height) << c.type;
        EXPECT_EQ(Enabled(*dialog, D::kCutDirection), c.cut) << c.type;
        EXPECT_EQ(Enabled(*dialog, D::kReference), c.reference) << c.type;
        EXPECT_EQ(Enabled(*dialog, D::kDescription), c.type != kTypeUndefined) << c.type;
        EXPECT_EQ(Enabled(*dialog, D::kCopyTool), c.type != kTypeUndefined) << c.type;
        // The preview follows the type in the list at once, before anything is applied.
        EXPECT_EQ(dialog->Preview().ShownType(), c.type);
        EXPECT_EQ(CBtnToolPreview::BitmapOf(c.type), bitmaps[c.type]);
    }
}

TEST_F(SetupDialogTest, EntriesAreClampedToTheTypesLimits) {
    const double t = server_tolerance();
    auto dialog = Open();
    Select(*dialog, 3);  // the grooving tool
    // With both fields typed, the radius gives way to the width: 0.25 is kept and 0.2 drops to
    // (0.25 - t) / 2. A type change settles it the other way round and widens the groove for its
    // radius.
    type_into(*dialog, kFieldWidth, "0.25");
    type_into(*dialog, kFieldRadius, "0.2");
    click(*dialog, D::kApply);
    auto groove = ToolOf(*request.working, 3);
    double radius = 0, width = 0;
    groove->get_Radius(&radius);
    groove->get_Width(&width);
    EXPECT_NEAR(width, 0.25, 1e-9);
    EXPECT_NEAR(radius, (0.25 - t) / 2, 1e-9);
    // The width cannot go below twice the radius and the tolerance.
    type_into(*dialog, kFieldWidth, "0.01");
    click(*dialog, D::kApply);
    groove->get_Width(&width);
    // The radius is now (0.25 - t) / 2, so the lowest width is 2 * radius + t = 0.25, and the
    // typed 0.01 comes back up to that.
    EXPECT_NEAR(width, 2 * radius + t, 1e-9);

    Select(*dialog, 1);  // a diamond: angles 5 to 85
    type_into(*dialog, kFieldAngle, "100");
    click(*dialog, D::kApply);
    double angle = 0;
    ToolOf(*request.working, 1)->get_Angle1(&angle);
    EXPECT_DOUBLE_EQ(angle, 85);
    // Apply also writes the limited value back into the field, so the operator sees what was
    // stored.
    EXPECT_EQ(text_of(*dialog, kFieldAngle), "85");
}

TEST_F(SetupDialogTest, ATypeChangeBringsTheShownFieldsWithinTheNewTypesLimits) {
    const double t = server_tolerance();
    const double kFileMinimum = 10.01 * t;  // the radius the file gives a thread and an undefined tool
    struct Case {
        const char* what;
        int shownBefore, tool;    // rows: the tool shown first, then the one given the type
        const char* typedRadius;  // entered before the change, or nullptr
        int type;
        bool ok;  // confirmed with OK instead of Apply
        // Expected where the new type shows the field; the rest is not stored.
        double radius, angle, rightAngle, width;
    };
    // Values are carried over from the fields and then limited for the new type. A diamond turned
    // into a groove keeps radius 0.0156 and gets width 0.0312 + t, since it had none. Turned into
    // a triangle it keeps angle 80, while the missing second angle rises to 5. The typed radius 2
    // falls to the button's upper limit of 1.
    const Case cases[] = {
        // The diamond has radius 0.0156, angle 80 and no second angle.
        {"diamond to grooving", 1, 1, nullptr, kTypeGrooving, false, 0.0156, 0, 0, 2 * 0.0156 + t},
        {"diamond to triangle", 1, 1, nullptr, kTypeTriangle, true, 0.0156, 80, 5, 0},
        {"diamond to button", 1, 1, nullptr, kTypeButton, false, 0.0156, 0, 0, 0},
        // The groove has radius 0.005, width 0.125 and no first angle.
        {"grooving to diamond", 3, 3, nullptr, kTypeDiamond, false, 0.005, 5, 0, 0},
        {"grooving to thread", 3, 3, nullptr, kTypeThread, false, 0, 0, 0, 0.125},
        // The thread has width 0.1.
        {"thread to grooving", 4, 4, nullptr, kTypeGrooving, false, kFileMinimum, 0, 0, 0.1},
        {"thread to button", 4, 4, nullptr, kTypeButton, true, 0.01, 0, 0, 0},
        // An undefined tool shows the numbers of the tool shown before it.
        {"undefined after a thread to button", 4, 6, nullptr, kTypeButton, true, 0.01, 0, 0, 0},
        {"undefined after a diamond to triangle", 1, 6, nullptr, kTypeTriangle, false, 0.0156, 80, 5, 0},
        {"undefined after a diamond to grooving", 1, 6, nullptr, kTypeGrooving, true, 0.0156, 0, 0, 2 * 0.0156 + t},
        // What the operator typed counts as the fields' value.
        {"typed radius too large for a button", 1, 1, "2", kTypeButton, false, 1, 0, 0, 0},
        {"typed radius fits a button", 1, 1, "0.5", kTypeButton, false, 0.5, 0, 0, 0},
    };
    const int fields[] = {kFieldRadius, kFieldAngle, kFieldRightAngle, kFieldWidth};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, because the type stored by the case before would
        // otherwise be the starting point of this one.
        request.working = WorkingCopy(library);
        auto dialog = Open();
        // The first selection fills the fields; if the second goes to an undefined tool, those
        // numbers stay on show and become the start for its new type. Where both rows are the
        // same, the second call changes nothing.
        Select(*dialog, c.shownBefore);
        Select(*dialog, c.tool);
        // Typed before the type is chosen and not applied, so the change has to read the field's
        // text and not the stored radius.
        if (c.typedRadius) type_into(*dialog, kFieldRadius, c.typedRadius);
        choose(*dialog, D::kToolType, c.type);
        if (c.ok) {
            dialog->accept();
        } else {
            click(*dialog, D::kApply);
        }
        auto tool = ToolOf(*request.working, c.tool);
        std::int16_t type = 0;
        // Same order as fields and expected: radius, angle, right angle, width.
        double stored[4] = {};
        tool->get_ToolType(&type);
        tool->get_Radius(&stored[0]);
        tool->get_Angle1(&stored[1]);
        tool->get_Angle2(&stored[2]);
        tool->get_Width(&stored[3]);
        ASSERT_EQ(type, c.type);
        const double expected[] = {c.radius, c.angle, c.rightAngle, c.width};
        for (int i = 0; i < 4; ++i) {
            // A hidden field's stored value is left open by the table, whose 0 there is a mere
            // filler.
            if (!tool_field_shown(fields[i], c.type)) continue;
            EXPECT_NEAR(stored[i], expected[i], 1e-9) << "field " << fields[i];
            // The limits are worked out from the stored radius and width, which shows that the two
            // also fit each other. The 1e-12 leaves room for rounding at a limit.
            const FieldRange range = tool_field_range(fields[i], c.type, t, stored[0], stored[3]);
            EXPECT_GE(stored[i], range.low - 1e-12) << "field " << fields[i];
            EXPECT_LE(stored[i], range.high + 1e-12) << "field " << fields[i];
        }
    }
}

TEST_F(SetupDialogTest, ToolsStoredOutsideTheLimitsLoadAsTheyAre) {
    // Older files may hold dimensions the fields would not take; they are
    // read and shown, and stay as they are while their type stays.
    request.working =
        WorkingCopy(Library("[Tool01]\nType=2\nDesc=Flat triangle\nRadius=0.0078\nAngle=0\nExtra1=90\n"
                            "[Tool02]\nType=3\nDesc=Large button\nRadius=2\n"));
    auto dialog = Open();
    Select(*dialog, 1);
    EXPECT_EQ(text_of(*dialog, kFieldAngle), "0");
    EXPECT_EQ(text_of(*dialog, kFieldRightAngle), "90");
    // Moving on leaves tool 1 with angle 0, below the minimum of 5, and right angle 90, above the
    // maximum of 85. Neither may be limited on the way out.
    Select(*dialog, 2);
    EXPECT_EQ(text_of(*dialog, kFieldRadius), "2");
    // OK is given while tool 2 is shown. Its radius 2 is above the button's limit of 1 and still
    // has to come through unchanged.
    dialog->accept();
    // -1 is none of the expected values, so a getter that wrote nothing would be noticed.
    double angle = -1, right = -1, radius = -1;
    ToolOf(*request.working, 1)->get_Angle1(&angle);
    ToolOf(*request.working, 1)->get_Angle2(&right);
    ToolOf(*request.working, 2)->get_Radius(&radius);
    EXPECT_DOUBLE_EQ(angle, 0);
    EXPECT_DOUBLE_EQ(right, 90);
    EXPECT_DOUBLE_EQ(radius, 2);
}

TEST_F(SetupDialogTest, AnExpressionErrorKeepsTheToolSelected) {
    auto dialog = Open();
    Select(*dialog, 1);
    // Fields take expressions, and the fault shows when the tool is left: the division fails as
    // row 2 is selected.
    type_into(*dialog, kFieldOffsetZ, "1/0");
    Select(*dialog, 2);
    // The row has to go back to 1 along with the current number; otherwise the list would point at
    // one tool while the fields still held another.
    EXPECT_EQ(dialog->ToolList().currentRow(), 1);
    EXPECT_EQ(dialog->CurrentNumber(), 1);
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown.back().text, "Divide By Zero");
}

TEST_F(SetupDialogTest, MillimetresShowThreeDecimals) {
    // Units affect what is shown and typed, while the library keeps inches: 0.125 * 25.4 = 3.175
    // on the way out, 2.54 / 25.4 = 0.1 on the way in.
    request.units_inch = false;
    auto dialog = Open();
    Select(*dialog, 3);  // width 0.125 inch
    EXPECT_EQ(text_of(*dialog, kFieldWidth), "3.175");
    Select(*dialog, 4);
    type_into(*dialog, kFieldHeight, "12.7");
    type_into(*dialog, kFieldWidth, "2.54");
    click(*dialog, D::kApply);
    // Three decimals are the most that is shown; trailing zeros are dropped.
    EXPECT_EQ(text_of(*dialog, kFieldHeight), "12.7");
    double width = 0, height = 0;
    ToolOf(*request.working, 4)->get_Width(&width);
    EXPECT_NEAR(width, 0.1, 1e-9);
    // The height field is read back with tool_size, and 12.7 mm must come to 0.5 inch.
    ASSERT_TRUE(tool_size(ToolOf(*request.working, 4).get(), &height));
    EXPECT_NEAR(height, 0.5, 1e-9);
}

TEST_F(SetupDialogTest, ToolZeroKeepsItsTypeDescriptionAndStation) {
    auto dialog = Open();
    Select(*dialog, 0);
    EXPECT_FALSE(Enabled(*dialog, D::kDescription));
    EXPECT_FALSE(Enabled(*dialog, D::kStation));
    EXPECT_FALSE(Enabled(*dialog, D::kCopyTool));
    // Tool 0 may change its type but not become undefined: the list springs back to the diamond at
    // once, without Apply, while the button chosen next is accepted.
    choose(*dialog, D::kToolType, kTypeUndefined);
    EXPECT_EQ(Type(*dialog), kTypeDiamond);
    choose(*dialog, D::kToolType, kTypeButton);
    click(*dialog, D::kApply);
    std::int16_t type = 0;
    ToolOf(*request.working, 0)->get_ToolType(&type);
    EXPECT_EQ(type, kTypeButton);
    // The name has to survive the type change, since its field is locked for this tool.
    EXPECT_EQ(NameOf(*request.working, 0), "Home tool");
}

TEST_F(SetupDialogTest, AForeignToolIsListedFirstAndLocked) {
    auto foreign = platform::com::query<turnkit::ITTool>(turnkit::testing::create("Turnkit.Turnkit"));
    ASSERT_TRUE(foreign);
    foreign->DefineTool(1, "Carbide", "Borrowed", 1, 1, 0, 1);
    foreign->DefineDiamond(0.02, 35);
    // The tool gets number 5 of its own; the dialog lists it as -5, and the minus sign tells it
    // apart from the library's tool 5.
    foreign->put_ToolNumber(5);
    request.foreign_tool = foreign;
    auto dialog = Open();
    CListTools& list = dialog->ToolList();
    EXPECT_EQ(list.NumberAt(0), -5);
    EXPECT_EQ(CListTools::Caption(list.NumberAt(0)), "*Tool 05");
    // It is also the selected row, though the request names no initial tool.
    EXPECT_EQ(list.currentRow(), 0);
    for (int id :
         {1142, 1138, 1141, 1136, 1135, 1213, 1215, 1214, 1212, 1107, 1105, 1148, 1149, 1145, 1735, 1144, 1143, 1740})
        EXPECT_FALSE(Enabled(*dialog, id)) << id;
    // The foreign tool is chosen: its number comes back negated.
    EXPECT_EQ(dialog->CurrentNumber(), -5);
    // OK has to work while the locked foreign tool is selected, although there is nothing in it to
    // edit.
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Choosing a tool of the library unlocks the fields again.
    auto again = Open();
    // Row 0 belongs to the foreign tool here, so rows and tool numbers no longer match. Any row of
    // the library would do for this check.
    Select(*again, 2);
    EXPECT_TRUE(Enabled(*again, 1138));
    EXPECT_TRUE(Enabled(*again, 1148));
}

TEST_F(SetupDialogTest, StationsStopAtTheLibrarysMaximum) {
    request.max_stations = 8;
    auto dialog = Open();
    auto* stations = ui::find_control_as<QComboBox>(dialog.get(), D::kStation);
    ASSERT_EQ(stations->count(), 8);
    // Stations count from 1, so the entry at index 7 is station 8.
    EXPECT_EQ(stations->itemText(7), "8");
}

TEST_F(SetupDialogTest, UseCurrentPositionTakesTheOffsets) {
    request.use_position = true;
    request.pos_z = 1.25;
    request.pos_x = -0.5;
    // Tool 2 starts with offsets -0.25 and 0.125, both different from the position, so the fields
    // can't pass by keeping what they had.
    request.initial_tool = 2;
    auto dialog = Open();
    ASSERT_TRUE(Shown(*dialog, D::kUsePosition));
    click(*dialog, D::kUsePosition);
    EXPECT_EQ(text_of(*dialog, kFieldOffsetZ), "1.25");
    EXPECT_EQ(text_of(*dialog, kFieldOffsetX), "-0.5");
    // The button fills the fields; this check finds the offset in the working copy after OK.
    dialog->accept();
    double z = 0;
    ToolOf(*request.working, 2)->get_OffsetZ(&z);
    EXPECT_DOUBLE_EQ(z, 1.25);
}

TEST_F(SetupDialogTest, CopyAndPasteCarryAToolsFields) {
    auto dialog = Open();
    Select(*dialog, 3);
    // Paste stays locked until a tool has been copied in this dialog.
    EXPECT_FALSE(Enabled(*dialog, D::kPasteTool));
    click(*dialog, D::kCopyTool);
    Select(*dialog, 7);  // undefined
    ASSERT_TRUE(Enabled(*dialog, D::kPasteTool));
    click(*dialog, D::kPasteTool);
    // The pasted fields are confirmed with Apply, like typed ones, before the working copy is
    // read.
    click(*dialog, D::kApply);
    std::int16_t type = 0;
    auto pasted = ToolOf(*request.working, 7);
    pasted->get_ToolType(&type);
    EXPECT_EQ(type, kTypeGrooving);
    std::int32_t number = 0;
    pasted->get_ToolNumber(&number);
    // The number belongs to the place in the library and is not pasted; with tool 3's number
    // carried along, two places would claim to be tool 3.
    EXPECT_EQ(number, 7);
}

TEST_F(SetupDialogTest, ReloadFromAMissingFileKeepsTheWorkingLibrary) {
    auto dialog = Open();
    Select(*dialog, 1);
    type_into(*dialog, D::kDescription, "Edited");
    click(*dialog, D::kApply);
    // Removed after the dialog has opened, so the library is in memory and reading it again is
    // what fails.
    std::filesystem::remove(path("Tools.INI"));
    presenter.answers = {shell::IDYES};
    click(*dialog, D::kReload);
    EXPECT_EQ(presenter.texts(),
              (std::vector<std::string>{"Reload Last Saved Tool Library?", "Error Reloading Library."}));
    // A failed reload must not cost the operator the applied edits or leave an emptied list: all
    // 21 tools, 0 to 20, are still there.
    EXPECT_EQ(NameOf(*request.working, 1), "Edited");
    EXPECT_EQ(dialog->ToolList().EntryCount(), 21);
}

TEST_F(SetupDialogTest, ReloadReadsTheSavedLibraryBack) {
    auto dialog = Open();
    Select(*dialog, 1);
    type_into(*dialog, D::kDescription, "Edited");
    click(*dialog, D::kApply);
    // No is tried first because Yes throws the edit away. Apply changed the working copy but not
    // the file, so the file still holds the old description for the reload.
    presenter.answers = {shell::IDNO};
    click(*dialog, D::kReload);
    EXPECT_EQ(NameOf(*request.working, 1), "Edited");
    presenter.answers = {shell::IDYES};
    click(*dialog, D::kReload);
    EXPECT_EQ(NameOf(*request.working, 1), "Right-hand turning");
    // The shown fields have to be filled again too, or the next Apply would put the old text back.
    EXPECT_EQ(text_of(*dialog, D::kDescription), "Right-hand turning");
}

TEST_F(SetupDialogTest, SaveWritesTheAppliedToolsAndReportsAFailure) {
    auto dialog = Open();
    Select(*dialog, 1);
    type_into(*dialog, D::kDescription, "Saved");
    click(*dialog, D::kApply);
    presenter.answers = {shell::IDYES};
    click(*dialog, D::kSave);
    EXPECT_EQ(presenter.texts(),
              (std::vector<std::string>{"This will save changes made in this dialog.\n\nSave the Tool Library?"}));
    // Looks at the text of the file itself, which shows that the change reached the disk and not
    // just the library in memory.
    EXPECT_NE(read("Tools.INI").find("Desc=Saved"), std::string::npos);

    // Saving doesn't create the missing folders, so this name makes the write fail after the
    // question was answered with Yes.
    request.working->put_LibraryFileName(path("missing/folder/Tools.INI"));
    // Drops the messages of the first save, so that the count of two means this question and its
    // error.
    presenter.shown.clear();
    presenter.answers = {shell::IDYES};
    click(*dialog, D::kSave);
    ASSERT_EQ(presenter.texts().size(), 2u);
    EXPECT_EQ(presenter.texts()[1], "Error Saving Library.");
}

TEST_F(SetupDialogTest, AnUndefinedMaterialFallsBackToTheFirstOrStaysEmpty) {
    struct Case {
        const char* library;
        const char* expected;
    };
    const Case cases[] = {
        {kSampleLibrary, "High Speed Steel"},               // the library's first material
        {"[Tool00]\nType=1\nRadius=0.01\nAngle=55\n", ""},  // no materials at all
    };
    for (const Case& c : cases) {
        request.working = WorkingCopy(Library(c.library));
        auto dialog = Open();
        Select(*dialog, 6);  // an undefined tool, given a type
        choose(*dialog, D::kToolType, kTypeButton);
        // Entry 0 is "(Undefined)".
        choose(*dialog, D::kMaterial, 0);
        click(*dialog, D::kApply);
        // A text no library holds, so an empty material that was really returned differs from a
        // getter that wrote nothing.
        std::string material = "unset";
        ToolOf(*request.working, 6)->get_MaterialType(&material);
        EXPECT_EQ(material, c.expected);
    }
}

TEST_F(SetupDialogTest, HelpGoesToTheClientWindow) {
    auto dialog = Open();
    // Opening the dialog has already sent a translation request, which would be counted along with
    // the help command.
    client.received.clear();
    dialog->OnCommand(ui::make_wparam(kHelpCommand, 0), 0);
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received[0].message, 0x0111u);  // WM_COMMAND
    // As usual for WM_COMMAND, the low word of wParam holds the command's id.
    EXPECT_EQ(ui::low_word(client.received[0].wParam), static_cast<unsigned>(kHelpCommand));
}

TEST_F(SetupDialogTest, EditedMaterialsAreOfferedForTheTool) {
    auto dialog = Open();
    Select(*dialog, 1);
    auto* materials = ui::find_control_as<QComboBox>(dialog.get(), D::kMaterial);
    ASSERT_EQ(materials->count(), 3);  // "(Undefined)" and the two of the library
    EXPECT_EQ(materials->currentText(), "Carbide");
    // Has to be registered before the click, which runs the materials dialog and returns once that
    // is closed. Adding copies the selected name, and "Carbide" is taken, so the new one becomes
    // "Carbide1".
    run_dialogs_testing::when_shown<CDlgTMatlType>([](CDlgTMatlType& edit) {
        click(edit, CDlgTMatlType::kAdd);
        edit.accept();
    });
    click(*dialog, D::kEditMaterials);
    ASSERT_EQ(materials->count(), 4);
    EXPECT_EQ(materials->itemText(1), "Carbide");
    EXPECT_EQ(materials->itemText(2), "Carbide1");
    EXPECT_EQ(materials->currentText(), "Carbide");  // the tool's choice is kept
    // The materials dialog sends a translation request of its own, with 32869 where the set-up
    // dialog has 32868.
    EXPECT_EQ(client.received.back().wParam, 32869u);
}

// Renaming the shown tool's material keeps it the tool's material, and the
// copied tool's, in the library too once the set-up ends with OK, and nowhere
// when it is cancelled.
TEST_F(SetupDialogTest, ARenamedMaterialStaysTheToolsMaterial) {
    install_turnkit_setup_dialogs();
    // Cancel comes first because both rounds use the same library: it has to be unchanged for the
    // second round, while OK changes it for good.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        run_dialogs_testing::when_shown<CDlgTurnkit>([ok](CDlgTurnkit& dialog) {
            dialog.ToolList().setCurrentRow(1);
            // Copied before the renaming, so the copy is taken under the old name, and the paste
            // further down shows whether it followed.
            click(dialog, D::kCopyTool);
            // Registered from inside the outer callback, as the second dialog opens while the
            // first is still running.
            run_dialogs_testing::when_shown<CDlgTMatlType>([](CDlgTMatlType& edit) {
                type_into(edit, CDlgTMatlType::kName, "Carbide K10");
                edit.accept();
            });
            click(dialog, D::kEditMaterials);
            EXPECT_EQ(ShownMaterial(dialog), "Carbide K10");
            dialog.ToolList().setCurrentRow(3);
            click(dialog, D::kPasteTool);
            EXPECT_EQ(ShownMaterial(dialog), "Carbide K10") << "pasted";
            // Going back to row 1 also leaves tool 3, which keeps its pasted material that way
            // without Apply.
            dialog.ToolList().setCurrentRow(1);  // tool 1 loaded again from the working copy
            EXPECT_EQ(ShownMaterial(dialog), "Carbide K10");
            ok ? dialog.accept() : dialog.reject();
        });
        std::int16_t selected = 0;
        ASSERT_EQ(library->Setup(1, request.parent_window, &selected), platform::com::S_OK);
        const std::string carbide = ok ? "Carbide K10" : "Carbide";
        // Tools 0 and 2 use Carbide as well and must follow the new name although they were never
        // selected. Tool 3 gets it through the paste, and keeps High Speed Steel after Cancel.
        const std::vector<std::string> expected = {carbide, carbide, carbide, ok ? carbide : "High Speed Steel"};
        std::vector<std::string> materials;
        // emplace_back returns the new empty string, and the getter fills it in place.
        for (int n = 0; n < 4; ++n) ToolOf(*library, n)->get_MaterialType(&materials.emplace_back());
        EXPECT_EQ(materials, expected);
        std::shared_ptr<platform::com::IDispatch> found;
        EXPECT_EQ(library->GetMaterial(carbide, &found), platform::com::S_OK);
    }
    // The factory outlives the test's own objects, so it is taken out again before other tests
    // run.
    install_setup_factory(nullptr);
}

// The server runs the installed dialog: OK brings the working copy into the
// library and returns the chosen tool; Cancel leaves the library untouched.
TEST_F(SetupDialogTest, ServerSetupRunsTheInstalledDialog) {
    install_turnkit_setup_dialogs();
    const std::int32_t window = request.parent_window;
    run_dialogs_testing::when_shown<CDlgTurnkit>([](CDlgTurnkit& dialog) {
        dialog.ToolList().setCurrentRow(2);
        // Typed without Apply in both runs: Cancel must drop the pending text, and OK must store
        // it.
        type_into(dialog, D::kDescription, "Cancelled");
        dialog.reject();
    });
    std::int16_t selected = 0;
    ASSERT_EQ(library->Setup(1, window, &selected), platform::com::S_OK);
    // Cancel is no failure, so Setup still returns S_OK. The caller tells it by -999, which can't
    // be confused with tool 0.
    EXPECT_EQ(selected, -999);
    EXPECT_EQ(NameOf(*library, 2), "Finishing");

    run_dialogs_testing::when_shown<CDlgTurnkit>([](CDlgTurnkit& dialog) {
        dialog.ToolList().setCurrentRow(2);
        type_into(dialog, D::kDescription, "Confirmed");
        dialog.accept();
    });
    ASSERT_EQ(library->Setup(1, window, &selected), platform::com::S_OK);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(NameOf(*library, 2), "Confirmed");
    install_setup_factory(nullptr);
}

}  // namespace
}  // namespace turnkit_ui::testing
