#pragma once
// The motion queue between the execution engine and the back-end: how a run
// is prepared and ended, and how queue nodes are made, sent, started, polled
// and freed. Commands wait in the context's `pending` list (made by the
// look-ahead, not yet sent) and `sent` list (handed to the back-end, not yet
// started), then become `current`. Every step talks to the node's handler
// and falls back to the back-end's operations for a node without one.
//
// All functions but ctl_prepare_run and ctl_end_run run on the run thread;
// those two run on the user-interface thread while the run thread is not
// stepping.

#include <cstdint>
#include <string>

#include "control/kernel/core/control_context.h"

// 1 when the run may start.
int ctl_prepare_run(ControlContext* ctx);
// 1 when the back-end's end of run and the final poll succeeded.
int ctl_end_run(ControlContext* ctx);

// A cleared node from the pool, prepared by the back-end; null when none is free.
QueueNode* ctl_new_node(ControlContext* ctx, QueueNode* previous);
int ctl_node_queued(ControlContext* ctx, QueueNode* node);
// HM_FREE to the node's handler, then back to the pool (its block is freed).
void ctl_free_node(ControlContext* ctx, QueueNode* node);
int ctl_node_storage_alloc(ControlContext* ctx, QueueNode* node);
int ctl_node_storage_free(ControlContext* ctx, QueueNode* node);

// One look-ahead step: queue a ready command or let the engine work; 0 on
// an error of the engine.
int ctl_fill_queue(ControlContext* ctx);
// 1 when the head of `pending` may be sent now.
int ctl_can_send(ControlContext* ctx);
int ctl_begin_drain(ControlContext* ctx);
// 0 when nothing was sent or sending failed (the node stays pending).
int ctl_send_next_node(ControlContext* ctx);
// 0 while the current node is busy.
int ctl_poll_current_node(ControlContext* ctx);
// 1 when the next node may start.
int ctl_advance(ControlContext* ctx);
// How a node starts: from a run's queue, or drained directly by a verify
// run that finishes it in the same step. A direct node shows other threads
// no target and sets no started mark: its caller knows that it started.
enum class NodeStart { Queued, Direct };
// 0 when the run must stop.
int ctl_start_next_node(ControlContext* ctx, NodeStart how = NodeStart::Queued);
// A run that drains directly on the dry-run back-end (it prepares no
// nodes) starts the ready command that needs no node (its handler and hook
// let its queuing, sending and polling pass) and takes it through the rest
// of its life at once. 1 when one started, -1 when it started and failed,
// 0 when the head needs a node.
int ctl_start_without_node(ControlContext* ctx);
// What a started command of `type` ending at `end` leaves as the context's
// last target and command.
void ctl_record_target(ControlContext* ctx, uint32_t type, const AxisPoint& end);

// Room for more look-ahead, or a node that can be sent now.
int ctl_queue_has_room(ControlContext* ctx);
int ctl_feed_hold(ControlContext* ctx);
// Queues a hold behind everything already sent.
int ctl_queue_hold(ControlContext* ctx);
// Waits for the axes to stop, shows the text and "Program Paused"; 0
// without pause capability or when the run stopped meanwhile.
int ctl_pause(ControlContext* ctx, const std::string& text);
int ctl_resume(ControlContext* ctx);
void ctl_notify_idle(ControlContext* ctx, int idle);

// The end point of the current node's block and its axis mask; without one
// the machine positions and mask 0.
uint8_t ctl_current_target(ControlContext* ctx, double out[4]);
// 1 with the last target when the last finished command was a move.
int ctl_get_target_position(ControlContext* ctx, double out[4]);
