// Class 2 commands: home, jog, jog stop, move to the target, the jog
// increment, the hand wheel on an axis and the noted position.
#include <atomic>
#include <cmath>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/items/axis_items.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/status_fields.h"

namespace nolvex {

namespace {

// Register numbers for motion_write, indexed by axis number less 1.
constexpr int32_t kJogDirection[6] = {4, 5, 6, 7, 507, 32};
constexpr int32_t kJogStart[6] = {8, 9, 10, 11, 511, 33};
constexpr int32_t kStep[6] = {0, 1, 2, 3, 503, 31};
// Indexed by the axis number itself; entry 0 serves the home command given without an axis.
constexpr int32_t kHome[7] = {10, 11, 12, 13, 18, 518, 66};

enum class Sense { None, Negative, Positive };

// In use, no emergency stop, drive on, and not at the limit of the side it
// would move to.
int32_t common_checks(Broker& b, int k, Sense sense) {
    const NCAxisRecord& axis = b.image->axes[k - 1];
    if (!axis.inUse) return NC_ERR_AXIS_UNUSED;
    if (load_shared(b.image->eStop)) return NC_ERR_ESTOP;
    if (!load_shared(axis.driveEnabled)) return NC_ERR_DRIVE_OFF;
    const uint8_t limit = load_shared(axis.limitState);
    // Limit state 5 lets only a negative move through and 4 only a positive one; any other
    // non-zero state refuses both directions. Sense::None passes whatever the limit state.
    if (limit != 0 && sense != Sense::None &&
        !((sense == Sense::Negative && limit == 5) || (sense == Sense::Positive && limit == 4)))
        return NC_ERR_LIMIT;
    return NC_OK;
}

int32_t to_manual_mode(Broker& b) {
    ChannelLink& l = *b.link;
    // In mode 1 already, nothing is written and the axis states stay as they are. Otherwise they
    // are reset only once the controller has taken the switch, so callers must mark their own move
    // with started() afterwards.
    if (l.controllerMode.load() == 1) return NC_OK;
    if (!b.write_register(0, 0, 1)) return NC_ERR_LINK;
    ResetAxisStates(b);
    l.hold1.store(true);
    return NC_OK;
}

int32_t motion_write(Broker& b, int32_t number, int32_t value) {
    return b.write_register(1, number, value) ? NC_OK : NC_ERR_LINK;
}

// Callers pass 5 for a continuous jog and 6 for a move of set length; AxisJogStop relies on that
// difference to choose its stop command.
void started(Broker& b, NCAxisRecord& axis, uint8_t state) {
    store_shared(axis.motionState, state);
    store_shared(axis.moveCycle, load_shared(b.image->commCycleCounter));
}

double inclination(const Broker& b) { return b.image->channels[0].inclination * kDegrees; }

// The inclined axis spreads the pulses over X and Z by fractions. The offset
// keeps whole pulses and the fraction is cut off the new offset, toward zero,
// not off the share: a share of -0.5 takes an offset of 5 to 4, where cutting
// the share first would lose it. The block conversion may take the offset
// meanwhile; the share then joins what it left.
void add_inclined_share(std::atomic<int32_t>& offset, double share) {
    // A failed exchange reloads `current`, so the next pass adds the share to the value held by
    // then.
    int32_t current = offset.load();
    while (!offset.compare_exchange_weak(current, static_cast<int32_t>(current + share))) {}
}

// Takes the pulses of axis 1 (register 40) or axis 3 (register 42) while the inclined axis is on;
// k must be 1 or 3. Pulses of axis 1 count by their cosine for X and by their sine for Z.
int32_t take_inclined_pulses(Broker& b, int k) {
    int32_t r = 0, q = 0;
    if (!b.read_register(5, 40, r) || !b.read_register(5, 42, q)) return k == 1 ? NC_ERR_LINK : NC_OK;
    const double a = inclination(b);
    std::atomic<int32_t>& offset = b.link->stream.manualOffset[k - 1];
    if (k == 1) {
        // At 20 degrees, 100 pulses add 93 to an empty X offset. Clearing register 40 would lose
        // their Z share, so 34 is added to register 42 for axis 3 to take later.
        add_inclined_share(offset, r * std::cos(a));
        b.write_register(5, 40, 0);
        b.write_register(5, 42, static_cast<int32_t>(q + r * std::sin(a)));
    } else {
        add_inclined_share(offset, q + r * std::sin(a));
        // Register 40 still holds the X pulses, whose sine share Z has just taken. The negative
        // remainder cancels that share at the next take: 100 pulses at 20 degrees leave -34, and
        // adding 34.2 then gives almost 0.
        b.write_register(5, 42, static_cast<int32_t>(-r * std::sin(a)));
    }
    return NC_OK;
}

// The controller's counted hand-wheel pulses go into the axis's offset.
int32_t take_pulses(Broker& b, int k) {
    if (b.image->channels[0].inclinedAxisOn && (k == 1 || k == 3)) return take_inclined_pulses(b, k);
    int32_t taken = 0;
    // Pulses are credited only after the controller's counter is cleared; if the clearing fails
    // they are not added here, so a later take can't count them twice.
    if (!b.read_register(5, k + 39, taken) || !b.write_register(5, k + 39, 0)) return NC_ERR_LINK;
    // Axes 1-4 keep their offset in the stream's atomics, 5 and 6 in axisValues; hand_wheel_offset
    // must split them the same way.
    if (k <= 4)
        b.link->stream.manualOffset[k - 1].fetch_add(taken);
    else
        b.axisValues.handWheelPulses[static_cast<size_t>(k - 5)] += taken;
    return NC_OK;
}

int32_t hand_wheel_offset(Broker& b, int k) {
    return k <= 4 ? b.link->stream.manualOffset[k - 1].load()
                  : b.axisValues.handWheelPulses[static_cast<size_t>(k - 5)];
}

}  // namespace

int32_t AxisHome(Broker& b, int k) {
    NCSharedMemory& m = *b.image;
    if (k > 0) {
        uint8_t direction = 0;
        // A failed read counts as direction 0, so the limit check then takes the negative side.
        if (ServeRequest({NC_OP_READ, NC_CLASS_AXIS, 23, 0, static_cast<uint8_t>(k)}, &direction) != NC_OK)
            direction = 0;
        if (const int32_t refused = common_checks(b, k, direction ? Sense::Positive : Sense::Negative)) return refused;
        // Another axis still marked as homing (4) goes back to state 2, leaving this axis as the
        // only one in state 4.
        for (int j = 1; j <= kAxisRecords; ++j)
            if (j != k && load_shared(m.axes[j - 1].motionState) == 4) store_shared(m.axes[j - 1].motionState, 2);
    }
    b.link->controllerMode.store(2);
    const bool done = b.write_register(0, kHome[k], 1);
    // Homing without an axis skips the per-axis checks and leaves motion states and homedMask
    // untouched.
    if (k == 0) return done ? NC_OK : register_failure(b, Strictness::FollowLink);
    if (!done) return NC_ERR_LINK;
    NCAxisRecord& axis = m.axes[k - 1];
    store_shared(axis.motionState, 4);
    store_shared(axis.homingRequested, 1);
    // The axis no longer counts as homed once a new homing is under way; axis 3 clears bit 2.
    b.axisValues.homedMask &= ~(1u << (k - 1));
    return NC_OK;
}

int32_t AxisJog(Broker& b, int k, int direction) {
    NCSharedMemory& m = *b.image;
    NCAxisRecord& axis = m.axes[k - 1];
    if (const int32_t refused = common_checks(b, k, direction < 0 ? Sense::Negative : Sense::Positive)) return refused;
    if (const int32_t manual = to_manual_mode(b)) return manual;
    // Firmware below this version gets the feed written before each jog. A failed write ends the
    // jog only if the connection is gone too.
    if (firmware_below(b.firmware(), "30090600")) {
        const double feed = m.channels[0].jogFeedSelect ? axis.secondJogFeed : axis.jogFeed;
        if (!b.write_register(3, 1, EncodeControllerValue(feed, b.firmware())) && !load_shared(m.connected))
            return NC_ERR_LINK;
    }
    // No increment means a continuous jog. The direction goes out before the start, and a failed
    // direction write skips the start.
    if (std::fabs(axis.jogIncrement) <= 1e-7) {
        if (motion_write(b, kJogDirection[k - 1], direction) || motion_write(b, kJogStart[k - 1], 1))
            return NC_ERR_LINK;
        started(b, axis, 5);
        return NC_OK;
    }
    // `direction` multiplies the distance, so it must be 1 or -1: an increment of 0.5 with -1
    // sends -5000.
    if (motion_write(b, kStep[k - 1], ToTenThousandths(axis.jogIncrement) * direction)) return NC_ERR_LINK;
    started(b, axis, 6);
    return NC_OK;
}

int32_t AxisJogIncrement(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    // Index 0 addresses all axes at once. Writing 1.0 under diameter programming stores 0.5 for
    // axis 1 and 1.0 for the others; a read is refused because there is no single value to return.
    if (a.index == 0) {
        if (a.op == NC_OP_WRITE) {
            const double value = take<double>(data);
            for (int k = 1; k <= b.axisCount; ++k)
                store_shared(m.axes[k - 1].jogIncrement, k == 1 && m.diameterProgramming ? value / 2 : value);
        }
        return a.op == NC_OP_READ ? NC_ERR_INDEX : NC_OK;
    }
    return held_item(a, data, m.axes[a.index - 1].jogIncrement, true);
}

int32_t AxisJogStop(Broker& b, int k) {
    NCSharedMemory& m = *b.image;
    ChannelLink& l = *b.link;
    if (load_shared(m.eStop)) return NC_OK;
    // Outside mode 1 the switch to that mode is the whole stop, and no jog register is written.
    if (l.controllerMode.load() != 1) {
        if (!b.write_register(0, 0, 1)) return NC_ERR_LINK;
        ResetAxisStates(b);
        l.hold1.store(true);
        return NC_OK;
    }
    // A move of set length is stopped through register 50; a continuous jog ends by clearing its
    // start register.
    if (load_shared(m.axes[k - 1].motionState) == 6) return b.write_register(0, 50, 3) ? NC_OK : NC_ERR_LINK;
    return motion_write(b, kJogStart[k - 1], 0);
}

int32_t AxisMove(Broker& b, int k) {
    NCSharedMemory& m = *b.image;
    NCAxisRecord& axis = m.axes[k - 1];
    const NCChannelRecord& c = m.channels[0];
    double position = load_shared(axis.machinePosition);
    // With the inclined axis on and bank3Register61 at 0, the X distance is measured from the
    // first status value instead of machinePosition.
    if (k == 1 && c.inclinedAxisOn && c.bank3Register61 == 0) position = status_int(b.link->copy_status(), 0) * 0.0001;
    // The signed distance in ten-thousandths: target 12.5 from position 10 gives 25000. Its sign
    // also picks the limit side to check, for the sixth axis too, and 0 passes at any limit.
    const int32_t n = ToTenThousandths(axis.target - position);
    if (const int32_t refused = common_checks(b, k, n < 0 ? Sense::Negative : (n > 0 ? Sense::Positive : Sense::None)))
        return refused;
    if (const int32_t manual = to_manual_mode(b)) return manual;
    // The sixth axis moves to an absolute position.
    if (motion_write(b, kStep[k - 1], k == 6 ? ToTenThousandths(axis.target) : n)) return NC_ERR_LINK;
    started(b, axis, 6);
    return NC_OK;
}

int32_t AxisHandWheel(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    NCAxisRecord& axis = b.image->axes[k - 1];
    const uint32_t bit = 1u << (k - 1);
    if (a.op == NC_OP_READ) return read_only_item(a, data, axis.handWheelOn);
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    int32_t mask = 0;
    // The mask holds one bit per axis, so it is read first and changed in one bit to keep the
    // other axes' hand wheels as they are.
    if (!b.read_register(3, 50, mask)) return NC_ERR_LINK;
    if (a.op == NC_OP_QUERY) {
        store_shared(axis.handWheelOn, (static_cast<uint32_t>(mask) & bit) != 0);
        return NC_OK;
    }
    const uint8_t on = take<uint8_t>(data);
    const int32_t next =
        static_cast<int32_t>(on ? (static_cast<uint32_t>(mask) | bit) : (static_cast<uint32_t>(mask) & ~bit));
    // If the write fails while still connected, handWheelOn keeps its old value and the command
    // carries on.
    if (b.write_register(3, 50, next))
        store_shared(axis.handWheelOn, on);
    else if (!load_shared(b.image->connected))
        return NC_ERR_LINK;
    // The counted pulses are collected after the request to switch the wheel off, so the offset
    // worked out below includes them.
    if (!on) {
        if (const int32_t taken = take_pulses(b, k)) return taken;
    }
    axis.handWheelOffset = hand_wheel_offset(b, k) * 0.0001;
    return NC_OK;
}

int32_t AxisNotedPosition(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    NCAxisRecord& axis = b.image->axes[k - 1];
    if (a.op == NC_OP_READ) return read_only_item(a, data, axis.notedPosition);
    if (a.op != NC_OP_QUERY) return NC_ERR_OPERATION;
    int32_t v = 0;
    const RegisterResult r = query_register(b, 5, k + 49, v, Strictness::FollowLink);
    // On failure the noted position keeps its earlier value.
    if (!r.done) return r.status;
    const NCChannelRecord& c = b.image->channels[0];
    double value = v * 0.0001;
    // On the inclined axis, X is the reading times the cosine. Z adds the sine share of the X
    // reading from register 50, which is k + 49 for axis 1.
    if (c.inclinedAxisOn && k == 1) {
        value *= std::cos(inclination(b));
    } else if (c.inclinedAxisOn && k == 3) {
        int32_t w = 0;
        b.read_register(5, 50, w);
        value = (v + w * std::sin(inclination(b))) * 0.0001;
    }
    axis.notedPosition = value;
    return NC_OK;
}

}  // namespace nolvex
