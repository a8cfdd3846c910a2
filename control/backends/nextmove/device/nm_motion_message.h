#pragma once
// The motion message: what a NextMove command handler prepares in its queue
// node and the device's queue hands to the card. One per node.

#include <cstdint>
#include <cstring>

namespace nextmove {

enum NMMotionKind : uint8_t {
    NMM_FEED = 1,
    NMM_RAPID = 2,
    NMM_ARC = 3,
    NMM_HOMING = 11,
    NMM_PROBE = 12,
    NMM_DIGITIZE = 13,
    NMM_SPINDLE_HOME = 14,
    NMM_SPINDLE_ANGLE = 15,
};

enum : uint32_t {
    NMM_FLAG_EXACT = 0x1,   // the card stops at the end of this move
    NMM_FLAG_BLEND = 0x2,   // blend into this move from the one before
    NMM_FLAG_OWN_GO = 0x4,  // the device started it with its own Go
};

// One of the five kind-specific words.
union NMMotionField {
    float f;
    int32_t i;
    uint8_t b[4];
};

struct NMMotionMessage {
    uint8_t kind = 0;
    int32_t id = 0;
    uint32_t flags = 0;
    float rate = 0.0f;
    NMMotionField field[5] = {};

    // Clears the message and sets its kind, identifier and the exact-stop
    // flag, which every kind but feed moves, arcs, probe and angle moves has.
    void Begin(uint8_t new_kind, int32_t new_id) {
        *this = NMMotionMessage{};
        kind = new_kind;
        id = new_id;
        if (new_kind != NMM_FEED && new_kind != NMM_ARC && new_kind != NMM_PROBE && new_kind != NMM_SPINDLE_ANGLE)
            flags |= NMM_FLAG_EXACT;
    }
    bool Linear() const { return kind == NMM_FEED || kind == NMM_RAPID; }
    // Kinds the card must finish alone: sent only as the oldest entry.
    bool Blocking() const { return kind > 10; }
};

}  // namespace nextmove
