#pragma once
// The simulation back-end: runs the control without a machine. Axes move in
// simulated time (positions are computed from the clock whenever they are
// read), inputs and outputs live in the context's bit sets, and limit
// switches trip at the soft limits.

#include <cstdint>

#include "control/kernel/core/control_context.h"

// Per-axis motion, one per axis, kept in the back-end's record.
struct SimAxisMotion {
    uint32_t start = 0;  // simulated ms
    uint32_t end = 0;
    int32_t rate = 0;  // simulated ms per length unit; negative: negative direction
    double target = 0;
};

// Per-node storage, attached to every queue node.
struct SimNodeStorage {
    int32_t rate[4] = {};
    int32_t duration[4] = {};  // ms
    double target[4] = {};
    uint8_t mask = 0;  // the axes that move
};

// A move that a feed hold stopped part way: where it was going and how fast,
// so that resuming finishes it on its path at its own feed.
struct SimHeldMove {
    bool active = false;
    double target[4] = {};
    uint8_t mask = 0;
    bool rapid = false;
    double feed = 0;
};

struct SimBackendRecord : BackendRecord {
    uint8_t zero = 0;  // the simulation has no device
    SimAxisMotion motion[4];
    SimHeldMove held;
};

// Registers the simulation as the back-end of ControllerType 0 (the
// control program, ncrun and the tests call it before ctl_init).
void sim_register_backend();

// Installs the operations table and kind 3; 1.
int sim_ctl_init(ControlContext* ctx);
// Motion records, handler tables, actions, clock and capabilities.
void sim_ctl_setup_handlers(ControlContext* ctx);
int sim_spindle_state(ControlContext* ctx, int* oriented, double* speed);
const ControllerOps& sim_operations();
// The command types the simulation executes itself, ended by -1.
const int32_t* sim_backend_types();

// Plans a move from start to end over the axes of `mask`: axes moving less
// than the minimum distance stay; deltas are limited to the stroke; a rapid
// moves each axis at the rapid feed, a feed move all axes together at the
// feed (limited to the maximum feed). Returns the axes that move.
uint8_t sim_plan_move(ControlContext* ctx, SimNodeStorage& plan, const double start[4], const double end[4],
                      uint8_t mask, bool rapid, double feed);
// Starts the planned axes at the simulated now.
int sim_start_plan(ControlContext* ctx, const SimNodeStorage& plan);

int sim_update_positions(ControlContext* ctx);
int sim_stop_motion(ControlContext* ctx);
uint8_t sim_moving_axes(ControlContext* ctx, uint8_t mask);
bool sim_any_axis_moving(ControlContext* ctx);
int sim_jog(ControlContext* ctx, uint8_t axes, uint8_t negative);
int sim_move_to(ControlContext* ctx, const double target[4], double feed);
int sim_start_node(ControlContext* ctx, QueueNode* node);
int sim_read_inputs(ControlContext* ctx);
int sim_poll_status(ControlContext* ctx);
int sim_read_limits(ControlContext* ctx);
int sim_set_output(ControlContext* ctx, int n, int on);
int sim_outputs_off(ControlContext* ctx);
int sim_feed_hold(ControlContext* ctx);
// Stops the current node's move where it stands and remembers the rest of
// it; a node without a move is left alone. 1 when a move was held.
int sim_hold_current_move(ControlContext* ctx);
// Starts the rest of a held move from wherever the axes now stand (the
// operator may have jogged and come back) at the move's own feed.
int sim_resume_held_move(ControlContext* ctx);
// Forgets a held move (the run ended or was aborted).
void sim_drop_held_move(ControlContext* ctx);
bool sim_move_is_held(ControlContext* ctx);
void sim_set_feed_override(ControlContext* ctx, double factor);
int sim_set_jog_override(ControlContext* ctx, double factor);
void sim_show_info(ControlContext* ctx);
int sim_ctl_create_atc(ControlContext* ctx);

// Command handlers.
int32_t sim_move_handler(void* first, void* second, int32_t message);
int32_t sim_output_handler(void* first, void* second, int32_t message);
int32_t sim_spindle_handler(void* first, void* second, int32_t message);
int32_t sim_view_handler(void* first, void* second, int32_t message);
