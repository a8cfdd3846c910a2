// The turret window's link to the card's orienting spindle across a
// controller restart: the restart makes a new spindle object, and the link
// taken before it must reach the new one, not the one it replaced.
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/backends/nextmove/ui/nm_spindle_link.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"

namespace nextmove::testing {
namespace {

constexpr const char* kTurretSpindle = "[Spindle]\nTechnology=1\nHomeOffset=0.25\n";

CXTSpindle* turret_spindle(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    return device ? dynamic_cast<CXTSpindle*>(device->Spindle()) : nullptr;
}

TEST_F(NmRun, TheSpindleLinkFollowsTheSpindleThroughARestart) {
    Start(kTurretSpindle);
    const std::optional<OrientingSpindleLink> link = card_spindle_link(ctx_);
    ASSERT_TRUE(link.has_value());
    ASSERT_NE(turret_spindle(ctx_), nullptr);
    EXPECT_DOUBLE_EQ(link->homeOffset(), 0.25);
    link->setHomeOffset(0.5);
    EXPECT_DOUBLE_EQ(turret_spindle(ctx_)->HomeOffset(), 0.5);

    // While the controller is down there is no spindle: the link keeps the
    // offset it knew and changes nothing.
    ctl_shutdown(ctx_);
    ASSERT_EQ(nm_device(ctx_), nullptr);
    EXPECT_DOUBLE_EQ(link->homeOffset(), 0.5);
    link->setHomeOffset(0.75);
    EXPECT_DOUBLE_EQ(link->homeOffset(), 0.5);

    // Started again, the new spindle reads its offset from the settings; the
    // link reads and changes that one.
    ASSERT_EQ(ctl_init(ctx_, CONTROLLER_NEXTMOVE), 1);
    CXTSpindle* restarted = turret_spindle(ctx_);
    ASSERT_NE(restarted, nullptr);
    EXPECT_DOUBLE_EQ(link->homeOffset(), restarted->HomeOffset());
    link->setHomeOffset(0.125);
    EXPECT_DOUBLE_EQ(restarted->HomeOffset(), 0.125);
}

TEST_F(NmRun, ASpindleThatCannotOrientGivesNoLink) {
    Start("[Spindle]\nTechnology=0\n");
    EXPECT_FALSE(card_spindle_link(ctx_).has_value());
}

}  // namespace
}  // namespace nextmove::testing
