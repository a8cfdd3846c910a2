// The Verify Setup sheet offscreen: its pages, the preview's view changes,
// the stock limits, and what OK and Cancel do to the profile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/verify/centerline_projection.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/show_verify_settings.h"
#include "control/verify/ui/verify_commands.h"
#include "control/verify/ui/verify_preview_button.h"
#include "control/verify/ui/verify_setup_sheet.h"
#include "platform/profile/profile_file.h"
#include "ui/controls/control_id.h"
#include "ui/controls/label_mnemonics.h"
#include "ui/messages/message_ids.h"

namespace {

using namespace verify;

// Holds what a sheet is built from. A test that needs other starting values changes groups before
// it calls Sheet, because the sheet receives them in its constructor.
class VerifySetupSheetTest : public ::testing::Test {
protected:
    void SetUp() override { register_verify_strings(); }
    // Shows the sheet without a modal loop, so the test goes on while it is open. The start page
    // is made active by hand. The caller owns the sheet, which must go before the fixture's ctx
    // does.
    std::unique_ptr<CDlgVerSetup> Sheet(int startPage = 0, bool locked = false) {
        auto sheet = std::make_unique<CDlgVerSetup>(groups, CDlgVerSetup::kInteractive, startPage, locked, &ctx);
        sheet->show();
        sheet->Page(startPage)->OnSetActive();
        return sheet;
    }
    // Gives write access to the sheet's own settings, past the const accessor. A write here tells
    // no control about the change, so a test uses it to set a starting value and then acts through
    // a button, the mouse or a scroll bar.
    static VerifySettings& Settings(CDlgVerSetup& sheet) {
        return const_cast<VerifySetupGroups&>(sheet.Groups()).settings;
    }
    // Projected stock height over the preview height, with the settings the
    // preview draws with.
    static double FilledHeight(CDlgVerSetup& sheet) {
        // Projects the corners of the stock with the current view and takes the span of their Y
        // values. Corners from 10 to 190 on a preview 200 high give 180 / 200 = 0.9. The infinite
        // starting values let the first corner set both ends.
        const VerifySettings& s = sheet.Groups().settings;
        const ViewTransform t = ViewTransform::FromSettings(s);
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (const auto& c : stock_corners(s)) {
            const double y = t.Apply(c.data())[1];
            low = std::min(low, y), high = std::max(high, y);
        }
        return (high - low) / sheet.Page(0)->Preview()->height();
    }
    // Calls the page's command handler directly with the packed number and notification, so no
    // button needs to be visible or hit by a mouse.
    void Click(CDlgVerSetup& sheet, int page, int id) {
        sheet.Page(page)->OnCommand(ui::make_wparam(static_cast<unsigned>(id), ui::BN_CLICKED), 0);
    }

    ControlContext ctx;
    VerifySetupGroups groups;
    verify_test::TempFolder folder;
};

TEST_F(VerifySetupSheetTest, CaptionPagesAndButtons) {
    auto sheet = Sheet(1);
    EXPECT_EQ(sheet->windowTitle(), "Verify Setup");
    ASSERT_EQ(sheet->Tabs()->count(), 3);
    EXPECT_EQ(sheet->Tabs()->tabText(0), "View");
    EXPECT_EQ(sheet->Tabs()->tabText(1), "Stock");
    EXPECT_EQ(sheet->Tabs()->tabText(2), "Options");
    EXPECT_EQ(sheet->ActivePage(), 1);
    // The template numbers do not follow the order of the tabs, so each page is checked by itself.
    EXPECT_EQ(sheet->Page(0)->TemplateId(), 159);
    EXPECT_EQ(sheet->Page(1)->TemplateId(), 157);
    EXPECT_EQ(sheet->Page(2)->TemplateId(), 158);
    EXPECT_NE(ui::find_control(sheet.get(), 1280), nullptr);
}

TEST_F(VerifySetupSheetTest, StockLabelsShowNoMarksAndReachTheirOwnFields) {
    ui::install_label_mnemonics(*qApp);  // as the program does at start-up
    auto sheet = Sheet(1);
    QApplication::processEvents();
    const std::pair<const char*, int> sized[] = {
        {"Length (X):", 1134}, {"Width (Y):", 1135}, {"Height (Z):", 1136}, {"Spacer (Z):", 1140}};
    for (auto [painted, field] : sized) {
        QLabel* found = nullptr;
        for (QLabel* label : sheet->Page(1)->findChildren<QLabel*>())
            if (ui::painted_label_text(*label) == painted) found = label;
        ASSERT_NE(found, nullptr) << painted;
        // The buddy is the field that gets the focus from the label's shortcut. A label with the
        // right text but a wrong buddy would send the user to another field.
        EXPECT_EQ(found->buddy(), ui::find_control(sheet.get(), field)) << painted;
    }
    for (QLabel* label : sheet->Page(1)->findChildren<QLabel*>())
        EXPECT_FALSE(ui::has_mnemonic(ui::painted_label_text(*label))) << label->text().toStdString();
}

TEST_F(VerifySetupSheetTest, AllFitsTheProjectedStockHeightToNinetyPercent) {
    // An ordinary block, a long flat one and a tall one. The turned view mixes all three sides
    // into the projected height, so a scale worked out from the Z size alone would miss 0.9.
    for (const Vec3 stock : {Vec3{3, 2, 1.5}, Vec3{10, 1, 0.2}, Vec3{0.5, 0.5, 4}}) {
        groups.settings.stockSize = stock;
        auto sheet = Sheet();
        Click(*sheet, 0, CPropVerView::kAll);
        EXPECT_NEAR(FilledHeight(*sheet), 0.9, 0.01) << stock[0];
        EXPECT_TRUE(sheet->Page(0)->PageChanged());
    }
}

TEST_F(VerifySetupSheetTest, ViewButtonsAnglesAndZoomLimits) {
    auto sheet = Sheet();
    VerifySettings& s = Settings(*sheet);
    const struct {
        int id;
        double phi, theta;
    } views[] = {{CPropVerView::kTop, 0, 0}, {CPropVerView::kFront, 90, 0}, {CPropVerView::kIsometric, 60, 60}};
    for (const auto& v : views) {
        Click(*sheet, 0, v.id);
        EXPECT_EQ(s.viewPhi, v.phi);
        EXPECT_EQ(s.viewTheta, v.theta);
    }
    // One step in multiplies by 1.1, and one step out by its reciprocal, so 2 becomes 2.2 and then
    // 2 again but for rounding.
    s.relativeScale = 2;
    Click(*sheet, 0, CPropVerView::kZoomIn);
    EXPECT_DOUBLE_EQ(s.relativeScale, 2.2);
    Click(*sheet, 0, CPropVerView::kZoomOut);
    EXPECT_DOUBLE_EQ(s.relativeScale, 2.2 * 0.9090909090909091);
    // A scale already beyond the range is left exactly as it is by a further step outwards. It is
    // not pulled back to a limit.
    s.relativeScale = 10001;
    Click(*sheet, 0, CPropVerView::kZoomIn);
    EXPECT_EQ(s.relativeScale, 10001);
    s.relativeScale = 0.00009;
    Click(*sheet, 0, CPropVerView::kZoomOut);
    EXPECT_EQ(s.relativeScale, 0.00009);
    Click(*sheet, 0, CPropVerView::kCenterline);
    EXPECT_EQ(s.playerType, PLAYER_CENTERLINE);
}

TEST_F(VerifySetupSheetTest, DragTurnsAndTiltsWithinTheirRangesAndRightClickZooms) {
    auto sheet = Sheet();
    VerifySettings& s = Settings(*sheet);
    // Both values start near an end of their range. At half a degree per pixel, the turn goes 2 -
    // 5 = -3 and wraps to 357, while the tilt goes 170 + 15 = 185 and stops at 180.
    s.viewTheta = 2, s.viewPhi = 170;
    CVerPreviewButton* preview = sheet->Page(0)->Preview();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
        // Follows Qt's rules for mouse events: a move names no button of its own but reports the
        // held one, and a release reports none held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, preview->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      mods);
        QApplication::sendEvent(preview, &e);
    };
    mouse(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {40, 20}, Qt::LeftButton);  // dx -10, dy -30
    mouse(QEvent::MouseButtonRelease, {40, 20}, Qt::LeftButton);
    EXPECT_EQ(s.viewTheta, 357);
    EXPECT_EQ(s.viewPhi, 180);
    auto* turn = ui::find_control_as<QScrollBar>(sheet->Page(0), CPropVerifyBase::kTurnBar);
    auto* tilt = ui::find_control_as<QScrollBar>(sheet->Page(0), CPropVerifyBase::kTiltBar);
    EXPECT_EQ(turn->value(), 357);
    // The tilt bar runs against the angle, as 180 minus it: 180 degrees puts the bar at 0, and
    // moving the bar to 30 gives 150.
    EXPECT_EQ(tilt->value(), 0);
    tilt->setValue(30);
    EXPECT_EQ(s.viewPhi, 150);
    s.relativeScale = 1;
    // Shift turns the right click into a step out, 1 / 1.1. The press alone does it, without a
    // release.
    mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(s.relativeScale, 0.9090909090909091);
}

TEST_F(VerifySetupSheetTest, StockFieldsKeepTheirLimitsUnlessTheEditionLocksThem) {
    for (const bool locked : {false, true}) {
        auto sheet = Sheet(1, locked);
        sheet->Tabs()->setCurrentIndex(1);
        QWidget* page = sheet->Page(1);
        // setText moves no focus, so the notification that a field was left is sent by hand. It
        // also works on a read-only field, which blocks typing but not the program, so the same
        // values go in on both rounds.
        auto enter = [&](int id, const char* text) {
            auto* edit = ui::find_control_as<QLineEdit>(page, id);
            edit->setText(text);
            sheet->Page(1)->OnCommand(ui::make_wparam(static_cast<unsigned>(id), ui::EN_KILLFOCUS), 0);
        };
        EXPECT_EQ(ui::find_control_as<QLineEdit>(page, CPropVerStock::kLength)->isReadOnly(), locked);
        enter(CPropVerStock::kLength, "0.05");
        enter(CPropVerStock::kSpacer, "150");
        enter(CPropVerStock::kOriginX, "-2");
        ASSERT_TRUE(sheet->Page(1)->OnKillActive());
        const VerifySettings& s = sheet->Groups().settings;
        // The length of 0.05 is raised to 0.1 on both rounds. The spacer of 150 is cut to 100 in
        // the unlocked sheet alone, and a negative origin is accepted as it is.
        EXPECT_DOUBLE_EQ(s.stockSize[0], 0.1) << locked;
        EXPECT_DOUBLE_EQ(s.spacerSize[2], locked ? 150 : 100);
        EXPECT_DOUBLE_EQ(s.stockOrigin[0], -2);
    }
}

TEST_F(VerifySetupSheetTest, AutomaticModeFitsAndSavesWithoutShowing) {
    const std::string profile = folder.File("App.ini");
    VerifySettingsRequest request;
    request.profilePath = profile;
    request.automatic = true;
    ASSERT_TRUE(ShowVerifySettings(request));
    VerifySettings saved;
    saved.Load(profile);
    // Shows that a fitted scale reached the file. The sheet built from the saved settings then
    // measures the same 0.9 that the All button gives.
    EXPECT_NE(saved.relativeScale, 0.8);
    VerifySetupGroups fitted;
    fitted.settings = saved;
    CDlgVerSetup sheet(fitted, CDlgVerSetup::kInteractive, 0, false, &ctx);
    sheet.Page(0)->UpdatePreview();
    EXPECT_NEAR(FilledHeight(sheet), 0.9, 0.01);
}

TEST_F(VerifySetupSheetTest, CancelLeavesTheProfileAlone) {
    const std::string profile = folder.File("App.ini");
    VerifySettings before;
    before.stockSize = {7, 6, 5};
    ASSERT_TRUE(before.Save(profile));
    // ShowVerifySettings blocks in its own event loop, so the answer must be queued before the
    // call. The timer fires inside that loop and finds the sheet as the active modal window.
    QTimer::singleShot(0, [] {
        if (auto* sheet = qobject_cast<CDlgVerSetup*>(QApplication::activeModalWidget())) {
            // A real change is made before Cancel; without it the profile would stay the same even
            // if Cancel saved.
            Settings(*sheet).stockSize = {1, 1, 1};
            sheet->reject();
        }
    });
    VerifySettingsRequest request;
    request.profilePath = profile;
    EXPECT_FALSE(ShowVerifySettings(request));
    VerifySettings after;
    after.Load(profile);
    EXPECT_EQ(after.stockSize, before.stockSize);
}

}  // namespace
