// The lathe's Setup Machine dialog over a virtual lathe with no scene: the
// tailstock's free travel and what gives way, what OK stores, refuses and
// hands the verification, the turret question and restart, the fields in
// millimetres, the stock preview, and what Cancel puts back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "control/kernel/core/control_context.h"
#include "control/lathe/ui/dlg_setup_lathe.h"
#include "control/lathe/ui/stock_preview_button.h"
#include "control/lathe/verify/turn_solid_player.h"
#include "control/services/testing/recording_presenter.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"
#include "platform/profile/profile_file.h"
#include "ui/controls/control_id.h"

namespace {

using lathe::CDlgSetupLathe;
using lathe_vm::Pair;

// Base and quill together may not exceed the travel; the control that moved gives up the excess.
// With travel 6.3 and positions 5 and 2 the excess is 0.7, so the quill ends at 1.3 or the base at
// 4.3. A negative travel sets the mover to 0 and leaves the other as it is, even though the sum
// still exceeds the travel.
TEST(FitTailstock, TheControlThatMovedGivesWay) {
    struct Case {
        double travel;
        Pair position;
        bool baseMoved;
        Pair fitted;
    } cases[] = {
        {6.3, {5, 2}, false, {5, 1.3}},  // chuck, stock 2: the quill gives way
        {6.3, {5, 2}, true, {4.3, 2}},   // the base gives way
        {9.0, {5, 2}, false, {5, 2}},    // collet: room enough
        {-1.0, {3, 1}, true, {0, 1}},    // stock beyond the travel: the mover ends at 0
        {-1.0, {3, 1}, false, {3, 0}},
    };
    for (const Case& c : cases) {
        const Pair p = lathe::fit_tailstock(c.travel, c.position, c.baseMoved);
        EXPECT_NEAR(p.first, c.fitted.first, 1e-12) << c.travel;
        EXPECT_NEAR(p.second, c.fitted.second, 1e-12) << c.travel;
    }
}

// Builds a lathe model for each test and a host whose callbacks record what the dialog asks for
// instead of doing it. The context, the message sink and the folder come from MachineFixture.
class SetupLatheTest : public ::testing::Test, public machine3d_test::MachineFixture {
protected:
    SetupLatheTest() {
        ctx.axisCount = 2;
        machine3d::Machine3DConfig c = Config();
        // The settings go to a profile in the fixture's folder, where a second lathe can read back
        // what OK has written.
        c.profile = (folder / "App.ini").string();
        model = lathe_vm::create_virtual_lathe(1, &ctx, c, sink, nullptr);
        // Reads the settings. The tests rely on the resulting stock of length 2 and diameter 1.
        model->SerializeSettings(false);
        // The verification keeps the origin with the opposite sign from the dialog's fields, which
        // therefore show 0.5 and -0.25.
        verify.stockOrigin[0] = -0.5;
        verify.stockOrigin[1] = 0.25;
        host.verifySetup = [this] { return verify; };
        host.restartWithTurret = [this](bool on) { restarts.push_back(on); };
        host.replayVerification = [this](const double dims[2], const double origin[2]) {
            replays.push_back({dims[0], dims[1], origin[0], origin[1]});
        };
        // The colours are shared by the whole program and changed by some tests, so each test
        // starts from a known value.
        lathe_verify::turn_colours().stock = 255;
    }
    // Shows the dialog without running a modal loop, so the test can operate it and still see
    // whether it stays open.
    std::unique_ptr<CDlgSetupLathe> Open() {
        auto dialog = std::make_unique<CDlgSetupLathe>(nullptr, *model, host);
        dialog->show();
        return dialog;
    }
    static QLineEdit* Edit(QWidget* d, int id) { return ui::find_control_as<QLineEdit>(d, id); }
    template <class T>
    static T* Control(QWidget* d, int id) {
        return ui::find_control_as<T>(d, id);
    }

    std::unique_ptr<lathe_vm::CVirtualLathe> model;
    lathe_verify::TurnVerifySetupSolid verify;
    lathe::SetupLatheHost host;
    shell::testing::RecordingPresenter presenter;
    std::vector<bool> restarts;
    std::vector<std::array<double, 4>> replays;
};

// The sliders count hundredths: 200 asks for a quill of 2.00. With the base at 5 and a free travel
// of 6.3 only 1.3 is left, so both the field and the slider fall back to 1.3 and 130.
TEST_F(SetupLatheTest, QuillSliderGivesWayWithinTheChucksFreeTravel) {
    auto dialog = Open();
    Control<QCheckBox>(dialog.get(), CDlgSetupLathe::kTurret)->click();
    Edit(dialog.get(), CDlgSetupLathe::kLength)->setText("2");
    EXPECT_NEAR(dialog->FreeTravel(), 6.3, 1e-12);
    Edit(dialog.get(), CDlgSetupLathe::kBase)->setText("5");
    Control<QSlider>(dialog.get(), CDlgSetupLathe::kQuillSlider)->setValue(200);
    EXPECT_EQ(Edit(dialog.get(), CDlgSetupLathe::kQuill)->text().toDouble(), 1.3);
    EXPECT_EQ(Control<QSlider>(dialog.get(), CDlgSetupLathe::kQuillSlider)->value(), 130);
    // The last text sent to the scene asks for a redraw, so the moved tailstock becomes visible.
    EXPECT_EQ(sink.texts.back(), "RENDER");

    Control<QComboBox>(dialog.get(), CDlgSetupLathe::kHolder)->setCurrentIndex(2);  // the collet: 2.7 more
    EXPECT_NEAR(dialog->FreeTravel(), 9.0, 1e-12);
    // Now 5 + 2 = 7 fits into 9.0, and the quill keeps the full 2.0.
    Control<QSlider>(dialog.get(), CDlgSetupLathe::kQuillSlider)->setValue(200);
    EXPECT_EQ(Edit(dialog.get(), CDlgSetupLathe::kQuill)->text().toDouble(), 2.0);
}

TEST_F(SetupLatheTest, OkRefusesAnEmptyStockThenStoresAndReplaysOnTheNewStock) {
    auto dialog = Open();
    // A length of 0 must be refused before anything is stored or replayed, and the dialog stays
    // open for a correction.
    Edit(dialog.get(), CDlgSetupLathe::kLength)->setText("0");
    dialog->accept();
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Invalid stock dimension(s)!"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(replays.empty());

    Edit(dialog.get(), CDlgSetupLathe::kLength)->setText("3");
    Edit(dialog.get(), CDlgSetupLathe::kOriginZ)->setText("0.75");
    auto* material = Control<QComboBox>(dialog.get(), CDlgSetupLathe::kMaterial);
    material->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it.
    emit material->activated(1);  // Steel
    // Index 2 is the third station; its Z field ends up in the first member of the model's pair.
    Edit(dialog.get(), lathe::kStationZ[2])->setText("0.25");
    Control<QRadioButton>(dialog.get(), CDlgSetupLathe::kHorizontal)->click();
    Control<QRadioButton>(dialog.get(), CDlgSetupLathe::kSecondSide)->click();
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(model->stockSize.first, 3);
    EXPECT_EQ(model->stockColor, 8421504);
    // OK hands the colour to the model and to the verification's shared colours, and the two must
    // agree.
    EXPECT_EQ(lathe_verify::turn_colours().stock, 8421504u);
    EXPECT_EQ(model->toolPosSt[2].first, 0.25);
    EXPECT_EQ(model->toolPostDirect, 3);
    // The verification gets the size and the origin as its player keeps it.
    ASSERT_EQ(replays.size(), 1u);
    // Length 3 is new and diameter 1 unchanged. The origin's Z of 0.75 arrives negated, while X
    // comes back as the 0.25 the fixture set.
    EXPECT_EQ(replays[0], (std::array<double, 4>{3, 1, -0.75, 0.25}));
    // The one message counted is the earlier refusal of the empty stock.
    EXPECT_EQ(presenter.shown.size(), 1u) << "no restart question";
    // Written through: a new lathe reads them.
    auto again = lathe_vm::create_virtual_lathe(1, &ctx, model->Config(), sink, nullptr);
    // A second model on the same profile shows that OK wrote the settings out and did not just
    // change the first model.
    again->SerializeSettings(false);
    EXPECT_EQ(again->stockSize.first, 3);
    EXPECT_EQ(again->toolPostDirect, 3);
}

// The same dialog is accepted twice: the first answer must leave the model, the host and the
// dialog as they were, the second stores the settings and then asks for the restart.
TEST_F(SetupLatheTest, TurretChangeAsksThenRestartsWithTheSettingsSaved) {
    auto dialog = Open();
    Control<QCheckBox>(dialog.get(), CDlgSetupLathe::kTurret)->click();
    Edit(dialog.get(), CDlgSetupLathe::kLength)->setText("4");
    dialog->accept();  // the question's default, No: nothing stored, the dialog stays
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].text.find("Tool Turret\\Post"), std::string::npos);
    // The second button is the default, so pressing Enter in haste does not restart the program.
    EXPECT_EQ(presenter.shown[0].type, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2);
    EXPECT_EQ(model->stockSize.first, 2);
    EXPECT_TRUE(restarts.empty());
    EXPECT_TRUE(dialog->isVisible());

    // Queues the answer that the presenter gives to the next question.
    presenter.answers.push_back(shell::IDYES);
    dialog->accept();
    EXPECT_EQ(restarts, std::vector<bool>{true});
    EXPECT_EQ(model->stockSize.first, 4);
    EXPECT_TRUE(model->ChangerPresent());
    // After a restart request the dialog ends as Rejected although the settings are stored, so its
    // result alone does not tell whether anything was saved.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The model keeps inches while the fields show millimetres: a length of 2 appears as 50.8, and
// 12.7 typed as the diameter is stored as 0.5. The angle must skip the conversion in both
// directions, so 45 shows as 45 and 30 is stored as 30.
TEST_F(SetupLatheTest, MetricModeShowsMillimetresButTheAngleInDegrees) {
    ctx.metric = 1;
    model->atcAngle = 45;
    auto dialog = Open();
    EXPECT_DOUBLE_EQ(Edit(dialog.get(), CDlgSetupLathe::kLength)->text().toDouble(), 50.8);
    EXPECT_DOUBLE_EQ(Edit(dialog.get(), CDlgSetupLathe::kAngle)->text().toDouble(), 45);
    Edit(dialog.get(), CDlgSetupLathe::kDiameter)->setText("12.7");
    Edit(dialog.get(), CDlgSetupLathe::kAngle)->setText("30");
    dialog->accept();
    EXPECT_NEAR(model->stockSize.second, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(model->atcAngle, 30);
}

TEST_F(SetupLatheTest, ThePreviewDrawsTheStockAtTheVerificationsOrigin) {
    auto dialog = Open();
    // The origin fields show the player's origin negated.
    EXPECT_EQ(dialog->Origin(), (Pair{0.5, -0.25}));
    // Opening the dialog has already drawn the preview; the count is kept to show that an edit
    // draws it again.
    const int drawn = dialog->PreviewsDrawn();
    EXPECT_GT(drawn, 0);
    const lathe_verify::Box opened = dialog->Preview()->Player().StockBox();
    EXPECT_NEAR(opened.min_x, -0.5, 1e-12);
    // X is measured at the centre line: origin 0.25 less half the diameter of 1.
    EXPECT_NEAR(opened.min_y, 0.25 - 0.5, 1e-12);
    EXPECT_TRUE(dialog->Preview()->Player().Setup().showChuck);

    // The edit alone must redraw the preview, without OK.
    Edit(dialog.get(), CDlgSetupLathe::kDiameter)->setText("2");
    EXPECT_GT(dialog->PreviewsDrawn(), drawn);
    const lathe_verify::Box grown = dialog->Preview()->Player().StockBox();
    EXPECT_NEAR(grown.max_y - grown.min_y, 2, 1e-12);
    // Fitted to the stock with the gripped length, zoomed out by 1.1.
    const auto& s = dialog->Preview()->Player().Setup();
    // The view spans the stock's length of 2 plus the jaw length, not the free length alone, times
    // the zoom factor.
    EXPECT_NEAR(s.viewMax[0] - s.viewMin[0], (2 + lathe_verify::CDBStock::kJawLength) * 1.1, 1e-9);
}

TEST_F(SetupLatheTest, CancelPutsTheTailstockAndThePreviewColourBack) {
    // Set before the dialog opens, as this is the position that Cancel has to bring back.
    model->tailStock = {1, 0.5};
    {
        auto dialog = Open();
        Control<QCheckBox>(dialog.get(), CDlgSetupLathe::kTurret)->click();
        auto* material = Control<QComboBox>(dialog.get(), CDlgSetupLathe::kMaterial);
        material->setCurrentIndex(2);
        emit material->activated(2);  // Blue Wax previews
        // Choosing a material changes the shared colour at once, before OK, so Cancel has
        // something to undo.
        EXPECT_EQ(lathe_verify::turn_colours().stock, 16711680u);
        // Moves the base to 3.00, away from the 1 set above.
        Control<QSlider>(dialog.get(), CDlgSetupLathe::kBaseSlider)->setValue(300);
        dialog->reject();
        EXPECT_EQ(lathe_verify::turn_colours().stock, 255u);
    }
    EXPECT_EQ(model->tailStock, (Pair{1, 0.5}));
    // Putting the tailstock back must be followed by a redraw, or the scene would still show the
    // slider's position.
    EXPECT_EQ(sink.texts.back(), "RENDER");
    // Cancel leaves the verification alone: nothing is replayed.
    EXPECT_TRUE(replays.empty());
}

}  // namespace
