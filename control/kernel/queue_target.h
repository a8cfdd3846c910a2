#pragma once
// The target of the command being executed, kept apart from the node so
// that the position display thread can read it while the run thread frees
// the node.

#include <cstdint>

struct QueueNode;

// Copies the node's end point when its block has one (else clears), and
// its feed (see queue_node_feed).
void queue_target_set(const QueueNode* node);
// No node is under way any more (its node may be freed next).
void queue_target_clear();
// The node under way has ended: `last` (when given) becomes the last
// target and the target is cleared, both under one lock.
void queue_target_finish(const double* last);
// The feed of the command under way, as the readouts show it.
struct NodeFeed {
    bool running = false;  // a command is under way
    bool rapid = false;
    bool hasFeed = false;  // its block programs a feed
    double feed = 0;
};
NodeFeed queue_node_feed();
// False when no command with an end point is being executed; else its
// values and axis mask.
bool queue_target_get(double out[4], uint8_t& mask);
// A copy of the context's last target (where the last finished move
// ended), for readers on other threads.
void queue_target_set_last(const double values[4]);
// The current target when there is one, else the last target.
void queue_target_get_any(double out[4]);
