// The turret terminal against the simulated board on a pseudo-terminal:
// the board's menu shows without form feeds, typed keys reach the board,
// and the window will not close while the board stays in a sub-menu.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include "control/kernel/core/settings_service.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/ui/dlg_atc_terminal.h"
#include "control/tooling/xt_terminal_text.h"
#include "hwsim/turret/turret_board.h"
#include "platform/profile/profile.h"

namespace {

// The form feed (12) disappears, return (13) and bell (7) each become "\r\n", and the line feed
// passes unchanged.
TEST(TurretTerminalText, BellAndReturnEndLinesAndFormFeedsGo) {
    const uint8_t bytes[] = {12, 'a', 13, 'b', 7, 'c', '\n'};
    EXPECT_EQ(xt_terminal_text(bytes, sizeof bytes), "a\r\nb\r\nc\n");
    struct Key {
        int typed;
        bool shift;
        uint8_t sent;
    };
    // Letters arrive in upper case and are sent in lower case unless shift is held; digits pass as
    // they are. An expected 0 marks the keys without a byte to send: 27, tab and 127.
    for (const Key k : {Key{'S', false, 's'}, Key{'S', true, 'S'}, Key{'9', false, '9'}, Key{27, false, 0},
                        Key{'\t', false, 0}, Key{127, false, 0}})
        EXPECT_EQ(xt_terminal_key(k.typed, k.shift), k.sent) << k.typed;
}

// Records each message and answers OK at once, so no real message box can block the test.
class Texts : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        shown.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> shown;
};

// Connects a real changer object to the simulated board through the settings: ATCPort=4 selects
// COM4, and COM4 is mapped to the device path of the board.
class TurretTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // The board starts first because its device path goes into the settings file, and that
        // file must be in place before Connect.
        ASSERT_TRUE(board.Start());
        folder.write("Machine.cfg", "[XTSettings]\nATCPort=4\n[SerialPorts]\nCOM4=" + board.DevicePath() + "\n");
        app_settings().SetLayerPaths(folder.file("Machine.ini"), folder.file("Machine.cfg"));
        shell::set_message_presenter(&texts);
        turret = std::make_unique<CNMXTAtc>();
        ASSERT_EQ(turret->Connect(1), XT_OK);
    }
    void TearDown() override {
        // The changer goes first, while the board still exists. The presenter, the settings paths
        // and the profile cache outlive the fixture, so they are reset to keep this test's objects
        // and folder out of the next one.
        turret.reset();
        shell::set_message_presenter(nullptr);
        app_settings().SetLayerPaths("", "");
        platform::profile_cache_clear();
    }

    control_test::TempFolder folder;
    hwsim::TurretBoard board;
    Texts texts;
    std::unique_ptr<CAtcXT> turret;
};

// Follows one session: menu, status, sub-menu, refused close, back to the menu, successful close.
TEST_F(TurretTerminal, TalksToTheBoardsMenuAndLeavesOnlyFromTheManualOperationMenu) {
    CDlgATCTerminal dialog(turret.get());
    dialog.show();
    EXPECT_EQ(board.CurrentMode(), hwsim::TurretBoard::Mode::Terminal);
    // qWaitFor keeps the event loop running, so the board's answer can arrive and be shown; it
    // gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Text().contains("Manual Operation"); }, 5000));
    EXPECT_FALSE(dialog.Text().contains(QChar(12)));

    auto* edit = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    // Sent without shift, so the board receives a lower case 's'.
    QTest::keyClick(edit, Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Text().contains("Status 00150000"); }, 5000))
        << dialog.Text().toStdString();

    QTest::keyClick(edit, Qt::Key_9);  // the servo sub-menu takes no 0xF0
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Text().contains("Servo Parameters"); }, 5000));
    // Refused while the board is in the sub-menu: the dialog stays visible and exactly one message
    // is shown.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(texts.shown.size(), 1u);
    EXPECT_EQ(texts.shown[0],
              "Unable to exit Terminal Mode.\n\nMake sure you are at the Manual Operation menu before closing.");

    QTest::keyClick(edit, Qt::Key_X);
    // The first menu's text is still in the window, so only a second occurrence proves that the
    // board came back to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Text().count("Manual Operation") >= 2; }, 5000));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // A successful close has to take both ends out of terminal mode, the board and the changer's
    // link.
    EXPECT_EQ(board.CurrentMode(), hwsim::TurretBoard::Mode::Command);
    EXPECT_TRUE(turret->Link()->InCommandMode());
}

}  // namespace
