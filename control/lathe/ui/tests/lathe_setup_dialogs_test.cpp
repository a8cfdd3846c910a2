// The lathe builds of the set-up dialogs on a started simulated lathe: two
// axis rows, the lathe's language sections and the lathe's own rules.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/lathe/lathe_tool_access.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_setup_dialogs.h"
#include "control/services/testing/recording_presenter.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace lathe {
namespace {

// The strokes, 12 for Z and 4 for X, return in the expectations below as the preview's ruler texts
// and as the limit on offsets.
constexpr const char* kLatheWithStrokes =
    "[Settings]\n"
    "NumAxes=2\nRapidFeed=80\nMaxFeed=50\nInit=1\nFlags=0\nMinSpindleSpeed=100\nMaxSpindleSpeed=3000\n"
    "[Axis0]\nID=Z\nStroke=12\nSoftLimNeg=-12\nSoftLimPos=0\n"
    "[Axis1]\nID=X\nStroke=4\nSoftLimNeg=-4\nSoftLimPos=0\n";

// The protected texts of each build, for the table below.
template <class D>
struct Exposed : D {
    using D::D;
    using D::DialogSection;
    using D::TranslatedControls;
};

class LatheSetupDialogs : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start(kLatheWithStrokes);
    }
    // A missing control counts as not shown, so a check for absence passes whether the dialog
    // hides the control or never creates it. isHidden looks at the control's own state and not at
    // that of its parents.
    static bool Shown(QWidget& dialog, int id) {
        QWidget* w = ui::find_control(&dialog, id);
        return w != nullptr && !w->isHidden();
    }
    // Tries the field, label and button types in turn, since each keeps its text in its own class.
    // A missing control fails all three casts and gives an empty string.
    static std::string Text(QWidget& dialog, int id) {
        QWidget* w = ui::find_control(&dialog, id);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return ui::std_text(edit->text());
        if (auto* label = qobject_cast<QLabel*>(w)) return ui::std_text(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return ui::std_text(button->text());
        return {};
    }
    shell::testing::RecordingPresenter presenter;
};

TEST_F(LatheSetupDialogs, EachDialogShowsZAndXFromItsLatheSection) {
    struct Case {
        const char* section;
        // Hides the dialog's type behind one signature, so that four unrelated classes fit in a
        // single table.
        std::function<std::unique_ptr<CDlgBase>(ControlContext*, std::string*, std::vector<int>*)> make;
        std::vector<int> rows;    // fields shown, Z and X
        std::vector<int> absent;  // third and fourth axis controls
        std::vector<int> translated;
    };
    auto make = [](auto* tag) {
        using D = std::remove_pointer_t<decltype(tag)>;
        // The tag is a null pointer that carries nothing but its type and is never followed. The
        // section and the control list are read while the dialog still has its exposed type,
        // because the base pointer returned afterwards gives no access to them.
        return [](ControlContext* ctx, std::string* section, std::vector<int>* translated) {
            auto dialog = std::make_unique<Exposed<D>>(nullptr, ctx);
            *section = dialog->DialogSection();
            *translated = dialog->TranslatedControls();
            return std::unique_ptr<CDlgBase>(std::move(dialog));
        };
    };
    const Case cases[] = {
        {"DlgGotoLathe", make((CLatheDlgGoto*)nullptr), {1021, 1022}, {1023, 1024}, {1025, 1027, 1030, 1159}},
        {"DlgSetPositionLathe", make((CLatheDlgSetPosition*)nullptr), {1021, 1022}, {1023, 1024}, {1025, 1027}},
        {"DlgSetBacklashLathe", make((CLatheDlgSetBacklash*)nullptr), {1021, 1022}, {1023, 1024}, {1025, 1027, 1030}},
        {"DlgSetupSoftLimitsLathe",
         make((CLatheDlgSoftLimits*)nullptr),
         {1024, 1029, 1021, 1022},
         {1030, 1023},
         {1744, 1745, 1025, 1027, 1242, 1750}},
    };
    // Each dialog is built from the started controller and closed by reject, so no values are
    // applied that could disturb the next row.
    for (const Case& c : cases) {
        std::string section;
        std::vector<int> translated;
        auto dialog = c.make(ctx, &section, &translated);
        dialog->show();
        EXPECT_EQ(section, c.section);
        EXPECT_EQ(translated, c.translated) << c.section;
        for (int id : c.rows) EXPECT_TRUE(Shown(*dialog, id)) << c.section << " " << id;
        for (int id : c.absent) EXPECT_FALSE(Shown(*dialog, id)) << c.section << " " << id;
        // Controls 1025 and 1027 are the axis labels in all four dialogs, so one pair of checks
        // serves the whole table.
        EXPECT_EQ(Text(*dialog, 1025), "&Z:") << c.section << ": " << Text(*dialog, 1025);
        EXPECT_EQ(Text(*dialog, 1027), "&X:") << c.section << ": " << Text(*dialog, 1027);
        dialog->reject();
    }
}

TEST_F(LatheSetupDialogs, SpindleHasNoDirectionDisableOrFaultControls) {
    Exposed<CLatheDlgSpindle> dialog(nullptr, ctx);
    dialog.show();
    EXPECT_EQ(dialog.DialogSection(), "DlgSetupSpindleLathe");
    // The comparison covers the order of the ids as well as their presence.
    EXPECT_EQ(dialog.TranslatedControls(), (std::vector<int>{1744, 1745, 1182, 1184, 1178, 1179, 1219}));
    for (int id : {CDlgSpindle::kReverse, CDlgSpindle::kDisable, CDlgSpindle::kResetFault})
        EXPECT_FALSE(Shown(dialog, id)) << id;
    EXPECT_TRUE(Shown(dialog, CDlgSpindle::kOn));
    EXPECT_TRUE(ui::find_control(&dialog, CDlgSpindle::kOn)->isEnabled());
    dialog.reject();

    // Spindle commands held off elsewhere: On cannot start it.
    ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, 1);
    // A second dialog is built after the flag is set, so the check covers the state in which the
    // dialog opens. The flag is cleared afterwards, before the fixture shuts the controller down.
    Exposed<CLatheDlgSpindle> held(nullptr, ctx);
    held.show();
    EXPECT_FALSE(ui::find_control(&held, CDlgSpindle::kOn)->isEnabled());
    held.reject();
    ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, 0);
}

TEST_F(LatheSetupDialogs, CoordinateSystemsHaveZAndXAndOnePreview) {
    Exposed<CLatheDlgSetupCS> dialog(ctx, nullptr);
    // The user systems are zeroed before the dialog is shown, so offsets left in the records
    // cannot affect the checks.
    for (int i = 0; i < dialog.UserSystemCount(); ++i) dialog.records[static_cast<size_t>(i)] = {};
    dialog.show();
    EXPECT_EQ(dialog.DialogSection(), "DlgSetupCoordSysLathe");
    EXPECT_EQ(Text(dialog, CLatheDlgSetupCS::kLabelZ), "&Z:");
    EXPECT_EQ(Text(dialog, CLatheDlgSetupCS::kLabelX), "&X:");
    EXPECT_TRUE(Shown(dialog, 1134));
    EXPECT_TRUE(Shown(dialog, 1135));
    // The third and fourth axis fields go together with the side view and its ruler, which leaves
    // the top view as the only preview.
    for (int id : {1136, 1137, CDlgSetupCS::kSideView, CDlgSetupCS::kRulerZ}) EXPECT_FALSE(Shown(dialog, id)) << id;
    EXPECT_TRUE(Shown(dialog, CDlgSetupCS::kTopView));
    // Z's stroke across (1150), X's up (1149), as "%g".
    EXPECT_EQ(Text(dialog, 1249), "-12");
    EXPECT_EQ(Text(dialog, 1248), "12");
    EXPECT_EQ(Text(dialog, 1247), "-4");
    EXPECT_EQ(Text(dialog, 1245), "4");
    // Offsets beyond the stroke are held to it.
    dialog.SelectCoordSys(0);
    // The typed 9 is taken into system 0 only when another system is selected. X has a stroke of
    // 4, so the record then holds 4 and not 9.
    ui::find_control_as<QLineEdit>(&dialog, 1135)->setText("9");
    dialog.SelectCoordSys(1);
    EXPECT_DOUBLE_EQ(dialog.Record(0)[1], 4.0);
    dialog.reject();
}

TEST_F(LatheSetupDialogs, CurrentPosTakesOffBothToolOffsetsAndMakeActiveStays) {
    auto library = std::make_shared<CTToolLibrary>();
    ASSERT_FALSE(library->IsEmpty()) << "the lathe tool library server is not registered";
    folder.write("Tools.INI",
                 "[Tool02]\nType=1\nDesc=Offset tool\nStation=2\nRadius=0.01\nAngle=55\n"
                 "OffsetZ=0.5\nOffsetX=-0.25\n");
    ASSERT_TRUE(library->ReadLibrary(folder.file("Tools.INI")));
    // The library must be read and installed before the tool offsets are asked for, since from
    // here on the kernel gets its tool data from it.
    install_lathe_tool_access(kernel_services(), library);
    ctl_set_current_tool(ctx, 2);
    const double at[4] = {-3.0, -1.0, 0, 0};
    // The position is set directly through the controller's operations, so the test needs no
    // motion. Z is -3 and X is -1, in axis order.
    ctx->ops->ops_set_positions(ctx, at);
    double offsets[4] = {};
    // The expected offsets come from the kernel itself, so the test checks that the dialog
    // subtracts the same values the controller works with, whatever their sign.
    ctl_tool_length_point(ctx, 2, offsets);

    CLatheDlgSetupCS dialog(ctx, nullptr);
    dialog.show();
    dialog.SelectCoordSys(1);
    ui::find_control_as<QAbstractButton>(&dialog, CDlgSetupCS::kCurrentPos)->click();
    EXPECT_NEAR(dialog.Record(1)[0], -3.0 - offsets[0], 1e-9);
    EXPECT_NEAR(dialog.Record(1)[1], -1.0 - offsets[1], 1e-9);
    // With a zero offset the subtraction above would prove nothing, so the tool is shown to have a
    // real one in Z.
    EXPECT_NE(offsets[0], 0.0);
    // The field shows the number in Qt's default format of six significant digits, while the
    // record keeps full precision.
    EXPECT_EQ(Text(dialog, 1134), QString::number(-3.0 - offsets[0]).toStdString());

    ui::find_control_as<QAbstractButton>(&dialog, CDlgSetupCS::kMakeActive)->click();
    // Making system 1 active leaves the button enabled, so it can be pressed again.
    EXPECT_EQ(dialog.active, 1);
    EXPECT_TRUE(ui::find_control(&dialog, CDlgSetupCS::kMakeActive)->isEnabled());
    dialog.reject();
}

TEST_F(LatheSetupDialogs, TheUnconfiguredChangerWarningNamesTheTurret) {
    install_lathe_setup_commands();
    // The warning needs a changer that is active, not yet verified and not changed by hand; these
    // three fields set up just that.
    CATC turret;
    turret.active = true;
    turret.configVerified = 0;
    turret.manualChange = 0;
    CATC* const started = ctx->toolChanger;  // the controller's own, put back for its shut-down
    ctx->toolChanger = &turret;
    // The answer No must be queued before the command runs. The command then ends with 0.
    presenter.answers = {shell::IDNO};
    EXPECT_EQ(lathe_set_position_command(nullptr, ctx), 0);
    // The controller's own changer is put back before the first ASSERT, which could leave the test
    // early and let the shut-down meet a destroyed local turret.
    ctx->toolChanger = started;
    ASSERT_EQ(presenter.shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the message may go on
    // after this sentence.
    EXPECT_EQ(presenter.shown[0].text.rfind("Warning: You haven't configured the Turret yet.", 0), 0u)
        << presenter.shown[0].text;
}

}  // namespace
}  // namespace lathe
