// CPravo: connection, the command path, and the register, axis and status
// members.

#include "PravoAPI/server/pravo_object.h"
#include "PravoAPI/server/pravo_values.h"

#include <algorithm>
#include <cmath>

#include "PravoAPI/engine/pv_float.h"

namespace pravo {

using namespace pravo03;
using platform::com::S_FALSE;
using platform::com::S_OK;

namespace {
constexpr ComResult kE_FAIL = platform::com::make_hresult(0x80004005u);

// Turns any nonzero flag into 1. A plain cast of VARIANT_TRUE, which is -1, would store 255.
std::uint8_t flagByte(VARIANT_BOOL value) { return value ? 1 : 0; }
}  // namespace

// The connection point is made once and shared, so every client that asks for it gets the same
// object.
CPravo::CPravo() : events_(std::make_shared<platform::com::ConnectionPoint>(IPravoEvents::kIid)) {}

// Dropping the last reference to a connected object therefore also sets driver mode 0 before the
// device is released.
CPravo::~CPravo() { Disconnect(); }

ComResult CPravo::find_connection_point(const Guid& iid, std::shared_ptr<platform::com::ConnectionPoint>* point) {
    if (iid != IPravoEvents::kIid) {
        // Clears the out-pointer so that a caller ignoring the error does not go on with an old
        // connection point.
        point->reset();
        return platform::com::CONNECT_E_NOCONNECTION;
    }
    *point = events_;
    return S_OK;
}

// Returns a counted copy taken under the lock. The lock is free again before the caller uses the
// device, so a slow transfer does not block other members.
std::shared_ptr<CStepDevice> CPravo::device() const {
    std::lock_guard lock(deviceLock_);
    return device_;
}

// Words 0 to 2 are always written, so the first 12 bytes are defined even when a caller passes
// only a code. Callers may then overwrite words 1 and 2 with a mask, a double or a flag byte.
CPravo::Block CPravo::block(std::uint32_t code, std::uint32_t word1, std::uint32_t word2) {
    Block b;
    b.set_word(0, code);
    b.set_word(1, word1);
    b.set_word(2, word2);
    return b;
}

// Nearly all commands pass through here. With answer set, the same block and length serve as input
// and output, so the reply replaces the command in place and the caller reads its results from b.
// Without it, the device gets no output buffer.
ComResult CPravo::send(Block& b, unsigned long length, bool answer) const {
    // The local reference keeps the device alive until ControlDevice returns, even if Disconnect
    // runs meanwhile.
    const std::shared_ptr<CStepDevice> held = device();
    if (!held) return kNotConnected;
    const bool ok = held->ControlDevice(&b, length, answer ? &b : nullptr, answer ? length : 0);
    return ok ? S_OK : kE_FAIL;
}

ComResult CPravo::Connect(std::int32_t DeviceInstance) {
    // Held through Open, so two simultaneous calls cannot both open a device. Other members wait
    // in device() until the attempt ends.
    std::lock_guard lock(deviceLock_);
    // An existing connection is kept as it is, even if a different instance is asked for.
    // Disconnect first to switch cards.
    if (device_) return S_OK;
    std::shared_ptr<CStepDevice> opened(CStepDevice::create());
    // The device is published only after Open succeeds. A failed one is released on return and
    // device_ stays empty.
    if (opened && opened->Open(DeviceInstance) == S_OK) {
        device_ = std::move(opened);
        instance_ = DeviceInstance;
    }
    return S_OK;  // success is read through Connected
}

// Sets driver mode 0 while the device can still be reached, then drops it whatever that command
// returned. The result is therefore that of the mode change, and an error does not mean the card
// is still connected.
ComResult CPravo::Disconnect() {
    if (!device()) return S_FALSE;
    // Must run before the lock below is taken: put_DriverMode goes through send to device(), which
    // locks the same non-recursive mutex and would deadlock.
    const ComResult hr = put_DriverMode(0);
    std::shared_ptr<CStepDevice> dropped;
    {
        std::lock_guard lock(deviceLock_);
        // Moved to a local declared outside the block, so if this is the last reference, the
        // device is destroyed after the lock is released.
        dropped = std::move(device_);
        device_.reset();
    }
    return hr;  // the device goes when the last call holding it returns
}

ComResult CPravo::get_Connected(VARIANT_BOOL* pVal) {
    const bool connected = device() != nullptr;
    *pVal = connected ? VARIANT_TRUE : VARIANT_FALSE;
    return connected ? S_OK : S_FALSE;
}

ComResult CPravo::get_DeviceInstance(std::int32_t* pVal) {
    // instance_ keeps its old number after a disconnect, so it counts only while a device is held.
    if (!device()) return kNotConnected;
    *pVal = instance_;
    return S_OK;
}

ComResult CPravo::WriteByte(std::uint32_t Offset, std::uint8_t cValue) {
    Block b = block(STEP_CMD_WRITE_BYTE, Offset, cValue);
    // A reply is requested, but only the success of the transfer is used.
    return send(b, 12, true);
}

ComResult CPravo::ReadByte(std::uint32_t Offset, std::uint8_t* pcValue) {
    if (!device()) return kNotConnected;
    // This one offset is answered here without a transfer, yet only after the connection check.
    // The value equals what getMagicNumber returns.
    if (Offset == READBYTE_MAGIC_ADDRESS) {
        *pcValue = READBYTE_MAGIC_VALUE;
        return S_OK;
    }
    Block b = block(STEP_CMD_READ_BYTE, Offset);
    const ComResult hr = send(b, 12, true);
    // The byte comes back in the low end of word 2, directly after the offset. On failure the
    // caller's variable is left alone.
    if (hr == S_OK) *pcValue = static_cast<std::uint8_t>(b.word(2));
    return hr;
}

ComResult CPravo::configureAxis(std::uint32_t AxisIndex, double SPU, double Accel, double BaseFeed, double MinDist,
                                double MaxDist, double MaxFeed, VARIANT_BOOL AvoidResonance, double MinResFeed,
                                double MaxResFeed) {
    Block b = block(STEP_CMD_CONFIGURE_AXIS, AxisIndex);
    b.set_real(8, SPU);
    b.set_real(16, Accel);
    b.set_real(24, BaseFeed);
    // The magnitude is used so that a negative SPU does not swap the signs of the limits. SPU
    // itself is sent with its sign in the first double.
    const CPVFloat steps = CPVFloat::fromDouble(SPU).Abs();
    // Saturating: a distance too large for 32 bits must not wrap.
    b.set_word(8,
               static_cast<std::uint32_t>((CPVFloat::fromDouble(MinDist) * steps).toInt32(CPVFloat::RoundTowardZero)));
    b.set_word(9,
               static_cast<std::uint32_t>((CPVFloat::fromDouble(MaxDist) * steps).toInt32(CPVFloat::RoundTowardZero)));
    b.set_real(40, MaxFeed);
    b.bytes[48] = flagByte(AvoidResonance);
    // Starts at 52, not 49: the flag byte at 48 has a whole word to itself. MaxResFeed then ends
    // at byte 67, matching the length of 68.
    b.set_real(52, MinResFeed);
    b.set_real(60, MaxResFeed);
    return send(b, 68, true);
}

ComResult CPravo::setAxisInputs(std::uint32_t AxisIndex, std::int32_t PosLimit, std::int32_t NegLimit,
                                std::int32_t HomeLimit) {
    Block b = block(STEP_CMD_SET_AXIS_INPUTS, AxisIndex, static_cast<std::uint32_t>(PosLimit));
    b.set_word(3, static_cast<std::uint32_t>(NegLimit));
    b.set_word(4, static_cast<std::uint32_t>(HomeLimit));
    return send(b, 20, true);
}

ComResult CPravo::setAxisOutputs(std::uint32_t AxisIndex, std::int32_t DriveEnable) {
    Block b = block(STEP_CMD_SET_AXIS_OUTPUTS, AxisIndex, static_cast<std::uint32_t>(DriveEnable));
    return send(b, 12, true);
}

ComResult CPravo::get_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    if (!device()) return kNotConnected;
    Block b = block(STEP_CMD_GET_AXIS_STATUS, AxisIndex);
    // The content of the reply is not examined. The device accepting the status query is itself
    // the answer.
    if (send(b, 12, true) == S_OK) *pVal = VARIANT_TRUE;
    return S_OK;  // a failing query reads as not enabled
}

ComResult CPravo::put_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL newVal) {
    Block b = block(STEP_CMD_ENABLE_AXIS, AxisIndex);
    // Overwrites the first byte of word 2, which block() set to zero, so bytes 9-11 go out as
    // zero.
    b.bytes[8] = flagByte(newVal);
    return send(b, 12, false);
}

// Serves the active-high masks and getInputs. The 64-bit value spans words 1 and 2, and the
// out-value is zero on any failure.
ComResult CPravo::getMask(std::uint32_t code, std::uint64_t* value) {
    *value = 0;
    Block b = block(code);
    const ComResult hr = send(b, 12, true);
    if (hr == S_OK) *value = b.wide(4);
    return hr;
}

ComResult CPravo::putMask(std::uint32_t code, std::uint64_t value) {
    Block b = block(code);
    b.set_wide(4, value);
    return send(b, 12, false);
}

ComResult CPravo::get_ActiveHighInputs(std::uint64_t* pVal) { return getMask(STEP_CMD_GET_INPUT_ACTIVE_HIGH, pVal); }
ComResult CPravo::put_ActiveHighInputs(std::uint64_t newVal) { return putMask(STEP_CMD_SET_INPUT_ACTIVE_HIGH, newVal); }
ComResult CPravo::get_ActiveHighOutputs(std::uint64_t* pVal) { return getMask(STEP_CMD_GET_OUTPUT_ACTIVE_HIGH, pVal); }
ComResult CPravo::put_ActiveHighOutputs(std::uint64_t newVal) {
    return putMask(STEP_CMD_SET_OUTPUT_ACTIVE_HIGH, newVal);
}

// The parameter number goes out in word 1 and the 64-bit value returns at bytes 8-15. Both the
// 4-byte and the 8-byte getter rest on this.
ComResult CPravo::getParm(std::int32_t parm, std::uint64_t* value) {
    *value = 0;
    Block b = block(STEP_CMD_GET_PARM, static_cast<std::uint32_t>(parm));
    const ComResult hr = send(b, 16, true);
    if (hr == S_OK) *value = b.wide(8);
    return hr;
}

ComResult CPravo::getSystemParm4(std::int32_t Parm, std::uint32_t* pParm) {
    std::uint64_t value = 0;
    const ComResult hr = getParm(Parm, &value);
    *pParm = static_cast<std::uint32_t>(value);  // word 2
    return hr;
}

ComResult CPravo::getSystemParm8(std::int32_t Parm, std::uint64_t* pParm) { return getParm(Parm, pParm); }

ComResult CPravo::setSystemParm4(std::int32_t Parm, std::uint32_t ParmVal) {
    Block b = block(STEP_CMD_SET_PARM, static_cast<std::uint32_t>(Parm), ParmVal);
    return send(b, 16, false);
}

ComResult CPravo::setSystemParm8(std::int32_t Parm, std::uint64_t ParmVal) {
    Block b = block(STEP_CMD_SET_PARM, static_cast<std::uint32_t>(Parm));
    b.set_wide(8, ParmVal);
    return send(b, 16, false);
}

// The counts are read from the device on each call and not cached, so without a card they give
// zero and kNotConnected.
ComResult CPravo::get_NumAxes(std::uint32_t* pVal) { return getSystemParm4(SPARM_NUM_AXES, pVal); }
ComResult CPravo::get_NumInputs(std::uint32_t* pVal) { return getSystemParm4(SPARM_NUM_INPUTS, pVal); }
ComResult CPravo::get_NumOutputs(std::uint32_t* pVal) { return getSystemParm4(SPARM_NUM_OUTPUTS, pVal); }
ComResult CPravo::get_LastCompletedID(std::uint32_t* pVal) { return getSystemParm4(SPARM_LAST_COMPLETED_CMD_ID, pVal); }

ComResult CPravo::get_Platform(std::int32_t* pVal) {
    std::uint32_t value = 0;
    const ComResult hr = getSystemParm4(SPARM_PLATFORM, &value);
    *pVal = static_cast<std::int32_t>(value);
    return hr;
}

// Does not use getParm, because the out-value starts as true, not zero. A client that polls this
// without checking the HRESULT sees idle when the card is gone.
ComResult CPravo::get_Idle(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_TRUE;
    Block b = block(STEP_CMD_GET_PARM, SPARM_IS_IDLE);
    const ComResult hr = send(b, 16, true);
    if (hr == S_OK) *pVal = b.bytes[8] ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

// Common reader for commands whose answer is one word. onFailure is stored before sending, so the
// caller has a defined value on every path.
ComResult CPravo::getWord1(std::uint32_t code, std::uint32_t* value, std::uint32_t onFailure) {
    *value = onFailure;
    Block b = block(code);
    const ComResult hr = send(b, 8, true);
    if (hr == S_OK) *value = b.word(1);
    return hr;
}

ComResult CPravo::doSelfTest(std::uint32_t Flags) {
    Block b = block(STEP_CMD_SELF_TEST, Flags);
    // Only starts the command. The outcome is fetched separately through get_SelfTestResults.
    return send(b, 8, false);
}

ComResult CPravo::get_SelfTestResults(std::uint32_t* pVal) { return getWord1(STEP_CMD_GET_SELF_TEST_RESULTS, pVal, 0); }

ComResult CPravo::getAxisPosition(std::uint32_t AxisIndex, double* Pos) {
    *Pos = 0.0;
    if (!device()) return kNotConnected;
    // Checked after the connection, so a bad index without a card still reports kNotConnected. Pos
    // is already zero in both cases.
    if (AxisIndex >= 8) return kE_INVALIDARG;
    Block b = block(STEP_CMD_GET_AXIS_POSITION, AxisIndex);
    const ComResult hr = send(b, 16, true);
    if (hr == S_OK) *Pos = b.real(8);
    return hr;
}

ComResult CPravo::getAxisPositions(std::uint32_t Axes, double* Positions) {
    // Limits the clearing below to eight slots, so a huge count cannot write past the caller's
    // array before it is refused.
    const std::uint32_t shown = std::min<std::uint32_t>(Axes, 8);
    std::fill(Positions, Positions + shown, 0.0);
    if (!device()) return kNotConnected;
    if (Axes >= 8) return kE_INVALIDARG;
    Block b = block(STEP_CMD_GET_AXIS_POSITIONS, Axes);
    const ComResult hr = send(b, 72, true);
    if (hr == S_OK) {
        // Position i sits at byte 8 + 8 * i, so axis 2 is read from bytes 24-31. Slots from Axes
        // upward are not touched.
        for (std::uint32_t i = 0; i < Axes; ++i) Positions[i] = b.real(8 + 8 * i);
    }
    return hr;
}

ComResult CPravo::get_DriverMode(std::int32_t* pVal) {
    std::uint32_t value = 0;
    // Failure reads as -1, not 0, because 0 is a real mode: the one Disconnect sets.
    const ComResult hr = getWord1(STEP_CMD_GET_DRIVER_MODE, &value, static_cast<std::uint32_t>(-1));
    *pVal = static_cast<std::int32_t>(value);
    return hr;
}

ComResult CPravo::put_DriverMode(std::int32_t newVal) {
    Block b = block(STEP_CMD_SET_DRIVER_MODE, static_cast<std::uint32_t>(newVal));
    return send(b, 8, false);
}

// Uses the same 12-byte layout as the active-high masks, so a single transfer returns all 64 input
// bits.
ComResult CPravo::getInputs(std::uint64_t* State) { return getMask(STEP_CMD_GET_INPUTS, State); }

ComResult CPravo::resetAxisPositions(std::uint32_t Axes) {
    Block b = block(STEP_CMD_RESET_AXIS_POSITIONS, Axes);
    return send(b, 8, false);
}

ComResult CPravo::get_FeedrateOverride(std::int32_t* pVal) {
    std::uint32_t value = 0;
    const ComResult hr = getWord1(STEP_CMD_GET_FEEDRATE_OVERRIDE, &value, 0);
    *pVal = static_cast<std::int32_t>(value);
    return hr;
}

ComResult CPravo::put_FeedrateOverride(std::int32_t newVal) {
    Block b = block(STEP_CMD_SET_FEEDRATE_OVERRIDE, static_cast<std::uint32_t>(newVal));
    return send(b, 8, false);
}

ComResult CPravo::setSpindleSpeedValue(std::int32_t Value) {
    Block b = block(STEP_CMD_SET_SPINDLE_SPEED, static_cast<std::uint32_t>(Value));
    return send(b, 8, false);
}

ComResult CPravo::getMagicNumber(std::int32_t* piMagicNum) {
    *piMagicNum = READBYTE_MAGIC_VALUE;
    return S_OK;
}

ComResult CPravo::setOutput(std::int32_t Which, VARIANT_BOOL bOn) {
    Block b = block(STEP_CMD_SET_OUTPUT, static_cast<std::uint32_t>(Which));
    // Without a command id, the output number is word 1 and the flag lands at byte 8. In
    // bufferOutput the id moves both along by one word, to word 2 and byte 12.
    b.bytes[8] = flagByte(bOn);
    return send(b, 12, false);
}

ComResult CPravo::bufferOutput(std::uint32_t CmdID, std::uint32_t Which, VARIANT_BOOL On) {
    Block b = block(STEP_CMD_BUFFER_OUTPUT, CmdID, Which);
    b.bytes[12] = flagByte(On);
    return send(b, 16, false);
}

ComResult CPravo::stopMotion(std::int32_t eType) {
    Block b = block(STEP_CMD_STOP, static_cast<std::uint32_t>(eType));
    return send(b, 8, false);
}

ComResult CPravo::get_Feedhold(VARIANT_BOOL* Hold) {
    std::uint32_t value = 0;
    // Any nonzero word counts as held, and a failed call gives VARIANT_FALSE next to its error.
    const ComResult hr = getWord1(STEP_CMD_GET_FEEDHOLD, &value, 0);
    *Hold = value ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

ComResult CPravo::put_Feedhold(VARIANT_BOOL newVal) {
    // The flag travels as a whole word here, not as the single byte used by setOutput and
    // put_AxisEnabled.
    Block b = block(STEP_CMD_SET_FEEDHOLD, flagWord(newVal));
    return send(b, 8, false);
}

}  // namespace pravo
