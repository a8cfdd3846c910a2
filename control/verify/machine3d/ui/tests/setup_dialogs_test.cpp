// The 3D set-up dialogs offscreen: Setup Cell's tabs and pickers, Select
// Texture's folder listing, Setup Machine's refusals, lists and OK, and
// the spindle handle dial.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "control/kernel/machine/control.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/services/testing/recording_presenter.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"
#include "control/verify/machine3d/ui/dlg_setup_cell.h"
#include "control/verify/machine3d/ui/dlg_setup_machine.h"
#include "control/verify/machine3d/ui/dlg_spindle_handle.h"
#include "control/verify/machine3d/ui/dlg_texture.h"
#include "control/verify/machine3d/ui/setup_preview.h"
#include "control/verify/machine3d/ui/texture_files.h"
#include "ui/controls/control_id.h"

namespace {

using namespace machine3d;
namespace fs = std::filesystem;

// Writes a small red bitmap and creates the folders above it. The format is named outright, so the
// spelling of the extension plays no part in saving. A failed ASSERT leaves just this helper: the
// calling test is marked as failed but runs on.
void touch_bitmap(const fs::path& file) {
    fs::create_directories(file.parent_path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

// T has to be the widget class that the dialog uses for this id, as the callers use the returned
// pointer at once.
template <typename T>
T* control(QWidget* dialog, int id) {
    return ui::find_control_as<T>(dialog, id);
}

// Tests isHidden, not isVisible: it tells whether the control itself was hidden, so one inside a
// hidden parent still counts as shown. An id that is not found counts as not shown.
bool shown(QWidget* dialog, int id) {
    QWidget* w = ui::find_control(dialog, id);
    return w && !w->isHidden();
}

class SetupCellTest : public ::testing::Test {
protected:
    platform::test::TempFolder folder;
};

TEST_F(SetupCellTest, TheTableTabOffersOnlyShowAndAGroupShownOffDisablesItsTexture) {
    Environment groups;
    // The index of a group is the number of its tab, so this is the group that SelectTab(1) brings
    // up below.
    groups[1].show = 0;
    CDlgSetupCell dialog(folder.path().string(), groups);
    dialog.show();
    // No tab has been selected yet, so this looks at the one on which the dialog opens.
    for (int id : {CDlgSetupCell::kTextureGroup, CDlgSetupCell::kPicture, CDlgSetupCell::kColour, CDlgSetupCell::kEdit})
        EXPECT_TRUE(shown(&dialog, id)) << id;
    dialog.SelectTab(4);
    EXPECT_TRUE(shown(&dialog, CDlgSetupCell::kShow));
    for (int id : {CDlgSetupCell::kTextureGroup, CDlgSetupCell::kPicture, CDlgSetupCell::kColour, CDlgSetupCell::kEdit,
                   CDlgSetupCell::kSwatch, CDlgSetupCell::kPreview})
        EXPECT_FALSE(shown(&dialog, id)) << id;
    dialog.SelectTab(1);
    // On this tab the test looks at the enabled state, not at visibility as on tab 4: a group with
    // show 0 keeps its choice from being used until the box is ticked.
    EXPECT_FALSE(control<QRadioButton>(&dialog, CDlgSetupCell::kPicture)->isEnabled());
    // click() acts like the user's click and emits the signals, so the dialog's own handler
    // changes the group. setChecked would not emit clicked.
    control<QCheckBox>(&dialog, CDlgSetupCell::kShow)->click();
    EXPECT_EQ(dialog.groups[1].show, 1);
    EXPECT_TRUE(control<QRadioButton>(&dialog, CDlgSetupCell::kPicture)->isEnabled());
}

TEST_F(SetupCellTest, EditPicksAPictureFromTheTabsFolderOrAColourAndKeepsItOnlyOnOk) {
    // The installation spells the folders its own way: found without case.
    touch_bitmap(folder / "TEXTURES/land/Grass.BMP");
    Environment groups;
    CDlgSetupCell dialog(folder.path().string(), groups);
    std::string askedFolder;
    // Captured by reference in both pickers, so the test can turn a later pick into a cancel
    // without installing new ones.
    bool answer = true;
    dialog.SetPickers(
        [&](const std::string& f, std::string& name) {
            askedFolder = f;
            name = "Grass.BMP";
            return answer;
        },
        [&](int& colour) {
            colour = 255;
            return answer;
        });
    dialog.show();
    dialog.SelectTab(1);
    // The group starts as a picture, so Edit asks the first picker here; after the click on the
    // colour button it asks the second.
    control<QPushButton>(&dialog, CDlgSetupCell::kEdit)->click();
    // The folder must come back in the spelling found on disk, "TEXTURES/land", though
    // texture_folder asks for "Textures" and "Land".
    EXPECT_EQ(fs::path(askedFolder), folder / "TEXTURES/land");
    EXPECT_EQ(dialog.groups[1].texture, "Grass.BMP");
    EXPECT_TRUE(shown(&dialog, CDlgSetupCell::kPreview));

    control<QRadioButton>(&dialog, CDlgSetupCell::kColour)->click();
    EXPECT_EQ(dialog.groups[1].isPicture, 0);
    answer = false;  // cancelled: the colour stays
    control<QPushButton>(&dialog, CDlgSetupCell::kEdit)->click();
    // 12632256 is 0xC0C0C0, the colour the group started with. The cancelled picker had already
    // written 255, so this fails if the dialog edits the group in place.
    EXPECT_EQ(dialog.groups[1].color, 12632256);
    answer = true;
    control<QPushButton>(&dialog, CDlgSetupCell::kEdit)->click();
    EXPECT_EQ(dialog.groups[1].color, 255);
    EXPECT_TRUE(shown(&dialog, CDlgSetupCell::kSwatch));
}

TEST_F(SetupCellTest, SelectTextureListsTheFoldersBitmapsAndCancelsAtOnceWithoutThem) {
    // The folder is not empty but holds no bitmap, which has to count as nothing to choose from.
    // The temporary stream closes at the semicolon, so the file is complete before the dialog
    // looks.
    std::ofstream(folder / "readme.txt") << "x";
    CDlgTexture empty(folder.path().string(), "");
    // Has to return without waiting for input, as nobody is there to close the dialog and the test
    // would hang.
    EXPECT_EQ(empty.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(empty.isVisible());

    touch_bitmap(folder / "Tiles.bmp");
    touch_bitmap(folder / "BRICK.BMP");
    CDlgTexture dialog(folder.path().string(), "til");
    // Sorted without case, "brick.bmp" comes before "tiles.bmp", so the prefix "til" selects row 1
    // below.
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"BRICK.BMP", "Tiles.bmp"}));
    EXPECT_EQ(dialog.List()->currentRow(), 1) << "the first that begins with the current name";
    dialog.show();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen(), "Tiles.bmp");

    CDlgTexture none(folder.path().string(), "");
    none.show();
    // Clears the selection by hand: an empty current name makes first_matching return 0, the first
    // row, so a filled list does not start without one.
    none.List()->setCurrentRow(-1);
    none.accept();
    EXPECT_EQ(none.result(), QDialog::Rejected) << "OK without a selection";
    EXPECT_EQ(first_matching({}, "x"), -1);
}

// Gives each test a three-axis model loaded from a small 3D.CFG, and a presenter that collects the
// messages the dialog would show.
class SetupMachineTest : public ::testing::Test, public machine3d_test::MachineFixture {
protected:
    void SetUp() override {
        ctx.axisCount = 3;
        // The digit at the end of StockDimMax1 is the vise type, so 8, 4 and 3 are the limits for
        // ViseType 1. The file has to be written before the model loads it.
        std::ofstream(folder / "3D.CFG") << "[Vise]\nViseType=1\nViseAngle=45\n[Stock]\nStockDimMax1=8,4,3\n";
        model = Make(5);
        model->SerializeSettings(false);
        // Set after the load, so the tests start from 45 whatever the load left in the field.
        model->viseAngle = 45;
    }
    std::unique_ptr<CVirtualMill> model;
    shell::testing::RecordingPresenter presenter;
};

TEST_F(SetupMachineTest, TheManualViseWithAnAngleOf45SelectsZeroAndItsLists) {
    CDlgSetupMachine dialog(*model, 5, folder.path().string());
    dialog.show();
    EXPECT_FALSE(dialog.HasPreview()) << "no SETUP.3DC, no preview";
    QComboBox* angles = dialog.Combo(CDlgSetupMachine::kAngleList);
    ASSERT_EQ(angles->count(), 4);
    EXPECT_EQ(angles->currentText(), "0");
    EXPECT_EQ(dialog.Combo(CDlgSetupMachine::kVise)->count(), 4);
    EXPECT_EQ(dialog.Combo(CDlgSetupMachine::kClamp)->count(), 1) << "None alone but for step clamps";
    dialog.ChooseVise(0);
    // The None entry and 60 clamps. List position 1 is therefore clamps[0], which ChooseClamp(1)
    // relies on further down.
    EXPECT_EQ(dialog.Combo(CDlgSetupMachine::kClamp)->count(), 61);
    EXPECT_EQ(dialog.Combo(CDlgSetupMachine::kOutput)->count(), 1 + model->Io().numUserOutputs);
    // Limits of the manual vise's stock, and the shift range of a clamp.
    dialog.ChooseVise(1);
    // The first number of StockDimMax1 in the file written by SetUp.
    EXPECT_EQ(dialog.GetMaxValue(CDlgSetupMachine::kLength), 8);
    EXPECT_EQ(dialog.GetMaxValue(CDlgSetupMachine::kClampShift), 0);
    dialog.ChooseVise(0);
    // Changed before the clamp is chosen, so the limit read next has to come from the chosen
    // clamp's own entry.
    dialog.setup.clamps[0].shiftMax = 2;
    dialog.ChooseClamp(1);
    EXPECT_EQ(dialog.GetMaxValue(CDlgSetupMachine::kClampShift), 2);
    EXPECT_FALSE(control<QComboBox>(&dialog, CDlgSetupMachine::kStepClamp)->isEnabled()) << "not in use";
    control<QCheckBox>(&dialog, CDlgSetupMachine::kInUse)->click();
    EXPECT_EQ(dialog.setup.clamps[0].inUse, 1);
    EXPECT_TRUE(control<QComboBox>(&dialog, CDlgSetupMachine::kStepClamp)->isEnabled());
}

TEST_F(SetupMachineTest, AnEmptyStockBlocksOkAndOkWritesTheModel) {
    CDlgSetupMachine dialog(*model, 5, folder.path().string());
    int accepted = 0;
    // Counts the calls, so the test sees both that a refused OK makes none and that a good one
    // makes exactly one.
    dialog.onAccepted = [&](const MachineSetup&) { ++accepted; };
    dialog.show();
    control<QLineEdit>(&dialog, CDlgSetupMachine::kWidth)->setText("0");
    dialog.accept();
    EXPECT_EQ(presenter.texts(), (std::vector<std::string>{"Invalid stock dimension(s)!"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accepted, 0);

    control<QLineEdit>(&dialog, CDlgSetupMachine::kWidth)->setText("2.5");
    control<QLineEdit>(&dialog, CDlgSetupMachine::kViseY)->setText("1.25");
    dialog.ChooseMaterial(2);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(accepted, 1);
    // Width is index 1 of the stock size; length is index 0.
    EXPECT_DOUBLE_EQ(model->stockSize[1], 2.5);
    EXPECT_DOUBLE_EQ(model->viseZ, 1.25) << "the dialog's Y offset is the scene's Z";
    EXPECT_EQ(model->stockColor, 16711680);
    // A second model reads the same folder, which shows that OK wrote the values to disk and not
    // just into the first model.
    auto reread = Make(5);
    reread->SerializeSettings(false);
    EXPECT_DOUBLE_EQ(reread->viseZ, 1.25);
    EXPECT_EQ(reread->stockMaterial, 2);
}

TEST_F(SetupMachineTest, TheStockGroupNamesTheUnitItsFieldsShow) {
    // The context is shared by the whole program while ctx ends with this test, so the former one
    // is put back at the end. The checks in between are EXPECTs, because a failed ASSERT would
    // return before that.
    ControlContext* const before = ctl_get_context();
    ctl_set_context(&ctx);  // the dialogs' fields take the program's context
    for (const bool metric : {false, true}) {
        ctx.metric = metric ? 1 : 0;
        // Built anew on each pass, after the unit has been set, so title and fields are made for
        // that unit.
        CDlgSetupMachine dialog(*model, 5, folder.path().string());
        dialog.show();
        EXPECT_EQ(control<QGroupBox>(&dialog, 1317)->title().toStdString(),
                  metric ? "Stock Dimensions (mm):" : "Stock Dimensions (in):");
        // The model stays in inches and the field alone converts: a length of 8 would show as
        // 203.2 in metric.
        EXPECT_DOUBLE_EQ(control<QLineEdit>(&dialog, CDlgSetupMachine::kLength)->text().toDouble(),
                         model->stockSize[0] * (metric ? 25.4 : 1.0));
    }
    ctl_set_context(before);
}

TEST_F(SetupMachineTest, WithSetup3dcThePreviewControlFillsItsArea) {
    std::ofstream(folder / "setup.3dc") << "[General]\nShowTable=1\n";
    CDlgSetupMachine dialog(*model, 5, folder.path().string());
    dialog.resize(900, 600);
    dialog.show();
    ASSERT_TRUE(dialog.HasPreview()) << "found without case";
    // Lets pending layout and resize events arrive before the sizes are compared.
    QApplication::processEvents();
    QWidget* area = ui::find_control(&dialog, CDlgSetupMachine::kPreview);
    auto* host = area->findChild<C3DWnd*>();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->size(), area->size());
    // Without this an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(host->filled.empty());
    for (const QPointer<QWidget>& w : host->filled) EXPECT_EQ(w->size(), host->size());
}

TEST(SpindleHandleTest, TheDialKeepsZeroToHundredAndDoneReturnsIt) {
    CDlgSpindleHandle dialog(8);
    dialog.handlePosition = 40;
    dialog.show();
    EXPECT_EQ(dialog.Dial().Value(), 40);
    // SetValue returns the value it kept, so 150 comes back limited to 100.
    EXPECT_EQ(dialog.Dial().SetValue(150), 100);
    dialog.Dial().SetValue(65);
    dialog.accept();
    // accept copies the dial into handlePosition, replacing the 40 given before the dialog was
    // shown.
    EXPECT_EQ(dialog.handlePosition, 65);
    EXPECT_EQ(spindle_knob_bitmap(8), spindle_knob_bitmap(5)) << "the Orvalo takes the Pellion's dial";
    EXPECT_EQ(spindle_knob_bitmap(9), spindle_knob_bitmap(0));
}

}  // namespace
