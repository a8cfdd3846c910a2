#pragma once
// Moves and jogs the kernel asks of a hardware back-end outside a program:
// each is one node that the back-end's own handler sends to the card at once.

#include <cstdint>

#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/queue_node.h"

// The axes' positions as the kernel last read them (0 past the machine's axes).
void hw_current_positions(ControlContext* ctx, double out[4]);

// Sends a node through its block's handler at once: queued, sent, started.
int hw_send_now(ControlContext* ctx, QueueNode* node);

// A direct move from where the axes stand to a target.
struct HwDirectMove {
    double start[4] = {};
    double end[4] = {};
    uint8_t moving = 0;  // mask of the axes that move
};

// Plans a direct move over at most `axisLimit` axes: an axis closer to its
// target than the smallest distance stays; with soft limits on a homed
// machine the end is pulled into the limits and an axis the pull leaves
// within `dropTolerance` of its start stays too.
HwDirectMove hw_plan_direct_move(ControlContext* ctx, const double target[4], int axisLimit, double dropTolerance);
// The feed move of a planned direct move, in machine coordinates.
CommandBlock* hw_direct_move_block(const HwDirectMove& move, double feed);

// A direct move to `target` at `feed`: `send(node, moving)` hands the node
// carrying the move to the card. 1 when nothing had to move.
template <typename Send>
int hw_move_to(ControlContext* ctx, const double target[4], double feed, int axisLimit, double dropTolerance,
               Send send) {
    QueueNode* node = hw_ctl_node_alloc(ctx);
    if (!node) return 0;
    const HwDirectMove move = hw_plan_direct_move(ctx, target, axisLimit, dropTolerance);
    CommandBlock* block = move.moving ? hw_direct_move_block(move, feed) : nullptr;
    int result = 1;
    if (block) {
        node->block = block;
        result = send(node, move.moving);
    }
    hw_ctl_node_free(ctx, node);
    return result;
}

// Jogs the axes of `axes` (negative where `negative` says) by the jog step,
// or by their stroke on a continuous jog, through `move_to`.
int hw_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative,
               int (*move_to)(ControlContext*, const double target[4], double feed));
