#pragma once
// What the turning and the milling build of the broker do differently; each
// library links its own definitions.

#include "Lib/Nolvex/image/image_functions.h"
#include "Lib/Nolvex/image/nc_shared_memory.h"

namespace nolvex {

struct Broker;
struct PlcMemory;
namespace turning {
struct OutputBuffer;
}

// The channel's modal codes at the open, before the controller says more:
// the dialect's table below with the units, group 8 and the feed mode of the
// set-up. One definition serves both builds.
void set_power_on_modal_codes(NCSharedMemory& image, const ModeState& mode);
// The 23 codes of that table as stored (group 3 holds 21, group 8 0, group 13 95).
const uint8_t* power_on_modal_codes();
// The interpreter's feed-mode code at reset (group 13), from the feed-mode
// parameter.
int power_on_feed_mode(const NCSharedMemory& image);
// The image's work shift of an axis as the dialect adds it into the
// work-offset sums (the milling build adds none).
double work_offset_shift(const NCSharedMemory& image, int axis);
// The dialect's own interpreter state back to its power-on values, at the
// end of every interpreter reset.
void reset_dialect_state();
// Whether compensated points are shifted from the nose centre to the tool
// tip by the tip direction (turning only).
bool uses_nose_tip_offset();
// The current tool's offset vector, at the open and at a tool change (the
// milling build leaves it 0: no tool offset comes off its positions).
void set_active_tool_offsets(NCSharedMemory& image);
// Whether the open reads the X dimension setting (diameter or radius) and
// whether the offset number falling to 0 also clears the current tool: the
// lathe's handling, which the milling build leaves out.
bool reads_diameter_setting();
bool clears_tool_at_offset_zero();
// The interpreter on the broker's image, started at every load step and
// stopped at the finalize.
void start_interpreter(Broker& broker);
void stop_interpreter();

// The channel's interpreter as the communication thread and the channel
// steps use it: the next output records, the whole-program check of the
// channel's program, and the reset that prepares a run.
turning::OutputBuffer* query_channel_buffer();
void check_channel_program();
// Asks a running whole-program check to stop.
void stop_channel_check();
void reset_channel_interpreter();

// One byte of the modal-code string (item 1/7): the code shown for a modal
// slot (positions 0-22) and the slot's flag byte (positions 100-122).
uint8_t modal_string_code(const NCSharedMemory& image, int slot);
uint8_t modal_string_flags(const NCSharedMemory& image, int slot);
// The status of a position outside the letters of item 1/7 or 1/8.
int32_t string_position_status();

// The session's PLC block with its scan thread running; the milling build
// adds the serial board's exchange to every scan pass and opens the board's
// port once the thread runs. nullptr when the block can't be allocated.
PlcMemory* open_session_plc();
// Stops the scan thread and frees the block, then closes the board's port.
void close_session_plc(PlcMemory* plc);

}  // namespace nolvex
