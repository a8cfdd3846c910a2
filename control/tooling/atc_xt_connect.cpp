// Connecting and initialising the turret board, the hooks the turret puts
// on the controller's abort and the device's inputs, and the board's return
// after a power loss.
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/xt_device.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace {

constexpr int kBoardResetOutput = 109;
constexpr int kSpindleOutput = 0, kPower = 511;
using atc_io::kSpindleTurning;

constexpr int kSpindleOption = 5;
constexpr uint16_t kBoardKeepsSettings = 0x40;
constexpr uint16_t kSpindleStoppedFlag = 0x20;
constexpr int kOffsetProbe = 0x1234;
constexpr int kNoWindow = 54321;
constexpr const char* kWindowWarning =
    "Warning: ATC Firmware doesn't support PositionWindow. Tool Changes may fail. You should update the ATC "
    "Firmware to the latest version";
constexpr const char* kReinitialising = "Reinitializing ATC...  This will take a few seconds.";

// Compares the whole version word: 0x205 and 0x405 lack the command, while 0x206, 0x3xx and 0x406
// have it.
bool lacks_position_window(uint16_t version) { return version <= 0x205 || (version >= 0x400 && version <= 0x405); }

void report_init_error(int code) {
    std::string text = "Error Initializing ATC:";
    shell::translate_app_string(text);
    char message[512];
    std::snprintf(message, sizeof message, "%s (0x%02x)\n\n%s", text.c_str(), code, CAtcXT::ErrorText(code));
    shell::show_message(message, shell::MB_OK | shell::MB_ICONERROR);
    atc_message(IDS_ATC_NOT_ENABLED);
}

// Picks one byte for the low-byte-first arguments: 0x1234 gives 0x34 at shift 0 and 0x12 at shift
// 8.
uint8_t byte_of(long value, int shift) { return static_cast<uint8_t>((value >> shift) & 0xFF); }

}  // namespace

int CAtcXT::Connect(int open) {
    if (open) {
        // An existing link object is kept, so a later Connect(0) can talk over the link that an
        // earlier Connect(1) opened.
        if (!link_) link_ = MakeLink();
        if (const int error = link_->Open(this); error != XT_OK) {
            link_->Close();
            return error;
        }
    }
    if (!link_) return XT_LINK_LOST;
    active = true;
    int result = link_->EnterCommandMode(true);
    uint8_t version[2] = {};
    if (result == XT_OK) {
        XtQuery query{1, version, 2};
        result = SendQuery(query);
    }
    // Whatever went wrong in entering command mode or asking the version, the caller sees
    // XT_LINK_LOST.
    if (result != XT_OK) {
        active = false;
        // Nothing answers: the offset-width probe would only wait out its retries.
        return XT_LINK_LOST;
    }
    firmwareVersion = static_cast<uint16_t>(version[0] | version[1] << 8);
    // Only the high byte has to agree. With 0x221 expected, 0x210 is accepted and 0x421 is refused
    // with XT_FIRMWARE.
    if ((firmwareVersion >> 8) != (expectedVersion >> 8)) {
        active = false;
        result = XT_FIRMWARE;
    } else {
        StartWorker();
    }
    wideOffsets = 1;
    // The probe is for low version bytes up to 16: 0x210 is probed, while 0x211 and 0x221 are
    // taken to accept wide offsets.
    if ((firmwareVersion & 0xFF) > 16) return result;
    ProbeOffsetWidth();
    return result;
}

// Older firmware takes station offsets as one byte: a wide offset it
// cannot frame fails every attempt, and the narrow form is tried.
void CAtcXT::ProbeOffsetWidth() {
    // The probe value 0x1234 needs both bytes and really lands in station 0, so each successful
    // form is followed by sending that station's configured offset again.
    const int first = SendStationOffset(0, kOffsetProbe);
    if (first == XT_COMMAND_FAILED) {
        platform::log_message(platform::LOG_DEBUG, "ATC: Attempting single-byte Station Offsets");
        wideOffsets = 0;
        const int second = SendStationOffset(0, kOffsetProbe);
        if (second != XT_OK)
            platform::log_printf(platform::LOG_DEBUG, "ATC: Single-byte Offsets Failed Also (Error = %d!", second);
        else
            SendStationOffset(0, stationOffsets[0]);
    } else if (first == XT_OK) {
        SendStationOffset(0, stationOffsets[0]);
    }
}

// Three uses share this path: (1, 0) opens the link and installs the hooks, (0, 0) resets the
// board first, and (0, 1) only connects again over the open link.
int CAtcXT::Initialise(int open, int reinitialise) {
    initialising = true;
    std::unique_lock<std::recursive_mutex> held;
    if (!open && !reinitialise && link_) {
        // The lock is held until the method returns, so other threads that take it stay off the
        // link during the reset and the whole set-up. It is recursive, which lets this thread take
        // it again for its own exchanges.
        held = std::unique_lock(link_->Lock());
        if (Device()) {
            Device()->SetOutput(kBoardResetOutput, true);
            platform::sleep_ms(20);
            Device()->SetOutput(kBoardResetOutput, false);
        }
        platform::sleep_ms(1000);
    }
    // A changer that is not active is no error: nothing is loaded or opened and the result is
    // still 1.
    if (!active) return 1;
    if (ctx_ && ctx_->kind == KIND_NEXTMOVE && !Device()) device = xt_device();
    if (!PersistConfig(0)) {
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    if (const int error = Connect(open); error != XT_OK) {
        report_init_error(error);
        return 0;
    }
    uint16_t word = 0;
    if (ReadConfigWord(&word) == XT_OK) {
        // Bit 0x40 in the board's word tells that it still has its settings, and the download is
        // skipped. Otherwise SendSettings sets the bit once its gain commands are accepted. A word
        // of 0 with flags 0x7000 becomes 0x7040, and with the spindle at rest 0x7060 is sent.
        if (word & kBoardKeepsSettings)
            word |= flags | kBoardKeepsSettings;
        else
            SendSettings(word);
        if (Device() && Device()->IsStatusBitSet(kSpindleTurning))
            word &= ~kSpindleStoppedFlag;
        else
            word |= kSpindleStoppedFlag;
        SendFlagsWord(word);
    }
    // A run may be asked for before the worker's first poll: its ready
    // check reads this status.
    QueryStatus(nullptr, nullptr);
    // Hooks go in only on an open that got this far. The initialising flag falls after them, so
    // input changes seen until then send no spindle option.
    if (active && open) InstallHooks();
    initialising = false;
    return 1;
}

// The commands carry multi-byte values low byte first: a vel of 100000 (0x000186A0) goes out as A0
// 86 01 00. The word is changed only here in memory; Initialise sends it afterwards.
void CAtcXT::SendSettings(uint16_t& word) {
    const XtCommand gains[] = {
        {34, {byte_of(kp, 0), byte_of(kp, 8), byte_of(ki, 0), byte_of(ki, 8)}, 4},
        {35, {byte_of(kd, 0), byte_of(kd, 8), byte_of(il, 0), byte_of(il, 8)}, 4},
        {36, {byte_of(vel, 0), byte_of(vel, 8), byte_of(vel, 16), byte_of(vel, 24)}, 4},
        {37, {byte_of(acc, 0), byte_of(acc, 8), byte_of(acc, 16), byte_of(acc, 24)}, 4},
        {11, {byte_of(originOffset, 0), byte_of(originOffset, 8)}, 2},
    };
    for (const XtCommand& c : gains)
        if (SendCommand(c) != XT_OK) return;  // the board keeps its own: the word stays as read
    for (int station = 0; station < stationCount; ++station) SendStationOffset(station, stationOffsets[station]);
    SendPositionWindows();
    word |= flags | kBoardKeepsSettings;
}

void CAtcXT::SendPositionWindows() {
    if (lacks_position_window(firmwareVersion)) {
        shell::message_box_tr(kWindowWarning, shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    SettingSectionScope scope("XTSettings");
    const char* const keys[] = {"InPosWindow", "InPosWindowCounts"};
    // The index is both the key's place in the table and the command's first argument. A missing
    // key yields kNoWindow and is skipped, leaving the board's own value; a setting of 300 is sent
    // as 2C 01.
    for (uint8_t index = 0; index < 2; ++index) {
        const int value = app_settings().GetSettingInt(keys[index], kNoWindow);
        if (value == kNoWindow) continue;
        SendCommand(XtCommand{43, {index, byte_of(value, 0), byte_of(value, 8)}, 3});
    }
}

// ---- hooks ---------------------------------------------------------------------------

void CAtcXT::InstallHooks() {
    // Hooking twice would save AbortHook as its own predecessor and make it call itself without
    // end.
    if (!abortHooked_ && ctx_) {
        ControllerOps* ops = ctl_writable_ops(ctx_);
        savedAbort_ = ops->ops_abort;
        ops->ops_abort = &CAtcXT::AbortHook;
        abortHooked_ = ops;
        if (Device()) {
            char text[64];
            std::snprintf(text, sizeof text, "ATC Firmware: %d.%02d\r\n", firmwareVersion >> 8, firmwareVersion & 0xFF);
            Device()->AddDetailInfo(text);
            // The last states start from the inputs as they are now, and before the handler is
            // set; otherwise its first call would take them for changes and send options or start
            // a power recovery.
            lastSpindleOut_ = Device()->IsOutputOn(kSpindleOutput);
            lastTurning_ = Device()->IsStatusBitSet(kSpindleTurning);
            lastPower_ = Device()->IsStatusBitSet(kPower);
            Device()->SetTurretInputHandler([this] { OnDeviceInputs(); });
            inputsHooked_ = true;
        }
    }
    sequenceGenerator = Generator();
}

void CAtcXT::RemoveHooks() {
    if (inputsHooked_ && Device()) Device()->SetTurretInputHandler({});
    inputsHooked_ = false;
    // The old abort is put back only if the context still owns the same table and it still holds
    // our function. The ownership test comes first, so a table that has been replaced is not
    // dereferenced; a hook laid over ours later is left alone.
    if (abortHooked_ && ctx_ && ctx_->ownOps.get() == abortHooked_ && abortHooked_->ops_abort == &CAtcXT::AbortHook)
        abortHooked_->ops_abort = savedAbort_;
    abortHooked_ = nullptr;
}

// Being static, it finds the turret through the context. The command's result is ignored so that a
// dead link cannot keep the saved abort from running.
int CAtcXT::AbortHook(ControlContext* ctx) {
    auto* turret = dynamic_cast<CAtcXT*>(ctx->toolChanger);
    if (turret && (ctx->HasRunFlags(RUN_RUNNING) || ctx->inputs.Test(0))) turret->SendSimple(39);
    int (*saved)(ControlContext*) = turret ? turret->savedAbort_ : nullptr;
    return saved ? saved(ctx) : 1;
}

// ---- the device's inputs and power -------------------------------------------------

void CAtcXT::OnDeviceInputs() {
    if (!Device()) return;
    const bool spindleOut = Device()->IsOutputOn(kSpindleOutput);
    const bool turning = Device()->IsStatusBitSet(kSpindleTurning);
    const bool power = Device()->IsStatusBitSet(kPower);
    if (!initialising.load()) {
        // Works on changes, not levels. When a turning spindle is switched off, the output falls
        // first and sends nothing; the option goes on once the turning bit falls too. Switching
        // the output on takes the option off, except in position mode.
        if (spindleOut != lastSpindleOut_) {
            if (spindleOut && !Device()->SpindleInPositionMode()) SendOption(kSpindleOption, false);
            if (!spindleOut && !turning) SendOption(kSpindleOption, true);
        }
        if (turning != lastTurning_ && !turning) SendOption(kSpindleOption, true);
    }
    // Losing power sets offline, which makes SendCommand and SendQuery return at once, and
    // initialising, which holds until Reinitialise is done. The recovery is posted to the
    // interface thread because it sleeps and exchanges with the board, while this handler runs
    // under the input-image lock.
    if (power != lastPower_) {
        offline = !power;
        if (!power) {
            initialising = true;
        } else {
            kernel_services().postMainWindow(kCallInUiThreadMessage, reinterpret_cast<uintptr_t>(this),
                                             reinterpret_cast<intptr_t>(+[](uintptr_t changer) {
                                                 reinterpret_cast<CAtcXT*>(changer)->Reinitialise();
                                             }));
        }
    }
    // Stored on every pass, even while initialising, so a change in that time is not sent late;
    // Initialise sets the spindle-stopped flag from the actual state instead.
    lastSpindleOut_ = spindleOut;
    lastTurning_ = turning;
    lastPower_ = power;
}

void CAtcXT::Reinitialise() {
    if (QueryStatus(nullptr, nullptr) == XT_OK) {
        // The board kept its settings through the power loss; only the
        // polling that stopped with it has to resume.
        initialising = false;
        return;
    }
    // A failed Connect clears active, and Initialise would then return at its first test without
    // trying the board.
    active = true;
    KernelServices& services = kernel_services();
    services.progressBegin(services.translate(kReinitialising));
    Initialise(0, 1);
    services.progressEnd();
}
