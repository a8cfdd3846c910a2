#pragma once
// The NextMove command handlers and the motion messages they prepare.

#include <cstdint>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/shared/sequence_steps.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/lookahead.h"

struct InterpreterContext;

namespace nextmove {

// Installs a fresh copy of the default handler and transform tables with
// the NextMove handlers patched in.
void nm_install_handlers(ControlContext* ctx);

int32_t nm_handle_motion(void* first, void* second, int32_t message);
int32_t nm_handle_output(void* first, void* second, int32_t message);
int32_t nm_handle_spindle(void* first, void* second, int32_t message);
int32_t nm_handle_line(void* first, void* second, int32_t message);
int32_t nm_handle_spindle_speed(void* first, void* second, int32_t message);
int32_t nm_handle_exact_stop(void* first, void* second, int32_t message);
int32_t nm_handle_wait_spindle(void* first, void* second, int32_t message);
int32_t nm_handle_skip_move(void* first, void* second, int32_t message);
// G92.1 zeroes the card's counters of the named axes; plain G92 is the kernel's.
int32_t nm_handle_set_position(void* first, void* second, int32_t message);
int32_t nm_handle_spindle_home(void* first, void* second, int32_t message);
int32_t nm_handle_spindle_orient(void* first, void* second, int32_t message);
int32_t nm_handle_spindle_mode(void* first, void* second, int32_t message);
int32_t nm_handle_spindle_sync(void* first, void* second, int32_t message);
int32_t nm_handle_sync_move(void* first, void* second, int32_t message);

// The command that brings the spindle to angle 0 for a sequence that turns
// it: an orientation at `speed` when the interpreter has it homed, else a
// homing (after which the interpreter has it homed). Either way the
// interpreter's spindle angle becomes 0.
CommandBlock* nm_spindle_to_zero(InterpreterContext* in, double speed, const Point4& at);

// The HM_POLL and HM_STOP answers every motion-like handler shares.
int32_t nm_poll_step(ControlContext* ctx);
int32_t nm_stop_step(ControlContext* ctx, const CommandBlock* block);
// Reads the positions once the card reports the axes in position (a
// probe's or a measuring plunge's end), so what is stored is where the
// machine stands; after the bounded wait it reads anyway and says so.
void nm_update_positions_at_rest(ControlContext* ctx);

// The shape of the handlers that put one entry per node on the device's
// queue. HM_LOOKAHEAD and HM_DISCARD go to `early` (else to the kernel's
// handler of the type), HM_FREE is answered 1, HM_POLL waits for the entry's
// completion, HM_QUEUED runs `queued`, HM_STOP runs `stop` and then the
// shared stop step, HM_SEND marks the node sent and asks `send` (true when
// the device took the entry); `other` answers the rest (1 when null).
struct NmQueuedShape {
    CommandHandler early = nullptr;
    void (*queued)(ControlContext* ctx, QueueNode& node) = nullptr;
    void (*stop)(ControlContext* ctx, QueueNode& node) = nullptr;
    bool (*send)(ControlContext* ctx, CNM& device, QueueNode& node) = nullptr;
    CommandHandler other = nullptr;
};
int32_t nm_queued_handler(void* first, void* second, int32_t message, const NmQueuedShape& shape);
// The kernel's handler of the block's type.
int32_t nm_chain(void* first, void* second, int32_t message);

// The message counter: the next identifier; past 32000 the message gets 1,
// the counter restarts at 2 and the node gets the reset mark.
int32_t nm_next_message_id(NMBackendRecord& record, QueueNode* node);

// Fills the message of a move or arc block (kind, identifier, targets or
// centre and sweep, feed limited by the minimum execution time).
void nm_build_motion(ControlContext* ctx, NMBackendRecord& record, const CommandBlock* block, NMMotionMessage& message,
                     QueueNode* node);
// Decides the blend bit of the message from the direction of the move
// before (and remembers this move's end direction).
void nm_contour_test(ControlContext* ctx, NMBackendRecord& record, const CommandBlock* block, NMMotionMessage& message);
// The feed after the minimum execution time: no line runs faster than
// MinExecTime (feed moves 1.5 times that).
double nm_limit_feed(double length, double feed, bool feed_move, double min_exec_minutes);

// The message in a node's back-end storage.
NMMotionMessage* nm_message_of(QueueNode* node);

}  // namespace nextmove
