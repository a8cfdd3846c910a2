/*
 * Forwards the device's card calls to a controller object, which Create builds for the card kind
 * and the wrapper's record owns. Arguments are narrowed on the way in to the 16-bit integers and
 * single-precision reals the library takes, and statuses and results are widened on the way out.
 * Getters store their result whatever the status says, so a caller checks the status before it
 * uses the value. Create has to succeed before any card call. It also publishes the controller
 * process-wide, and the destructor withdraws it again.
 */
#include "control/backends/nextmove/nm_wrapper.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "control/nextmove/nm_win32.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// The HRESULT E_FAIL, negative as a signed number. No library status can be mistaken for it,
// because a widened status stays within -32768 to 32767.
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
// Accepted besides the configured list. Each version needs its own parentheses, because
// IsFirmwareCompatible searches for the number together with them.
constexpr const char* kExtraFirmware = "(1216)(1217)(1218)(1219)(1221)(1224)";
constexpr int16_t kCanBus = 2;

// Borrowed pointer to the controller created last; the record of the wrapper that made it keeps
// the ownership.
std::atomic<CController*> g_library{nullptr};

// Reads the unsigned status as a signed 16-bit number and extends the sign: 0xFFFF becomes -1,
// while 5 stays 5.
int32_t widened(uint16_t status) { return static_cast<int16_t>(status); }
// Keeps only the low 16 bits, so axis numbers, ids and values must lie within -32768 to 32767;
// 65537 would reach the library as 1.
int16_t s16(int32_t value) { return static_cast<int16_t>(value); }
// A single holds about seven significant digits: 16777217 goes out as 16777216.
float f(double value) { return static_cast<float>(value); }

}  // namespace

CNMWrapper::CNMWrapper() : record_(std::make_unique<Record>()) {}

// Withdraws the process-wide pointer only while it still names this wrapper's controller, so a
// controller published later by another wrapper stays reachable. This comes before the record is
// freed; the other way round, ProcessLibrary could hand out a destroyed object.
CNMWrapper::~CNMWrapper() {
    CController* mine = record_->controller.get();
    g_library.compare_exchange_strong(mine, nullptr);
    record_.reset();
}

// Null before the first successful Create and after the publishing wrapper is gone. The caller
// must test for that and must not delete the object.
CController* CNMWrapper::ProcessLibrary() { return g_library.load(); }

int32_t CNMWrapper::Create(int32_t card_kind, int32_t address) {
    // Stored before the construction is tried, so it changes even when Create fails; the relay
    // calls decide by it.
    card_kind_ = card_kind;
    try {
        // Any nonzero kind builds the ISA card's controller at `address`; kind 0 builds the PCI
        // one and ignores the address.
        if (card_kind != 0)
            record_->controller = std::make_unique<CNextMovePC>(0, address);
        else
            record_->controller = std::make_unique<CNextMovePCI1>(0, 0);
    } catch (const std::exception&) {
        // A constructor that throws leaves record and process-wide pointer as they were, since the
        // assignment did not happen; the caller sees only the status.
        return kEFail;
    }
    // Published only once the construction has succeeded, so other users do not meet a half-built
    // controller.
    g_library = record_->controller.get();
    return 0;
}

// The required version passes at once; others must stand in the configured list or the built-in
// one. The parentheses make the match exact: 121 is searched as "(121)" and does not hit "(1216)".
// The configured list must therefore be written the same way, as "(1300)(1301)"; a bare 1300 would
// not be found.
bool CNMWrapper::IsFirmwareCompatible(int32_t version, const std::string& configured_list) {
    if (version == RequiredFirmwareVersion()) return true;
    const std::string list = configured_list + kExtraFirmware;
    return list.find("(" + std::to_string(version) + ")") != std::string::npos;
}

int32_t CNMWrapper::GetFirmwareVersion(int32_t* version) { return widened(lib().GetFirmwareVersion(version)); }

int32_t CNMWrapper::DownloadFirmware(const std::filesystem::path& file) {
    return widened(lib().DownloadFirmware(file, 3, 1, 1, nullptr, nullptr, 0));
}

int32_t CNMWrapper::StopProgram() { return widened(lib().StopProgram()); }

int32_t CNMWrapper::IsProgramRunning(int32_t* running) {
    // Starting from 0 means that a failed call which writes nothing reads as not running.
    int16_t value = 0;
    const uint16_t status = lib().IsProgramRunning(&value);
    *running = value;
    return widened(status);
}

int32_t CNMWrapper::DownloadProgram(const std::filesystem::path& file) {
    return widened(lib().DownloadProgram(file, 1, nullptr, nullptr, nullptr, nullptr));
}

int32_t CNMWrapper::RunProgram(int32_t timeout_ms) {
    // A negative timeout turns into a very large unsigned one, -1 into 4294967295. After a good
    // start the calling thread is held for a further second; a failed start returns without that
    // wait.
    const uint16_t status = lib().RunProgram(static_cast<uint32_t>(timeout_ms));
    // The resident program needs a moment to set itself up.
    if (status == kOk) platform::sleep_ms(1000);
    return widened(status);
}

int32_t CNMWrapper::GetSystemInfo(int32_t index, int32_t* value) {
    // The word is signed, so 0xFFFF arrives in `value` as -1.
    int16_t word = 0;
    const uint16_t status = lib().GetSystemInfo(s16(index), &word);
    *value = word;
    return widened(status);
}

int32_t CNMWrapper::CancelAll() { return widened(lib().CancelAll()); }
int32_t CNMWrapper::CancelAxis(int32_t axis) { return widened(lib().CancelAxis(s16(axis))); }

// The index keeps its full 32 bits here; only the value is narrowed. 0.1 is stored as roughly
// 0.1000000015, so compare values read back with a tolerance.
int32_t CNMWrapper::WriteSharedValue(int32_t index, double value) {
    return widened(lib().WriteSharedValue(index, f(value)));
}

int32_t CNMWrapper::ReadSharedValue(int32_t index, double* value) {
    float real = 0.0f;
    const uint16_t status = lib().ReadSharedValue(index, &real);
    *value = real;
    return widened(status);
}

int32_t CNMWrapper::ReadDprFloat(int32_t address, double* value) {
    float real = 0.0f;
    const uint16_t status = lib().ReadDprFloat(address, &real);
    *value = real;
    return widened(status);
}

int32_t CNMWrapper::WriteDprFloat(int32_t address, double value) {
    return widened(lib().WriteDprFloat(address, f(value)));
}

// The library gets the caller's pointer directly, without the zeroed local that ReadDprFloat uses;
// set the variable beforehand if it is looked at after a failure.
int32_t CNMWrapper::ReadDpr(int32_t address, uint32_t* value) { return widened(lib().ReadDpr(address, value)); }

int32_t CNMWrapper::ReadDprShort(int32_t address, uint16_t* value) {
    return widened(lib().ReadDprShort(address, value));
}

int32_t CNMWrapper::GetIdle(int32_t axis, int32_t* idle) { return widened(lib().GetIdle(s16(axis), idle)); }

namespace {
// Positions and velocities come from the card as IEEE singles.
int32_t read_real(uint16_t status, int32_t bits, double* value) {
    // The library hands the single over inside an integer, so its bits are copied, not converted:
    // 0x3F800000 becomes 1.0, where a cast would give 1065353216.
    float real;
    std::memcpy(&real, &bits, 4);
    *value = real;
    return widened(status);
}
}  // namespace

int32_t CNMWrapper::GetVelocity(int32_t axis, double* velocity) {
    // All-zero bits are also the single 0.0, so a failed call that writes nothing yields a
    // velocity of 0.
    int32_t bits = 0;
    const uint16_t status = lib().GetVelocity(s16(axis), &bits);
    return read_real(status, bits, velocity);
}

int32_t CNMWrapper::GetPosition(int32_t axis, double* position) {
    int32_t bits = 0;
    const uint16_t status = lib().GetPosition(s16(axis), &bits);
    return read_real(status, bits, position);
}

int32_t CNMWrapper::SetPosition(int32_t axis, double position) {
    // The reverse of read_real: narrow to a single first, then pass its bits as an integer, so 1.0
    // goes out as 0x3F800000. Converting the number itself would send a wildly different position.
    const float real = f(position);
    int32_t bits;
    std::memcpy(&bits, &real, 4);
    return widened(lib().SetPosition(s16(axis), bits));
}

int32_t CNMWrapper::SetStopState(int32_t axis, int32_t state) {
    return widened(lib().SetStopState(s16(axis), s16(state)));
}
int32_t CNMWrapper::SetParam38(int32_t axis, int32_t v) { return widened(lib().SetParam38(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam36(int32_t axis, int32_t v) { return widened(lib().SetParam36(s16(axis), s16(v))); }

int32_t CNMWrapper::GetMoveBufferID(int32_t axis, int32_t* id) {
    int16_t word = 0;
    const uint16_t status = lib().GetMoveBufferID(s16(axis), &word);
    *id = word;
    return widened(status);
}

// Ids are 16-bit and signed in both directions. 32768 would go out as -32768 and no longer equal
// the caller's number when GetMoveBufferID is compared with it.
int32_t CNMWrapper::SetMoveBufferID(int32_t axis, int32_t id) {
    return widened(lib().SetMoveBufferID(s16(axis), s16(id)));
}

int32_t CNMWrapper::Go(int32_t axis) {
    // The library takes a list of axes; this passes a list of one, so starting two axes takes two
    // separate commands.
    const int16_t axes[1] = {s16(axis)};
    return widened(lib().Go(1, axes));
}

int32_t CNMWrapper::GetParam275(int32_t axis, int32_t* value) {
    int16_t word = 0;
    const uint16_t status = lib().GetParam275(s16(axis), &word);
    *value = word;
    return widened(status);
}

int32_t CNMWrapper::SetStopInput(int32_t axis, int32_t input) {
    return widened(lib().SetStopInput(s16(axis), s16(input)));
}
int32_t CNMWrapper::SetLatchInput(int32_t axis, int32_t input) {
    return widened(lib().SetLatchInput(s16(axis), s16(input)));
}
int32_t CNMWrapper::SetLatchMode(int32_t axis, int32_t mode) {
    return widened(lib().SetLatchMode(s16(axis), s16(mode)));
}

int32_t CNMWrapper::GetActiveInputLevels(int32_t* levels) {
    // The bank comes from the record, as in the two setters below, so reading and writing levels
    // address the same inputs and outputs.
    return widened(lib().GetActiveInputLevels(record_->io_bank, levels));
}

int32_t CNMWrapper::SetActiveInputLevels(int32_t levels) {
    return widened(lib().SetActiveInputLevels(record_->io_bank, levels));
}

int32_t CNMWrapper::SetActiveOutputLevels(int32_t levels) {
    return widened(lib().SetActiveOutputLevels(record_->io_bank, levels));
}

// Off is sent as 1, not 0, and on as 3.
int32_t CNMWrapper::SetParam152(int32_t axis, bool on) { return widened(lib().SetParam152(s16(axis), on ? 3 : 1)); }
int32_t CNMWrapper::SetFeedOverride(int32_t axis, double p) { return widened(lib().SetFeedOverride(s16(axis), f(p))); }
int32_t CNMWrapper::SetFeedrate(int32_t axis, double r) { return widened(lib().SetFeedrate(s16(axis), f(r))); }
int32_t CNMWrapper::SetParam81(int32_t axis, int32_t v) { return widened(lib().SetParam81(s16(axis), s16(v))); }

int32_t CNMWrapper::MoveArc(int32_t axis1, int32_t axis2, double centre1, double centre2, double angle) {
    return widened(lib().MoveArc(s16(axis1), s16(axis2), f(centre1), f(centre2), f(angle)));
}

int32_t CNMWrapper::MoveVector(int32_t count, const int32_t* axes, const double* positions) {
    // The local arrays hold eight axes, so the count is limited before they are filled: 10 sends
    // the first eight, and a negative count sends none. Both caller arrays need at least that many
    // elements.
    const int used = std::clamp(count, 0, 8);
    int16_t axis_numbers[8] = {};
    float reals[8] = {};
    for (int i = 0; i < used; ++i) {
        axis_numbers[i] = s16(axes[i]);
        reals[i] = f(positions[i]);
    }
    // A count of 0 still reaches the library, and its answer is what the caller gets.
    return widened(lib().MoveVector(static_cast<int16_t>(used), axis_numbers, reals));
}

int32_t CNMWrapper::MoveRelative(int32_t axis, double d) { return widened(lib().MoveRelative(s16(axis), f(d))); }

int32_t CNMWrapper::GetParam189(int32_t axis, double* value) {
    float real = 0.0f;
    const uint16_t status = lib().GetParam189(s16(axis), &real);
    *value = real;
    return widened(status);
}

int32_t CNMWrapper::GetParam118(int32_t axis, double* value) {
    float real = 0.0f;
    const uint16_t status = lib().GetParam118(s16(axis), &real);
    *value = real;
    return widened(status);
}

// In these setters the parameter type picks the helper: reals go through f, integers through s16.
// The wrong helper would still compile but lose the fraction or the range, so a new setter must
// follow the library's own type.
int32_t CNMWrapper::SetParam191(int32_t axis, double v) { return widened(lib().SetParam191(s16(axis), f(v))); }
int32_t CNMWrapper::SetParam186(int32_t axis, double v) { return widened(lib().SetParam186(s16(axis), f(v))); }
int32_t CNMWrapper::SetParam184(int32_t axis, int32_t v) { return widened(lib().SetParam184(s16(axis), s16(v))); }
int32_t CNMWrapper::SetHomeInput(int32_t axis, int32_t i) { return widened(lib().SetHomeInput(s16(axis), s16(i))); }
int32_t CNMWrapper::SetParam157(int32_t axis, double v) { return widened(lib().SetParam157(s16(axis), f(v))); }
int32_t CNMWrapper::SetSpeed(int32_t axis, double v) { return widened(lib().SetSpeed(s16(axis), f(v))); }
int32_t CNMWrapper::SetParam261(int32_t axis, int32_t v) { return widened(lib().SetParam261(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam257(int32_t axis, int32_t v) { return widened(lib().SetParam257(s16(axis), s16(v))); }
int32_t CNMWrapper::SetDigitalOutput(int32_t index, bool on) {
    return widened(lib().SetDigitalOutput(s16(index), on ? 1 : 0));
}
int32_t CNMWrapper::SetAdcMode(int32_t channel, int32_t mode) {
    return widened(lib().SetAdcMode(s16(channel), s16(mode)));
}
int32_t CNMWrapper::SetAxisConfig(int32_t axis, int32_t kind) {
    return widened(lib().SetAxisConfig(s16(axis), s16(kind)));
}
int32_t CNMWrapper::SetParam255(int32_t axis) { return widened(lib().SetParam255(s16(axis))); }
int32_t CNMWrapper::SetParam274(int32_t axis, int32_t v) { return widened(lib().SetParam274(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam110(int32_t axis, int32_t v) { return widened(lib().SetParam110(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam250(int32_t axis, int32_t v) { return widened(lib().SetParam250(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam378(int32_t axis, int32_t v) { return widened(lib().SetParam378(s16(axis), s16(v))); }
int32_t CNMWrapper::SetParam368(int32_t axis, double v) { return widened(lib().SetParam368(s16(axis), f(v))); }
int32_t CNMWrapper::SetScale(int32_t axis, double v) { return widened(lib().SetScale(s16(axis), f(v))); }
int32_t CNMWrapper::SetKDeriv(int32_t axis, double v) { return widened(lib().SetKDeriv(s16(axis), f(v))); }
int32_t CNMWrapper::SetKProp(int32_t axis, double v) { return widened(lib().SetKProp(s16(axis), f(v))); }
int32_t CNMWrapper::SetKInt(int32_t axis, double v) { return widened(lib().SetKInt(s16(axis), f(v))); }
int32_t CNMWrapper::SetKIntRange(int32_t axis, double v) { return widened(lib().SetKIntRange(s16(axis), f(v))); }
int32_t CNMWrapper::SetAccel(int32_t axis, double v) { return widened(lib().SetAccel(s16(axis), f(v))); }
int32_t CNMWrapper::SetDecel(int32_t axis, double v) { return widened(lib().SetDecel(s16(axis), f(v))); }
int32_t CNMWrapper::SetFollowErrorLimit(int32_t axis, double v) {
    return widened(lib().SetFollowErrorLimit(s16(axis), f(v)));
}
int32_t CNMWrapper::SetKVel(int32_t axis, double v) { return widened(lib().SetKVel(s16(axis), f(v))); }
int32_t CNMWrapper::SetKVelFF(int32_t axis, double v) { return widened(lib().SetKVelFF(s16(axis), f(v))); }
int32_t CNMWrapper::SetLimitInputA(int32_t axis, int32_t i) { return widened(lib().SetLimitInputA(s16(axis), s16(i))); }
int32_t CNMWrapper::SetLimitInputB(int32_t axis, int32_t i) { return widened(lib().SetLimitInputB(s16(axis), s16(i))); }

// On the PCI card this answers 0, the success status, without touching the library, so callers
// need not ask which card is fitted.
int32_t CNMWrapper::SetNodeRelay(int32_t node, int32_t state) {
    // Expansion relays exist on the ISA card only.
    if (card_kind_ == 0) return 0;
    // The library counts these nodes from 0 and the caller from 4: node 4 becomes 0 and node 6
    // becomes 2. A node below 4 would go out negative.
    return widened(lib().SetNodeRelay(s16(node - 4), state));
}

// The last two arguments are ignored; the library is given mode 0 whatever the caller passes.
int32_t CNMWrapper::SetNodeRelayMode(int32_t node, int32_t, int32_t) {
    if (card_kind_ == 0) return 0;
    return widened(lib().SetNodeRelayMode(s16(node - 4), 0));
}

int32_t CNMWrapper::SetParam314(int32_t axis, int32_t m) { return widened(lib().SetParam314(s16(axis), s16(m))); }

int32_t CNMWrapper::GetParam313(int32_t axis, int32_t* value) {
    int16_t word = 0;
    const uint16_t status = lib().GetParam313(s16(axis), &word);
    *value = word;
    return widened(status);
}

// Both tables are handed on as they are, without a copy or a length, so they must be valid during
// the call and as long as the library expects.
int32_t CNMWrapper::SetParam317(int32_t axis, const float* t1, const float* t2) {
    return widened(lib().SetParam317(s16(axis), t1, t2));
}

int32_t CNMWrapper::SetParam312(int32_t ch, double v) { return widened(lib().SetParam312(s16(ch), f(v))); }
int32_t CNMWrapper::SetParam316(int32_t ch, double v) { return widened(lib().SetParam316(s16(ch), f(v))); }

int32_t CNMWrapper::SetCanNodeType(int32_t node, int32_t type) {
    return widened(lib().SetCanNodeType(kCanBus, s16(node), s16(type)));
}

int32_t CNMWrapper::ReadCanInputs(int32_t node, int32_t* inputs) {
    return widened(lib().ReadCanInputs(kCanBus, s16(node), inputs));
}

// Node and word are narrowed to 16 bits, but the output value keeps all 32.
int32_t CNMWrapper::WriteCanOutputs(int32_t node, int32_t word, int32_t value) {
    return widened(lib().WriteCanOutputs(kCanBus, s16(node), s16(word), value));
}

int32_t CNMWrapper::ReadCanOutputs(int32_t node, int32_t* outputs) {
    return widened(lib().ReadCanOutputs(kCanBus, s16(node), outputs));
}

int32_t CNMWrapper::ReadSystemBlock(uint8_t block[104]) {
    // 26 integers of 4 bytes make the 104 bytes of the block. The detour through an integer array
    // gives the library properly aligned memory, which a byte array does not promise. Zero filling
    // keeps stray stack contents out of the block, which is overwritten even when the read fails.
    int32_t buffer[26] = {};
    const uint16_t status = lib().ReadSystemBlock(buffer);
    std::memcpy(block, buffer, 104);
    return widened(status);
}

// All 104 bytes are sent. To change one field, read the block with ReadSystemBlock, alter it and
// write it back, or the other fields are replaced too.
int32_t CNMWrapper::WriteSystemBlock(const uint8_t block[104]) {
    int32_t buffer[26];
    std::memcpy(buffer, block, 104);
    return widened(lib().WriteSystemBlock(buffer));
}

int32_t CNMWrapper::SetDriveEnable(bool on) { return widened(lib().SetDriveEnable(0, on ? 1 : 0)); }
int32_t CNMWrapper::GetDriveEnable(int32_t* on) { return widened(lib().GetDriveEnable(0, on)); }
int32_t CNMWrapper::ResetAxis(int32_t axis) { return widened(lib().ResetAxis(s16(axis))); }
int32_t CNMWrapper::EnableAxis(int32_t axis) { return widened(lib().SetAxisEnable(s16(axis), 1)); }
int32_t CNMWrapper::DisableAxis(int32_t axis) { return widened(lib().SetAxisEnable(s16(axis), 0)); }
// This and the call below write the same parameter as SetParam250, with 2 for on and 0 for off, so
// whichever call comes last decides.
int32_t CNMWrapper::SetParam250On(int32_t axis) { return widened(lib().SetParam250(s16(axis), 2)); }
int32_t CNMWrapper::SetParam250Off(int32_t axis) { return widened(lib().SetParam250(s16(axis), 0)); }
int32_t CNMWrapper::SetParam324(int32_t axis) { return widened(lib().SetParam324(s16(axis))); }
int32_t CNMWrapper::SetParam322(int32_t axis, int32_t v) { return widened(lib().SetParam322(s16(axis), s16(v))); }

// Turns a signed 12-bit count into percent. The range is lopsided, so each side has its own
// divisor: 2047 gives exactly 100 and -2048 exactly -100, while 1024 gives about 50.02 and -1024
// gives -50. Counts beyond the range are not limited here: 4094 would ask for 200 percent.
int32_t CNMWrapper::SetDacOutput(int32_t channel, int32_t count) {
    const float percent =
        count > 0 ? static_cast<float>(count) * 100.0f / 2047.0f : static_cast<float>(count) * 100.0f / 2048.0f;
    return widened(lib().SetDacOutput(s16(channel), percent));
}

// Like the two getters below, it passes the caller's pointer straight on, so the result keeps its
// full 32 bits.
int32_t CNMWrapper::GetAxisError(int32_t axis, int32_t* e) { return widened(lib().GetAxisError(s16(axis), e)); }
int32_t CNMWrapper::GetAxisMode(int32_t axis, int32_t* m) { return widened(lib().GetAxisMode(s16(axis), m)); }
int32_t CNMWrapper::GetAxisStatus(int32_t axis, int32_t* s) { return widened(lib().GetAxisStatus(s16(axis), s)); }
int32_t CNMWrapper::SetParam439(int32_t axis, int32_t v) { return widened(lib().SetParam439(s16(axis), s16(v))); }

}  // namespace nextmove
