// The "Tool Material Types" dialog on a working library.

#include <QListWidget>
#include <QRadioButton>

#include "Turnkit/ui/server_exports.h"
#include "Turnkit/ui/dlg_tmatl_type.h"
#include "Turnkit/ui/tests/turnkit_dialog_fixture.h"

namespace turnkit_ui::testing {
namespace {

using M = CDlgTMatlType;

class MaterialDialogTest : public TurnkitDialogTest {
protected:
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
    static QListWidget& List(QWidget& dialog) { return *ui::find_control_as<QListWidget>(&dialog, M::kList); }
    static bool Enabled(QWidget& dialog, int id) { return control(dialog, id)->isEnabled(); }
};

TEST_F(MaterialDialogTest, OpensSortedOnTheFirstMaterialAndAsksForTranslation) {
    auto dialog = Open();
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "High Speed Steel"}));
    EXPECT_EQ(List(*dialog).currentRow(), 0);
    EXPECT_EQ(text_of(*dialog, M::kName), "Carbide");
    EXPECT_EQ(text_of(*dialog, M::kMultiplier), "2");
    EXPECT_TRUE(ui::find_control_as<QRadioButton>(dialog.get(), M::kCarbide)->isChecked());
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received[0].wParam, 32869u);
    EXPECT_EQ(client.received[0].source, dialog.get());
}

TEST_F(MaterialDialogTest, AddCountsOnAndDeleteAsksFirst) {
    auto dialog = Open();
    click(*dialog, M::kAdd);
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "Carbide1", "High Speed Steel"}));
    EXPECT_EQ(text_of(*dialog, M::kName), "Carbide1");
    EXPECT_EQ(List(*dialog).currentRow(), 1);

    presenter.answers = {shell::IDNO};
    click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names().size(), 3u);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Are you sure you want to delete this material type?");
    EXPECT_TRUE(presenter.shown[0].type & shell::MB_DEFBUTTON2);
    presenter.answers = {shell::IDYES};
    click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Carbide", "High Speed Steel"}));
    EXPECT_EQ(List(*dialog).currentRow(), 1);  // the entry now at the deleted one's place
}

TEST_F(MaterialDialogTest, AddAndDeleteStopAtTheirBounds) {
    auto dialog = Open();
    for (int i = 2; i < CDlgTMatlType::kMaxMaterials; ++i) click(*dialog, M::kAdd);
    EXPECT_EQ(dialog->Names().size(), 50u);
    EXPECT_FALSE(Enabled(*dialog, M::kAdd));
    presenter.answers = std::deque<int>(60, shell::IDYES);
    for (int i = 0; i < 60; ++i) click(*dialog, M::kDelete);
    EXPECT_EQ(dialog->Names().size(), 1u);
    EXPECT_FALSE(Enabled(*dialog, M::kDelete));
    EXPECT_TRUE(Enabled(*dialog, M::kAdd));
}

TEST_F(MaterialDialogTest, NamesAreUniqueButCaseMatters) {
    auto dialog = Open();
    type_into(*dialog, M::kName, "High Speed Steel");
    List(*dialog).setCurrentRow(1);
    ASSERT_EQ(presenter.texts(),
              (std::vector<std::string>{"Error: The Tool Material Name 'High Speed Steel' already exists.\n"
                                        "Each name must be unique."}));
    EXPECT_EQ(List(*dialog).currentRow(), 0);

    type_into(*dialog, M::kName, "high speed steel  ");
    List(*dialog).setCurrentRow(1);
    EXPECT_EQ(presenter.texts().size(), 1u);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"High Speed Steel", "high speed steel"}));
}

TEST_F(MaterialDialogTest, OkWritesTheListAndCancelChangesNothing) {
    {
        auto dialog = Open();
        type_into(*dialog, M::kMultiplier, "500");  // clamped to 100
        click(*dialog, M::kAdd);
        dialog->reject();
    }
    EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"High Speed Steel", "Carbide"}));
    auto dialog = Open();
    type_into(*dialog, M::kMultiplier, "500");
    click(*dialog, M::kAdd);
    dialog->accept();
    std::vector<turnkit::MaterialEntry> materials;
    library_materials(request.working.get(), &materials);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].name, "Carbide");
    EXPECT_DOUBLE_EQ(materials[0].factor, 100);
    EXPECT_EQ(materials[1].name, "Carbide1");
    EXPECT_EQ(materials[1].category, 1);
}

TEST_F(MaterialDialogTest, AddOnAnEmptyListMakesAFirstMaterial) {
    request.working = WorkingCopy(Library("[Tool00]\nType=1\nRadius=0.01\nAngle=55\n"));
    auto dialog = Open();
    ASSERT_TRUE(dialog->Names().empty());
    click(*dialog, M::kAdd);
    EXPECT_EQ(dialog->Names(), (std::vector<std::string>{"Material1"}));
    EXPECT_EQ(text_of(*dialog, M::kMultiplier), "1");
}

}  // namespace
}  // namespace turnkit_ui::testing
