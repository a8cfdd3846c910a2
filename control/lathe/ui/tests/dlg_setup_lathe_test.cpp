// The lathe's Setup Machine dialog over a virtual lathe with no scene: the
// tailstock's free travel and what gives way, what OK stores or refuses,
// the turret question and restart, and what Cancel puts back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>

#include "control/kernel/core/control_context.h"
#include "control/lathe/ui/dlg_setup_lathe.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"
#include "platform/profile/profile_file.h"

namespace {

using lathe::CDlgSetupLathe;
using lathe_vm::Pair;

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

class SetupLatheTest : public ::testing::Test, public machine3d_test::MachineFixture {
protected:
    SetupLatheTest() {
        ctx.axisCount = 2;
        machine3d::Machine3DConfig c = Config();
        c.profile = (folder / "App.ini").string();
        model = lathe_vm::create_virtual_lathe(1, &ctx, c, sink, nullptr);
        model->SerializeSettings(false);
        host.message = [this](const std::string& m) { messages.push_back(m); };
        host.askYesNo = [this](const std::string& q) {
            questions.push_back(q);
            return answer;
        };
        host.restartWithTurret = [this](bool on) { restarts.push_back(on); };
        host.verifyStockColor = [this] { return verifyColor; };
        host.setVerifyStockColor = [this](int c) { verifyColor = c; };
        host.replayVerification = [this](double, double) { ++replays; };
    }
    std::unique_ptr<CDlgSetupLathe> Open() { return std::make_unique<CDlgSetupLathe>(nullptr, *model, host); }

    std::unique_ptr<lathe_vm::CVirtualLathe> model;
    lathe::SetupLatheHost host;
    std::vector<std::string> messages, questions;
    std::vector<bool> restarts;
    bool answer = false;
    int verifyColor = 255, replays = 0;
};

TEST_F(SetupLatheTest, QuillSliderGivesWayWithinTheChucksFreeTravel) {
    auto dialog = Open();
    dialog->turret->setChecked(true);
    dialog->length->setValue(2);
    EXPECT_NEAR(dialog->FreeTravel(), 6.3, 1e-12);
    dialog->base->setValue(5);
    dialog->quillSlider->setValue(200);
    EXPECT_NEAR(dialog->quill->value(), 1.3, 1e-9);
    EXPECT_EQ(dialog->quillSlider->value(), 130);
    EXPECT_EQ(sink.texts.back(), "RENDER");

    dialog->holder->setCurrentIndex(2);  // the collet: 2.7 more
    EXPECT_NEAR(dialog->FreeTravel(), 9.0, 1e-12);
    dialog->quillSlider->setValue(200);
    EXPECT_NEAR(dialog->quill->value(), 2.0, 1e-9);
}

TEST_F(SetupLatheTest, OkRefusesAnEmptyStockAndStoresTheRest) {
    auto dialog = Open();
    dialog->length->setValue(0);
    dialog->accept();
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid stock dimension(s)!"});
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    dialog->length->setValue(3);
    dialog->material->setCurrentIndex(1);  // Steel
    dialog->stationZ[2]->setValue(0.25);
    dialog->horizontal->setChecked(true);
    dialog->secondSide->setChecked(true);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(model->stockSize.first, 3);
    EXPECT_EQ(model->stockColor, 8421504);
    EXPECT_EQ(model->toolPosSt[2].first, 0.25);
    EXPECT_EQ(model->toolPostDirect, 3);
    EXPECT_EQ(replays, 1);
    EXPECT_TRUE(questions.empty());
    // Written through: a new lathe reads them.
    auto again = lathe_vm::create_virtual_lathe(1, &ctx, model->Config(), sink, nullptr);
    again->SerializeSettings(false);
    EXPECT_EQ(again->stockSize.first, 3);
    EXPECT_EQ(again->toolPostDirect, 3);
}

TEST_F(SetupLatheTest, TurretChangeAsksThenRestartsWithTheSettingsSaved) {
    auto dialog = Open();
    dialog->turret->setChecked(true);
    dialog->length->setValue(4);
    dialog->accept();  // No: nothing stored, the dialog stays
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Tool Turret\\Post"), std::string::npos);
    EXPECT_EQ(model->stockSize.first, 2);
    EXPECT_TRUE(restarts.empty());

    answer = true;
    dialog->accept();
    EXPECT_EQ(restarts, std::vector<bool>{true});
    EXPECT_EQ(model->stockSize.first, 4);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SetupLatheTest, CancelPutsTheTailstockAndThePreviewColourBack) {
    model->tailStock = {1, 0.5};
    {
        auto dialog = Open();
        dialog->turret->setChecked(true);
        dialog->material->setCurrentIndex(2);  // Blue Wax previews
        EXPECT_EQ(verifyColor, 16711680);
        dialog->baseSlider->setValue(300);
        dialog->reject();
    }
    EXPECT_EQ(verifyColor, 255);
    EXPECT_EQ(model->tailStock, (Pair{1, 0.5}));
    EXPECT_EQ(sink.texts.back(), "RENDER");
}

}  // namespace
