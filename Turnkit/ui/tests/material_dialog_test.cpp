// The "Tool Material Types" dialog on a working library.

#include <QListWidget>
#include <QRadioButton>
#include <algorithm>

#include "Turnkit/ui/server_exports.h"
#include "Turnkit/ui/dlg_tmatl_type.h"
#include "Turnkit/ui/tests/turnkit_dialog_fixture.h"

namespace turnkit_ui::testing {
namespace {

using M = CDlgTMatlType;

// Runs the dialog on the fixture's working library. Names() shows the dialog's own sorted list and
// LibraryNames() what the library holds, so the two may differ until OK writes the list back.
class MaterialDialogTest : public TurnkitDialogTest {
protected:
    // Shown rather than run modally, so that the test keeps control and can work the fields
    // between checks.
    std::unique_ptr<CDlgTMatlType> Open() {
        auto dialog = std::make_unique<CDlgTMatlType>(request.working, request.parent_window, true);
        dialog->show();
        return dialog;
    }
    std::vector<std::string> LibraryNames() {
        std::vector<turnkit::MaterialEntry> materials;
        EXPECT_TRUE(library_materials(request.working.get(), &materials));
        std::vector<std::string> names;
        for (const auto& m : materials) names.push_back(m.name);
        return names;
    }
    std::vector<std::string> ToolMaterials(int count) {
        std::vector<std::string> materials;
        for (int n = 0; n < count; ++n) {
            // Declared inside the loop, so a tool that yields no material adds an empty string and
            // not its predecessor's name.
            std::string material;
            ToolOf(*request.working, n)->get_MaterialType(&material);
            materials.push_back(material);
        }
        return materials;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with the old selection.
    static void SelectNamed(CDlgTMatlType& dialog, const std::string& name) {
        const auto names = dialog.Names();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        List(dialog).setCurrentRow(static_cast<int>(at - names.begin()));
    }
    static QListWidget& List(QWidget& dialog) { return *ui::find_control_as<QListWidget>(&dialog, M::kList); }
    static bool Enabled(QWidget& dialog, int id) { return control(dialog, id)->isEnabled(); }
};

TEST_F(MaterialDialogTest, OpensSortedOnTheFirstMaterialAndAsksForTranslation) {
    auto dialog = Open();
    // The sample library lists High Speed Steel first, so this order comes from the dialog's
    // sorting.
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "High Speed Steel"}));
    EXPECT_EQ(List(*dialog).currentRow(), 0);
    EXPECT_EQ(text_of(*dialog, M::kName), "Carbide");
    EXPECT_EQ(text_of(*dialog, M::kMultiplier), "2");
    EXPECT_TRUE(ui::find_control_as<QRadioButton>(dialog.get(), M::kCarbide)->isChecked());
    // Opening sends the client exactly one message, with the dialog as its source; the size is
    // asserted first because the next lines index the entry.
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received[0].wParam, 32869u);
    EXPECT_EQ(client.received[0].source, dialog.get());
}

TEST_F(MaterialDialogTest, AddCountsOnAndDeleteAsksFirst) {
    auto dialog = Open();
    click(*dialog, M::kAdd);
    // The copy of Carbide takes the next free name and is sorted in behind it, and the selection
    // moves to it.
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "Carbide1", "High Speed Steel"}));
    EXPECT_EQ(text_of(*dialog, M::kName), "Carbide1");
    EXPECT_EQ(List(*dialog).currentRow(), 1);

    // Answering No comes first and has to leave all three entries in place.
    presenter.answers = {shell::IDNO};
    click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names().size(), 3u);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Are you sure you want to delete this material type?");
    // The second button is the default, so pressing Enter at once does not choose the first.
    EXPECT_TRUE(presenter.shown[0].type & shell::MB_DEFBUTTON2);
    presenter.answers = {shell::IDYES};
    click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "High Speed Steel"}));
    EXPECT_EQ(List(*dialog).currentRow(), 1);  // the entry now at the deleted one's place
}

TEST_F(MaterialDialogTest, AddAndDeleteStopAtTheirBounds) {
    auto dialog = Open();
    // Counting starts at 2 because the sample library already holds two materials: 48 clicks bring
    // it to 50.
    for (int i = 2; i < CDlgTMatlType::kMaxMaterials; ++i) click(*dialog, M::kAdd);
    EXPECT_EQ(dialog->Names().size(), 50u);
    EXPECT_FALSE(Enabled(*dialog, M::kAdd));
    // Sixty clicks are more than the 49 that get from 50 entries down to one, so the last ones
    // test that the final material stays. There is an answer for each click, should the question
    // be asked every time.
    presenter.answers = std::deque<int>(60, shell::IDYES);
    for (int i = 0; i < 60; ++i) click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names().size(), 1u);
    EXPECT_FALSE(Enabled(*dialog, M::kDelete));
    EXPECT_TRUE(Enabled(*dialog, M::kAdd));
}

TEST_F(MaterialDialogTest, NamesAreUniqueButCaseMatters) {
    auto dialog = Open();
    // Typing alone reports nothing; the name is checked when the selection leaves the entry.
    type_into(*dialog, M::kName, "High Speed Steel");
    List(*dialog).setCurrentRow(1);
    ASSERT_EQ(presenter.texts(),
              (std::vector<std::string>{"Error: The Tool Material Name 'High Speed Steel' already exists.\n"
                                        "Each name must be unique."}));
    // The refused change puts the selection back on the entry with the duplicate name.
    EXPECT_EQ(List(*dialog).currentRow(), 0);

    // Differs from the other name in case, and in trailing blanks that are trimmed, so it is
    // accepted: the message count below stays at 1.
    type_into(*dialog, M::kName, "high speed steel  ");
    List(*dialog).setCurrentRow(1);
    EXPECT_EQ(presenter.texts().size(), 1u);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The names are equal without regard to case, so the bytes decide and H sorts before h. The
    // renamed entry thus moves from first to second place.
    EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"High Speed Steel", "high speed steel"}));
}

TEST_F(MaterialDialogTest, OkWritesTheListAndCancelChangesNothing) {
    {
        auto dialog = Open();
        type_into(*dialog, M::kMultiplier, "500");  // clamped to 100
        click(*dialog, M::kAdd);
        dialog->reject();
    }
    // Still the library's own order, which shows that Cancel did not even write back the sorted
    // list.
    EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"High Speed Steel", "Carbide"}));
    auto dialog = Open();
    type_into(*dialog, M::kMultiplier, "500");
    click(*dialog, M::kAdd);
    dialog->accept();
    std::vector<turnkit::MaterialEntry> materials;
    library_materials(request.working.get(), &materials);
    // The sample's two materials and the added copy, now stored in the dialog's sorted order.
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].name, "Carbide");
    EXPECT_DOUBLE_EQ(materials[0].factor, 100);
    EXPECT_EQ(materials[1].name, "Carbide1");
    // The copy takes over the category of the material it was made from.
    EXPECT_EQ(materials[1].category, 1);
}

// Tools name their material: OK renames the material of every tool whose
// material was renamed, following the material rather than its old name.
TEST_F(MaterialDialogTest, OkCarriesARenameOverToTheToolsAndCancelDoesNot) {
    struct Step {
        const char* select;  // the entry to edit; null for the one shown
        bool add;            // a copy of it edited instead
        const char* name;
    };
    struct Case {
        const char* what;
        const char* library;
        std::vector<Step> steps;
        std::vector<std::string> tools;  // the materials of tools 0 to 4 after OK
    };
    // Two materials that differ only in case, with tools that spell the name exactly, in a third
    // way, or as no material at all. Tool 4 is not defined, so its material reads as empty.
    constexpr const char* kCaseVariants =
        "[ToolMaterials]\nToolMaterialCount=2\n"
        "[Material01]\nName=Carbide\nCategory=1\nFactor=2\n"
        "[Material02]\nName=carbide\nCategory=1\nFactor=3\n"
        "[Tool00]\nType=1\nMatl=Carbide\nRadius=0.01\nAngle=55\n"
        "[Tool01]\nType=1\nMatl=carbide\nRadius=0.01\nAngle=55\n"
        "[Tool02]\nType=1\nMatl=CARBIDE\nRadius=0.01\nAngle=55\n"
        "[Tool03]\nType=1\nMatl=Ceramic\nRadius=0.01\nAngle=55\n";
    // The steps below keep pointers from hss.c_str(), so this string has to outlive the cases.
    const std::string k10 = "Carbide K10", hss = "High Speed Steel";
    // The swap goes through a third name because a duplicate would be refused: the first material
    // goes from Carbide to Swap to High Speed Steel, and tools 0 to 2 follow it. In the last case
    // CARBIDE has no exact match and falls to the first that differs only in case, so tool 2 is
    // renamed with tool 0, while carbide matches its own material and Ceramic matches none.
    const Case cases[] = {
        {"a plain rename", kSampleLibrary, {{"Carbide", false, "Carbide K10"}}, {k10, k10, k10, hss, hss}},
        {"two names swapped",
         kSampleLibrary,
         {{"Carbide", false, "Swap"}, {hss.c_str(), false, "Carbide"}, {"Swap", false, hss.c_str()}},
         {hss, hss, hss, "Carbide", "Carbide"}},
        {"the old name given to a new copy",
         kSampleLibrary,
         {{"Carbide", false, "Carbide K10"}, {nullptr, true, "Carbide"}},
         {k10, k10, k10, hss, hss}},
        {"names of other case, looked up as the server does",
         kCaseVariants,
         {{"Carbide", false, "Carbide K10"}},
         {k10, "carbide", k10, "Ceramic", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, since OK changed the library of the one before.
        request.working = WorkingCopy(Library(c.library));
        const auto before = ToolMaterials(5);
        // Cancel goes first: it leaves the library as it was, so the OK run starts from the same
        // state.
        for (const bool ok : {false, true}) {
            auto dialog = Open();
            for (const Step& step : c.steps) {
                if (step.select) SelectNamed(*dialog, step.select);
                if (step.add) click(*dialog, M::kAdd);
                type_into(*dialog, M::kName, step.name);  // taken over by the next step or OK
            }
            ok ? dialog->accept() : dialog->reject();
            EXPECT_EQ(ToolMaterials(5), ok ? c.tools : before) << (ok ? "OK" : "Cancel");
        }
        // No step may have been refused on the way, or the expected materials would have come
        // about differently.
        EXPECT_TRUE(presenter.texts().empty());
    }
}

// A nameless material could never be a tool's: each way on from the entry
// refuses it, back in the name field with the other fields as typed.
TEST_F(MaterialDialogTest, AnEmptyNameIsRefusedWhereItWasTyped) {
    const std::string refusal = "Error: The Tool Material Name cannot be empty.\nPlease enter a name.";
    const std::vector<std::string> names = {"Carbide", "High Speed Steel"};
    // `leave` is a plain function pointer, so the lambdas below cannot capture and get the dialog
    // as their argument.
    struct Case {
        const char* what;
        void (*leave)(CDlgTMatlType&);
    };
    const Case cases[] = {
        {"another entry", [](CDlgTMatlType& d) { List(d).setCurrentRow(1); }},
        {"Add", [](CDlgTMatlType& d) { click(d, M::kAdd); }},
        {"OK", [](CDlgTMatlType& d) { d.accept(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The presenter is shared by the cases, and each expects exactly one message.
        presenter.shown.clear();
        auto dialog = Open();
        // Blanks alone count as empty, because the name is trimmed before it is checked.
        type_into(*dialog, M::kName, "   ");
        type_into(*dialog, M::kMultiplier, "3");
        // Focus is moved off the name on purpose, so that finding it there afterwards shows that
        // the refusal brought it back.
        control(*dialog, M::kMultiplier)->setFocus();
        c.leave(*dialog);
        EXPECT_EQ(presenter.texts(), std::vector<std::string>{refusal});
        EXPECT_TRUE(presenter.shown[0].type & shell::MB_ICONERROR);
        EXPECT_TRUE(dialog->isVisible());
        // Neither the blank name nor a new copy has entered the list, whichever way the entry was
        // left.
        EXPECT_EQ(dialog->Names(), names);
        EXPECT_EQ(List(*dialog).currentRow(), 0);
        EXPECT_EQ(dialog->focusWidget(), control(*dialog, M::kName));
        EXPECT_EQ(text_of(*dialog, M::kMultiplier), "3");
        EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"High Speed Steel", "Carbide"}));

        // The refusal must not leave the dialog stuck: a valid name is enough to close it, and the
        // multiplier typed before the refusal is stored with it.
        type_into(*dialog, M::kName, "Carbide K10");
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        std::vector<turnkit::MaterialEntry> materials;
        library_materials(request.working.get(), &materials);
        ASSERT_EQ(materials.size(), 2u);
        EXPECT_EQ(materials[0].name, "Carbide K10");
        EXPECT_DOUBLE_EQ(materials[0].factor, 3);
        // OK has renamed a material in the working copy, so the next case needs a new one.
        request.working = WorkingCopy(library);
    }
}

TEST_F(MaterialDialogTest, AddOnAnEmptyListMakesAFirstMaterial) {
    // This library has a tool but no material section, so the dialog opens on an empty list.
    request.working = WorkingCopy(Library("[Tool00]\nType=1\nRadius=0.01\nAngle=55\n"));
    auto dialog = Open();
    ASSERT_TRUE(dialog->Names().empty());
    click(*dialog, M::kAdd);
    // There is no entry to copy, so the new material gets a default name, numbered from 1, and a
    // multiplier of 1.
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Material1"}));
    EXPECT_EQ(text_of(*dialog, M::kMultiplier), "1");
}

}  // namespace
}  // namespace turnkit_ui::testing
