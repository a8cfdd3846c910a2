// The controller's status into the image: positions and deviations (with the
// inclined-axis transform), velocities, enables, spindle state, axis state
// bytes, the controller mode and the axes' motion states.
#include <cmath>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/status_fields.h"
#include "Lib/Nolvex/stream/stream_dialect.h"

namespace nolvex {

namespace {

// Index of the spindle's axis record, which sits behind the five axis records 0-4.
constexpr int kSpindleAxis = 5;

// Axis 1 and 3 values of an inclined axis come from the X word alone.
struct AxisTriple {
    double x, z;
};
AxisTriple incline(const NCChannelRecord& c, double x, double z) {
    // With the inclined axis off, the values pass unchanged. At 30 degrees, x = 10 and z = 5
    // become 8.66 and 10: the slanted X travel also contributes to Z.
    if (!load_shared(c.inclinedAxisOn)) return {x, z};
    const double theta = load_shared(c.inclination) * kDegrees;
    return {x * std::cos(theta), x * std::sin(theta) + z};
}

// The positions the status reports, untransformed, for the in-position test
// of every axis: words 0-12 for axes 1-4 and float 84 for the spindle axis.
// The status carries none for axis 5, whose entry stays 0, so it never looks
// moving by position.
void record_positions(ChannelLink& l, const ControllerStatus& s) {
    // Five rows used as a ring: the row after the newest is the oldest, which is what in_position
    // compares with.
    l.positionIndex = (l.positionIndex + 1) % 5;
    auto& row = l.positionHistory[l.positionIndex];
    for (int k = 0; k < 4; ++k) row[k] = status_int(s, 4 * k);
    row[kSpindleAxis] = status_float(s, 84);
}

void decode_positions(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    const int axes = std::min(b.axisCount, 4);
    const AxisTriple xz = incline(m.channels[0], status_int(s, 0) * kStatusUnit, status_int(s, 8) * kStatusUnit);
    store_shared(m.axes[0].machinePosition, xz.x);
    store_shared(m.axes[1].machinePosition, status_int(s, 4) * kStatusUnit);
    store_shared(m.axes[2].machinePosition, xz.z);
    // With fewer than four axes, the fourth position in the image is left alone.
    if (axes >= 4) store_shared(m.axes[3].machinePosition, status_int(s, 12) * kStatusUnit);
    store_shared(m.axes[kSpindleAxis].machinePosition, status_float(s, 84) * kStatusUnit);
    record_positions(l, s);
}

void decode_deviations(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    bool handWheel = false;
    // One axis on the hand wheel switches the whole group: all four words then go to
    // handWheelOffset, with the manual offsets added, and the deviations keep their last values.
    for (int k = 0; k < 4; ++k) handWheel = handWheel || load_shared(m.axes[k].handWheelOn);
    double words[4];
    for (int k = 0; k < 4; ++k)
        words[k] = status_int(s, 40 + 4 * k) + (handWheel ? l.stream.manualOffset[k].load() : 0);
    // The offsets are added before the transform, so they are tilted together with the status
    // words.
    const AxisTriple xz = incline(m.channels[0], words[0] * kStatusUnit, words[2] * kStatusUnit);
    const double values[4] = {xz.x, words[1] * kStatusUnit, xz.z, words[3] * kStatusUnit};
    for (int k = 0; k < 4; ++k) {
        if (handWheel)
            store_shared(m.axes[k].handWheelOffset, values[k]);
        else
            store_shared(m.axes[k].deviation, values[k]);
    }
    if (!handWheel) store_shared(m.axes[kSpindleAxis].deviation, status_float(s, 16) * kStatusUnit);
    const int actual = b.axisCount >= 5 ? 5 : (b.axisCount >= 4 ? 4 : 3);
    // Uses the machine positions stored by decode_positions in the same pass, so that has to run
    // first. A position of 100.000 with a deviation of 0.012 gives 99.988.
    for (int k = 0; k < actual; ++k)
        store_shared(m.axes[k].actualPosition, m.axes[k].machinePosition - m.axes[k].deviation);
}

bool tapping_per_revolution(const ChannelLink& l, const NCChannelRecord& c) {
    const BlockRingEntry& e = l.stream.ring[l.stream.cursorIndex.load()];
    const int cycle = e.group[turning::kCycle];
    // Feed mode 95 selects feed per revolution. The test for a nonzero speed also protects the
    // division in decode_velocities.
    return e.block.code == 32 && (cycle == 74 || cycle == 84) && e.group[turning::kFeedMode] == 95 &&
           load_shared(c.spindleSpeed) != 0;
}

void decode_velocities(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    const AxisTriple xz = incline(c, status_float(s, 64) * kVelocityFactor, status_float(s, 72) * kVelocityFactor);
    store_shared(m.axes[0].velocity, xz.x);
    store_shared(m.axes[1].velocity, status_float(s, 68) * kVelocityFactor);
    store_shared(m.axes[2].velocity, xz.z);
    store_shared(m.axes[3].velocity, status_float(s, 76) * kVelocityFactor);
    store_shared(c.spindleValue, status_float(s, 80));
    double feed = load_shared(m.eStop) ? 0.0 : status_float(s, kStatusPathFeed) * kVelocityFactor;
    // Turns the path feed back into feed per revolution for display in the image: 500 at a spindle
    // speed of 1000 gives 0.5.
    if (feed != 0 && tapping_per_revolution(l, c)) feed /= load_shared(c.spindleSpeed);
    store_shared(c.pathFeed, feed);
}

// Axes 1-4 and 6 by status bit 0-3 and 5.
constexpr int kEnableBit[] = {0, 1, 2, 3, -1, 5};

void decode_enables(Broker& b, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    for (int k = 0; k < kAxisRecords; ++k) {
        const int bit = kEnableBit[k];
        // Record 4 has no enable bit and keeps its values, as does the fourth axis on a machine
        // with fewer axes.
        if (bit < 0 || (k == 3 && b.axisCount < 4)) continue;
        NCAxisRecord& axis = m.axes[k];
        // A forced axis counts as enabled whatever the controller reports. The homing bit below is
        // inverted: a cleared bit means homing is requested.
        store_shared(axis.driveEnabled, load_shared(axis.forceEnabled) == 1 ? 1 : status_bit(s, 60, bit));
        store_shared(axis.homingRequested, !status_bit(s, 58, bit));
    }
    NCChannelRecord& c = m.channels[0];
    const bool positioning = status_bit(s, 60, 5) || load_shared(m.axes[kSpindleAxis].forceEnabled) == 1;
    // Positioning wins over the turning states. Otherwise bit 6 means turning and bit 7 picks
    // state 2 over 1; bit 7 without bit 6 changes nothing, so the last state stays.
    if (positioning)
        store_shared(c.spindleState, 3);
    else if (status_bit(s, 60, 6))
        store_shared(c.spindleState, status_bit(s, 60, 7) ? 2 : 1);
    else if (!status_bit(s, 60, 7))
        store_shared(c.spindleState, 0);
}

// Each axis has a pair of bits from bit 8 up, one from bit 4 up and one from bit 0 up; for k = 2
// these are 12 and 13, 6, and 2. The first match decides, so 5 hides 4, 4 hides 6, and 6 hides 1.
// Axes judged by position never report 1.
uint8_t axis_state(const NCAxisRecord& axis, uint32_t word, int k, bool oldAlarm) {
    if ((word >> (8 + 2 * k)) & 1) return 5;
    if ((word >> (9 + 2 * k)) & 1) return 4;
    if (((word >> (4 + k)) & 1) || oldAlarm) return 6;
    if (!load_shared(axis.inPositionByPosition) && ((word >> k) & 1)) return 1;
    return 0;
}

void decode_axis_states(Broker& b, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    const uint32_t word = static_cast<uint32_t>(status_int(s, kStatusAxisBits));
    const bool old = firmware_below(text_of(m.firmwareVersion), "30000000");
    for (int k = 0; k < 4; ++k) {
        // On firmware below 30000000 the first three axes take their alarm from the first input
        // byte as well: bit 7 for axis 0, bit 6 for axis 1, bit 5 for axis 2.
        const bool alarm = k < 3 && old && status_bit(s, kStatusInputs, 7 - k);
        store_shared(m.axes[k].limitState, axis_state(m.axes[k], word, k, alarm));
    }
    NCAxisRecord& spindle = m.axes[kSpindleAxis];
    if (status_bit(s, 61, 2))
        store_shared(spindle.limitState, 5);
    else if ((word >> 3) & 1)
        store_shared(spindle.limitState, 4);
    else if ((word >> 1) & 1)
        store_shared(spindle.limitState, 6);
    else if (word & 1)
        store_shared(spindle.limitState, 1);
    decode_axis_inputs(m, static_cast<uint32_t>(status_int(s, kStatusInputs)));
}

void decode_mode(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    NCSharedMemory& m = *b.image;
    const uint8_t mode = s[kStatusMode];
    store_shared(m.eStop, mode == 4);
    store_shared(m.handWheelOn, mode == 3);
    l.controllerMode.store(mode);
    NCChannelRecord& c = m.channels[0];
    // Mode 10 ends an armed skip. Disarming first means the following cycles in mode 10 do not
    // report the end again; skipEnded is then taken up once by the host's refresh.
    if (load_shared(c.skipArmed) == 1 && mode == 10) {
        store_shared(c.skipArmed, 0);
        l.skipEnded.store(true);
    }
}

bool in_position(const ChannelLink& l, const NCAxisRecord& axis, int k) {
    // Axes judged by position are at rest when the reported position equals the one four cycles
    // earlier. The others need both a deviation within the width and practically no velocity.
    if (load_shared(axis.inPositionByPosition)) {
        const int earlier = (l.positionIndex + 1) % 5;  // four cycles ago
        return l.positionHistory[l.positionIndex][k] == l.positionHistory[earlier][k];
    }
    return std::fabs(load_shared(axis.deviation)) <= load_shared(axis.inPositionWidth) &&
           std::fabs(load_shared(axis.velocity)) <= 1e-7;
}

// The state an axis moves to from `state`, or `state` itself.
uint8_t next_motion_state(uint8_t state, bool there, const NCAxisRecord& axis, int32_t cycle) {
    // States 0 and 7 become 2, and 2 and 3 alternate with movement, though an axis judged by
    // position never leaves 2 for 3. States 5 and 6 end only after the axis has rested for more
    // than five cycles: last moving at cycle 100, it goes to 2 at 106.
    switch (state) {
    case 0:
    case 7: return 2;
    case 2: return !there && !load_shared(axis.inPositionByPosition) ? 3 : 2;
    case 3: return there ? 2 : 3;
    case 5:
    case 6: return there && cycle - load_shared(axis.moveCycle) > 5 ? 2 : state;
    default: return state;
    }
}

// The host's thread sets states of its own (homing, a PLC move, the end of a
// reference run) while this one steps them: a step moves a state only if it
// is still the one looked at, so the host's never gets lost.
void update_motion_states(Broker& b, ChannelLink& l) {
    NCSharedMemory& m = *b.image;
    const uint8_t channel = load_shared(m.channels[0].channelState);
    const int32_t cycle = load_shared(m.commCycleCounter);
    for (int k = 0; k < std::min(b.axisCount, kAxisRecords); ++k) {
        NCAxisRecord& axis = m.axes[k];
        // A disabled drive and a requested channel start override the stepping: they set 0 and 7
        // directly, and next_motion_state leads both back to 2 afterwards.
        if (!load_shared(axis.driveEnabled)) {
            store_shared(axis.motionState, 0);
            continue;
        }
        if (channel == kChannelStartRequested) {
            store_shared(axis.motionState, 7);
            continue;
        }
        const bool there = in_position(l, axis, k);
        const uint8_t state = load_shared(axis.motionState);
        // Restarts the rest period for each cycle in which the axis still moves, so a short pause
        // does not end state 5 or 6.
        if ((state == 5 || state == 6) && !there) store_shared(axis.moveCycle, cycle);
        const uint8_t next = next_motion_state(state, there, axis, cycle);
        if (next != state) exchange_shared(axis.motionState, state, next);
    }
}

}  // namespace

void decode_axis_inputs(NCSharedMemory& m, uint32_t inputs) {
    // The table decides which input bit feeds which item of which axis; items without a row keep
    // their value.
    for (const AxisInputBit& row : axis_input_bits()) {
        NCAxisRecord& axis = m.axes[row.axis];
        uint8_t& item = row.item == AxisInputBit::Item24   ? axis.item24Value
                        : row.item == AxisInputBit::Item41 ? axis.negativeLimit
                                                           : axis.positiveLimit;
        store_shared(item, (inputs >> row.bit) & 1);
    }
}

// The order of the steps matters. Deviations need the new positions, and update_motion_states
// needs the position history, deviations, velocities and drive enables of this same status.
void decode_status(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    l.ready.store(s[kStatusReadyValid] != 0 && status_bit(s, kStatusAcknowledge, 0));
    const int32_t sequence = status_int(s, kStatusSequence);
    // The history takes a sequence number only when it changes, so its five entries are the last
    // five different steps and not the last five cycles.
    if (l.sequenceHistory[l.sequenceIndex] != sequence) {
        l.sequenceIndex = (l.sequenceIndex + 1) % 5;
        l.sequenceHistory[l.sequenceIndex] = sequence;
    }
    l.executingSequence.store(sequence);
    decode_positions(b, l, s);
    decode_deviations(b, l, s);
    process_stop(b, l, s);
    decode_velocities(b, l, s);
    decode_enables(b, s);
    decode_axis_states(b, s);
    decode_mode(b, l, s);
    update_motion_states(b, l);
    track_blocks(b, l, s);
}

}  // namespace nolvex
