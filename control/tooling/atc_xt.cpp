// The serial turret's answers to the changer operations, its commands and
// queries, and the ready check before a run.
#include "control/tooling/atc_xt.h"

#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/xt_device.h"
#include "control/tooling/xt_link_robust.h"

namespace {

// Status bits 160..199 are the ones the worker fills from the board, so 163 and 193 are only as
// fresh as its last poll; 4 and 111 lie outside that range.
constexpr int kAirPressure = 4, kToolInSpindle = 111, kDrawbarOpenBit = 163, kReadyBit = 193;
using atc_io::kSpindleTurning;

constexpr double kUntaught = 1e-6;
constexpr uint32_t kSafeSensors =
    CAtcXT::XT_PLATTER_UP_SENSOR | CAtcXT::XT_CHANGER_IN_SENSOR | CAtcXT::XT_FORK_DOWN_SENSOR;

XtCommand command_of(uint8_t code, std::initializer_list<uint8_t> args) {
    XtCommand c;
    c.code = code;
    for (uint8_t a : args) c.args[c.count++] = a;
    return c;
}

}  // namespace

CAtcXT::CAtcXT() { stationCount = kXtStations; }

// The device's input handler captures this object, so it has to be off the device before the
// object goes. StopWorker may already have run in a derived destructor or in OnClose and has to
// bear the repeat.
CAtcXT::~CAtcXT() {
    StopWorker();
    RemoveHooks();
}

int CAtcXT::Initialize() { return Initialise(1, 0) ? 1 : 0; }

CAtcXT45K::CAtcXT45K() {
    stationCount = kStations;
    expectedVersion = 0x421;
}

int CAtcXT45K::Initialize() {
    if (!Initialise(1, 0)) return 0;
    // InstallHooks sets the generator as well, but Initialise returns 1 before reaching it when
    // the changer is not active; this line covers that case.
    sequenceGenerator = Generator();
    return 1;
}

SequenceGenerator CAtcXT::Generator() const { return atc_xt_sequence; }
SequenceGenerator CAtcXT45K::Generator() const { return atc_xt45k_sequence; }

std::unique_ptr<CAtcXTComm> CNMXTAtc::MakeLink() { return std::make_unique<CAtcXTCommRobust>(); }
std::unique_ptr<CAtcXTComm> CNMXT45KAtc::MakeLink() { return std::make_unique<CAtcXTCommRobust>(); }

// ---- the changer operations ---------------------------------------------------

int CAtcXT::CanOperate() { return ctx_ && (!ctx_->HasRunFlags(RUN_RUNNING) || ctx_->HasRunFlags(RUN_PAUSED)); }

int CAtcXT::Operate() {
    const auto& window = atc_operator().operateTurret;
    return window ? window(this) : CATC::Operate();
}

// The station number plays no part: one taught Z serves the whole carousel, so a station counts as
// ready once |Z| exceeds 1e-6. While RUN_RUNNING is set the answer is 0 even in a pause, where
// CanOperate still says yes.
int CAtcXT::IsStationReady(int) {
    if (ctx_ && ctx_->HasRunFlags(RUN_RUNNING)) return 0;
    return std::fabs(stationRef[2]) > kUntaught;
}

int CAtcXT::IsAirPressureOk() { return Device() && Device()->IsStatusBitSet(kAirPressure); }

int CAtcXT::IsSpindleTurning() { return Device() && Device()->IsStatusBitSet(kSpindleTurning); }

int CAtcXT::IsDrawbarOpen() { return Device() && Device()->IsStatusBitSet(kDrawbarOpenBit); }

// An open drawbar is tested first, because the tool-in-spindle input says nothing about a tool
// being held while the drawbar is open. Without a device the result is COLLET_EMPTY.
int CAtcXT::GetColletState() {
    if (IsDrawbarOpen()) return COLLET_OPEN_OR_UNKNOWN;
    return Device() && Device()->IsStatusBitSet(kToolInSpindle) ? COLLET_HOLDING : COLLET_EMPTY;
}

// UnclampDrawbar's -1 for a turning spindle is not XT_OK, so that refusal comes back as 0 like any
// failed command.
int CAtcXT::SetDrawbar(int open) { return (open ? UnclampDrawbar() : ClampDrawbar()) == XT_OK; }

// Leaves notes for the next CheckReadyToRun: a fork that is not down sets unsafeSeen, which picks
// the "after run" message, and an open drawbar withdraws the configuration's verified state.
int CAtcXT::OnEndRun(ControlContext* ctx) {
    const uint32_t word = statusWord.load();
    if (!(word & XT_FORK_DOWN_SENSOR)) unsafeSeen = 1;
    if (word & XT_DRAWBAR_OPEN) SetConfigVerified(0);
    return CATC::OnEndRun(ctx);
}

// An active turret whose last status shows the drawbar open refuses the spindle; otherwise the
// base class decides.
int CAtcXT::OnSpindleEnabled(ControlContext* ctx) {
    if (active && (statusWord.load() & XT_DRAWBAR_OPEN)) return 0;
    return CATC::OnSpindleEnabled(ctx);
}

int CAtcXT::OnClose(ControlContext* ctx) {
    if (active) {
        StopWorker();
        if (link_) {
            link_->LeaveCommandMode(false);
            link_->Close();
        }
    }
    // The back-end's close below frees the device and its changer link.
    RemoveHooks();
    // RemoveHooks reaches the input handler through Device(), so the pointer may be cleared only
    // after it.
    device = nullptr;
    return CATC::OnClose(ctx);
}

// The checks run in a fixed order: board sensors, homing, taught position, configuration. Platter
// up, changer in and fork down must all be set and the drawbar bit clear. With the fork bit
// missing the run is refused even if the other two are set.
int CAtcXT::CheckReadyToRun() {
    const uint32_t word = statusWord.load();
    if ((word & kSafeSensors) == kSafeSensors && !(word & XT_DRAWBAR_OPEN)) {
        unsafeSeen = 0;
    } else {
        atc_message(unsafeSeen ? IDS_ATC_NOT_SAFE_AFTER_RUN : IDS_ATC_XT_NOT_SAFE);
        return 0;
    }
    // Direct mode needs only the sensor check above; homing, teaching and configuration are not
    // asked for.
    if (directMode) return 1;
    if (ctx_ && !ctl_require_homed(ctx_)) return 0;
    // An untaught Z does not refuse the run by itself: the operator may answer yes and go on.
    if (std::fabs(stationRef[2]) <= kUntaught && !atc_ask_yes_no(IDS_ATC_NOT_TAUGHT)) return 0;
    if (configVerified) return 1;
    // With nothing in the collet the recorded station and tool cannot be right, so both are
    // cleared before the operator sees the configuration.
    if (GetColletState() == COLLET_EMPTY) {
        SetCurrentStation(ATC_STATION_NONE);
        if (ctx_) ctx_->currentTool = 0;
    }
    atc_message(IDS_ATC_VERIFY_CONFIG);
    return Configure();
}

// ---- exchanges with the board ------------------------------------------------------

int CAtcXT::SendCommand(const XtCommand& command) {
    if (offline.load()) return XT_OFFLINE;
    if (!link_) return XT_LINK_LOST;
    const int result = link_->SendCommand(command);
    if (result != XT_OK) return result;
    // The cached word still describes the board before this command. Dropping the changer-out bit
    // and the ready bit keeps a reader from taking that old state for the command's result; the
    // next status read supplies new values.
    statusWord.fetch_and(~XT_CHANGER_OUT);
    if (hasWorker_ && Device()) Device()->ClearStatusBit(kReadyBit);
    return XT_OK;
}

int CAtcXT::SendQuery(XtQuery& query) {
    if (offline.load()) return XT_OFFLINE;
    return link_ ? link_->SendQuery(query) : XT_LINK_LOST;
}

// The && binds tighter than the ?:, so being offline and having no link both give 0; ReadByte and
// WriteByte follow the same form.
int CAtcXT::Resync() { return !offline.load() && link_ ? link_->Resync() : 0; }

int CAtcXT::ReadByte(uint8_t& out) { return !offline.load() && link_ ? link_->ReadByte(out) : 0; }

int CAtcXT::WriteByte(uint8_t byte) { return !offline.load() && link_ ? link_->WriteByte(byte) : 0; }

const char* CAtcXT::ErrorText(int code) {
    switch (code) {
    case XT_OK: return "No Error";
    case XT_OPEN_FAILED: return "Error establishing communications with ATC";
    case XT_LINK_LOST: return "Communications Irrecoverably Lost";
    case XT_FIRMWARE: return "Incompatible Firmware Version";
    case XT_COMMAND_FAILED: return "Error Sending command to ATC";
    case XT_OFFLINE: return "ATC is offline / not powered";
    default: return "Unknown Error";
    }
}

int CAtcXT::QueryStatus(uint32_t* word, uint32_t* extra) {
    uint8_t reply[6] = {};
    XtQuery query{2, reply, 6};
    const int result = SendQuery(query);
    if (result != XT_OK) return result;
    // The word arrives low byte first: bit 4 of reply[2] becomes bit 20, XT_FORK_DOWN_SENSOR. The
    // top byte is widened to unsigned before its shift so that it cannot run into an int's sign
    // bit. On failure the cached status stays as it was.
    const uint32_t w = reply[0] | reply[1] << 8 | reply[2] << 16 | static_cast<uint32_t>(reply[3]) << 24;
    const uint32_t x = reply[4] | reply[5] << 8;
    statusWord = w;
    statusExtra = x;
    if (word) *word = w;
    if (extra) *extra = x;
    return XT_OK;
}

int CAtcXT::ReadConfigWord(uint16_t* word) {
    uint8_t reply[2] = {};
    XtQuery query{4, reply, 2};
    const int result = SendQuery(query);
    if (result == XT_OK && word) *word = static_cast<uint16_t>(reply[0] | reply[1] << 8);
    return result;
}

int CAtcXT::ReadCarouselPosition(uint8_t* position) {
    uint8_t reply[1] = {};
    XtQuery query{6, reply, 1};
    const int result = SendQuery(query);
    if (result == XT_OK && position) *position = reply[0];
    return result;
}

int CAtcXT::SendSimple(uint8_t code) { return SendCommand(command_of(code, {})); }

// Bits 0..2 carry the option and bit 7 its state: option 5 on is sent as 0x85, off as 0x05.
int CAtcXT::SendOption(int option, bool on) {
    return SendCommand(command_of(7, {static_cast<uint8_t>((option & 7) | (on ? 0x80 : 0))}));
}

int CAtcXT::SendFlagsWord(uint16_t word) {
    return SendCommand(command_of(8, {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)}));
}

// The narrow form drops the high byte. An offset of -3 goes out as FD FF when wide and as FD alone
// when narrow.
int CAtcXT::SendStationOffset(int station, int value) {
    const auto index = static_cast<uint8_t>(station);
    const auto lo = static_cast<uint8_t>(value & 0xFF), hi = static_cast<uint8_t>((value >> 8) & 0xFF);
    return SendCommand(wideOffsets ? command_of(38, {index, lo, hi}) : command_of(38, {index, lo}));
}

int CAtcXT::SendStationByte(uint8_t code, int station) {
    return SendCommand(command_of(code, {static_cast<uint8_t>(station)}));
}

// Reads the spindle state from the device's status bit; without a device the spindle counts as
// standing still and the command is sent.
int CAtcXT::UnclampDrawbar() {
    if (IsSpindleTurning()) return -1;
    return SendSimple(19);
}
