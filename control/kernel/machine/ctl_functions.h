#pragma once
// The generic controller functions: every part of the program changes the
// machine through these and never calls a back-end's operation itself. Each
// works on the context alone or calls one operation slot, supplying the
// documented default when the slot is null. A result of 1 means success.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/handler_types.h"

// The record stays the kernel's own: callers above the kernel hold it by
// pointer and read it through ctl_status (control/kernel/machine/control_status.h).
struct ControlContext;
class CATC;
class PositionServer;
struct ProgramText;

// The single context (the one ctl_init stored), or null before it.
ControlContext* ctl_get_context();
uint8_t ctl_get_kind();

// ---- start-up, shut-down, persistence ----------------------------------
int ctl_init(ControlContext* ctx, int controllerType);
int ctl_shutdown(ControlContext* ctx);
int ctl_persist(ControlContext* ctx, int save);
void ctl_save_macro_vars(ControlContext* ctx);
void ctl_load_macro_vars(ControlContext* ctx);
// The "MoveBufferSize" rule: 256 or less gives 256, 32768 or more 32768.
int ctl_clamp_move_buffer_size(int size);

// The two locks of this layer: around reading positions from the back-end
// and around polling its status. The simulation keeps its clock and axis
// motion under the position lock as well.
std::recursive_mutex& ctl_position_lock();
std::recursive_mutex& ctl_status_lock();

// ---- run flags, state and checks -----------------------------------------
uint32_t ctl_set_run_flags(ControlContext* ctx, uint32_t mask, int on);
uint32_t ctl_replace_run_flags(ControlContext* ctx, uint32_t flags);
void ctl_set_state_flags(ControlContext* ctx, uint32_t mask, int on);
int ctl_set_option_flags(ControlContext* ctx, uint32_t mask, int on);
int ctl_set_overrides_enabled(ControlContext* ctx, int on);
int ctl_set_homed(ControlContext* ctx, int on);
int ctl_refresh_homed(ControlContext* ctx);
int ctl_require_homed(ControlContext* ctx);
int ctl_check_comm(ControlContext* ctx);
int ctl_comm_check_due(ControlContext* ctx);
int ctl_fault_text(ControlContext* ctx, std::string& text);
int ctl_handle_stop(ControlContext* ctx);

// ---- motion and positions --------------------------------------------------
int ctl_stop_motion(ControlContext* ctx);
int ctl_end_stop(ControlContext* ctx);
int ctl_abort(ControlContext* ctx);
int ctl_enable_drives(ControlContext* ctx, int on);
void ctl_note_stop_position(ControlContext* ctx);
uint8_t ctl_filter_limited_axes(ControlContext* ctx, uint8_t mask, uint8_t directions);
int ctl_jog(ControlContext* ctx, uint8_t mask, uint8_t directions);
uint8_t ctl_moving_axes(ControlContext* ctx, uint8_t mask);
int ctl_apply_jog_settings(ControlContext* ctx);
int ctl_move_to(ControlContext* ctx, const double target[4], double feed);
int ctl_update_positions(ControlContext* ctx);
int ctl_set_position(ControlContext* ctx, const double values[4]);
void ctl_set_position_shift(ControlContext* ctx, const double* shift);
void ctl_refresh_tool_offset(ControlContext* ctx);
void ctl_sync_interp_position(ControlContext* ctx);
int ctl_positions_within(ControlContext* ctx, const double* a, const double* b, double tolerance);
void ctl_publish_positions(ControlContext* ctx, uint32_t mask);
void ctl_publish_positions_if_changed(ControlContext* ctx);
void ctl_publish_state(ControlContext* ctx);
void ctl_publish_work_offsets(ControlContext* ctx);
int ctl_set_units(ControlContext* ctx, int metric);
void ctl_enter_jog_mode(ControlContext* ctx);
int ctl_leave_jog_mode(ControlContext* ctx);
void ctl_set_jog_override(ControlContext* ctx, double percent);
void ctl_set_feed_override(ControlContext* ctx, double factor);
void ctl_set_spindle_override(ControlContext* ctx, double factor);
void ctl_set_backlash(ControlContext* ctx, const double distances[4], double feed);
int ctl_start_position_hook(ControlContext* ctx, int32_t* line);
void ctl_mark_axes_changed(ControlContext* ctx, uint8_t axisMask);
// Every axis at machine zero at once, as the readout sees it (the
// simulation's quick homing and its verify runs from machine zero).
void ctl_zero_axis_positions(ControlContext* ctx);
// The back-end takes the values as its axes' positions (no-op without the slot).
void ctl_set_machine_positions(ControlContext* ctx, const double values[4]);
void ctl_set_soft_limits(ControlContext* ctx, int axis, double negative, double positive);
// Rows of the work offsets (entry 0 is G92's neighbour and stays zero) and
// the G92 offset; the first `axes` values are taken.
void ctl_set_work_offset(ControlContext* ctx, size_t entry, const double values[4], int axes);
void ctl_set_g92_offset(ControlContext* ctx, const double values[4], int axes);
// The readout thread has published the positions.
void ctl_clear_positions_changed(ControlContext* ctx);
void ctl_set_motion_flags(ControlContext* ctx, uint8_t mask);
PositionServer* ctl_position_server(ControlContext* ctx);

// ---- operator settings -------------------------------------------------------
void ctl_set_linear_feed(ControlContext* ctx, double feed);
void ctl_set_jog_step(ControlContext* ctx, double step);
void ctl_set_continuous_jog(ControlContext* ctx, uint8_t continuous);
void ctl_set_stop_code(ControlContext* ctx, uint8_t code);
// The part clock of the machine information restarts at `now` (seconds).
void ctl_restart_part_clock(ControlContext* ctx, int32_t now);
// The 0-based line a program run starts from.
void ctl_set_start_line(ControlContext* ctx, int32_t line);

// ---- inputs, outputs and functions -------------------------------------------
// Word `word` (32 inputs) of the last inputs read.
uint32_t ctl_input_word(const ControlContext* ctx, int word);
BitSet512 ctl_outputs_state(const ControlContext* ctx);
// Entries of the input or output map, and the toolbar picture of entry i.
int ctl_io_map_size(const ControlContext* ctx, bool inputs);
int ctl_io_toolbar_button(const ControlContext* ctx, bool inputs, int i);
int ctl_read_inputs(ControlContext* ctx);
int ctl_read_outputs(ControlContext* ctx);
int ctl_poll_status(ControlContext* ctx);
void ctl_clear_limit_masks(ControlContext* ctx);
int ctl_poll(ControlContext* ctx);
bool ctl_input_on(const ControlContext* ctx, int n);
bool ctl_output_is_on(const ControlContext* ctx, int n);
bool ctl_function_valid(const ControlContext* ctx, int n);
bool ctl_function_allowed(ControlContext* ctx, int n);
int ctl_set_output(ControlContext* ctx, int n, int on);
int ctl_set_outputs_from(ControlContext* ctx, const BitSet512& set);
int ctl_set_outputs(ControlContext* ctx, const BitSet512& set);
int ctl_outputs_off(ControlContext* ctx);
int ctl_end_outputs(ControlContext* ctx);
void ctl_reset_aux_outputs(ControlContext* ctx);
int ctl_input_map(const ControlContext* ctx, int i);
int ctl_output_map(const ControlContext* ctx, int i);
int ctl_count_mapped_inputs(const ControlContext* ctx);
int ctl_count_mapped_outputs(const ControlContext* ctx);
std::string ctl_input_name(const ControlContext* ctx, int n);
std::string ctl_output_name(const ControlContext* ctx, int n);
std::string ctl_input_state_text(const ControlContext* ctx, int n, int on);
std::string ctl_output_state_text(const ControlContext* ctx, int n, int on);
// The default texts "Output", "Input", "ON", "OFF", translated once.
void ctl_load_default_texts();

// ---- spindle -----------------------------------------------------------------
int ctl_set_spindle_speed(ControlContext* ctx, double rpm);
// A spindle that is switched off coasts for its start delay before it may
// start again: ctl_note_spindle_stop notes the tick count at which it has
// run down in spindleReadyTime, which holds kNoSpindleStop until then.
inline constexpr uint32_t kNoSpindleStop = 0;
void ctl_note_spindle_stop(ControlContext* ctx);
// True once the spindle's run-down time has passed, at any uptime: also
// when no stop was noted, and for a note further ahead than the start
// delay (one from long ago whose 32-bit tick count has wrapped).
bool ctl_spindle_run_down_passed(const ControlContext* ctx);
int ctl_wait_spindle_start(ControlContext* ctx);
int ctl_spindle_enabled(ControlContext* ctx);
int ctl_set_spindle_mode(ControlContext* ctx, uint32_t mode);
uint32_t ctl_get_spindle_mode(ControlContext* ctx);
int ctl_read_spindle_angle(ControlContext* ctx, double* angle);
int ctl_orient_spindle(ControlContext* ctx, double angle, double speed);
int ctl_home_spindle(ControlContext* ctx);
int ctl_spindle_dialog(ControlContext* ctx);
void ctl_spindle_tracker_tick(ControlContext* ctx);
std::string ctl_spindle_diag_code(ControlContext* ctx);

// ---- device readings beyond the context ----------------------------------------
// What the back-end in force reads of its device for the status strip. A
// percentage of -1 means the controller gives no such reading, so its gauge
// is left as it is (the simulation gives none).
struct ControllerReadings {
    int queuePercent = -1;  // share of the controller's motion queue in use, 0..100
    int spindleLoadPercent = -1;
    int airPressurePercent = -1;
    bool spindleOverload = false;  // the device reports the spindle overloaded
    bool airPressureGood = true;   // the device reports enough air pressure
    uint32_t deviceFlags = 0;      // the device's configuration flags (NextMove)
    bool toolChangerActive = false;
};
ControllerReadings ctl_controller_readings(ControlContext* ctx);

// ---- tools and tool changer --------------------------------------------------
bool ctl_tool_valid(ControlContext* ctx, int tool);
int ctl_tool_count(ControlContext* ctx);
int ctl_tool_station(ControlContext* ctx, int tool);
double ctl_tool_length(ControlContext* ctx, int tool);
void ctl_tool_length_point(ControlContext* ctx, int tool, double out[4]);
double ctl_tool_diameter(ControlContext* ctx, int tool);
double ctl_tool_diameter_offset(ControlContext* ctx, int tool);
CATC* ctl_create_atc(ControlContext* ctx);
void ctl_set_current_tool(ControlContext* ctx, int tool);
// Register `index` of the tool length offsets (0 beyond the table).
double ctl_tool_offset(const ControlContext* ctx, size_t index);
size_t ctl_tool_offset_count(const ControlContext* ctx);
void ctl_set_tool_offset(ControlContext* ctx, size_t index, double value);
// True without a tool changer.
bool ctl_atc_config_verified(const ControlContext* ctx);
bool ctl_atc_clearance_ok(ControlContext* ctx);

// ---- the loaded program and the run ---------------------------------------------
ProgramText* ctl_program(const ControlContext* ctx);
// Attaches the text the next run executes. The windows' status thread reads
// the attached text while the operator's thread swaps it (a home command
// runs its own lines), so both go through an atomic access.
void ctl_set_program(ControlContext* ctx, ProgramText* program);
// The run stands at a pause command that lets the operator jog.
bool ctl_paused_by_jogging_pause(const ControlContext* ctx);
// After a pause with jogging: the program goes on from where the machine is.
void ctl_take_program_position(ControlContext* ctx);
// A verify keeps the machine's positions and gives them back when it ends
// (control/kernel/run/dry_run.cpp).
void dry_run_keep_positions(ControlContext* ctx);
void dry_run_restore_positions(ControlContext* ctx);

// ---- the loaded program's labels and comments, for renumbering ------------------
// (control/kernel/exec/ctl_program_scan.cpp)
// Enters every O label and checks every M99 P target: 0 on success, 1 with
// the stop code, error line and column set.
int ctl_prescan_subprograms(ControlContext* ctx);
// The line of N label `label`, from the label table or else found in the
// main program, or -1; a missing label leaves the stop code as it was.
int32_t ctl_label_line(ControlContext* ctx, int32_t label);
// The characters that open a comment in the loaded code tables; "(;" when
// there are none (or no context).
std::string ctl_comment_chars(const ControlContext* ctx);

// ---- tables, actions and small services -----------------------------------------
int ctl_add_action(ControlContext* ctx, int32_t group, int32_t code, ActionFunction function);
CommandHandler ctl_get_handler(ControlContext* ctx, int type);
int ctl_set_handler(ControlContext* ctx, int type, CommandHandler handler);
// Puts `hook` in front of the type's handler for the messages of `messages`
// (bits of handler_message_bit); a null hook or no messages takes it away.
// Nodes made afterwards carry it.
int ctl_set_message_hook(ControlContext* ctx, int type, CommandHandler hook, uint8_t messages);
int ctl_set_transform(ControlContext* ctx, int type, TransformHandler transform);
int ctl_show_controller_info(ControlContext* ctx, int query);
// The mask of the axes that carry the tool offset (4 in Zazi, 3 in Divuz).
int ctl_max_axes();
int ctl_tool_length_axes();
int text_differs(const char* a, const char* b);
// "G54".."G59" for 0..5, then "U01", "U02" ...
std::string ctl_coord_system_name(int index);
// The lines a reference-point check or set runs (each ending in "\r\n").
std::vector<std::string> ctl_reference_point_lines(int set, int quick);
int ctl_reference_point(ControlContext* ctx, int set, int quick);
// Runs NC lines as an MDI run with the tool changer in its direct mode.
int ctl_run_direct_lines(ControlContext* ctx, const std::vector<std::string>& lines);

// ---- what the tool changer's windows and the card windows change -----------
// The changer ctl_init made (null without a context); it is made before any
// thread starts, so the position thread may ask for it too.
CATC* ctl_tool_changer(ControlContext* ctx);
// While kept, a run's end leaves the spindle in the mode a window put it in.
void ctl_keep_spindle_mode(ControlContext* ctx, bool keep);
// The spindle counts as not homed: the next ctl_home_spindle homes it anew.
void ctl_forget_spindle_home(ControlContext* ctx);
bool ctl_spindle_homed(const ControlContext* ctx);
// Input n reads as on until the inputs are read again (a changer without its
// card reaches its home switch at once).
void ctl_set_input_on(ControlContext* ctx, int n);
