/*
 * Runs whole dialogs, property pages, panels and bar strips through their life: construction,
 * showing, typing, leaving a field, closing and destruction. Small sample classes supply the
 * controls and members, and the base classes move values between the two through DoDataExchange,
 * out to the edits when shown and back when accepted. A fixture holds the machine context and a
 * presenter that records message texts, so a test can tell a quiet outcome from a reported one.
 * Settings, language and registered bitmaps are shared between tests, so the tests that change
 * them put them back.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "control/kernel/machine/control.h"
#include "control/panels/dialogs/bar_dialog.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/dialogs/property_page_base.h"
#include "control/panels/dialogs/scenic_dialog.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/language/language_file.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// Control ids used to find the edits and the label again; ids 1 and 2 are the OK and Cancel
// buttons.
enum : int { kSpeed = 1168, kSteps = 1057, kTitle = 1744 };

// A small set-up dialog as the program builds them.
class SampleDialog : public CDlgBase {
public:
    explicit SampleDialog(ControlContext* context) : CDlgBase(176, nullptr, context) {
        setWindowTitle("Jog Settings");
        add<QLineEdit>(kSpeed);
        add<QLineEdit>(kSteps);
        add<QLabel>(kTitle)->setText("&Slow:");
        add<QPushButton>(1)->setText("OK");
        add<QPushButton>(2)->setText("Cancel");
        add<QPushButton>(1280)->setText("&Help");
        // Makes the speed edit a managed field that takes expressions and converts lengths. The
        // steps edit is not registered and goes through the plain DDX_Text exchange, so the two
        // edits take different paths for bad input.
        AddField(kSpeed, SF_EXPRESSION | SF_LENGTH, 0);
    }

    double speed = 2.0;
    int steps = 3;
    std::vector<int> commands;

    QLineEdit* edit(int id) { return ui::find_control_as<QLineEdit>(this, id); }
    QAbstractButton* button(int id) { return ui::find_control_as<QAbstractButton>(this, id); }

protected:
    // Serves both directions: dx decides whether the members are written to the edits or read back
    // from them.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Field(dx, kSpeed, speed);
        DDX_Text(dx, kSteps, steps);
    }
    // Notes the click and still forwards it, so that recording does not replace the base class's
    // own handling.
    bool OnControlCommand(int id, unsigned notification) override {
        if (notification == ui::BN_CLICKED) commands.push_back(id);
        return CDlgBase::OnControlCommand(id, notification);
    }
    std::string DialogSection() const override { return "DlgJogSet"; }
    // Help is left out of this list on purpose of the lookup: listed controls take their text from
    // the dialog's own section, while Help and the window title are found in [ApplicationStrings].
    std::vector<int> TranslatedControls() const override { return {kTitle, 1, 2}; }

private:
    template <class T>
    T* add(int id) {
        // The dialog is the Qt parent and deletes the control. Without the id, edit() and button()
        // could not find it.
        auto* control = new T(this);
        ui::set_control_id(control, id);
        return control;
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_user_settings_file("");
        // Metric display: lengths are stored in inches and shown times 25.4, so the member 2.0
        // appears as 50.8.
        context->metric = 1;
    }
    // The language is shared state; left loaded, it would translate the dialogs of later tests.
    void TearDown() override { shell::reset_language(); }

    // Sends the focus loss straight to the control, so the result does not depend on the window
    // system giving the test window real focus.
    void leave(QWidget* control) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(control, &out);
    }

    // Dialogs get a bare pointer to this. They are locals of the test bodies and so are gone
    // before the fixture frees it.
    std::unique_ptr<ControlContext> context = std::make_unique<ControlContext>();
    shell::testing::RecordingPresenter presenter;
};

TEST_F(DialogTest, InitialisationShowsTheMembersInDisplayUnits) {
    SampleDialog dialog(context.get());
    dialog.show();
    EXPECT_EQ(dialog.edit(kSpeed)->text(), "50.8");
    EXPECT_EQ(dialog.edit(kSteps)->text(), "3");
}

TEST_F(DialogTest, TypedExpressionIsTakenWhenTheFieldIsLeft) {
    SampleDialog dialog(context.get());
    dialog.show();
    // (10 + 15.4) * 2 is 50.8 mm, which is stored as 50.8 / 25.4 = 2.0 inches. The expression
    // itself is replaced by its result in the edit.
    dialog.edit(kSpeed)->setText("(10+15.4)*2");
    leave(dialog.edit(kSpeed));
    EXPECT_EQ(dialog.edit(kSpeed)->text(), "50.8");
    EXPECT_DOUBLE_EQ(dialog.FindField(kSpeed)->value, 2.0);

    // A refused expression is reported once and stays in the edit for correction, while the stored
    // value remains the last accepted one.
    dialog.edit(kSpeed)->setText("3+");
    leave(dialog.edit(kSpeed));
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Missing Numbers"});
    EXPECT_EQ(dialog.edit(kSpeed)->text(), "3+");
    EXPECT_DOUBLE_EQ(dialog.FindField(kSpeed)->value, 2.0);
}

TEST_F(DialogTest, OkSavesTheMembersAndCancelLeavesThem) {
    SampleDialog dialog(context.get());
    dialog.show();
    dialog.edit(kSpeed)->setText("12.7");
    dialog.edit(kSteps)->setText("7");
    // No focus loss has been sent, so saving has to take up the typed text by itself: 12.7 mm
    // becomes 0.5 inches.
    dialog.button(1)->click();  // Enter with the typed field still focused
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.speed, 0.5);
    EXPECT_EQ(dialog.steps, 7);
    EXPECT_EQ(dialog.commands, std::vector<int>{1});

    SampleDialog cancelled(context.get());
    cancelled.show();
    cancelled.edit(kSteps)->setText("9");
    cancelled.button(2)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.steps, 3);
}

TEST_F(DialogTest, DestroyingAShownDialogWithATypedFieldFocusedIsQuiet) {
    // The window hides (and its field loses focus) after the dialog's own
    // part is gone: that focus change must reach nothing.
    auto dialog = std::make_unique<SampleDialog>(context.get());
    dialog->show();
    dialog->activateWindow();
    dialog->edit(kSpeed)->setFocus();
    // This text would raise "Missing Numbers" if the focus loss during destruction were still
    // handled, so an empty message list proves that it was not.
    dialog->edit(kSpeed)->setText("3+");
    QApplication::processEvents();
    dialog.reset();
    EXPECT_TRUE(presenter.texts().empty());
}

TEST_F(DialogTest, BadPlainNumberKeepsTheDialogOpen) {
    SampleDialog dialog(context.get());
    dialog.show();
    dialog.edit(kSteps)->setText("seven");
    // A number that DDX_Text cannot read stops the saving: the dialog stays open and the member
    // keeps 3. A bad entry in a managed field, by contrast, does not mark the exchange as failed.
    dialog.button(1)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(dialog.steps, 3);
}

TEST_F(DialogTest, SettingsBroadcastRereadsThePrecision) {
    panels_testing::TempFolder folder;
    const auto ini = folder.write("App.ini", "[Defaults]\r\nValueDispPrec=2\r\n");
    SampleDialog dialog(context.get());
    // Set before show(), since that is when the members first reach the edits. One third of an
    // inch is 8.4667 mm.
    dialog.speed = 1.0 / 3;
    dialog.show();
    EXPECT_EQ(dialog.edit(kSpeed)->text(), "8.467");
    set_user_settings_file(ini.string());
    // Drops cached settings so that the broadcast reads the new file. Millimetres get one decimal
    // fewer than the setting: a precision of 2 turns 8.467 into 8.5.
    platform::profile_cache_clear();
    EXPECT_EQ(ui::send_window_message(&dialog, ui::UWM_LOAD_SAVE_SETTINGS, 0, 0), 0);
    EXPECT_EQ(dialog.edit(kSpeed)->text(), "8.5");
    set_user_settings_file("");
}

TEST_F(DialogTest, DialogTranslatesItselfFromItsSection) {
    panels_testing::TempFolder program;
    program.write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
    // The file is found from the MIVO stem plus the language code as extension. Its keys are the
    // source texts with their ampersands, so a changed label text also needs a changed key.
    program.write("MIVO.DEU",
                  "[ApplicationStrings]\r\nJog Settings=Tippeinstellungen\r\n&Help=&Hilfe\r\n"
                  "[DlgJogSet]\r\n&Slow:=&Langsam:\r\nOK=OK\r\nCancel=Abbrechen\r\n");
    platform::profile_cache_clear();
    ASSERT_EQ(shell::init_language(program.folder() + "MIVO"), 1);
    SampleDialog dialog(context.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Tippeinstellungen");
    EXPECT_EQ(dialog.button(1280)->text(), "&Hilfe");
    EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, kTitle)->text(), "&Langsam:");
    EXPECT_EQ(dialog.button(2)->text(), "Abbrechen");
}

class SamplePage : public CPropertyPageBase {
public:
    explicit SamplePage(ControlContext* context) : CPropertyPageBase(300, 0, nullptr, context) {
        auto* edit = new QLineEdit(this);
        ui::set_control_id(edit, kSpeed);
        // Without SF_LENGTH no unit conversion takes place, so 4 is shown as 4 although the
        // context is metric.
        AddField(kSpeed, SF_EXPRESSION, 0);
    }
    double value = 4;

protected:
    void DoDataExchange(DataExchange& dx) override { DDX_Field(dx, kSpeed, value); }
};

TEST_F(DialogTest, PropertyPageManagesItsFieldsLikeADialog) {
    SamplePage page(context.get());
    page.show();
    auto* edit = ui::find_control_as<QLineEdit>(&page, kSpeed);
    EXPECT_EQ(edit->text(), "4");
    edit->setText("2^3");
    // Leaving the page commits the typed text without a focus loss: 2^3 is evaluated to 8, saved
    // to the member and shown in the edit.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.value, 8);
    EXPECT_EQ(edit->text(), "8");
}

// Building a dialog sends it events (its core's child-added event) before the
// constructor ends; they must not reach a core that is not there yet. Built
// in storage full of garbage, as fresh heap memory may be.
template <class Widget>
void build_in_dirty_storage(ControlContext* context) {
    alignas(Widget) unsigned char storage[sizeof(Widget)];
    // The fill makes a pointer that has not been set yet look non-null, so a mere null check on it
    // would not hide an early event.
    std::memset(storage, 0xA5, sizeof storage);
    auto* widget = new (storage) Widget(context);
    widget->show();
    // Placement new does not own the storage, so the destructor has to be called by hand.
    widget->~Widget();
}

TEST_F(DialogTest, EventsDuringConstructionDoNotReachAHalfBuiltDialog) {
    build_in_dirty_storage<SampleDialog>(context.get());
    build_in_dirty_storage<SamplePage>(context.get());
}

// A panel whose one button explains itself.
class SamplePanel : public CScenicDialog {
public:
    explicit SamplePanel(ControlContext* context) : CScenicDialog(200, nullptr, context) {
        button = new QPushButton(this);
        button->setGeometry(10, 10, 30, 30);
    }
    // The text has the form prompt, newline, tip, and the return value tells whether a prompt part
    // is present. Other controls go to the base class.
    int GetToolTipText(QWidget* control, std::string& out) override {
        if (control != button) return CScenicDialog::GetToolTipText(control, out);
        out = text;
        return withPrompt;
    }
    QPushButton* button;
    std::string text;
    int withPrompt = 1;
};

TEST_F(DialogTest, PanelToolTipsSplitPromptAndTip) {
    SamplePanel panel(context.get());
    panel.text = "Move the X axis towards plus\nX+";
    PanelToolTip shown = panel.ToolTipFor(panel.button);
    EXPECT_EQ(shown.tip, "X+");
    EXPECT_EQ(shown.prompt, "Move the X axis towards plus");

    // With 0 returned, the whole text counts as the tip. It is cut to 80 characters, so 20 of the
    // 100 are dropped.
    panel.withPrompt = 0;
    panel.text = std::string(100, 'a');
    shown = panel.ToolTipFor(panel.button);
    EXPECT_EQ(shown.tip.size(), 80);
    EXPECT_TRUE(shown.prompt.isEmpty());

    // A control without a tip, and a tip without a prompt, look nothing up.
    EXPECT_TRUE(panel.ToolTipFor(&panel).tip.isEmpty());
    panel.withPrompt = 1;
    panel.text = "\nX+";
    EXPECT_TRUE(panel.ToolTipFor(panel.button).prompt.isEmpty());
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{});
}

TEST_F(DialogTest, PanelPromptReachesTheStatusBarAndLeavesIt) {
    QMainWindow frame;
    auto* panel = new SamplePanel(context.get());
    frame.setCentralWidget(panel);
    // QMainWindow creates its status bar on the first call, so this makes one exist before the
    // prompt needs it.
    frame.statusBar();
    frame.resize(300, 200);
    frame.show();
    panel->text = "Jog slowly\nSlow";
    // The event goes to the panel and not to the button; (20, 20) lies within the button's
    // rectangle from (10, 10) to (39, 39), which is how the panel finds the control.
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), panel->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(panel, &help);
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Jog slowly");
    EXPECT_TRUE(panel->PromptShown());
    // The prompt goes away at an idle refresh that finds the pointer elsewhere, so the pointer is
    // moved first.
    QCursor::setPos(frame.mapToGlobal(QPoint(-100, -100)));
    ui::send_window_message(panel, ui::UWM_IDLE_REFRESH, 0, 0);
    EXPECT_FALSE(panel->PromptShown());
    EXPECT_TRUE(frame.statusBar()->currentMessage().isEmpty());
}

TEST_F(DialogTest, PanelPictureComesWithShowingAndGoesAfterHiding) {
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ui::register_bitmap(4242, picture);
    SamplePanel panel(context.get());
    panel.resize(400, 300);
    // Sets the picture's id without loading it; loading waits for the visibility message.
    panel.SetBackground(4242);
    EXPECT_FALSE(panel.ImageLoaded());
    ui::send_window_message(&panel, ui::UWM_BAR_VISIBILITY, 1, 0);
    EXPECT_TRUE(panel.ImageLoaded());
    EXPECT_EQ(panel.size(), QSize(120, 80));  // the picture's size wins over the template's

    // Hidden twice and shown again before the idle refresh: kept.
    ui::send_window_message(&panel, ui::UWM_BAR_VISIBILITY, 0, 0);
    ui::send_window_message(&panel, ui::UWM_BAR_VISIBILITY, 0, 0);
    ui::send_window_message(&panel, ui::UWM_BAR_VISIBILITY, 1, 0);
    ui::send_window_message(&panel, ui::UWM_IDLE_REFRESH, 0, 0);
    EXPECT_TRUE(panel.ImageLoaded());
    // Hiding does not free the picture at once. The next idle refresh does, and only if the panel
    // is still hidden, which saves a reload when it is quickly shown again.
    ui::send_window_message(&panel, ui::UWM_BAR_VISIBILITY, 0, 0);
    ui::send_window_message(&panel, ui::UWM_IDLE_REFRESH, 0, 0);
    EXPECT_FALSE(panel.ImageLoaded());
    ui::unregister_bitmaps();
}

TEST_F(DialogTest, EnterAndEscapeNeverEndAPanel) {
    SamplePanel panel(context.get());
    panel.show();
    // Called directly, as these are the QDialog slots through which Escape and a default button
    // would close an ordinary dialog.
    panel.reject();
    panel.accept();
    EXPECT_TRUE(panel.isVisible());
}

TEST(BarDialog, StripsTakeTheirRoomFromTheEdges) {
    struct Case {
        int alignment;
        QSize recorded;
        QRect taken;
        QRect left;
    };
    const QRect area(0, 0, 800, 600);
    // Top and bottom strips take the full width and their recorded height. Side strips keep their
    // recorded width, with the height cut to what is available: 900 becomes 600. The right strip
    // sits at the bottom, 600 - 50 = 550, yet the whole column of 100 is removed from the
    // remaining area.
    const Case cases[] = {
        {BAR_TOP, {800, 40}, {0, 0, 800, 40}, {0, 40, 800, 560}},
        {BAR_BOTTOM, {300, 30}, {0, 570, 800, 30}, {0, 0, 800, 570}},
        {BAR_LEFT, {100, 900}, {0, 0, 100, 600}, {100, 0, 700, 600}},
        {BAR_RIGHT, {100, 50}, {700, 550, 100, 50}, {0, 0, 700, 600}},
        {BAR_BOTTOM, {300, 900}, {0, 0, 800, 600}, {0, 0, 800, 0}},  // shortened to what is left
        {BAR_NONE, {100, 100}, {}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        QRect remaining = area;
        EXPECT_EQ(take_bar_room(remaining, c.recorded, c.alignment), c.taken) << c.alignment;
        EXPECT_EQ(remaining, c.left) << c.alignment;
    }
}

TEST(BarDialog, HiddenStripTakesNoRoomAndEscapeClosesIt) {
    QWidget frame;
    auto* strip = new CBarDialog(500, &frame);
    strip->resize(200, 30);
    strip->Create(BAR_TOP);
    QRect remaining(0, 0, 640, 480);
    strip->LayoutInto(remaining);
    EXPECT_EQ(remaining, QRect(0, 0, 640, 480));
    // A child counts as visible once its parent is shown too, so both are shown before the second
    // layout. The strip then widens from 200 to 640 and leaves 480 - 30 = 450 rows.
    frame.show();
    strip->show();
    strip->LayoutInto(remaining);
    EXPECT_EQ(remaining, QRect(0, 30, 640, 450));
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 640, 30));
    // Unlike a panel, a strip does close on reject().
    strip->reject();
    EXPECT_FALSE(strip->isVisible());
}

}  // namespace
