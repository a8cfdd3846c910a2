// Constructors of command blocks: block_alloc plus the type's payload.

#include <cmath>
#include <cstring>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/geometry.h"

// Writes at most kBlockTextSize bytes including the terminator, so dest needs that much room;
// longer text is cut. A null source gives an empty string and a null dest is ignored.
void block_text_copy(char* dest, const char* src) {
    if (!dest) return;
    if (!src) src = "";
    const std::size_t n = strnlen(src, kBlockTextSize - 1);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

namespace {

// Common part of the feed, rapid, machine and auxiliary moves. block_alloc zeroes the block, so
// whatever the caller does not fill in, such as the feed, stays 0. Null means the pool is
// exhausted or could not be created, and the constructors pass that on.
CommandBlock* new_line_move(uint32_t type, const AxisPoint& end, const Point4& start) {
    CommandBlock* b = block_alloc(type);
    if (!b) return nullptr;
    b->line.end = end;
    b->line.start = start;
    return b;
}

}  // namespace

CommandBlock* block_new_set_position(const AxisPoint& shift, const Point4& machine, const Point4& totalOffset,
                                     bool secondCode) {
    CommandBlock* b = block_alloc(CMD_SET_POSITION);
    if (!b) return nullptr;
    b->setPosition.shift = shift;
    // The kind is forced on the block's own copy, so the shift reads as absolute whatever kind the
    // caller's point had.
    point_set_kind(b->setPosition.shift, POINT_ABSOLUTE);
    b->setPosition.machine = machine;
    b->setPosition.totalOffset = totalOffset;
    b->setPosition.secondCode = secondCode ? 1 : 0;
    return b;
}

CommandBlock* block_new_feed_move(const AxisPoint& end, double feed, const Point4& start) {
    CommandBlock* b = new_line_move(CMD_FEED_MOVE, end, start);
    if (b) b->line.feed = feed;
    return b;
}

// No feed is stored; block_time takes the one passed by its caller.
CommandBlock* block_new_rapid(const AxisPoint& end, const Point4& start) {
    return new_line_move(CMD_RAPID, end, start);
}

CommandBlock* block_new_arc(uint32_t type, const Point4& start, const AxisPoint& end, const AxisPoint& centre,
                            uint32_t plane, uint32_t pathMode, double resolution, double feed) {
    // Rejected before a slot is taken, so a wrong type costs the pool nothing.
    if (type != CMD_ARC_CW && type != CMD_ARC_CCW) return nullptr;
    CommandBlock* b = block_alloc(type);
    if (!b) return nullptr;
    b->arc.start = start;
    b->arc.end = end;
    // Kept in the kind it was given, incremental or absolute; the geometry code resolves it
    // against the start when it needs the centre.
    b->arc.centre = centre;
    b->arc.plane = plane;
    b->arc.pathMode = pathMode;
    b->arc.resolution = resolution;
    b->arc.feed = feed;
    return b;
}

// The block holds whole milliseconds: 1.2349 seconds is stored as 1234, and anything under a
// millisecond becomes 0.
CommandBlock* block_new_dwell(double seconds) {
    // Seconds times 1000, truncated; an absurd value is held at the int range.
    const double ms = std::trunc(seconds * 1000.0);
    // The limits come before the cast because converting a double beyond the int range is
    // undefined.
    const double limited = std::fmax(-2147483648.0, std::fmin(2147483647.0, ms));
    return block_new_int(CMD_DWELL, std::isnan(limited) ? 0 : static_cast<int32_t>(limited));
}

// The speed goes into realValue, unlike the many commands that keep their argument in intValue.
CommandBlock* block_new_spindle_speed(double speed) {
    CommandBlock* b = block_alloc(CMD_SPINDLE_SPEED);
    if (b) b->realValue = speed;
    return b;
}

CommandBlock* block_new_goto(int32_t label) { return block_new_int(CMD_GOTO, label); }

CommandBlock* block_new_sub_call(int32_t line, int32_t program, int32_t repeat) {
    CommandBlock* b = block_alloc(CMD_SUB_CALL);
    // The braces fill the payload in field order, here and in the constructors below, so
    // reordering a record's fields would silently change what is stored where.
    if (b) b->subCall = {line, program, repeat};
    return b;
}

CommandBlock* block_new_program_repeat(int32_t line, int32_t count) {
    CommandBlock* b = block_alloc(CMD_PROGRAM_REPEAT);
    if (b) b->repeat = {line, count};
    return b;
}

// The switch direction lives in the block type; the payload is just the output number.
CommandBlock* block_new_output(bool on, int32_t output) {
    return block_new_int(on ? CMD_OUTPUT_ON : CMD_OUTPUT_OFF, output);
}

CommandBlock* block_new_spindle(int32_t direction) { return block_new_int(CMD_SPINDLE, direction); }

CommandBlock* block_new_aux(bool on) { return block_alloc(on ? CMD_AUX_ON : CMD_AUX_OFF); }

CommandBlock* block_new_chain(int32_t value) { return block_new_int(CMD_CHAIN, value); }

// The skip.feedMove pointer is left null by the zeroed block. A block attached there later belongs
// to this one and is freed along with it.
CommandBlock* block_new_skip_move(const AxisPoint& end, const Point4& start, double feed, int32_t input, int32_t level,
                                  bool jumpWanted, int32_t jumpLine) {
    CommandBlock* b = block_alloc(CMD_SKIP_MOVE);
    if (!b) return nullptr;
    b->skip.end = end;
    b->skip.start = start;
    b->skip.feed = feed;
    b->skip.input = input;
    b->skip.level = level;
    b->skip.jumpWanted = jumpWanted ? 1 : 0;
    b->skip.jumpLine = jumpLine;
    return b;
}

CommandBlock* block_new_machine_move(const AxisPoint& end, const Point4& start) {
    CommandBlock* b = new_line_move(CMD_MACHINE_MOVE, end, start);
    // Marks the copied end point as machine coordinates; the caller's point keeps its kind.
    if (b) point_set_kind(b->line.end, POINT_MACHINE);
    return b;
}

CommandBlock* block_new_work_system(int32_t index, const Point4& totalOffset) {
    CommandBlock* b = block_alloc(CMD_SET_WORK_SYSTEM);
    if (b) b->workSystem = {index, totalOffset};
    return b;
}

// Shared by the commands with a single integer argument. The type is not checked, so pass one
// whose handler reads intValue.
CommandBlock* block_new_int(uint32_t type, int32_t value) {
    CommandBlock* b = block_alloc(type);
    if (b) b->intValue = value;
    return b;
}

CommandBlock* block_new_units(int32_t metric) { return block_new_int(CMD_SET_UNITS, metric); }

CommandBlock* block_new_length_comp(uint32_t type, int32_t mode, int32_t reg, uint8_t axisMask,
                                    const Point4& totalOffset) {
    // Plus and minus share one payload and differ only by type; cancelling has its own
    // constructor.
    if (type != CMD_LENGTH_COMP_PLUS && type != CMD_LENGTH_COMP_MINUS) return nullptr;
    CommandBlock* b = block_alloc(type);
    if (b) b->lengthComp = {mode, reg, axisMask, totalOffset};
    return b;
}

// Mode, register and axis mask stay 0 from the allocation; just the new total offset is recorded.
CommandBlock* block_new_length_cancel(const Point4& totalOffset) {
    CommandBlock* b = block_alloc(CMD_LENGTH_COMP_CANCEL);
    if (b) b->lengthComp.totalOffset = totalOffset;
    return b;
}

CommandBlock* block_new_reference_return(int32_t kind, const AxisPoint& intermediate, const Point4& start, uint8_t axes,
                                         double index, bool qFlag) {
    CommandBlock* b = block_alloc(CMD_REFERENCE_RETURN);
    if (b) b->reference = {kind, intermediate, start, axes, index, qFlag ? 1u : 0u};
    return b;
}

// Direction may be null. directionGiven then stays 0, which tells a missing direction apart from a
// given one that happens to be zero.
CommandBlock* block_new_comp_start(uint32_t type, const AxisPoint* direction, int32_t plane, int32_t reg) {
    if (type != CMD_COMP_START_LEFT && type != CMD_COMP_START_RIGHT) return nullptr;
    CommandBlock* b = block_alloc(type);
    if (!b) return nullptr;
    if (direction) b->compStart.direction = *direction;
    b->compStart.plane = plane;
    b->compStart.directionGiven = direction ? 1 : 0;
    b->compStart.reg = reg;
    return b;
}

CommandBlock* block_new_corner(const AxisPoint& direction, double resolution, double feed, uint32_t pathMode) {
    CommandBlock* b = block_alloc(CMD_CORNER);
    if (b) b->corner = {direction, resolution, feed, pathMode};
    return b;
}

CommandBlock* block_new_comp_end(const AxisPoint* end, const Point4& start) {
    CommandBlock* b = block_alloc(CMD_COMP_END);
    if (!b) return nullptr;
    // Without an end the start is dropped as well, and hasEnd and directionGiven both stay 0.
    if (end) {
        b->compEnd.hasEnd = 1;
        b->compEnd.end = *end;
        b->compEnd.directionGiven = 1;
        b->compEnd.start = start;
    }
    return b;
}

CommandBlock* block_new_comp_offset(int32_t reg) { return block_new_int(CMD_COMP_OFFSET, reg); }

CommandBlock* block_new_text(const char* text) {
    CommandBlock* b = block_alloc(CMD_TEXT);
    if (b) block_text_copy(b->text.text, text);
    return b;
}

// Freeing the block calls the function with a null engine and HM_DISCARD, so it must accept that
// call and release there whatever the argument owns.
CommandBlock* block_new_callback(CommandHandler function, void* argument) {
    CommandBlock* b = block_alloc(CMD_CALLBACK);
    if (b) b->callback = {function, argument};
    return b;
}

// The step starts at 0. When the block is freed the generator is called with a null engine and
// must release the state then. If no block could be made, the generator is not called and the
// state remains the caller's.
CommandBlock* block_new_sequence(int32_t kind, void* state, SequenceGenerator generator) {
    CommandBlock* b = block_alloc(CMD_SEQUENCE);
    if (b) b->sequence = {kind, 0, state, generator};
    return b;
}

namespace {

// Ignores the engine, so it does the same whether the block is executed or discarded. Freeing an
// executed block calls it again, and the cleared pointer keeps the state from being freed twice.
int32_t free_state_only(ExecEngine*, CommandBlock* sequence) {
    if (sequence) {
        mem_free(sequence->sequence.state);
        sequence->sequence.state = nullptr;
        sequence->sequence.step = -1;
    }
    return 1;
}

}  // namespace

// Ties the release of a state to a place in the command order: it goes when the block is executed,
// or at the latest when the block is freed. The state must come from the allocator that mem_free
// serves.
CommandBlock* block_new_free_sequence(void* state) { return block_new_sequence(0, state, free_state_only); }

CommandBlock* block_new_message(bool warning, bool wait, const char* text, int32_t displayKind) {
    CommandBlock* b = block_alloc(CMD_MESSAGE);
    if (!b) return nullptr;
    // Independent bits: a message can be a warning, wait, do both or neither.
    b->message.flags = (warning ? MSG_WARNING : 0u) | (wait ? MSG_WAIT : 0u);
    block_text_copy(b->message.text, text);
    b->message.displayKind = displayKind;
    b->message.wholeText = nullptr;
    return b;
}

// The block may keep the pointer itself, so the text must outlive the block, as a string literal
// does. It must not be null, because its length is measured.
CommandBlock* block_new_fixed_message(bool warning, bool wait, const char* constantText, int32_t displayKind) {
    CommandBlock* b = block_new_message(warning, wait, constantText, displayKind);
    // A text exactly as long as the array already lacks room for the terminator, hence >=. Shorter
    // texts are complete in the block and leave wholeText null.
    if (b && std::strlen(constantText) >= sizeof b->message.text) b->message.wholeText = constantText;
    return b;
}

// The new block takes over the chained one, and freeing it frees the whole chain. If null is
// returned, the chained block still belongs to the caller.
CommandBlock* block_new_error(CommandBlock* chained, int32_t code, const char* text) {
    CommandBlock* b = block_alloc(CMD_ERROR);
    if (!b) return nullptr;
    b->error.chained = chained;
    b->error.code = code;
    block_text_copy(b->error.text, text);
    return b;
}

CommandBlock* block_new_line(const char* text, int32_t d0, int32_t d1, int32_t d2) {
    CommandBlock* b = block_alloc(CMD_LINE);
    if (!b) return nullptr;
    block_text_copy(b->lineText.text, text);
    b->lineText.data[0] = d0;
    b->lineText.data[1] = d1;
    b->lineText.data[2] = d2;
    return b;
}

CommandBlock* block_new_error_list(ErrorRecord* record, int32_t code, const char* text) {
    CommandBlock* b = block_alloc(CMD_ERROR_LIST);
    if (!b) return nullptr;
    // Owned from here on and released with delete, so the record must come from new.
    b->errorList.record = record;
    b->errorList.code = code;
    block_text_copy(b->errorList.text, text);
    return b;
}

CommandBlock* block_new_canned_cycle(int32_t kind, bool returnInitial, const AxisPoint& hole, const Point4& start,
                                     int32_t repeat, double feed) {
    CommandBlock* b = block_alloc(CMD_CANNED_CYCLE);
    // The fields after the feed start at zero or empty.
    if (b) b->cycle = {kind, returnInitial ? 1u : 0u, hole, start, repeat, feed, 0, 0, 0, {}, {}};
    return b;
}

CommandBlock* block_new_comp_mode(int32_t state) { return block_new_int(CMD_COMP_MODE, state); }
CommandBlock* block_new_limit_override(int32_t on) { return block_new_int(CMD_LIMIT_OVERRIDE, on); }
CommandBlock* block_new_exact_stop(int32_t on) { return block_new_int(CMD_EXACT_STOP, on); }
CommandBlock* block_new_mode_flag(int32_t on) { return block_new_int(CMD_MODE_FLAG, on); }

CommandBlock* block_new_aux_move(const AxisPoint& end, const Point4& start, double value) {
    CommandBlock* b = new_line_move(CMD_AUX_MOVE, end, start);
    // block_feed later reports this value as the move's feed.
    if (b) b->line.value = value;
    return b;
}

CommandBlock* block_new_select_tool(int32_t tool) { return block_new_int(CMD_SELECT_TOOL, tool); }

CommandBlock* block_new_input_jump(int32_t line, int32_t input, int32_t level) {
    CommandBlock* b = block_alloc(CMD_INPUT_JUMP);
    if (b) b->inputJump = {line, input, level};
    return b;
}

CommandBlock* block_new_set_data(const SetParameterData& data) {
    CommandBlock* b = block_alloc(CMD_SET_PARAMETER);
    // The whole record is copied, so the caller's may go away afterwards.
    if (b) b->setParameter = data;
    return b;
}

CommandBlock* block_new_overrides(int32_t on) { return block_new_int(CMD_OVERRIDES, on); }

CommandBlock* block_new_play_sound(uint8_t options, int16_t count, uint8_t track, const char* file) {
    CommandBlock* b = block_alloc(CMD_PLAY_SOUND);
    if (!b) return nullptr;
    b->sound.options = options;
    b->sound.count = count;
    b->sound.track = track;
    // strncpy adds no terminator when the name fills the space; the last byte, left out of the
    // copy, is still 0 from the allocation.
    std::strncpy(b->sound.fileName, file ? file : "", sizeof(b->sound.fileName) - 1);
    return b;
}

CommandBlock* block_new_spindle_orient(double angle, double speed, const Point4& current) {
    CommandBlock* b = block_alloc(CMD_SPINDLE_ORIENT);
    if (b) b->orient = {angle, speed, current};
    return b;
}

CommandBlock* block_new_spindle_lock(int32_t on) { return block_new_int(CMD_SPINDLE_LOCK, on); }
CommandBlock* block_new_spindle_mode(int32_t value) { return block_new_int(CMD_SPINDLE_MODE, value); }
CommandBlock* block_new_wait_spindle(int32_t value) { return block_new_int(CMD_WAIT_SPINDLE, value); }

CommandBlock* block_new_spindle_axis_mode(int32_t value, uint8_t flag, double parameter) {
    CommandBlock* b = block_alloc(CMD_SPINDLE_AXIS_MODE);
    if (b) b->spindleAxisMode = {value, flag, parameter};
    return b;
}

CommandBlock* block_new_spindle_axis_move(uint8_t kind, double angle, double axisPosition, double feed,
                                          const Point4& point) {
    CommandBlock* b = block_alloc(CMD_SPINDLE_AXIS_MOVE);
    if (b) b->spindleAxisMove = {kind, angle, axisPosition, feed, point};
    return b;
}

CommandBlock* block_new_data_output(const char* text, int32_t source) {
    CommandBlock* b = block_alloc(CMD_DATA_OUTPUT);
    if (!b) return nullptr;
    block_text_copy(b->dataOutput.text, text);
    b->dataOutput.source = source;
    return b;
}

// Duplicates a block into a slot of its own. Null comes back for a null block or when no slot can
// be had.
CommandBlock* block_copy(const CommandBlock* block) {
    if (!block) return nullptr;
    CommandBlock* b = block_alloc(block->type);
    if (!b) return nullptr;
    // This also copies the next and prev links, though the copy is in no list; pushing it onto one
    // overwrites both.
    std::memcpy(static_cast<void*>(b), block, sizeof(CommandBlock));
    // Two blocks owning one record would free it twice: the copy owns nothing.
    switch (b->type) {
    // These cases mirror the pointers that the pool releases with a block, so a new owning payload
    // needs an entry in both places. The copy loses its chained error, feed move, record or state.
    case CMD_ERROR: b->error.chained = nullptr; break;
    case CMD_SKIP_MOVE: b->skip.feedMove = nullptr; break;
    case CMD_ERROR_LIST: b->errorList.record = nullptr; break;
    // The generator is kept and is still called when the copy is freed, so it must cope with a
    // null state.
    case CMD_SEQUENCE: b->sequence.state = nullptr; break;
    default: break;
    }
    return b;
}
