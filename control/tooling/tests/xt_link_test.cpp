// The turret board's serial link against the simulated board at the far end
// of a pseudo-terminal: frames with their echoes, queries, the retries with
// resynchronisation and their outcomes, and the port the settings name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/tooling/xt_link_robust.h"
#include "hwsim/turret/turret_board.h"
#include "control/kernel/tests/control_test_support.h"
#include "platform/profile/profile.h"

namespace {

// Stands in for the machine side of the link. A test flips `offline` while the link is open, and
// `errors` keeps each reported code in order, so a test can check both which error came and how
// often.
class Owner : public XtLinkOwner {
public:
    bool IsOffline() const override { return offline; }
    uint16_t ExpectedVersion() const override { return 0x221; }
    int OnLinkError(int code) override {
        errors.push_back(code);
        return code;
    }
    bool offline = false;
    std::vector<int> errors;
};

// Takes the place of the message box: the text is recorded and OK is answered at once, so a
// failing open cannot stop the run waiting for a user.
class Texts : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        shown.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> shown;
};

class XtLinkTest : public ::testing::Test {
protected:
    // The board has to be running before Configure, because its device path goes into the settings
    // file. The presenter is installed before any test opens a port, so an error text ends up in
    // `texts`.
    void SetUp() override {
        ASSERT_TRUE(board.Start());
        shell::set_message_presenter(&texts);
        Configure("2", 2, board.DevicePath());
    }
    void TearDown() override {
        // Closed while the board and the owner still exist. The presenter and the settings paths
        // are global, so they are reset here; otherwise they would outlive `texts` and the
        // temporary folder.
        link.Close();
        shell::set_message_presenter(nullptr);
        app_settings().SetLayerPaths("", "");
    }
    // "ATCPort" as written and the COM port that names `device`.
    void Configure(const std::string& atcPort, int com, const std::string& device) {
        // Configure("2", 2, dev) writes ATCPort=2 and COM2=dev. The two numbers are separate
        // arguments so that a test can write a setting that differs from the port it should lead
        // to.
        folder.write("Machine.cfg", "[XTSettings]\nATCPort=" + atcPort + "\n[SerialPorts]\nCOM" + std::to_string(com) +
                                        "=" + device + "\n");
        // Tests rewrite Machine.cfg under the same name, so cached values of the earlier text must
        // be dropped before the settings are read again.
        platform::profile_cache_clear();
        app_settings().SetLayerPaths(folder.file("Machine.ini"), folder.file("Machine.cfg"));
    }
    // Brings the link to command mode and then empties the board's command record, so the counts a
    // test checks start from zero.
    void Connect() {
        ASSERT_EQ(link.Open(&owner), XT_OK);
        ASSERT_EQ(link.EnterCommandMode(true), XT_OK);
        board.ClearCommands();
    }
    // The arguments are copied without a bounds check, so a caller must pass no more than `c.args`
    // holds.
    static XtCommand Command(uint8_t code, std::vector<uint8_t> args) {
        XtCommand c;
        c.code = code;
        c.count = static_cast<int>(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) c.args[i] = args[i];
        return c;
    }

    control_test::TempFolder folder;
    hwsim::TurretBoard board;
    Owner owner;
    Texts texts;
    // Declared last and therefore destroyed first, before the owner and the board it was opened
    // with.
    CAtcXTCommRobust link;
};

TEST_F(XtLinkTest, CommandModeFramesAndQueriesReachTheBoardWithTheirEchoes) {
    ASSERT_EQ(link.Open(&owner), XT_OK);
    EXPECT_EQ(board.CurrentMode(), hwsim::TurretBoard::Mode::Terminal);
    ASSERT_EQ(link.EnterCommandMode(true), XT_OK);
    EXPECT_TRUE(link.InCommandMode());
    EXPECT_EQ(board.CurrentMode(), hwsim::TurretBoard::Mode::Command);

    board.ClearCommands();
    EXPECT_EQ(link.SendCommand(Command(38, {0, 0x34, 0x12})), XT_OK);
    EXPECT_EQ(link.SendCommand(Command(13, {})), XT_OK);
    const auto done = board.Commands();
    // An assertion rather than an expectation, since the lines below index both elements.
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].code, 38);
    EXPECT_EQ(done[0].args, (std::vector<uint8_t>{0, 0x34, 0x12}));
    EXPECT_EQ(done[1].code, 13);

    board.SetFirmware(0x233);
    uint8_t version[2] = {};
    XtQuery query{1, version, 2};
    ASSERT_EQ(link.SendQuery(query), XT_OK);
    // The version arrives low byte first: 0x33 | 0x02 << 8 gives 0x233. The shift binds tighter
    // than the or, so no parentheses are needed.
    EXPECT_EQ(version[0] | version[1] << 8, 0x233);
    uint8_t status[6] = {};
    XtQuery statusQuery{2, status, 6};
    ASSERT_EQ(link.SendQuery(statusQuery), XT_OK);
    EXPECT_EQ(status[0] & 1, 1) << "platter commanded down";
    // Zero resynchronisations and rejections show that each exchange above succeeded at its first
    // attempt, not through a hidden retry.
    EXPECT_EQ(board.Resyncs(), 0);
    EXPECT_EQ(board.Rejected(), 0);

    ASSERT_EQ(link.LeaveCommandMode(false), XT_OK);
    EXPECT_FALSE(link.InCommandMode());
    EXPECT_EQ(board.CurrentMode(), hwsim::TurretBoard::Mode::Terminal);
    EXPECT_TRUE(board.WaitForTerminalText("Manual Operation"));
}

// One row of the retry table: the faults the board is told to make, and the answer and
// resynchronisation count that must follow.
struct Outcome {
    const char* name;
    int reject;   // frames the board rejects (-1 all)
    int corrupt;  // replies sent with a wrong checksum
    bool refusesResync;
    bool query;  // a query, else a command
    int answer;
    int resyncs;  // resynchronisations the board answered
};

class XtLinkOutcomes : public XtLinkTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(XtLinkOutcomes, RetriesWithResynchronisationEndAsTheBoardAllows) {
    const Outcome& o = GetParam();
    Connect();
    // The faults are set only after Connect, so entering command mode does not use up any of the
    // counted rejections or corrupt replies.
    board.RejectFrames(o.reject);
    board.CorruptReplies(o.corrupt);
    board.SetRefusesResync(o.refusesResync);
    uint8_t reply[6] = {};
    XtQuery query{2, reply, 6};
    const int answer = o.query ? link.SendQuery(query) : link.SendCommand(Command(12, {}));
    EXPECT_EQ(answer, o.answer);
    EXPECT_EQ(board.Resyncs(), o.resyncs);
    // The owner must hear of a lost link exactly once; a second report from a retry would make the
    // vectors differ.
    if (o.answer == XT_LINK_LOST) {
        EXPECT_EQ(owner.errors, std::vector<int>{XT_LINK_LOST});
    }
    // A retried command must not be carried out twice. After one rejection and one
    // resynchronisation the board's record holds a single command.
    if (o.answer == XT_OK && !o.query) {
        EXPECT_EQ(board.Commands().size(), 1u);
    }
}

// The rows pin the limit at three attempts, each failed one followed by a resynchronisation. Three
// corrupt replies already give XT_COMMAND_FAILED, whereas a fourth attempt would have met a good
// reply. A board that refuses the resynchronisation ends the exchange as XT_LINK_LOST instead,
// with none answered.
INSTANTIATE_TEST_SUITE_P(Board, XtLinkOutcomes,
                         ::testing::Values(Outcome{"RejectsEveryCommand", -1, 0, false, false, XT_COMMAND_FAILED, 3},
                                           Outcome{"RejectsOnceThenAccepts", 1, 0, false, false, XT_OK, 1},
                                           Outcome{"NeverAnswersTheResync", -1, 0, true, false, XT_LINK_LOST, 0},
                                           Outcome{"ReplyChecksumWrongOnce", 0, 1, false, true, XT_OK, 1},
                                           Outcome{"ReplyChecksumAlwaysWrong", 0, 3, false, true, XT_COMMAND_FAILED, 3},
                                           Outcome{"RejectsEveryQuery", -1, 0, false, true, XT_COMMAND_FAILED, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XtLinkTest, ABoardThatFallsSilentLosesTheLink) {
    Connect();
    // Silence differs from rejection: nothing comes back at all, so the answer is a lost link and
    // not a failed command.
    board.SetSilent(true);
    EXPECT_EQ(link.SendCommand(Command(12, {})), XT_LINK_LOST);
    EXPECT_TRUE(board.Commands().empty());
}

TEST_F(XtLinkTest, AnOfflineOwnerEndsEveryExchangeAtOnce) {
    Connect();
    // Set after Connect, so the port is open and command mode entered; the owner's flag alone
    // makes the calls below fail.
    owner.offline = true;
    uint8_t reply[2] = {};
    XtQuery query{1, reply, 2};
    EXPECT_EQ(link.SendCommand(Command(12, {})), XT_LINK_LOST);
    EXPECT_EQ(link.SendQuery(query), XT_LINK_LOST);
    EXPECT_EQ(link.Resync(), 0);
    EXPECT_EQ(link.WriteByte(1), 0);
    EXPECT_TRUE(board.Commands().empty());
}

TEST_F(XtLinkTest, TheSettingsPortIsKeptWithinOneTo255) {
    struct Case {
        const char* setting;
        int com;
    };
    // The device is listed only under the clamped number. For "300" the file holds COM255, so Open
    // finds the board only if 300 was reduced to 255; "0" and "-4" must both lead to COM1.
    for (const Case c : {Case{"0", 1}, Case{"300", 255}, Case{"-4", 1}}) {
        Configure(c.setting, c.com, board.DevicePath());
        // A new link for each case, so no port or device carries over from the previous round.
        CAtcXTCommRobust other;
        EXPECT_EQ(other.Open(&owner), XT_OK) << c.setting;
        EXPECT_EQ(other.Device(), board.DevicePath()) << c.setting;
    }
}

TEST_F(XtLinkTest, APortThatWillNotOpenIsReportedWithItsNumberAndDevice) {
    Configure("7", 7, "/dev/no-such-turret");
    EXPECT_EQ(link.Open(&owner), XT_OPEN_FAILED);
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(texts.shown.size(), 1u);
    EXPECT_EQ(texts.shown[0], "ATC Communication Error: Opening COM Port 7 (/dev/no-such-turret)");
    // With the port never opened, sending must answer at once as a lost link.
    XtCommand c;
    EXPECT_EQ(link.SendCommand(c), XT_LINK_LOST);
}

}  // namespace
