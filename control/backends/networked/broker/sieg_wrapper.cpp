/*
 * Turns machine operations such as homing, jogging, spindle control and position reads into reads
 * and writes of numbered broker items. Each operation first checks that the library is loaded,
 * then passes the broker's status through Done for writes and commands or Got for reads, which log
 * failures and reduce the status to a bool. Lengths and feeds are converted between inches and
 * millimetres on the way. Some state is kept between calls: the last jog values sent, the homing
 * deadline and status, and the limits and alarms that PollAxes publishes under statusLock_.
 */
#include "control/backends/networked/broker/sieg_wrapper.h"

#include <cmath>
#include <string>

#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

ItemAddress item(int cls, int id, int sub = 0, int index = 0) { return {cls, id, sub, index}; }
ItemAddress axis_item(int id, int deviceAxis) { return {2, id, 0, deviceAxis + 1}; }

}  // namespace

// The deadline starts at the present time, so IsAxisHomed is not held back before a first home.
SiegWrapper::SiegWrapper(BrokerLibrary& broker, uint32_t capabilities)
    : broker_(broker), capabilities_(capabilities), homeDeadline_(platform::now_ms()) {}

// A write skipped because the controller is not ready has status 0, so it is logged and reported
// here as done.
bool SiegWrapper::Done(const char* name, int32_t status) {
    if (report_broker_status(name, status) != 0) return false;
    platform::log_message(platform::LOG_SIEG_API, name);
    return true;
}

// Success leaves no log line. A read refused with kBrokerNotReady counts as a failure and is
// logged as an error.
bool SiegWrapper::Got(const char* name, int32_t status) { return report_broker_status(name, status) == 0; }

bool SiegWrapper::GetPosition(uint8_t mask, double positions[4]) {
    if (!broker_.IsLoaded()) return false;
    bool ok = true;
    for (int axis = 0; axis < 4; ++axis) {
        // Mask bits and array slots both go by device axis; slots outside the mask keep what the
        // caller had in them.
        if (!(mask & (1u << axis))) continue;
        double mm = 0;
        ok = Got("GetPosition", broker_.ReadDouble(axis_item(1, axis), &mm));
        // The controller answers in millimetres: 25.4 becomes 1.0 inch. An axis that could not be
        // read is given 0 instead of an old value.
        positions[axis] = ok ? mm * kInchPerMm : 0.0;
    }
    return ok;
}

bool SiegWrapper::GetInputs(uint8_t bytes[8]) {
    if (!broker_.IsLoaded()) return false;
    static const char* const kNames[] = {"GetInputs0", "GetInputs1", "GetInputs2", "GetInputs3"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = Got(kNames[i], broker_.ReadByte(item(3, 8, 0, i), &bytes[i]));
    // The controller is asked for four bytes, 32 inputs; the rest of the caller's eight are
    // cleared so that they hold no leftovers.
    for (int i = 4; i < 8; ++i) bytes[i] = 0;
    return ok;
}

bool SiegWrapper::GetOutputs(uint8_t bytes[8]) {
    if (!broker_.IsLoaded()) return false;
    static const char* const kNames[] = {"GetOutputs0", "GetOutputs1", "GetOutputs2", "GetOutputs3"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = Got(kNames[i], broker_.ReadByte(item(4, 8, 1, i), &bytes[i]));
    for (int i = 4; i < 8; ++i) bytes[i] = 0;
    return ok;
}

bool SiegWrapper::SetOutput(int n, bool on) {
    if (!broker_.IsLoaded()) return false;
    if (n < 0 || n >= 32) {
        platform::log_printf(platform::LOG_ERROR, "SiegWrapper::SetOutput() called with out-of-range output: %d", n);
        return false;
    }
    // The id is the bit and the index is the byte: output 13 goes to id 5, index 1. GetOutputs
    // reads the same bytes whole through id 8.
    return Done("SetOutput", broker_.WriteBoolean(item(4, n % 8, 1, n / 8), on));
}

bool SiegWrapper::CheckMoving() {
    if (!broker_.IsLoaded()) return false;
    uint8_t atRest = 0;
    if (!Got("CheckMoving", broker_.ReadBoolean(item(4, 0, 2, 2), &atRest))) return true;
    if (atRest) return true;
    // The bit is the soft PLC's; without a PLC program the axes' own states
    // tell whether they rest.
    for (int axis = 0; axis < axisCount_; ++axis) {
        // Reached only when the bit was read and is clear; one busy axis is enough to answer that
        // the machine moves.
        if (IsAxisBusy(axis)) return false;
    }
    return true;
}

// Each of the three commands is sent even if an earlier one failed, because the results are stored
// first and combined only at the end.
bool SiegWrapper::ResetChannel() {
    if (!broker_.IsLoaded()) return false;
    const bool reconnected = Done("Reset", broker_.Execute(item(0, 6)));
    const bool reset = Done("ChannelReset", broker_.Execute(item(1, 79)));
    const bool released = Done("Feedhold", broker_.WriteBoolean(item(1, 32), false));
    return reconnected && reset && released;
}

bool SiegWrapper::JogStop(uint8_t mask) {
    if (!broker_.IsLoaded()) return false;
    bool ok = true;
    for (int axis = 0; axis < 4; ++axis) {
        // Done stands before ok on purpose: the other way round, one refused stop would
        // short-circuit and the remaining axes would never be told to stop.
        if (mask & (1u << axis)) ok = Done("JogStop", broker_.Execute(axis_item(38, axis))) && ok;
    }
    return ok;
}

bool SiegWrapper::SetOverrides(int percent, bool rapidFollows) {
    if (!broker_.IsLoaded()) return false;
    const bool feed = Done("FeedOverride", broker_.WriteInteger(item(1, 33), percent));
    const bool jog = Done("JogSpeedOverride", broker_.WriteInteger(item(1, 35), percent));
    // Without rapidFollows the rapid override is set to 100, not left as it was: 50 percent then
    // gives feed 50, jog 50 and rapid 100.
    const bool rapid = Done("RapidOverride", broker_.WriteInteger(item(1, 72), rapidFollows ? percent : 100));
    return feed && jog && rapid;
}

bool SiegWrapper::SetSpindle(bool on, bool reverse) {
    if (!broker_.IsLoaded()) return false;
    // The direction is written before the on output, so the spindle is not switched on with the
    // direction of an earlier run.
    Done("SetSpindleDir", broker_.WriteInteger(item(4, 3, 1, 0), on && reverse ? 1 : 0));
    // Bit 0 of the capabilities selects which output item switches the spindle. GetSpindleOn makes
    // the same choice, and the two must stay alike.
    Done("SetSpindleOn", broker_.WriteInteger(item(4, (capabilities_ & 1) ? 7 : 4, 1, 0), on ? 1 : 0));
    // The state is 0 for off, 1 for on and 2 for on in reverse. This write alone decides the
    // result; failures of the two before it are only logged.
    return Done("SetSpindleState", broker_.WriteInteger(item(1, 98), on ? (reverse ? 2 : 1) : 0));
}

bool SiegWrapper::GetSpindleOn() {
    if (!broker_.IsLoaded()) return false;
    int32_t value = 0;
    // A failed read leaves value at 0, so the spindle is reported as off.
    Got("GetSpindleOn", broker_.ReadInteger(item(4, (capabilities_ & 1) ? 7 : 4, 1, 0), &value));
    return value != 0;
}

bool SiegWrapper::GetSpindleSpeed(uint32_t& rpm) {
    rpm = 0;
    if (!broker_.IsLoaded()) return false;
    double value = 0;
    if (!Got("GetSpindleSpeed", broker_.ReadDouble(item(1, 94), &value))) return false;
    // A negative speed becomes 0, since converting it to an unsigned type is undefined. 1499.8 is
    // cut to 1499.
    rpm = value > 0 ? static_cast<uint32_t>(value) : 0;
    return true;
}

bool SiegWrapper::GetCurrentTool(int32_t& tool) {
    tool = 0;
    if (!broker_.IsLoaded()) return false;
    int32_t value = 0;
    // The broker keeps the tool position it last asked the controller for:
    // ask now, so that a turret turned since (or before we connected) is seen.
    broker_.Query(item(1, 18));
    if (!Got("GetCurrentTool", broker_.ReadInteger(item(1, 18), &value))) return false;
    platform::log_message(platform::LOG_SIEG_API, "GetCurrentTool");
    tool = value;
    return true;
}

bool SiegWrapper::SetSpindleSpeed(int rpm) {
    return broker_.IsLoaded() && Done("SetSpindleSpeed", broker_.WriteDouble(item(1, 95), rpm));
}

// The factor is sent as a whole percentage. The added 0.5 rounds it: 1.15 * 100 comes out just
// under 115 in floating point and would otherwise be cut to 114.
bool SiegWrapper::SetSpindleSpeedOverride(double factor) {
    return broker_.IsLoaded() &&
           Done("SetSpindleSpeedOverride", broker_.WriteInteger(item(1, 96), static_cast<int32_t>(factor * 100 + 0.5)));
}

bool SiegWrapper::EnableHandWheel(bool on, bool metric) {
    if (!broker_.IsLoaded()) return false;
    // The factor is written before the wheel is enabled, so the wheel does not start with the unit
    // of an earlier session. When switching off, metric has no effect.
    if (on) Done("PendantFactor", broker_.WriteByte(item(255, 0, 0, 22), metric ? 0 : 254));
    return Done("EnableHandWheel", broker_.WriteBoolean(item(0, 15), on));
}

bool SiegWrapper::GetChannelState() {
    if (!broker_.IsLoaded()) return false;
    uint8_t state = 0;
    return Got("GetChannelState", broker_.ReadByte(item(1, 100), &state)) && state == 5;
}

// The sign of the resolution carries the direction and its size the count: -2000 sets both
// polarities to inverted and writes 2000. Of all the writes only the last, the soft limit, decides
// the result; the others just log.
bool SiegWrapper::ConfigureAxis(int axis, const AxisSetup& s) {
    if (!broker_.IsLoaded()) return false;
    platform::log_printf(platform::LOG_VERBOSE, "Configuring Axis %d", axis);
    const bool inverted = s.resolution < 0;
    Done("MotorPolarity", broker_.WriteBoolean(axis_item(48, axis), inverted));
    Done("EncoderPolarity", broker_.WriteBoolean(axis_item(16, axis), inverted));
    Done("AxisEncoderResolution", broker_.WriteInteger(axis_item(17, axis), std::abs(s.resolution)));
    // The controller's flag has the opposite sense to homeNegative: an axis that homes in the
    // negative direction is written as false.
    Done("HomeDirection", broker_.WriteBoolean(axis_item(23, axis), !s.homeNegative));
    Done("HomeMode", broker_.WriteInteger(axis_item(25, axis), s.homeMode));
    Done("HomeSpeed", broker_.WriteDouble(axis_item(29, axis), s.homeSpeed * kMmPerInch));
    return Done("SoftLimit", broker_.WriteBoolean(axis_item(58, axis), s.softLimits));
}

// Sets the spindle override to 100 percent, then writes zero to six offset sets of six axes and to
// six values for each of twenty tools. The result is that of the override alone; a failed write
// further down is logged and the rest still go out.
bool SiegWrapper::ClearOffsets(double defaultAccel, double maxAccel) {
    if (!broker_.IsLoaded()) return false;
    const bool result = SetSpindleSpeedOverride(1.0);
    static const char* const kOffsetNames[] = {"SetWCSOffsetX", "SetWCSOffsetY", "SetWCSOffsetZ",
                                               "SetWCSOffsetA", "SetWCSOffsetB", "SetWCSOffsetC"};
    for (int index = 0; index <= 5; ++index) {
        for (int axis = 0; axis <= 5; ++axis)
            Done(kOffsetNames[axis], broker_.WriteDouble(item(8, axis, 0, index), 0.0));
    }
    Done("SetXDimensionDefine", broker_.WriteInteger(item(11, 16), 0));
    static const struct {
        int id;
        const char* name;
    } kTool[] = {{2, "SetToolLengthGeom"},   {3, "SetToolLengthWear"}, {13, "SetToolLengthGeom2"},
                 {14, "SetToolLengthWear2"}, {8, "SetToolRadiusGeom"}, {9, "SetToolRadiusWear"}};
    for (int index = 0; index <= 19; ++index) {
        for (const auto& t : kTool) Done(t.name, broker_.WriteDouble(item(6, t.id, 0, index), 0.0));
    }
    // Inches become millimetres and are then divided by 1000: a setting of 100 is written as 2.54.
    Done("DefaultAcceleration", broker_.WriteDouble(item(1, 22), defaultAccel * kMmPerInch / 1000));
    Done("MaxAcceleration", broker_.WriteDouble(item(1, 46), maxAccel * kMmPerInch / 1000));
    return result;
}

bool SiegWrapper::SetBacklash(int axis, double inches) {
    return broker_.IsLoaded() && Done("BackLashSize", broker_.WriteDouble(axis_item(5, axis), inches * kMmPerInch));
}

// Queries the item before reading it, as GetCurrentTool does. On failure inches stays as the
// caller set it, which CSiegCtl::SetBacklash relies on.
bool SiegWrapper::GetBacklash(int axis, double& inches) {
    if (!broker_.IsLoaded()) return false;
    broker_.Query(axis_item(5, axis));
    double mm = 0;
    if (!Got("GetBackLashSize", broker_.ReadDouble(axis_item(5, axis), &mm))) return false;
    inches = mm * kInchPerMm;
    return true;
}

bool SiegWrapper::HomeAxis(int axis) {
    if (!broker_.IsLoaded()) return false;
    // The old status has to be saved before Execute overwrites it, or a repeated refusal could not
    // be told from a new one.
    const int32_t previous = homeStatus_;
    homeStatus_ = broker_.Execute(axis_item(21, axis));
    // A refused home is tried again on every pass of the worker: the same
    // refusal is logged once, not fifty times a second.
    if (homeStatus_ != 0 && homeStatus_ == previous) return false;
    if (!Done("HomeAxis", homeStatus_)) return false;
    // For 250 ms IsAxisHomed answers no, so that a homing flag the controller has not raised yet
    // is not taken for a finished home.
    homeDeadline_ = platform::now_ms() + 250;
    homingAxis_ = axis;
    return true;
}

bool SiegWrapper::IsAxisHomed(int axis) {
    if (!broker_.IsLoaded() || platform::now_ms() < homeDeadline_.load()) return false;
    // The item tells that homing is under way, so 0 means homed. Starting from 1 keeps the answer
    // at no unless the controller really gives a 0.
    uint8_t homing = 1;
    return Got("IsAxisHomed", broker_.ReadBoolean(axis_item(22, axis), &homing)) && homing == 0;
}

bool SiegWrapper::GetAxisState(int axis) {
    if (!broker_.IsLoaded()) return false;
    uint8_t state = 0;
    return Got("GetAxisState", broker_.ReadByte(axis_item(61, axis), &state)) && state == 4;
}

// States 1 and 3 to 7 count as busy; 0, 2 and anything above 7 do not. State 4, which GetAxisState
// looks for, is therefore busy as well. A failed read gives not busy.
bool SiegWrapper::IsAxisBusy(int axis) {
    if (!broker_.IsLoaded()) return false;
    uint8_t state = 0;
    if (!Got("GetAxisState", broker_.ReadByte(axis_item(61, axis), &state))) return false;
    return state == 1 || (state >= 3 && state <= 7);
}

bool SiegWrapper::GetAxisLimits(int axis, int& mask) {
    if (!broker_.IsLoaded()) return false;
    uint8_t negative = 0, positive = 0;
    Got("GetAxisLimNeg", broker_.ReadByte(axis_item(41, axis), &negative));
    const bool ok = Got("GetAxisLimPos", broker_.ReadByte(axis_item(42, axis), &positive));
    // Bit 0 is the negative limit and bit 8 the positive one, which leaves room for PollAxes to
    // shift by the axis: the positive limit of axis 2 ends up as 0x400.
    mask = (negative ? 0x1 : 0) | (positive ? 0x100 : 0);
    return ok;
}

bool SiegWrapper::PollAxes(int axisCount) {
    if (!broker_.IsLoaded()) return false;
    // Capped at four because the alarms are packed as four bytes in 32 bits. CheckMoving goes
    // through the same number of axes.
    axisCount_ = axisCount < 4 ? axisCount : 4;
    bool idle = true;
    int limits = 0;
    uint32_t alarms = 0;
    for (int axis = 0; axis < axisCount && axis < 4; ++axis) {
        if (IsAxisBusy(axis)) {
            idle = false;
            // One moving axis ends the poll. The limits and alarms gathered up to here are
            // incomplete and are dropped below.
            break;
        }
        int mask = 0;
        if (GetAxisLimits(axis, mask)) limits |= mask << axis;
        uint8_t alarm = 0;
        Got("GetAxisAlarm", broker_.ReadByte(axis_item(3, axis), &alarm));
        // One byte for each axis: the alarm of axis 1 fills bits 8 to 15.
        alarms |= static_cast<uint32_t>(alarm) << (8 * axis);
    }
    // The lock is taken only after the broker calls, so LimitMask never waits for the controller.
    std::lock_guard guard(statusLock_);
    allIdle_ = idle;
    // While an axis moves, the limits and alarms of the last poll that found all axes idle stay in
    // force.
    if (idle) limitMask_ = limits, alarms_ = alarms;
    return true;
}

int SiegWrapper::LimitMask() const {
    std::lock_guard guard(statusLock_);
    return limitMask_;
}

// Raises the stop item, resets the channel and lowers the item again even if the reset failed,
// then switches the spindle off. The result is that of the spindle.
bool SiegWrapper::EStop() {
    if (!broker_.IsLoaded()) return false;
    Done("EStop", broker_.WriteBoolean(item(0, 13), true));
    ResetChannel();
    Done("EStop", broker_.WriteBoolean(item(0, 13), false));
    return SetSpindle(false, false);
}

bool SiegWrapper::JogAxis(uint8_t mask, uint8_t negative) {
    if (!broker_.IsLoaded()) return false;
    // A jog ends the bookkeeping of a home, so HomingAxis no longer names an axis.
    homingAxis_ = -1;
    for (int axis = 0; axis < 4; ++axis) {
        if (!(mask & (1u << axis))) continue;
        const int id = (negative & (1u << axis)) ? 35 : 36;
        if (!Done("JogAxis", broker_.Execute(axis_item(id, axis)))) {
            // A refusal may come after other axes have started, so everything is stopped, not just
            // the refused axis.
            EStop();
            return false;
        }
    }
    return true;
}

// Writes only values that differ by more than 1e-6 from the last ones sent, compared in inches.
// The remembered value changes only after its write succeeded, so a failed one is sent again next
// time. Axis numbers outside 0 to 3 are passed over.
bool SiegWrapper::SetJogParameters(int count, const int axes[], const double distances[], double feed) {
    if (!broker_.IsLoaded()) return false;
    for (int i = 0; i < count; ++i) {
        const int axis = axes[i];
        if (axis < 0 || axis > 3) continue;
        if (std::fabs(distances[i] - jogDistance_[axis]) > 1e-6) {
            if (!Done("WriteDouble", broker_.WriteDouble(axis_item(37, axis), distances[i] * kMmPerInch))) return false;
            jogDistance_[axis] = distances[i];
        }
        if (std::fabs(feed - jogFeed_[axis]) > 1e-6) {
            if (!Done("WriteDouble", broker_.WriteDouble(axis_item(34, axis), feed * kMmPerInch))) return false;
            jogFeed_[axis] = feed;
        }
    }
    return true;
}

}  // namespace networked
