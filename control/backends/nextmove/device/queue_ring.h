#pragma once
// One entry of the NextMove device's motion and action queue, as far as the
// device's own bookkeeping and incident file read it.

#include <cstdint>

#include "control/backends/shared/device_ring.h"

namespace nextmove {

enum NMQueueKind : int32_t { NMQ_MOTION = 1, NMQ_LINE_MARK = 5 };

struct NMQueueEntry {
    int32_t type = 0;
    int32_t sent = 0;
    int32_t completed = 0;
    int32_t profileType = 0;  // motion: 1 and 2 are linear kinds
    int32_t bufferId = 0;
    double dest[4] = {};
    int32_t block = 0;  // line marks
};

using QueueRing = DeviceRing<NMQueueEntry>;

}  // namespace nextmove
