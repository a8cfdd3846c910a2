/*
 * Declares the function pointers that stand between generic controller code and a particular
 * machine back-end. A caller picks a slot from the context's table and passes the context back in,
 * because a plain function pointer carries no state of its own. Slots that need no work can point
 * to a shared filler operation whose signature fits. Code that wants to change single slots first
 * asks for the context's own copy and writes there, so the source table keeps its contents.
 */
#pragma once
// The table of operations a controller back-end installs into the context.
// Slots are in table order (0..75); every operation receives the context
// first. A slot may be null: the generic ctl_* function that calls it then
// supplies the documented default. Back-ends never get called directly by
// windows or other subsystems.

#include <cstdint>
#include <string>

struct ControlContext;
struct QueueNode;
struct BitSet512;

// This is a plain aggregate, so copying it copies the slots and the list pointer, but not the list
// behind it. Value-initialising one, as std::make_unique does without arguments, sets every slot
// to null; a bare local variable would hold indeterminate pointers.
struct ControllerOps {
    using Ctx = ControlContext;
    // A positional initialiser depends on this member order. Neighbours with the same signature,
    // such as slots 0 and 1, can be exchanged without a compile error, so check the slot number
    // when editing.
    int (*ops_close)(Ctx*);                                                // 0
    int (*ops_update_positions)(Ctx*);                                     // 1
    int (*ops_abort)(Ctx*);                                                // 2
    int (*ops_stop_motion)(Ctx*);                                          // 3
    int (*ops_enable_drives)(Ctx*);                                        // 4
    int (*ops_disable_drives)(Ctx*);                                       // 5
    int (*ops_end_outputs)(Ctx*);                                          // 6
    uint8_t (*ops_moving_axes)(Ctx*, uint8_t mask);                        // 7
    int (*ops_jog)(Ctx*, uint8_t axes, uint8_t negative);                  // 8
    void (*ops_on_units)(Ctx*);                                            // 9
    void (*ops_on_units_done)(Ctx*);                                       // 10
    int (*ops_jog_settings)(Ctx*);                                         // 11
    // An array parameter is really a pointer, so the compiler does not check its length: the
    // caller must supply four readable doubles. The same holds for ops_move_to and
    // ops_set_backlash.
    int (*ops_set_positions)(Ctx*, const double values[4]);                // 12
    // Reserved slots keep the numbers of the slots after them stable and count towards the 76;
    // removing one breaks the size check below.
    int (*reserved13)(Ctx*);                                               // 13
    int (*ops_move_to)(Ctx*, const double target[4], double feed);         // 14
    // This returns a pointer, not a status, so neither ops_nop_ok nor ops_nop_zero can fill the
    // slot.
    QueueNode* (*ops_node_alloc)(Ctx*);                                    // 15
    int (*ops_node_free)(Ctx*, QueueNode*);                                // 16
    int (*reserved17)(Ctx*);                                               // 17
    int (*ops_sim_start_node)(Ctx*, QueueNode*);                           // 18
    int (*ops_read_inputs)(Ctx*);                                          // 19
    int (*ops_read_outputs)(Ctx*);                                         // 20
    int (*ops_set_output)(Ctx*, int n, int on);                            // 21
    int (*ops_outputs_off)(Ctx*);                                          // 22
    int (*ops_read_limits)(Ctx*);                                          // 23
    void (*ops_prepare_node)(Ctx*, QueueNode* previous, QueueNode* node);  // 24
    int (*ops_poll_status)(Ctx*);                                          // 25
    int (*ops_motion_done)(Ctx*);                                          // 26
    int (*ops_sim_start_current)(Ctx*);                                    // 27
    int (*ops_send_node)(Ctx*, QueueNode*);                                // 28
    int (*ops_node_storage_alloc)(Ctx*, QueueNode*);                       // 29
    int (*ops_node_storage_free)(Ctx*, QueueNode*);                        // 30
    int (*ops_begin_run)(Ctx*);                                            // 31
    int (*ops_end_run)(Ctx*);                                              // 32
    int (*reserved33)(Ctx*);                                               // 33
    int (*ops_abort_alt)(Ctx*);                                            // 34
    int (*reserved35)(Ctx*);                                               // 35
    // The fault text goes into a string, so no fixed buffer can overflow.
    int (*ops_fault_text)(Ctx*, std::string& text);                          // 36
    int (*ops_set_spindle_speed)(Ctx*, double rpm);                          // 37
    int (*reserved38)(Ctx*);                                                 // 38
    int (*reserved39)(Ctx*);                                                 // 39
    int (*ops_save_config)(Ctx*);                                            // 40
    int (*ops_comm_check)(Ctx*, int);                                        // 41
    int (*ops_comm_check_due)(Ctx*);                                         // 42
    int (*ops_enter_jog)(Ctx*);                                              // 43
    int (*ops_leave_jog)(Ctx*);                                              // 44
    int (*ops_handle_fault)(Ctx*);                                           // 45
    int (*ops_end_stop)(Ctx*);                                               // 46
    int (*ops_set_overrides)(Ctx*, int on);                                  // 47
    double (*ops_read_axis_value)(Ctx*, int index);                          // 48
    int (*ops_begin_drain)(Ctx*);                                            // 49
    int (*ops_on_homed)(Ctx*, int on);                                       // 50
    int (*ops_is_homed)(Ctx*);                                               // 51
    int (*ops_node_reset)(Ctx*, QueueNode*);                                 // 52
    int (*ops_spindle_enabled)(Ctx*);                                        // 53
    // The non-const pointer lets the operation write a line number through it beside its int
    // result; ops_read_spindle_angle takes its angle pointer in the same way.
    int (*ops_start_position)(Ctx*, int32_t* line);                          // 54
    int (*ops_feed_hold)(Ctx*);                                              // 55
    void (*ops_set_backlash)(Ctx*, const double distances[4], double feed);  // 56
    int (*ops_on_run_flags)(Ctx*, uint32_t mask, int on);                    // 57
    int (*ops_on_run_flags_replaced)(Ctx*, uint32_t flags);                  // 58
    void (*ops_set_feed_override)(Ctx*, double factor);                      // 59
    void (*ops_set_spindle_override)(Ctx*, double factor);                   // 60
    int (*ops_persist)(Ctx*, int save);                                      // 61
    int (*ops_resume)(Ctx*);                                                 // 62
    int (*ops_set_outputs)(Ctx*, const BitSet512* outputs);                  // 63
    void (*ops_show_info)(Ctx*);                                             // 64
    // The signature equals that of ops_on_run_flags, so a handler put in the wrong one of the two
    // still compiles.
    int (*ops_on_option_flags)(Ctx*, uint32_t mask, int on);                 // 65
    int (*reserved66)(Ctx*);                                                 // 66
    int (*ops_create_atc)(Ctx*);                                             // 67
    int (*ops_set_spindle_mode)(Ctx*, uint32_t mode);                        // 68
    int (*ops_home_spindle)(Ctx*);                                           // 69
    int (*ops_read_spindle_angle)(Ctx*, double* angle);                      // 70
    int (*ops_orient_spindle)(Ctx*, double angle, double speed);             // 71
    int (*ops_function_allowed)(Ctx*, int n, int allowed);                   // 72
    int (*ops_spindle_dialog)(Ctx*);                                         // 73
    int (*ops_set_jog_override)(Ctx*, double factor);                        // 74
    void (*ops_on_idle)(Ctx*, int idle);                                     // 75

    // The command types the back-end executes itself, ended by -1 (null when
    // the table carries no list).
    const int32_t* backendTypes;
};

// Counts slots 0 to 75 and leaves out backendTypes, which the size check adds as one more pointer.
// A new slot needs this number raised.
constexpr int CONTROLLER_OPS_SLOTS = 76;
// Relies on each member being one pointer wide: 77 pointers of 8 bytes make 616 on a 64-bit build.
// It catches a slot added or dropped, but not two slots swapped.
static_assert(sizeof(ControllerOps) == (CONTROLLER_OPS_SLOTS + 1) * sizeof(void*),
              "the operations table has 76 slots and the type list");

// Shared operations that fill many slots.
int ops_nop_ok(ControlContext*);    // returns 1
// Fits only slots of the form int (*)(Ctx*); one with further arguments, such as ops_set_output,
// needs a function of its own signature.
int ops_nop_zero(ControlContext*);  // returns 0
// Fits the void slots that take just the context, such as ops_on_units.
void ops_nop(ControlContext*);      // does nothing

// The context's own copy of the operations in force, made (and put in
// force) on first use; hooks write into it.
ControllerOps* ctl_writable_ops(ControlContext* ctx);
