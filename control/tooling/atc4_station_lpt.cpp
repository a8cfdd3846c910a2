/*
 * Talks to the interface box by putting an address and a level on the data register and pulsing
 * the strobe, and reads it by selecting a group of four inputs and looking at the status lines.
 * OpenPort brings the box from locked to unlocked and has to succeed before outputs are of use;
 * CheckInterface repeats it at the start of a run if the box reports itself locked. Most methods
 * hold `lock_` while calling others that take it again, which is why it is recursive.
 */
#include "control/tooling/atc4_station_lpt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/lpt_port.h"
#include "platform/time/clock.h"

namespace {

constexpr uint32_t kSettle = 5;  // ms the box needs between register changes
constexpr int kOutputs = 12;
constexpr int kLevelBit = 7;
constexpr uint8_t kUnlockAddress = 15;
constexpr int kResetPulses = 4;
constexpr int kExitCountdownStart = 5;

// Input n of the selected group is one of these status bits.
constexpr int kStatusBit[4] = {6, 7, 5, 4};

std::atomic<int> g_exitCountdown{kExitCountdownStart};

// Without its port the box reads as garbage (the inverted line shows a
// raised station), so the operator is told what is missing instead.
constexpr const char* kPortMissing =
    "The tool changer's parallel port %s could not be opened: %s.~"
    "Load the parallel-port driver (modprobe ppdev) and give this user read and write access to %s "
    "(usually by membership of its group, lp), or name the port's device in [ParallelPorts] \"Port%s\" "
    "of the machine settings.";

std::string port_missing_text(int port) {
    std::string device = lpt_device_path(port);
    if (device.empty()) device = "(none named)";
    std::string failure = lpt_open_failure(port);
    if (failure.empty()) failure = "it is not open";
    std::string text = kPortMissing;
    shell::translate_app_string(text);
    return platform::format_message(text, {device, failure, device, std::to_string(port)});
}

}  // namespace

void atc_lpt_reset_exit_countdown() { g_exitCountdown = kExitCountdownStart; }

CAtc4StationLPT::~CAtc4StationLPT() {
    if (port_ >= 0) lpt_close(port_);
}

// The data register must already hold the address and level, and the caller must hold the lock,
// since both phases of the pulse belong to that one exchange.
void CAtc4StationLPT::Strobe() {
    lpt_set_control_bit(port_, LPT_STROBE, 1);
    platform::sleep_ms(kSettle);
    lpt_set_control_bit(port_, LPT_STROBE, 0);
    platform::sleep_ms(kSettle);
}

int CAtc4StationLPT::WriteOutput(int address, int level) {
    std::lock_guard guard(lock_);
    // Address in the low four bits, level in bit 7: opening the drawbar (address 10) sends 138,
    // closing it sends 10. The box gives no answer here, so callers that need one read the
    // matching input.
    lpt_write_data(port_, static_cast<uint8_t>((level ? 128 : 0) + (address & 15)));
    platform::sleep_ms(kSettle);
    Strobe();
    return 1;
}

// n / 4 picks the group and n % 4 the status line: input 20 (drawbar open) is group 5, bit 6, and
// input 23 (locked) is group 5, bit 4. Selecting overwrites the data register, so the lock must
// span the write and the read.
int CAtc4StationLPT::ReadInput(int n) {
    std::lock_guard guard(lock_);
    lpt_write_data(port_, static_cast<uint8_t>((n / 4) & 15));
    platform::sleep_ms(kSettle);
    const uint8_t status = lpt_read_status(port_);
    const int bit = (status >> kStatusBit[n % 4]) & 1;
    return n % 4 == 1 ? 1 - bit : bit;
}

void CAtc4StationLPT::ClockUnlockLine(int level) {
    std::lock_guard guard(lock_);
    lpt_write_data(port_, static_cast<uint8_t>(kUnlockAddress | (level ? 0x80 : 0)));
    platform::sleep_ms(kSettle);
    Strobe();
    lpt_set_data_bit(port_, kLevelBit, level);
    platform::sleep_ms(kSettle);
}

// Four pulses at address 15 with level 0 put the box back to locked. Nothing is checked here;
// OpenPort and ClosePort ask IsLocked afterwards.
void CAtc4StationLPT::ResetInterface() {
    std::lock_guard guard(lock_);
    lpt_write_data(port_, kUnlockAddress);
    platform::sleep_ms(kSettle);
    for (int i = 0; i < kResetPulses; ++i) Strobe();
}

// The lock is tested before each clock, so an unlocked box returns at once with 0 clocks, and a
// limit of 25 allows 25 clocks and a last test. The level alternates 0, 1, 0 from clock to clock.
int CAtc4StationLPT::Unlock(int maxClocks) {
    std::lock_guard guard(lock_);
    for (long clock = 0;; ++clock) {
        if (!IsLocked()) {
            char text[64];
            std::snprintf(text, sizeof text, "Unlocked in %ld clocks", clock);
            atc_operator().statusText(text);
            return 1;
        }
        if (clock >= maxClocks) return 0;
        ClockUnlockLine(static_cast<int>(clock & 1));
    }
}

int CAtc4StationLPT::OpenPort(int port) {
    if (port < 0 || port >= LPT_PORTS) return 0;
    std::lock_guard guard(lock_);
    // Remembered before the port is opened, so that after a failure RequirePort can name the
    // device and CheckInterface or OnCommCheck can try the same port again.
    port_ = port;
    if (!lpt_open(port)) return 0;
    SetConfigVerified(0);
    lpt_set_control_bit(port, LPT_STROBE, 0);
    if (!IsLocked()) {
        ResetInterface();
        if (!IsLocked()) return 0;
    }
    // The outputs are set low while the box is still locked, ahead of the unlock that lets them
    // act.
    for (int address = 0; address < kOutputs; ++address) WriteOutput(address, 0);
    const int clocks = app_settings().GetSettingInt("MaxUnlockAttempts", 25);
    if (!Unlock(clocks)) return 0;
    // A second lock and unlock proves that the box follows: an input that merely happens to read
    // as unlocked fails the IsLocked test here.
    ResetInterface();
    if (!IsLocked() || !Unlock(clocks)) return 0;
    lpt_write_data(port, 0);
    return 1;
}

// A box that does not lock again leaves the port open and gives 0.
int CAtc4StationLPT::ClosePort() {
    std::lock_guard guard(lock_);
    ResetInterface();
    if (!IsLocked()) return 0;
    lpt_close(port_);
    return 1;
}

int CAtc4StationLPT::CheckInterface() {
    std::lock_guard guard(lock_);
    if (!IsLocked()) return 1;
    atc_message(IDS_ATC_HARDWARE_RESET);
    if (OpenPort(port_)) return 1;
    atc_message(IDS_ATC_NOT_RESPONDING);
    return 0;
}

int CAtc4StationLPT::SetStationUp(int station, int up) {
    std::lock_guard guard(lock_);
    WriteOutput(OUT_STATION_UP + station, up);
    // `up` must be exactly 0 or 1, as it is compared with an input that reads 0 or 1; SetDrawbar
    // accepts any nonzero value.
    return up == ReadInput(IN_STATION_UP + station) ? 1 : 0;
}

int CAtc4StationLPT::GetColletState() {
    std::lock_guard guard(lock_);
    if (IsDrawbarOpen()) return COLLET_OPEN_OR_UNKNOWN;
    return ReadInput(IN_TOOL_IN_COLLET) ? COLLET_HOLDING : COLLET_EMPTY;
}

int CAtc4StationLPT::SetDrawbar(int open) {
    std::lock_guard guard(lock_);
    WriteOutput(OUT_DRAWBAR, open);
    return ReadInput(IN_DRAWBAR_OPEN) == (open ? 1 : 0) ? 1 : 0;
}

// Linux reaches the port through ppdev, so the refusal the old system
// needed on one family of its platform does not apply.
int CAtc4StationLPT::Initialize() {
    // The result is not needed for start-up: a port that is not open is reported by RequirePort,
    // and a locked box by CheckInterface when a run begins.
    if (active) OpenPort(std::clamp(app_settings().GetSettingInt("ATCPort", 1), 0, LPT_PORTS - 1));
    return CAtc4Station::Initialize();
}

bool CAtc4StationLPT::RequirePort() {
    if (port_ >= 0 && lpt_is_open(port_)) return true;
    shell::show_message(port_missing_text(std::max(port_, 0)), shell::MB_OK | shell::MB_ICONERROR);
    return false;
}

int CAtc4StationLPT::CheckReadyToRun() {
    // Has to come before the base check, which starts by reading stations and drawbar from the
    // box.
    if (active && !RequirePort()) return 0;
    return CAtc4Station::CheckReadyToRun();
}

int CAtc4StationLPT::OnBeginRun(ControlContext* ctx) {
    if (!CheckInterface()) return 0;
    return CAtc4Station::OnBeginRun(ctx);
}

int CAtc4StationLPT::OnClose(ControlContext* ctx) {
    if (active) ClosePort();
    return CAtc4Station::OnClose(ctx);
}

int CAtc4StationLPT::OnCommCheck(ControlContext* ctx, int value) {
    if (active && !OpenPort(port_)) return 0;
    return CAtc4Station::OnCommCheck(ctx, value);
}

// From a count of 5, four saves in an unsafe state are refused (4, 3, 2, 1 left); the fifth
// reaches 0, shows the exit message and goes through, as do later ones until the countdown is
// reset. A locked box is not checked, since its outputs do not act.
int CAtc4StationLPT::OnSaveConfig(ControlContext* ctx) {
    if (!IsLocked() && CheckSafeState()) {
        if (--g_exitCountdown > 0) return 0;
        atc_message(IDS_ATC_EXIT_LOWER);
    }
    return CAtc4Station::OnSaveConfig(ctx);
}
