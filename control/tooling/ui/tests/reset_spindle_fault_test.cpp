// The spindle-fault dialog: it closes by itself once the fault clears, and
// its reset button says whether the reset cleared the fault.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QPushButton>

#include "control/tooling/ui/reset_spindle_fault_dialog.h"
#include "ui/controls/control_id.h"

namespace {

// Shows the spindle-fault dialog against a simulated drive whose fault flag, reset outcome and
// reset count are plain members. The dialog reaches them through the callbacks of Link, so a test
// changes the flag and watches the dialog close, or clicks reset and reads the result.
struct FakeDrive {
    bool fault = true;
    bool clearsOnReset = true;
    int resets = 0;

    // The callbacks hold this, so the drive must outlive the dialog; the tests declare it first.
    SpindleFaultLink Link() {
        SpindleFaultLink link;
        link.faultActive = [this] { return fault; };
        link.resetFault = [this](const SpindleFaultLink::KeepWaiting& keep_waiting) {
            ++resets;
            // Runs the dialog's waiting callback while the fault is still set, before the outcome
            // is decided.
            keep_waiting(50);
            if (clearsOnReset) fault = false;
            return !fault;
        };
        return link;
    }
};

TEST(ResetSpindleFault, ClosesWithOkOnceTheFaultClears) {
    FakeDrive drive;
    CDlgResetSpindleFault dialog(drive.Link());
    dialog.show();
    QTest::qWait(700);
    EXPECT_TRUE(dialog.isVisible());  // the fault is still there
    drive.fault = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ResetSpindleFault, ResetButtonClosesOnlyWhenTheResetCleared) {
    struct Case {
        bool clears;
        int result;
    };
    for (const Case c : {Case{true, QDialog::Accepted}, Case{false, QDialog::Rejected}}) {
        FakeDrive drive;
        drive.clearsOnReset = c.clears;
        CDlgResetSpindleFault dialog(drive.Link());
        dialog.setResult(QDialog::Rejected);
        QPushButton* reset = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (ui::control_id(b) == CDlgResetSpindleFault::kResetButtonId) reset = b;
        ASSERT_NE(reset, nullptr);
        // click() runs the handler before it returns, so count and result can be checked without
        // waiting.
        reset->click();
        EXPECT_EQ(drive.resets, 1);
        EXPECT_EQ(dialog.result(), c.result) << c.clears;
    }
}

}  // namespace
