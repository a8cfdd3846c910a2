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
