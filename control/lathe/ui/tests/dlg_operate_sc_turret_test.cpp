// The networked turret's operate dialog: the station it shows ("?" while
// none is known), the MDI line each button runs, and the open door that
// keeps the turret still.
#include <gtest/gtest.h>

#include <QLabel>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/lathe/ui/dlg_operate_sc_turret.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"

namespace lathe {
namespace {

// Makes the turret active by setting the base class's fields directly, without running any
// initialisation.
class Turret : public CATCSCTurret {
public:
    void Use(ControlContext* ctx, int stations) {
        ctx_ = ctx;
        active = true;
        stationCount = stations;
    }
};

// Keeps the texts and answers OK at once, so no message box waits for an operator during a test.
class Messages : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> texts;
};

class OperateSCTurret : public ::testing::Test {
protected:
    void SetUp() override {
        turret_.Use(&ctx_, 8);
        ctx_.toolChanger = &turret_;
        // Collects the lines instead of running them and returns 1 as for a completed run.
        kernel_services().runLines = [this](ControlContext*, const std::vector<std::string>& lines) {
            ran_.insert(ran_.end(), lines.begin(), lines.end());
            return 1;
        };
        shell::set_message_presenter(&messages_);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so it is taken out before the fixture is
        // destroyed.
        shell::set_message_presenter(nullptr);
        ctx_.toolChanger = nullptr;
        reset_kernel_services();
    }
    // Refreshes by hand, so the result does not depend on any timer. "(none)" tells a missing
    // label from the dialog's own "?".
    QString Shown(CDlgOperateSCTurret& dialog) {
        dialog.Refresh();
        auto* label = ui::find_control_as<QLabel>(&dialog, CDlgOperateSCTurret::kStationId);
        return label ? label->text() : QString("(none)");
    }
    Turret turret_;
    ControlContext ctx_;
    std::vector<std::string> ran_;
    Messages messages_;
};

// Stations count from 0 here and from 1 in the line. Of 8 stations, 7 forward wraps to 0 and gives
// T-1, while 0 backward wraps to 7 and gives T-8. A station outside 0 to 7, such as 9 or 4096,
// gives T-1 in either direction.
TEST(SCTurretStepLine, StepsWrapAroundAndAnUnknownStationGoesToTheFirst) {
    const struct {
        int current, count, direction;
        const char* line;
    } cases[] = {
        {0, 8, 1, "M6 T-2"}, {7, 8, 1, "M6 T-1"}, {0, 8, -1, "M6 T-8"}, {3, 8, -1, "M6 T-3"},
        {ATC_STATION_UNKNOWN, 8, 1, "M6 T-1"}, {4096, 8, -1, "M6 T-1"}, {9, 8, 1, "M6 T-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgOperateSCTurret::StepLine(c.current, c.count, c.direction), c.line)
            << c.current << " " << c.direction;
}

TEST_F(OperateSCTurret, ShowsTheStationOrAQuestionMarkAndRunsTheStepLine) {
    CDlgOperateSCTurret dialog(&ctx_);
    EXPECT_EQ(Shown(dialog), "?") << "no station known yet";
    dialog.Step(1);
    EXPECT_EQ(ran_, std::vector<std::string>{"M6 T-1"});
    // Index 2 is shown as 3; one step back is index 1, which the line names T-2.
    turret_.SetCurrentStation(2);
    EXPECT_EQ(Shown(dialog), "3");
    dialog.Step(-1);
    EXPECT_EQ(ran_.back(), "M6 T-2");
    EXPECT_TRUE(dialog.isEnabled()) << "enabled again once the line has run";
}

TEST_F(OperateSCTurret, AnOpenDoorKeepsTheTurretStill) {
    // This bit alone makes the dialog treat the door as open; the override is a separate flag in
    // the state, set further down.
    ctx_.interlocks = 0x2;
    CDlgOperateSCTurret dialog(&ctx_);
    dialog.Step(1);
    // The step must be refused before any line is run, with one message as the only effect.
    EXPECT_TRUE(ran_.empty());
    EXPECT_EQ(messages_.texts, std::vector<std::string>{"You cannot operate the turret when the door is open."});
    ctx_.state |= STATE_INTERLOCK1_OVERRIDE;
    dialog.Step(1);
    EXPECT_EQ(ran_.size(), 1u) << "the door interlock is overridden";
}

// The controller reports its tool position counting from 1; 0 and values
// beyond the turret name no station.
TEST(SCTurretStation, TheControllersPositionIsOneBased) {
    // Positions 1 to 8 become stations 0 to 7; 0 and 9 fall just outside the range and give -1.
    EXPECT_EQ(sc_turret_station_of(1, 8), 0);
    EXPECT_EQ(sc_turret_station_of(8, 8), 7);
    EXPECT_EQ(sc_turret_station_of(0, 8), -1);
    EXPECT_EQ(sc_turret_station_of(9, 8), -1);
}

}  // namespace
}  // namespace lathe
