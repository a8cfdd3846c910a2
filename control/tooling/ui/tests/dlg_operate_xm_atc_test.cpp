// Dialog 7000 of the stepper platter, on the simulation (no card) and over
// a card link whose stepper API records the platter calls and answers the
// platter's position as the test sets it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "PravoAPI/server/pravo_object.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/changer_view.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/ui/dlg_operate_xm_atc.h"
#include "ui/controls/control_id.h"

namespace dlg_operate_xm_atc_test {

using Calls = std::vector<std::string>;

// Records each command as a short text, in order and with its number, so a test can compare a
// whole run of calls at once.
class PlatterApi : public pravo::CPravo {
public:
    pravo::ComResult put_ATCEnabled(pravo::VARIANT_BOOL on) override { return Record(on ? "axis on" : "axis off"); }
    pravo::ComResult bufferATCAbsolute(std::uint32_t id, double position) override {
        // The position is in revolutions; times 12 and rounded it becomes a holder, so 11 / 12
        // reads "to 11/12". The rounding hides small floating-point differences.
        return Record("to " + std::to_string(std::lround(position * 12)) + "/12 #" + std::to_string(id));
    }
    pravo::ComResult bufferATCHome(std::uint32_t id) override { return Record("home #" + std::to_string(id)); }
    pravo::ComResult resetATCHomed() override { return Record("reset homed"); }
    // Reads are left out of the record, because the dialog's timer makes them too and they would
    // mix with the commands under test.
    pravo::ComResult getATCPosition(double* position) override {
        *position = revolutions;
        return readFails ? platform::com::E_FAIL : platform::com::S_OK;
    }
    pravo::ComResult Record(std::string call) {
        calls.push_back(std::move(call));
        return platform::com::S_OK;
    }
    Calls calls;
    double revolutions = 0;
    bool readFails = false;
};

class CardLink : public StepperChangerLink {
public:
    void SetOutput(int output, bool on) override { outputs.Set(output, on); }
    bool IsOutputOn(int output) const override { return outputs.Test(output); }
    bool IsInputOn(int input) const override { return inputs.Test(input); }
    // Lends the object without giving it away; the link keeps it alive.
    IPravo* Api() const override { return api.get(); }
    CommandHandler PlatterCallback() const override { return nullptr; }
    // Counts up before returning, so the first command after the start value of 40 is number 41.
    uint32_t NextCommandNumber() override { return ++command; }
    std::shared_ptr<PlatterApi> api = std::make_shared<PlatterApi>();
    BitSet512 inputs, outputs;
    uint32_t command = 40;
};

class Presenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> texts;
};

// The dialog is built by Open and not with the fixture, since the kind and the card link must be
// in place first. One test can so run through several kinds, one dialog after the other.
class OperateStepperPlatter : public ::testing::Test {
protected:
    void SetUp() override {
        shell::set_message_presenter(&presenter);
        ASSERT_TRUE(platter.Attach(&ctx));
        platter.airBlastDelay = 0;
    }
    void TearDown() override {
        // Closing the dialog switches the platter axis off through the link, so it has to go
        // before the link is removed.
        dialog.reset();
        set_stepper_changer_link(nullptr);
        shell::set_message_presenter(nullptr);
    }
    void Open(ControllerKind kind) {
        ctx.kind = kind;
        // Once set, the link stays for the rest of the test, even if the simulation is opened
        // afterwards, until it is removed.
        if (kind != KIND_SIMULATION) set_stepper_changer_link(&link);
        dialog = std::make_unique<CDlgOperateXMATC>(&ctx, &platter);
        dialog->show();
    }
    void Click(int id) {
        auto* b = ui::find_control_as<QPushButton>(dialog.get(), id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    // The record is shared by all dialogs of a test; opening and closing add to it as well as
    // clicks.
    Calls& CardCalls() { return link.api->calls; }

    ControlContext ctx;
    CardLink link;
    Presenter presenter;
    CAtcPlatterPV platter;
    std::unique_ptr<CDlgOperateXMATC> dialog;
};

struct Switch {
    int button;
    int output;
    bool on;
};

// The drawbar and platter buttons switch the same outputs on the simulation
// (the context's image) and on the card (the device's image).
TEST_F(OperateStepperPlatter, DrawbarAndPlatterButtonsSwitchTheirOutputs) {
    for (ControllerKind kind : {KIND_SIMULATION, KIND_STEPPER}) {
        Open(kind);
        // Reads the outputs where each kind keeps them, so the same table of buttons serves both.
        const auto isOn = [&](int output) {
            return kind == KIND_SIMULATION ? ctx.outputs.Test(output) : link.IsOutputOn(output);
        };
        for (const Switch s :
             {Switch{1373, 100, true}, Switch{1372, 100, false}, Switch{1371, 112, true}, Switch{1370, 112, false}}) {
            Click(s.button);
            EXPECT_EQ(isOn(s.output), s.on) << "kind " << int(kind) << ", button " << s.button;
        }
        // Closed before the next Open, which would otherwise change the kind and build the new
        // dialog while the old one still stood.
        dialog.reset();
    }
}

TEST_F(OperateStepperPlatter, OnTheSimulationHomeAndZeroSetTheHomeSwitch) {
    for (int button : {1368, 1374}) {
        // Switched off for each button, so the second one cannot pass on what the first left
        // behind.
        ctx.inputs.Set(130, false);
        Open(KIND_SIMULATION);
        EXPECT_FALSE(dialog->Box(1340)->isChecked());
        Click(button);
        EXPECT_TRUE(dialog->Box(1340)->isChecked()) << button;
        dialog.reset();
    }
    EXPECT_TRUE(CardCalls().empty());
}

TEST_F(OperateStepperPlatter, TheCardLetsThePlatterAxisMoveWhileTheDialogIsOpen) {
    Open(KIND_STEPPER);
    EXPECT_EQ(CardCalls(), Calls{"axis on"});
    // A quarter turn backwards: -0.25 x 10000 gives the -2500 expected below, sign included.
    link.api->revolutions = -0.25;
    link.inputs.Set(130, true);
    dialog->Refresh();
    EXPECT_EQ(dialog->Text(1600).toStdString(), "-2500") << "revolutions x EncoderSPU 10000";
    EXPECT_TRUE(dialog->Box(1340)->isChecked());
    Click(1368);
    Click(1374);
    dialog.reset();
    // Homing first resets the homed state and then takes number 41; the move to zero takes 42. The
    // axis goes on with the opening and off with the closing, so both frame the rest.
    EXPECT_EQ(CardCalls(), (Calls{"axis on", "reset homed", "home #41", "to 0/12 #42", "axis off"}));
}

struct Step {
    double revolutions;
    int button;
    const char* move;
};

// Back (1375) and forward (1376) go from the holder nearest the position
// and wrap round the twelve holders.
TEST_F(OperateStepperPlatter, StepsGoFromTheNearestHolderAndWrap) {
    Open(KIND_STEPPER);
    // The position times 12 is rounded to the nearest holder before the step. 11 / 12 + 0.01 gives
    // 11.12, so 11, and forward wraps to 0; 0.49 gives 5.88, so 6, and back is 5; -1 / 12 is
    // holder 11, and forward is 0.
    for (const Step s :
         {Step{0.0, 1376, "to 1/12 #41"}, Step{0.0, 1375, "to 11/12 #41"}, Step{11.0 / 12 + 0.01, 1376, "to 0/12 #41"},
          Step{0.49, 1375, "to 5/12 #41"}, Step{-1.0 / 12, 1376, "to 0/12 #41"}}) {
        CardCalls().clear();
        // Restarts the numbering, so each step is expected as number 41.
        link.command = 40;
        link.api->revolutions = s.revolutions;
        Click(s.button);
        EXPECT_EQ(CardCalls(), Calls{s.move}) << s.revolutions << " button " << s.button;
    }
}

// The 3D machine's platter as a view that keeps what it was told.
class Platter3D : public ChangerView {
public:
    void StationToolChanged(int, int) override {}
    void CurrentStationChanged(int) override {}
    int CarouselPosition() const override { return position; }
    // Takes the shown holder as its position, so the next click steps on from it as with the real
    // view.
    void ShowCarousel(int p) override {
        position = p;
        shown.push_back(p);
    }
    // Packs both values into one number: part 1 on becomes 11 and part 1 off becomes 10.
    void MechanicsMoved(int what, int on) override { moved.push_back(what * 10 + on); }
    int position = -1;
    std::vector<int> shown, moved;
};

// On the simulation the platter is the 3D machine's: back and forward step
// from the holder it shows (0 when it shows none) round its twelve holders;
// home and zero turn it to 0. The card's moves show their holder too.
TEST_F(OperateStepperPlatter, TheThreeDPlatterFollowsEveryMove) {
    Platter3D view;
    set_changer_view(&view);
    struct Case {
        ControllerKind kind;
        int from;
        std::vector<int> buttons;
        std::vector<int> shown;
    };
    // From -1 the steps start at 0 and give 1, 2, 1; from 11 forward wraps to 0 and back returns
    // to 11. On the card the view's 3 does not matter: its position reads 0 revolutions, so
    // forward shows 1.
    for (const Case& c : {Case{KIND_SIMULATION, -1, {1376, 1376, 1375}, {1, 2, 1}},
                          Case{KIND_SIMULATION, 11, {1376, 1375, 1375}, {0, 11, 10}},
                          Case{KIND_SIMULATION, -1, {1375}, {11}}, Case{KIND_SIMULATION, 5, {1368, 1374}, {0, 0}},
                          Case{KIND_STEPPER, 3, {1376, 1374}, {1, 0}}}) {
        view.position = c.from;
        view.shown.clear();
        Open(c.kind);
        for (int button : c.buttons) Click(button);
        EXPECT_EQ(view.shown, c.shown) << "kind " << int(c.kind) << " from " << c.from;
        dialog.reset();
    }
    // Extend and retract move the 3D platter too.
    view.moved.clear();
    Open(KIND_SIMULATION);
    Click(1371);
    Click(1370);
    EXPECT_EQ(view.moved, (std::vector<int>{11, 10}));
    dialog.reset();
    set_changer_view(nullptr);
    // The card case above left its link set; it is removed so the last dialog has neither a card
    // nor a view.
    set_stepper_changer_link(nullptr);
    CardCalls().clear();
    Open(KIND_SIMULATION);
    Click(1376);  // no 3D machine: nothing to show, nothing breaks
    EXPECT_TRUE(CardCalls().empty());
}

TEST_F(OperateStepperPlatter, AFailingPositionReadIsShownOnceNotEveryTick) {
    // Set before opening, because the dialog already reads the position then, and the one message
    // is expected at once.
    link.api->readFails = true;
    Open(KIND_STEPPER);
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_NE(presenter.texts[0].find("getATCPosition"), std::string::npos) << presenter.texts[0];
    // Runs the event loop for two ticks, long enough for the timer to read again if it still did.
    QTest::qWait(2 * CDlgOperateXMATC::kTickMs);
    EXPECT_EQ(presenter.texts.size(), 1u) << "the display stops reading";
    // A step needs the position to find the nearest holder, so it reads anew, reports the failure
    // once more and gives up without a move.
    Click(1376);
    EXPECT_EQ(presenter.texts.size(), 2u) << "a step reads the position too";
    EXPECT_EQ(CardCalls(), Calls{"axis on"}) << "nothing buffered after the failed read";
}

}  // namespace dlg_operate_xm_atc_test
