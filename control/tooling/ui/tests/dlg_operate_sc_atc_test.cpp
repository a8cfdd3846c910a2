// Dialog 7000 of the networked platter over a device link whose switches
// the test sets: the live display and the buttons' outputs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_platter_sc.h"
#include "control/tooling/ui/dlg_operate_sc_atc.h"
#include "ui/controls/control_id.h"

namespace dlg_operate_sc_atc_test {

using P = CAtcPlatterSC;

// Outputs and inputs are two separate images, and switching an output moves no input. The test
// plays the machine by setting the inputs itself, and reads the outputs to see what a button did.
class SwitchLink : public NetworkedChangerLink {
public:
    bool SetOutput(int output, bool on) override {
        outputs.Set(output, on);
        return true;
    }
    bool IsOutputOn(int output) const override { return outputs.Test(output); }
    bool IsInputOn(int input) const override { return inputs.Test(input); }
    InputHook ReplaceInputHook(InputHook hook) override {
        // The swap keeps the new hook and returns the one it replaces, so whoever installs a hook
        // can put the earlier one back.
        std::swap(hook, tracker);
        return hook;
    }
    BitSet512 inputs, outputs;
    InputHook tracker;
};

class Presenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> texts;
};

// The platter installs its input hook in the link, and Arrive calls that hook as the device would.
// The link is therefore set before Attach and outlives the platter, being declared ahead of it.
class OperateNetworkedPlatter : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.kind = KIND_NETWORKED;
        ctx.capabilities |= CAP_ATC;
        set_networked_changer_link(&link);
        shell::set_message_presenter(&presenter);
        ASSERT_TRUE(platter.Attach(&ctx));
        dialog.show();
    }
    void TearDown() override {
        shell::set_message_presenter(nullptr);
        set_networked_changer_link(nullptr);
    }
    void Click(int id) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (ui::control_id(b) == id) return b->click();
        FAIL() << "no button " << id;
    }
    // A holder arriving as the device's input pass shows it.
    void Arrive(bool home) {
        // Two passes are needed: the tracker must first see the position input off and then on, so
        // that this counts as one new arrival. The home input is set before the second pass, so
        // both are seen together.
        link.inputs.Set(P::IN_IN_POSITION, false);
        link.tracker();
        link.inputs.Set(P::IN_IN_POSITION, true);
        link.inputs.Set(P::IN_HOME, home);
        link.tracker();
    }

    ControlContext ctx;
    SwitchLink link;
    Presenter presenter;
    CAtcPlatterSC platter;
    CDlgOperateSCATC dialog{&ctx, &platter};
};

TEST_F(OperateNetworkedPlatter, ShowsTheSwitchesAndTheHolderAtTheSpindle) {
    link.inputs.Set(P::IN_DRAWBAR_CLOSED, true);
    link.inputs.Set(P::IN_IS_IN, true);
    dialog.Refresh();
    EXPECT_TRUE(dialog.Box(1361)->isChecked());
    EXPECT_FALSE(dialog.Box(1362)->isChecked());
    EXPECT_TRUE(dialog.Box(1359)->isChecked());
    EXPECT_FALSE(dialog.Box(1340)->isChecked());
    // The question mark stays until the home input has shown which holder is really at the
    // spindle.
    EXPECT_EQ(dialog.HolderText().toStdString(), "1?") << "not determined yet";

    Click(1374);  // home: turns until the home input
    EXPECT_TRUE(link.outputs.Test(P::OUT_FORWARD));
    // Arriving with the home input on both settles the holder number and ends the turning.
    Arrive(true);
    dialog.Refresh();
    EXPECT_TRUE(dialog.Box(1340)->isChecked());
    EXPECT_TRUE(dialog.Box(1606)->isChecked());
    EXPECT_EQ(dialog.HolderText().toStdString(), "1");
    EXPECT_FALSE(link.outputs.Test(P::OUT_FORWARD)) << "stopped at the home holder";
}

TEST_F(OperateNetworkedPlatter, ButtonsSwitchThePlatterAndTheDrawbar) {
    Click(1371);
    EXPECT_TRUE(link.outputs.Test(P::OUT_OUT));
    // Moving in must also switch the opposite output off, so the two are not on together.
    Click(1370);
    EXPECT_TRUE(link.outputs.Test(P::OUT_IN));
    EXPECT_FALSE(link.outputs.Test(P::OUT_OUT));
    Click(1373);
    // Output 100 is the drawbar's: 1373 switches it on and 1372 off.
    EXPECT_TRUE(link.outputs.Test(100));
    Click(1372);
    EXPECT_FALSE(link.outputs.Test(100));

    // Previous from holder 1 (0-based 0) wraps to 12; a second click while
    // it turns changes nothing.
    Click(1374);
    Arrive(true);
    Click(1376);
    EXPECT_TRUE(link.outputs.Test(P::OUT_REVERSE));
    // The target counts from 0, so one back from 0 is 11, which the dialog shows as holder 12.
    EXPECT_EQ(platter.TargetHolder(), 11);
    Click(1375);
    EXPECT_FALSE(link.outputs.Test(P::OUT_FORWARD));
    // Without the home input the number comes from the target alone: the arrival ends the step at
    // index 11.
    Arrive(false);
    dialog.Refresh();
    EXPECT_EQ(dialog.HolderText().toStdString(), "12");
}

TEST_F(OperateNetworkedPlatter, HomingIsRefusedWithTheDoorOpen) {
    // This interlock bit is the open door, as the expected message says; the refusal must come
    // before the output is switched.
    ctx.interlocks = 0x2;
    Click(1374);
    EXPECT_EQ(presenter.texts, std::vector<std::string>{"You cannot home the ATC when the door is open."});
    EXPECT_FALSE(link.outputs.Test(P::OUT_FORWARD));
}

}  // namespace dlg_operate_sc_atc_test
