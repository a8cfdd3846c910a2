// The platter changer on the stepper card: a link to the stepper API over
// the simulated new card stands in for the stepper back-end's device, so the
// axis set-up, the platter turns and the failing calls reach a real card.
#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/server/pravo_object.h"
#include "control/kernel/exec/handler_support.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/pravo_call.h"
#include "control/tooling/tests/atc_kind_fixture.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"

namespace {

using atc_test::KindFixture;
using atc_test::Steps;

// What the stepper back-end's device offers the changers, kept small: the
// output image it switched, and the card's API; each platter turn is
// buffered on the card at once.
class CardLink : public StepperChangerLink {
public:
    // Only the image changes here and IsOutputOn reads it back, so the tests can check how a
    // change left outputs 100, 111 and 112.
    void SetOutput(int output, bool on) override { outputs.Set(output, on); }
    bool IsOutputOn(int output) const override { return outputs.Test(output); }
    bool IsInputOn(int) const override { return false; }
    // Clearing withApi makes this null while the card stays connected, which is how the tests make
    // the API go missing before or after Initialize.
    IPravo* Api() const override { return withApi ? api.get() : nullptr; }
    CommandHandler PlatterCallback() const override { return &CardLink::Turn; }
    uint32_t NextCommandNumber() override { return ++commandId; }

    // PlatterCallback hands this out as a plain function, so it is static and finds its link
    // through current. A holder below 0 asks for homing; other values are 0-based holders.
    static int32_t Turn(void* first, void* second, int32_t message) {
        // The common answer comes first: 0 or more is final and goes straight back, a negative one
        // leaves the message to the code below.
        if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
        // The turn is buffered on the start message alone; a later message for the same step must
        // not buffer it again.
        if (message != HM_START) return 1;
        ControlContext* ctx = context_arg(first);
        const auto holder = static_cast<int32_t>(atc_step_value_of(second));
        try {
            // The number is raised before use, from the same counter as NextCommandNumber, so the
            // two never hand out the same one.
            atc_platter_buffer_turn(pravo_api(current), ++current->commandId, holder, ctx->toolChanger->stationCount);
        } catch (const PravoCallFailed&) {
            // The handler reports a failed call through the stop code and 0 instead of letting the
            // exception out. The turn is then missing from turns, which is filled only after the
            // call succeeded.
            ctx->stopCode = STOP_COMM_ERROR;
            return 0;
        }
        current->turns.push_back(holder < 0 ? "home" : std::to_string(holder));
        return atc_step_done(second);
    }

    // Set in SetUp and cleared in TearDown; Turn uses it without a null check, so no turn may run
    // outside that span.
    static inline CardLink* current = nullptr;
    std::shared_ptr<pravo::CPravo> api = std::make_shared<pravo::CPravo>();
    bool withApi = true;
    BitSet512 outputs;
    uint32_t commandId = 0;
    Steps turns;
};

class PlatterOnCard : public KindFixture {
protected:
    // The order matters: the simulated card is listed before Connect(0) picks it, and the turn
    // handler is in place before the changer is made. The changer starts on the simulation and
    // only then is the context switched to the stepper kind with this link.
    void SetUp() override {
        KindFixture::SetUp();
        hwsim::pravo::set_cards({card});
        ASSERT_EQ(link.api->Connect(0), platform::com::S_OK);
        CardLink::current = &link;
        atc_test::platter_turn_on_card = &CardLink::Turn;
        StartKind("12Tool-PV", "[Settings]\nZ=-1\nDZ=2\nHolder Feedrate=30\nAir Blast Delay=10\n");
        platter = dynamic_cast<CAtcPlatterPV*>(changer);
        ASSERT_NE(platter, nullptr);
        // The stepper back-end connected its device.
        ctx->kind = KIND_STEPPER;
        set_stepper_changer_link(&link);
    }
    // The global pointers to the link and its handler are cleared before the fixture's members,
    // the link among them, are destroyed.
    void TearDown() override {
        set_stepper_changer_link(nullptr);
        atc_test::platter_turn_on_card = nullptr;
        CardLink::current = nullptr;
        link.api->Disconnect();
        hwsim::pravo::reset_cards();
        KindFixture::TearDown();
    }
    bool AxisEnabled(uint32_t axis) {
        // Starting from 0 makes a failed query read as disabled, since its result is not looked
        // at.
        pravo::VARIANT_BOOL on = 0;
        link.api->get_AxisEnabled(axis, &on);
        return on != 0;
    }
    bool AtcEnabled() {
        pravo::VARIANT_BOOL on = 0;
        link.api->get_ATCEnabled(&on);
        return on != 0;
    }

    std::shared_ptr<hwsim::pravo::NewStepCard> card = std::make_shared<hwsim::pravo::NewStepCard>();
    CardLink link;
    CAtcPlatterPV* platter = nullptr;
};

// The card hands the axis after X, Y and Z to the platter: it moves only
// while the changer enables it.
TEST_F(PlatterOnCard, InitializeAssignsThePlatterAxisOnTheCard) {
    // Axes count from 0, so X, Y and Z are 0 to 2 and the platter is 3. Initialize alone must
    // leave it disabled.
    ASSERT_EQ(platter->Initialize(), 1);
    EXPECT_FALSE(AxisEnabled(3));
    EXPECT_FALSE(AtcEnabled());
    platter->SetATCEnabled(true);
    EXPECT_TRUE(AxisEnabled(3));
    EXPECT_TRUE(AtcEnabled());
}

TEST_F(PlatterOnCard, AChangeTurnsThePlatterOnTheCardWithTheAxisEnabledMeanwhile) {
    ASSERT_EQ(platter->Initialize(), 1);
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6T2"}), STOP_NORMAL) << StopText();
    // Tool 1 goes back with the homing and three turns to holder 0; tool 2 is fetched with two
    // turns to holder 1.
    EXPECT_EQ(link.turns, (Steps{"home", "0", "0", "0", "1", "1"}));
    const Steps t = Trace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "axis on");
    EXPECT_EQ(t.back(), "gate off");
    EXPECT_FALSE(AtcEnabled()) << "disabled again at step 175";
    EXPECT_FALSE(link.IsOutputOn(112)) << "platter retracted";
    EXPECT_FALSE(link.IsOutputOn(100));
    EXPECT_FALSE(link.IsOutputOn(111));
    EXPECT_EQ(platter->GetCurrentStation(), 1);
}

// The spy notes the order over both calls and still passes each switch on, so the output image
// stays right for later reads.
TEST_F(PlatterOnCard, TheDrawbarOpensBeforeItsAirBlastAndClampsAfterIt) {
    std::vector<std::string> order;
    struct Spy : CardLink {
        std::vector<std::string>* order;
        void SetOutput(int output, bool on) override {
            order->push_back(std::to_string(output) + (on ? " on" : " off"));
            CardLink::SetOutput(output, on);
        }
    };
    Spy spy;
    spy.order = &order;
    set_stepper_changer_link(&spy);
    platter->SetDrawbar(1);
    platter->SetDrawbar(0);
    EXPECT_EQ(order, (Steps{"100 on", "111 on", "111 off", "100 off"}));
    EXPECT_FALSE(platter->IsDrawbarOpen());
}

// The API is gone before Initialize, so the set-up itself fails and the operator is told.
TEST_F(PlatterOnCard, WithoutTheApiTheChangerStaysInactive) {
    link.withApi = false;
    EXPECT_EQ(platter->Initialize(), 0);
    EXPECT_EQ(presenter.texts.back(), "ATC Not Enabled");
}

// Here the API goes only after Initialize succeeded, so the failure falls within the run. The
// trace stops at "axis on", before the "gate on" that follows it in a good change.
TEST_F(PlatterOnCard, AFailingCardCallEndsTheRunWithACommunicationError) {
    ASSERT_EQ(platter->Initialize(), 1);
    LoadTools(1);
    link.withApi = false;
    EXPECT_EQ(RunChange({"M6T2"}), STOP_COMM_ERROR);
    EXPECT_EQ(Trace(), (Steps{"axis on"})) << "nothing runs after the failed step";
}

}  // namespace
