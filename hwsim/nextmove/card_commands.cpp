// The card's firmware answering controller commands.
#include <algorithm>
#include <cstdio>
#include <set>

#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

using nextmove::bits_float;
using nextmove::float_bits;

namespace {

// A word the request did not carry reads as 0. Words are signed here, so 0xFFFFFFFF reads as -1.
int arg(const std::vector<uint32_t>& tx, size_t i) { return i < tx.size() ? static_cast<int32_t>(tx[i]) : 0; }

float real_arg(const std::vector<uint32_t>& tx, size_t i) { return i < tx.size() ? bits_float(tx[i]) : 0.0f; }

// The firmware's TRUE: every bit of the 16-bit answer set.
constexpr uint32_t kTrue = 0xFFFF;

bool valid_axis(int axis) { return axis >= 0 && axis < kAxes; }

// Settings the card takes and keeps (axis configuration, gains, inputs).
const std::set<uint16_t> kSettings = {3,   104, 117, 306, 230, 234, 236, 240, 242, 244, 186, 191, 312, 316, 368,
                                      439, 12,  36,  38,  76,  81,  110, 129, 152, 184, 188, 248, 250, 253, 257,
                                      261, 274, 314, 322, 378, 437, 39,  108, 215, 297, 255, 324, 317, 272, 519,
                                      520, 449, 522, 127, 60,  444, 399, 146, 417, 213, 478, 505, 521};
// execute tests this set before the others. A code added here without a branch of its own in
// motion_command is queued as a single-axis relative move.
const std::set<uint16_t> kMoves = {69, 155, 268, 276, 420, 421};

}  // namespace

// Runs with the mutex held by execute. A busy59 count is used up before any decoding: with a count
// of 2, two commands return 59 and queue nothing, and the third goes through.
uint16_t NextMoveCard::motion_command(uint16_t code, const std::vector<uint32_t>& tx) {
    if (busy59_ > 0) {
        --busy59_;
        return 59;
    }
    Move move;
    if (code == 69) {
        move.kind = Move::Kind::arc;
        move.axes = {arg(tx, 0), arg(tx, 1)};
        move.values = {real_arg(tx, 2), real_arg(tx, 3), real_arg(tx, 4)};
    } else if (code == 420 || code == 421) {
        move.kind = code == 420 ? Move::Kind::vector : Move::Kind::relative;
        // A count, then axis and value pairs: in {2, 0, x, 1, y} the axes are words 1 and 3, the
        // values words 2 and 4. A count of 0 or below leaves the axes empty, which is refused
        // below with status 3.
        const int count = std::clamp(arg(tx, 0), 0, 12);
        for (int i = 0; i < count; ++i) {
            move.axes.push_back(arg(tx, 1 + 2 * i));
            move.values.push_back(real_arg(tx, 2 + 2 * i));
        }
    } else {
        move.kind = Move::Kind::relative;
        move.axes = {arg(tx, 0)};
        move.values = {real_arg(tx, 1)};
    }
    if (move.axes.empty() || !std::all_of(move.axes.begin(), move.axes.end(), valid_axis)) return 3;
    return motion_.queue(std::move(move));
}

// Parameter access takes two commands: 501 names the parameter and latches its value in
// parameter_answer_, 500 fetches it. A write latches the new value from word 3 as well, so a
// following 500 echoes it. A parameter never written reads as 0. While a busy92 count lasts, 500
// returns 92 and leaves the answer in place for a later poll.
uint16_t NextMoveCard::parameter_command(uint16_t code, const std::vector<uint32_t>& tx, std::vector<uint32_t>& reply) {
    if (code == 501) {
        const int number = arg(tx, 0);
        const bool read = arg(tx, 1) == 1;
        if (read)
            parameter_answer_ = parameters_[number];
        else
            parameters_[number] = real_arg(tx, 3), parameter_answer_ = real_arg(tx, 3);
        return 0;
    }
    if (busy92_ > 0) {
        --busy92_;
        return 92;
    }
    reply.push_back(float_bits(parameter_answer_));
    return 0;
}

// Status 0 is also a success, so known tells execute whether the code was handled. It is set up
// front and cleared only past the switch, which is why each case has to return.
uint16_t NextMoveCard::io_command(uint16_t code, const std::vector<uint32_t>& tx, std::vector<uint32_t>& reply,
                                  bool& known) {
    const int a = arg(tx, 0);
    known = true;
    switch (code) {
    case 295:
        if (a < 0 || a > 11) return 3;
        outputs_ = arg(tx, 1) ? outputs_ | (1u << a) : outputs_ & ~(1u << a);
        return 0;
    case 329: drive_enable_ = arg(tx, 1) != 0; return 0;
    case 328: reply.push_back(drive_enable_ ? kTrue : 0); return 0;
    case 92:
        if (a < 0 || a > 7) return 3;
        dac_[a] = real_arg(tx, 1);
        return 0;
    // This entry is what puts a node on the bus; until it exists, 343, 350 and 357 answer
    // kNoCanNode for that node.
    case 283: can_node_types_[arg(tx, 1)] = arg(tx, 2); return 0;
    case 343:
    case 350: {
        const int node = arg(tx, 1);
        if (!can_node_types_.count(node)) return kNoCanNode;
        reply.push_back(static_cast<uint32_t>(code == 343 ? can_inputs_[node] : can_outputs_[node]));
        return 0;
    }
    case 357: {
        const int node = arg(tx, 1);
        if (!can_node_types_.count(node)) return kNoCanNode;
        can_outputs_[node] = arg(tx, 3);
        return 0;
    }
    case 214: reply.push_back(settings_[215u << 8]); return 0;
    case 524: program_running_ = false; return 0;
    }
    known = false;
    return 0;
}

// Holds the lock for the whole command, so the helpers it calls must not lock again: the mutex is
// not recursive. A request is counted and traced before the stage check, so commands refused
// before the firmware runs show up too. codes_ stops growing at 20000 while requests_ goes on.
uint16_t NextMoveCard::execute(uint16_t code, const std::vector<uint32_t>& tx, const std::vector<float>& extra,
                               uint32_t receive_values, std::vector<uint32_t>& reply, std::vector<uint32_t> chunks) {
    std::lock_guard guard(mutex_);
    ++requests_;
    if (codes_.size() < 20000) codes_.push_back(code);
    last_ = RequestTrace{code, tx, extra, receive_values, std::move(chunks)};
    update_time();
    if (stage_ != Stage::running) {
        log_error("command " + std::to_string(code) + " before the firmware runs");
        return kUnknownCommand;
    }
    const int a = arg(tx, 0);
    if (kMoves.count(code)) return motion_command(code, tx);
    if (code == 500 || code == 501) return parameter_command(code, tx, reply);
    bool known = false;
    const uint16_t io = io_command(code, tx, reply, known);
    if (known) return io;
    // Code 257 is also in kSettings, whose branch returns, so the follower has to be set before
    // it.
    if (code == 257 && valid_axis(a)) motion_.set_gear_follower(a, arg(tx, 1));
    if (kSettings.count(code)) {
        // The key is the code above the low byte of the first argument: code 314 for axis 2 gives
        // 314 * 256 + 2 = 80386. Only the second word is kept. setting() and the read-back cases
        // must build the same key.
        settings_[uint32_t(code) << 8 | (a & 0xFF)] = tx.size() > 1 ? tx[1] : 0;
        if (code == 184 && valid_axis(a)) start_home_search(a);
        return 0;
    }
    const bool axis_ok = valid_axis(a);
    switch (code) {
    case 0: reply.push_back(version_); return 0;
    case 1: motion_.cancel_all(); return 0;
    // Word 0 is the summary flag, word 1 misc_error_, and the axis errors start at word 2, with
    // zeros up to 26 words. Code 16 takes the same layout but ignores word 0, and clears an error
    // whose word is absent.
    case 15: {
        bool any = misc_error_ != 0;
        for (const auto& axis : motion_.axis) any = any || axis.error != 0;
        reply.push_back(any ? 1 : 0);
        reply.push_back(static_cast<uint32_t>(misc_error_));
        for (const auto& axis : motion_.axis) reply.push_back(static_cast<uint32_t>(axis.error));
        reply.resize(26, 0);
        return 0;
    }
    case 16:
        misc_error_ = arg(tx, 1);
        for (int i = 0; i < kAxes; ++i) motion_.axis[i].error = arg(tx, 2 + i);
        return 0;
    case 168:
    case 291: {
        std::vector<int> axes;
        for (int i = 0; i < std::clamp(arg(tx, 0), 0, 12); ++i) axes.push_back(arg(tx, 1 + i));
        motion_.go(axes);
        if (code == 291) reply.push_back(0);
        return 0;
    }
    case 284: {
        // System information: 0 axes (4 without the daughter card), 2
        // digital inputs, 3 digital outputs.
        const uint32_t info[4] = {daughter_card_ ? uint32_t(kAxes) : 4u, 0, 24, 12};
        reply.push_back(a >= 0 && a < 4 ? info[a] : 0);
        return 0;
    }
    case 445: reply.push_back(0); return 0;
    case 448: reply.push_back(settings_[449u << 8 | (a & 0xFF)]); return 0;
    case 582: buffered_polls_ = 2; return 0;
    case 598:
        // The card loads a buffered program in the background: busy for a
        // poll or two, then done with every line taken.
        reply.push_back(buffered_polls_ > 0 ? 1 : 0);
        reply.push_back(static_cast<uint32_t>(std::count(program_.begin(), program_.end(), '\n')));
        // Counted down after the answer is built, so the polls following a 582 report 1, 1 and
        // then 0.
        if (buffered_polls_ > 0) --buffered_polls_;
        return 0;
    case 599: buffered_polls_ = 0; return 0;
    }
    // The codes above do not need an axis in their first word. From here on one is required, so an
    // unknown code with a bad axis returns 3, not kUnknownCommand.
    if (!axis_ok) {
        log_error("command " + std::to_string(code) + ": no axis " + std::to_string(a));
        return 3;
    }
    AxisState& axis = motion_.axis[a];
    switch (code) {
    case 28: reply.push_back(static_cast<uint32_t>(axis.error)); return 0;
    case 30:
    case 31: reply.push_back(0); return 0;
    case 57: axis.error = 0; return 0;
    case 118:
    case 189: reply.push_back(float_bits(0.0f)); return 0;
    case 154: axis.override_percent = real_arg(tx, 1); return 0;
    case 205: reply.push_back(motion_.idle(a) ? kTrue : 0); return 0;
    case 263: axis.speed = real_arg(tx, 1); return 0;
    case 270: reply.push_back(static_cast<uint32_t>(motion_.current_id(a))); return 0;
    case 271: axis.next_id = arg(tx, 1); return 0;
    case 275: reply.push_back(motion_.idle(a) ? 0x8 : 0); return 0;
    case 301: reply.push_back(float_bits(static_cast<float>(axis.position))); return 0;
    case 302: set_position(a, real_arg(tx, 1)); return 0;
    case 313: reply.push_back(settings_[314u << 8 | (a & 0xFF)]); return 0;
    case 382: axis.feedrate = real_arg(tx, 1); return 0;
    case 397:
        motion_.cancel_axis(a);
        motion_.clear_gear(a);
        return 0;
    case 157: motion_.set_gear_ratio(a, real_arg(tx, 1)); return 0;
    case 401: latch_input_[a] = arg(tx, 1); return 0;
    case 403: latch_mode_[a] = arg(tx, 1); return 0;
    case 405: axis.stopped = arg(tx, 1) != 0; return 0;
    case 422: reply.push_back(float_bits(static_cast<float>(motion_.velocity(a)))); return 0;
    }
    char text[96];
    std::snprintf(text, sizeof(text), "unknown command %u (%zu values)", code, tx.size());
    log_error(text);
    return kUnknownCommand;
}

}  // namespace nmcard
