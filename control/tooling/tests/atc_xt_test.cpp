// The serial turret changers on the simulated mill, talking to the simulated
// board on a pseudo-terminal: the commands of connecting and initialising
// per firmware, ATC.CFG, the status worker and its device bits, the return
// after a power loss, the abort hook and the ready check.
#include <gtest/gtest.h>

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "control/kernel/tests/exec_test_support.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/tests/atc_kind_fixture.h"
#include "control/tooling/xt_device.h"
#include "hwsim/pty/pty_far_end.h"
#include "hwsim/turret/turret_board.h"
#include "platform/time/clock.h"

namespace {

using atc_test::KindFixture;

// Builds an ATC.CFG in the layout the changer itself writes, since some tests compare the file
// byte for byte. `extra` goes in after DZ and must end with a newline; the closing brace has to
// stay the last character, as one test overwrites it to break the file.
std::string offsets_cfg(const std::string& flags, int stations, const std::string& extra = "") {
    std::string text =
        "Settings for Automatic Tool Changer\n{\nX:\t\t\t8\nY:\t\t\t-2\nZ:\t\t\t-3\n"
        "KP:\t\t\t300\nKI:\t\t\t2\nKD:\t\t\t1000\nIL:\t\t\t50\nVEL:\t\t\t70000\nACC:\t\t\t9000\n"
        "OriginOffset:\t\t12\nFlags:\t\t\t" +
        flags + "\n";
    // Only station 2 gets an offset, -3, so that a test can recognise both its place and its sign.
    for (int i = 1; i <= stations; ++i)
        text += "StnOff" + std::to_string(i) + ":\t\t" + std::to_string(i == 2 ? -3 : 0) + "\n";
    return text + "DZ:\t\t\t\t1.5\n" + extra + "}";
}

// A device that keeps its bits in memory.
class Device : public XtDevice {
public:
    bool IsStatusBitSet(int bit) const override { return status[bit].load(); }
    bool IsOutputOn(int output) const override { return outputs[output].load(); }
    void SetOutput(int output, bool on) override { outputs[output] = on; }
    // Spreads the status word over bits 160 to 191 and the extra byte over 192 to 199. Bit 16 of
    // the word therefore shows up as 176, and bit 1 of the extra byte as 193. Bit 111 is only ever
    // set here; clearing it is left to ClearStatusBit.
    void WriteTurretStatus(uint32_t word, uint8_t extra, bool tool) override {
        for (int i = 0; i < 32; ++i) status[160 + i] = (word >> i) & 1;
        for (int i = 0; i < 8; ++i) status[192 + i] = (extra >> i) & 1;
        if (tool) status[111] = true;
        ++writes;
    }
    void ClearStatusBit(int bit) override { status[bit] = false; }
    void AddDetailInfo(const std::string& text) override { detail += text; }
    bool SpindleInPositionMode() const override { return false; }
    double HolderAngle(int index) const override { return index * 10.0; }
    double OrientSpeed() const override { return 300; }
    void SetTurretInputHandler(std::function<void()> handler) override { inputs = std::move(handler); }

    // Atomic because the changer's worker writes these bits while the test thread reads them.
    std::atomic<bool> status[512] = {};
    std::atomic<bool> outputs[512] = {};
    std::atomic<int> writes{0};
    std::string detail;
    std::function<void()> inputs;
};

// Runs a turret changer against the simulated board. A test prepares the board, calls StartTurret,
// and then compares Sent() with the commands it expects. Tests that need device bits attach
// `device` themselves and call OnDeviceInputs after each change of a bit.
class TurretFixture : public KindFixture {
protected:
    void SetUp() override {
        KindFixture::SetUp();
        ASSERT_TRUE(board.Start());
        // Stands in for the main window: message 1272 is stored instead of handled, and RunPosted
        // later makes the calls on the test's thread.
        kernel_services().postMainWindow = [this](uint32_t message, uintptr_t w, intptr_t l) {
            if (message == 1272) posted.push_back({w, l});
        };
    }
    // Closes the changer first, because its worker still uses the board and the device; the board
    // stops last. The null checks cover a test that failed before the mill or its changer existed.
    void TearDown() override {
        if (ctx && ctx->toolChanger) ctx->toolChanger->OnClose(ctx);
        KindFixture::TearDown();
        board.Stop();
    }
    // The changer on COM3, which is the simulated board unless `device` names another far end.
    void StartTurret(const std::string& type, const std::string& cfg, const std::string& xtSettings = "",
                     const std::string& device = "") {
        // Written before the mill starts, because the changer reads the file while it is being set
        // up.
        folder.write("ATC.CFG", cfg);
        // xtSettings lands in the middle of the [XTSettings] section, so it may hold only key
        // lines, each ending in a newline.
        StartMill("Capabilities=67\nEnableATC=1\nATCType=" + type + "\n[XTSettings]\nATCPort=3\n" + xtSettings +
                  "[SerialPorts]\nCOM3=" + (device.empty() ? board.DevicePath() : device) + "\n[Settings]\n");
        turret = dynamic_cast<CAtcXT*>(ctx->toolChanger);
        ASSERT_NE(turret, nullptr);
        changer = turret;
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
    }
    // Renders each command the board received as its code with the arguments in brackets, such as
    // "38(0,52,18)", or as the bare code when there are none, such as "240".
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& c : board.Commands()) {
            std::string text = std::to_string(c.code);
            for (std::size_t i = 0; i < c.args.size(); ++i) text += (i ? "," : "(") + std::to_string(c.args[i]);
            out.push_back(c.args.empty() ? text : text + ")");
        }
        return out;
    }
    // Each posted message carries a function address in its second value and that function's
    // argument in the first. The list is copied and cleared before the calls, so a call that posts
    // again does not disturb the loop and its message waits for the next RunPosted.
    void RunPosted() {
        auto calls = posted;
        posted.clear();
        for (auto [w, l] : calls) reinterpret_cast<void (*)(uintptr_t)>(l)(w);
    }

    hwsim::TurretBoard board;
    CAtcXT* turret = nullptr;
    std::vector<std::pair<uintptr_t, intptr_t>> posted;
    Device device;  // outlives the changer's worker, which TearDown ends
};

using Steps = std::vector<std::string>;

// The offset commands expected for the file from offsets_cfg, one per station. Station 2's -3
// travels in two's complement: 253 alone on a single-byte board, 253,255 low byte first on a wide
// one.
Steps offsets(int stations, bool wide) {
    Steps out;
    for (int i = 0; i < stations; ++i) {
        const int value = i == 1 ? 253 : 0;
        out.push_back("38(" + std::to_string(i) + "," + std::to_string(value) +
                      (wide ? (i == 1 ? ",255)" : ",0)") : ")"));
    }
    return out;
}

// The values of offsets_cfg, low byte first: KP 300 is 1 * 256 + 44, hence 44,1, and KI 2 is 2,0.
// KD 1000 gives 232,3 and IL 50 gives 50,0. VEL 70000 needs a third byte, 112,17,1,0, and ACC 9000
// becomes 40,35,0,0. The origin offset 12 closes the list.
const Steps kGains = {"34(44,1,2,0)", "35(232,3,50,0)", "36(112,17,1,0)", "37(40,35,0,0)", "11(12,0)"};

// A board as it answers at connect time, and what the changer must then send, show and end up as.
struct FirmwareCase {
    const char* name;
    const char* type;
    uint16_t firmware;
    uint16_t configWord;
    // Whether the board takes offsets of two bytes instead of one.
    bool boardWide;
    // Expected value of the changer's `active` after the start.
    bool initialised;
    Steps sent;
    const char* message;  // part of the one message shown, "" none
};

class TurretFirmware : public TurretFixture, public ::testing::WithParamInterface<FirmwareCase> {};

// The board is set up before StartTurret because connecting and initialising both happen inside
// it. The whole list of commands is compared, so a command too many fails just like a missing one.
TEST_P(TurretFirmware, ConnectAndInitialiseSendWhatTheFirmwareTakes) {
    const FirmwareCase& c = GetParam();
    board.SetFirmware(c.firmware);
    board.SetConfigWord(c.configWord);
    board.SetWideOffsets(c.boardWide);
    const int stations = std::string(c.type) == "12StationTurret" ? 12 : 20;
    // InPosWindow=5 is given to every row, but only the 0x221 row expects it on the wire, as
    // 43(0,5,0).
    StartTurret(c.type, offsets_cfg("16384", stations, stations == 12 ? "ZRemove:\t\t\t2\n" : ""), "InPosWindow=5\n");
    EXPECT_EQ(turret->active, c.initialised);
    EXPECT_EQ(Sent(), c.sent);
    // An empty text demands that no message at all was shown, not merely that the first one
    // differs.
    if (*c.message) {
        ASSERT_EQ(presenter.texts.empty(), false);
        EXPECT_NE(presenter.texts[0].find(c.message), std::string::npos) << presenter.texts[0];
    } else {
        EXPECT_EQ(presenter.texts, std::vector<std::string>{});
    }
}

// Rows with config word 0x40 expect neither gains nor offsets, only the flags command. The file's
// flags 16384 are 0x4000 and go out as 8(96,64), which is 0x4060 with the low byte first.
INSTANTIATE_TEST_SUITE_P(
    Board, TurretFirmware,
    ::testing::Values(
        FirmwareCase{"Firmware233SendsGainsOffsetsWindowAndFlags", "20StationTurret", 0x221, 0, true, true,
                     atc_test::join({{"240"}, kGains, offsets(20, true), {"43(0,5,0)", "8(96,64)"}}), ""},
        FirmwareCase{"Firmware400IsIncompatibleWithTheXT",
                     "20StationTurret",
                     0x400,
                     0,
                     true,
                     false,
                     {"240", "38(0,52,18)", "38(0,0,0)"},
                     "Error Initializing ATC: (0x03)\n\nIncompatible Firmware Version"},
        FirmwareCase{"Firmware400ConnectsForThe45KAndKeepsTheBoardsSettings",
                     "12StationTurret",
                     0x400,
                     0x40,
                     true,
                     true,
                     {"240", "38(0,52,18)", "38(0,0,0)", "8(96,64)"},
                     ""},
        FirmwareCase{"Firmware205WarnsThatItHasNoPositionWindow", "20StationTurret", 0x205, 0, true, true,
                     atc_test::join({{"240", "38(0,52,18)", "38(0,0,0)"}, kGains, offsets(20, true), {"8(96,64)"}}),
                     "doesn't support PositionWindow"},
        FirmwareCase{"OldBoardTakesSingleByteOffsets",
                     "20StationTurret",
                     0x210,
                     0x40,
                     false,
                     true,
                     {"240", "38(0,52)", "38(0,0)", "8(96,64)"},
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// PersistConfig(1) writes the file and PersistConfig(0) reads it. Flags 28672 are 0x7000, a value
// that loading leaves as it is.
TEST_F(TurretFixture, AtcCfgIsWrittenBackByteForByte) {
    const std::string cfg = offsets_cfg("28672", 20);
    StartTurret("XTSim", cfg);
    ASSERT_TRUE(turret->active);
    EXPECT_DOUBLE_EQ(turret->GetStationZ(), -3);
    EXPECT_DOUBLE_EQ(turret->GetStationDZ(), 1.5);
    EXPECT_EQ(turret->stationOffsets[1], -3);
    // Emptied first, so the text compared below can only come from the changer's memory.
    folder.write("ATC.CFG", "");
    ASSERT_EQ(turret->PersistConfig(1), 1);
    EXPECT_EQ(folder.read("ATC.CFG"), cfg);
}

// Flags 4096 are 0x1000, without 0x4000, and load as 0x7000. Both damaged files then make the load
// return 0, but only the second one, which has its opening brace and lacks the closing one, tells
// the operator.
TEST_F(TurretFixture, AtcCfgFlagsWithoutTheRequiredBitAndBrokenFiles) {
    StartTurret("XTSim", offsets_cfg("4096", 20));
    EXPECT_EQ(turret->flags, 0x7000);

    presenter.texts.clear();
    folder.write("ATC.CFG", "Settings for Automatic Tool Changer\nX:\t\t\t8\n");
    EXPECT_EQ(turret->PersistConfig(0), 0);
    EXPECT_TRUE(presenter.texts.empty()) << "a file without \"{\" loads nothing silently";

    std::string broken = offsets_cfg("16384", 20);
    // Replaces the closing brace, the last character offsets_cfg writes.
    broken.back() = 'x';
    folder.write("ATC.CFG", broken);
    EXPECT_EQ(turret->PersistConfig(0), 0);
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_NE(presenter.texts[0].find("ATC.CFG File is not valid."), std::string::npos);
}

// Only the 12-station changer has the ZRemove line, so this covers its reading, its writing back
// and the choice of the 45K step table.
TEST_F(TurretFixture, The45KKeepsItsZRemoveLine) {
    const std::string cfg = offsets_cfg("16384", 12, "ZRemove:\t\t\t2.25\n");
    board.SetFirmware(0x421);
    board.SetConfigWord(0x40);
    StartTurret("12StationTurret", cfg);
    auto* high = dynamic_cast<CAtcXT45K*>(turret);
    ASSERT_NE(high, nullptr);
    EXPECT_DOUBLE_EQ(high->GetZRemove(), 2.25);
    EXPECT_EQ(high->sequenceGenerator, atc_xt45k_sequence);
    ASSERT_EQ(turret->PersistConfig(1), 1);
    EXPECT_EQ(folder.read("ATC.CFG"), cfg);
}

// A board gone wrong: 64 bytes of noise every 2 ms, never a pause as long
// as a read time-out, at the far end of a pseudo-terminal.
class BabblingBoard {
public:
    bool Start() {
        if (!hwsim::open_pty_far_end(master_, device_, nullptr)) return false;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);  // a full line never blocks the stop
        // The thread works on this object's members, so the object must not go away before the
        // destructor has joined it.
        thread_ = std::thread([this] {
            // A fixed seed gives the same noise on every run.
            std::minstd_rand noise(63);
            uint8_t bytes[64];
            while (!stop_.load()) {
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(noise());
                // On a full line the non-blocking write fails and the bytes are simply lost, which
                // does no harm to noise.
                [[maybe_unused]] const ssize_t put = ::write(master_, bytes, sizeof bytes);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        return true;
    }
    // Stops and joins the thread before closing the descriptor, so it never writes to a closed
    // one. Both checks cover an object whose Start failed or was never called.
    ~BabblingBoard() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
    }
    const std::string& DevicePath() const { return device_; }

private:
    int master_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// With noise arriving all the time, a discard that waits for silence would never finish. The
// connect has to give up by itself, report the lost link and leave the changer inactive.
TEST_F(TurretFixture, ABoardThatKeepsSendingEndsTheConnectWithTheLostLink) {
    BabblingBoard babbler;
    ASSERT_TRUE(babbler.Start());
    const auto started = std::chrono::steady_clock::now();
    StartTurret("20StationTurret", offsets_cfg("16384", 20), "", babbler.DevicePath());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(15)) << "each discard is bounded by the link's own limit";
    EXPECT_FALSE(turret->active);
    ASSERT_EQ(presenter.texts.empty(), false);
    EXPECT_NE(presenter.texts[0].find("Communications Irrecoverably Lost"), std::string::npos) << presenter.texts[0];
}

// Polls every 5 ms, 2000 times at most, so it waits about 10 seconds before giving up. The
// condition is asked once more at the end, which lets a result from the last pause still count. It
// runs on the test thread while the worker runs, so it should read only atomics.
bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST_F(TurretFixture, TheWorkerMirrorsTheBoardIntoTheDeviceAndResumesAfterPowerReturns) {
    board.SetConfigWord(0x40);
    StartTurret("20StationTurret", offsets_cfg("16384", 20));
    ASSERT_TRUE(turret->active);
    // Bit 511 is the machine's power here. It is set before the device is attached, so that the
    // changer does not begin in the offline state.
    device.status[511] = true;
    turret->device = &device;
    turret->OnDeviceInputs();
    ASSERT_TRUE(wait_until([&] { return device.status[160 + 16] && device.status[193]; }))
        << "platter up and ready reach bits 176 and 193";

    device.status[511] = false;  // the machine loses power
    turret->OnDeviceInputs();
    EXPECT_TRUE(turret->IsOffline());
    EXPECT_EQ(turret->SendSimple(13), XT_OFFLINE);
    device.status[511] = true;
    turret->OnDeviceInputs();
    // The return of power posts one call to the main window instead of resuming inside
    // OnDeviceInputs, so nothing goes on until RunPosted.
    ASSERT_EQ(posted.size(), 1u);
    RunPosted();
    EXPECT_FALSE(turret->initialising.load()) << "the board answered at once: polling resumes";

    // Code 13 lowers the platter, and bit 17 of the status word reaches the device as 177 only if
    // the worker is polling again.
    ASSERT_EQ(turret->SendSimple(13), XT_OK);  // platter down
    EXPECT_TRUE(wait_until([&] { return device.status[160 + 17].load(); })) << "the worker polls again";
}

// Unlike the power loss in the test above, the board itself goes down here and loses its mode. The
// changer therefore has to connect again with 240 and resend the flags; config word 0x40 spares it
// the gains and offsets.
TEST_F(TurretFixture, ABoardThatRestartedIsInitialisedAgain) {
    board.SetConfigWord(0x40);
    StartTurret("20StationTurret", offsets_cfg("16384", 20));
    device.status[511] = true;
    turret->device = &device;
    turret->OnDeviceInputs();
    board.SetPowered(false);
    device.status[511] = false;
    turret->OnDeviceInputs();
    board.SetPowered(true);  // back in terminal mode with nothing set
    // Drops what was sent at the first start, so that Sent() holds only the second initialisation.
    board.ClearCommands();
    device.status[511] = true;
    turret->OnDeviceInputs();
    RunPosted();
    EXPECT_EQ(Sent(), (Steps{"240", "8(96,64)"}));
    EXPECT_FALSE(turret->initialising.load());
    EXPECT_TRUE(turret->active);
}

// With no run and input 0 off, the abort sends nothing. Once input 0 is set, the same call sends
// exactly one command, 39.
TEST_F(TurretFixture, TheAbortHookStopsTheBoardOnlyWhenRunningOrAtEStop) {
    board.SetConfigWord(0x40);
    StartTurret("20StationTurret", offsets_cfg("16384", 20));
    board.ClearCommands();
    ctx->ops->ops_abort(ctx);
    EXPECT_TRUE(Sent().empty());
    ctx->inputs.Set(0, true);
    ctx->ops->ops_abort(ctx);
    EXPECT_EQ(Sent(), Steps{"39"});
}

// The changer's state as the ready check finds it, with the answer and message it must give. `z`
// goes into the taught Z reference, where the last row uses 0 for a changer that was not taught.
struct ReadyCase {
    const char* name;
    uint32_t word;
    int unsafeSeen;
    double z;
    int verified;
    int answer;
    const char* text;  // part of the message shown, "" none
};

class TurretReady : public TurretFixture, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(TurretReady, TheReadyCheckNamesWhatIsWrong) {
    const ReadyCase& c = GetParam();
    StartTurret("XTSim", offsets_cfg("16384", 20));
    turret->initialising = true;  // no polling: the status word is the case's
    // A poll that began before the flag was set still writes its word when it
    // ends: it holds the link's lock until then.
    if (CAtcXTComm* link = turret->Link()) std::lock_guard waitForPoll(link->Lock());
    // Written only after the wait above, since a poll still under way would otherwise overwrite
    // the case's word.
    turret->statusWord = c.word;
    turret->unsafeSeen = c.unsafeSeen;
    turret->stationRef[2] = c.z;
    turret->configVerified = c.verified;
    presenter.texts.clear();
    EXPECT_EQ(turret->CheckReadyToRun(), c.answer);
    if (*c.text) {
        ASSERT_FALSE(presenter.texts.empty());
        EXPECT_NE(presenter.texts[0].find(c.text), std::string::npos) << presenter.texts[0];
    } else {
        EXPECT_TRUE(presenter.texts.empty());
    }
}

// Bits 16, 18 and 20. The ForkUp row clears bit 20, leaving 0x050000, and the drawbar row adds bit
// 3, giving 0x150008. These two rows also differ in unsafeSeen, and the one with 1 expects the
// "SAFE STATE" text.
constexpr uint32_t kSafe = 0x150000;
INSTANTIATE_TEST_SUITE_P(States, TurretReady,
                         ::testing::Values(ReadyCase{"SafeAndTaught", kSafe, 1, -3, 1, 1, ""},
                                           ReadyCase{"ForkUp", kSafe & ~(1u << 20), 0, -3, 1, 0, "Platter must be up"},
                                           ReadyCase{"DrawbarOpenAfterARun", kSafe | 8, 1, -3, 1, 0, "SAFE STATE"},
                                           ReadyCase{"NotTaughtAndNotGoingOn", kSafe, 0, 0, 1, 0,
                                                     "have not been taught"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// With ZRemove 2 the spindle rises to Z2 before it goes down to the station's Z-3, and again after
// tool 2 is taken. The turret steps and Z moves overlap, so the places of the "wait turret"
// entries are part of what is checked.
TEST_F(TurretFixture, The45KChangeLiftsToZRemoveAndNeedsNoOrientation) {
    board.SetFirmware(0x421);
    board.SetConfigWord(0x40);
    StartTurret("12StationTurret", offsets_cfg("16384", 12, "ZRemove:\t\t\t2\n"));
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6 T2"}), STOP_NORMAL);
    // The simulation starts no spindle waits; the NextMove back-end does.
    EXPECT_EQ(Trace(),
              (Steps{"gate on",     "turret 0(0)",     "G0 Z2",       "wait turret", "turret 3(0)",  "wait turret",
                     "G0 Z-3",      "at station 4096", "T0",          "turret 1(1)", "wait turret",  "turret 7(1)",
                     "wait turret", "G0 Z0.5",         "turret 7(0)", "wait turret", "at station 1", "T2",
                     "G0 Z2",       "wait turret",     "turret 5(0)", "wait turret", "turret 6(0)",  "G0 Z0",
                     "wait turret", "gate off"}));
}

}  // namespace

namespace {

// The board's spindle option (7, option 5) follows the spindle: off while
// it turns at speed, on again once it has stopped; nothing while the
// changer initialises.
TEST_F(TurretFixture, TheSpindleOptionFollowsTheSpindleOutputAndItsStop) {
    board.SetConfigWord(0x40);
    StartTurret("20StationTurret", offsets_cfg("16384", 20));
    device.status[511] = true;
    turret->device = &device;
    turret->OnDeviceInputs();
    // Forgets the commands of the start, so that only the option commands remain to be compared.
    board.ClearCommands();

    device.outputs[0] = true;  // spindle on
    device.status[222] = true;
    turret->OnDeviceInputs();
    device.outputs[0] = false;  // switched off, still turning: nothing yet
    turret->OnDeviceInputs();
    device.status[222] = false;  // stopped
    turret->OnDeviceInputs();
    // Three input changes make two commands. 7(5) switches option 5 off; 133 is 128 + 5, the same
    // option with its top bit set, which switches it on again. Switching the output off while bit
    // 222 still reports turning adds nothing.
    EXPECT_EQ(Sent(), (Steps{"7(5)", "7(133)"}));

    board.ClearCommands();
    // The output goes on again just as before, so the flag alone accounts for the silence.
    turret->initialising = true;
    device.outputs[0] = true;
    turret->OnDeviceInputs();
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
