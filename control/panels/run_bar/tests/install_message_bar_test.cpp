// The message bar as the main window puts it up: its hook that hands the
// keys back to the frame before a pause ends.
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <memory>

#include "control/kernel/tests/run_test_support.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/install_message_bar.h"

namespace {

class InstalledMessageBar : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        frame = std::make_unique<QMainWindow>();
        panel = new QLineEdit(frame.get());  // stands for a docked panel holding the keys
        frame->setCentralWidget(panel);
        parts = install_message_bar(frame.get(), ctx);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        frame.reset();
        run_set_host(nullptr);
        RunFixture::TearDown();
    }
    std::unique_ptr<QMainWindow> frame;
    QLineEdit* panel = nullptr;
    MessageBarParts parts;
};

// Ending a pause waits for the jog panel to leave jog mode, which it does
// when it loses the keys; an already active frame must take them as well.
TEST_F(InstalledMessageBar, HandingBackTheKeysTakesThemFromADockedPanel) {
    panel->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(panel->hasFocus());
    ASSERT_TRUE(parts.bar->focusMainWindow);
    parts.bar->focusMainWindow();
    EXPECT_FALSE(panel->hasFocus());
    EXPECT_TRUE(frame->hasFocus());
}

}  // namespace
