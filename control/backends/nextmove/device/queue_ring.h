#pragma once
// One entry of the NextMove device's queue of motion messages and actions.

#include <cstdint>

#include "control/backends/nextmove/device/nm_motion_message.h"
#include "control/backends/shared/device_ring.h"

namespace nextmove {

enum NMQueueKind : int32_t {
    NMQ_MOTION = 1,
    NMQ_LINE_MARK = 2,
    NMQ_OUTPUT = 3,
    NMQ_OUTPUT_PLAIN = 11,
    NMQ_SPINDLE_SPEED = 12,
    NMQ_SPINDLE_SYNC = 13,
    NMQ_SPINDLE_MODE = 14,
    NMQ_DWELL = 15,
};

struct NMQueueEntry {
    int32_t type = 0;
    int32_t sent = 0;
    int32_t completed = 0;
    // Motion: a copy of the handler's message, so a node freed early (a
    // jog's) leaves nothing dangling here.
    NMMotionMessage message;
    int32_t payload = 0;  // line, output, speed, mode, milliseconds, sync on flag
    int32_t value = 0;    // output state; sync value (low byte) and card axis (second byte)
    float value2 = 0.0f;  // sync offset
    uint64_t due = 0;     // dwell: when it ends (0: not begun)

    bool Motion() const { return type == NMQ_MOTION; }
    // Actions the queue may not pass: they wait for the card to be empty.
    bool BlockingAction() const { return type > 10; }
};

using QueueRing = DeviceRing<NMQueueEntry>;

}  // namespace nextmove
