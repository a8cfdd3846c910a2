// The control channel: what a test bench or an operator does to the card
// from outside (inputs, ADC values, faults) and what it can read back.
#include <cstdio>
#include <sstream>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

namespace {

// Also the reply to a known verb whose arguments fail to parse or are out of range.
const char* const kHelp =
    "commands: input N 0|1, inputs HEX, adc CH VALUE, can-input NODE VALUE,\n"
    "  axis-error AXIS VALUE, misc-error VALUE, freeze-heartbeat 0|1, freeze-mailbox 0|1,\n"
    "  cut-console BYTES (the next console answer stops after BYTES),\n"
    "  busy59 COUNT, busy92 COUNT, event KIND WORD1 WORD2, daughter-card 0|1, last, dump, errors, moves,\n"
    "  home-switch AXIS POSITION|none, probe-surface AXIS POSITION INPUT|none, capture-fault 0|1\n";

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// True (and the word taken) when the next word is `word`; otherwise the
// stream is left where it was.
bool word_is(std::istringstream& in, const char* word) {
    // Lets a command accept either a keyword or a number in the same place: for "home-switch 1
    // 12.5" the word 12.5 is read, does not match "none", and is read again as a number. The clear
    // comes before the seek because seekg does nothing while the failbit is set.
    const auto at = in.tellg();
    std::string next;
    if (in >> next && next == word) return true;
    in.clear();
    in.seekg(at);
    return false;
}

}  // namespace

// Each branch tests the verb first, so arguments are taken from the stream only for the verb that
// matched. When its arguments are missing or out of range, the condition is false, no later verb
// matches, and the command ends in the help text with nothing changed.
std::string NextMoveCard::control(const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    long a = 0, b = 0;
    // Driver requests change the same state from execute, so the lock covers the whole command.
    // What is called from here, dump() included, must not take it again.
    std::lock_guard guard(mutex_);
    update_time();
    auto two = [&] { return static_cast<bool>(in >> a >> b); };
    auto one = [&] { return static_cast<bool>(in >> a); };
    if (verb == "input" && two() && a >= 0 && a < 32) {
        // The limit of 32 above keeps the shift within the word. "input 5 1" sets bit 0x20 and
        // leaves the other inputs alone.
        inputs_ = b ? inputs_ | (1u << a) : inputs_ & ~(1u << a);
    } else if (verb == "inputs" && (in >> std::hex >> a)) {
        // Replaces all inputs at once: "inputs FF" turns on 0 to 7 and turns off the rest.
        inputs_ = static_cast<uint32_t>(a);
    } else if (verb == "adc" && two() && a >= 0 && a < 8) {
        adc_[a] = static_cast<uint16_t>(b);
    } else if (verb == "can-input" && two()) {
        // Accepted even for a node that is not registered yet; code 343 returns the value once
        // code 283 has added the node.
        can_inputs_[static_cast<int>(a)] = static_cast<int32_t>(b);
    } else if (verb == "axis-error" && two() && a >= 0 && a < kAxes) {
        motion_.axis[a].error = static_cast<int32_t>(b);
    } else if (verb == "misc-error" && one()) {
        misc_error_ = static_cast<int32_t>(a);
    } else if (verb == "freeze-heartbeat" && one()) {
        heartbeat_frozen_ = a != 0;
    } else if (verb == "freeze-mailbox" && one()) {
        mailbox_frozen_ = a != 0;
    } else if (verb == "cut-console" && one() && a >= 0) {
        // Negative counts are refused because -1 means no cut. console_out puts -1 back after one
        // answer, so the cut applies once; 0 swallows that answer whole.
        console_cut_ = a;
    } else if (verb == "daughter-card" && one()) {
        daughter_card_ = a != 0;
    } else if (verb == "busy59" && one()) {
        busy59_ = static_cast<int>(a);
    } else if (verb == "busy92" && one()) {
        busy92_ = static_cast<int>(a);
    } else if (verb == "event" && two()) {
        // The second word is optional and counts as 0 when left out.
        long word2 = 0;
        in >> word2;
        auto it = event_channels_.find(static_cast<int>(a));
        if (it == event_channels_.end()) return "error: no handler for event " + std::to_string(a) + "\n";
        // Both words go into the image before the frame is sent, so a driver told of the event
        // finds them there. The frame itself carries only the kind.
        memory_.set_value(nextmove::kDprEventWord1, static_cast<uint32_t>(b));
        memory_.set_value(nextmove::kDprEventWord2, static_cast<uint32_t>(word2));
        const auto kind = static_cast<uint32_t>(a);
        nextmove::send_frame(it->second, nextmove::WordWriter().put(kind).take());
    } else if (verb == "home-switch" && one() && a >= 0 && a < kAxes) {
        double at = 0.0;
        // Removing the entry differs from a position of 0, which is a switch that trips at 0.
        if (word_is(in, "none"))
            home_switch_.erase(static_cast<int>(a));
        else if (in >> at)
            home_switch_[static_cast<int>(a)] = at;
        else
            return std::string("error: ") + kHelp;
    } else if (verb == "capture-fault" && one()) {
        capture_fault_ = a != 0;
    } else if (verb == "probe-surface") {
        double at = 0.0;
        long input = -1;
        // "none" stands in place of the axis here, so it is tested before one() takes a number.
        // The full form is "probe-surface 2 -5 4": axis 2, surface at -5, input 4.
        if (word_is(in, "none"))
            surface_ = ProbeSurface{};
        else if (one() && a >= 0 && a < kAxes && (in >> at >> input))
            surface_ = ProbeSurface{static_cast<int>(a), at, static_cast<int>(input)};
        else
            return std::string("error: ") + kHelp;
        // Applies the new surface to an axis already standing there. Its present position is
        // passed as the earlier one, so no travel is implied. After "none" the axis is -1 and
        // cannot be used as an index.
        if (surface_.axis >= 0) touch_surface(motion_.axis[surface_.axis].position);
    } else if (verb == "last") {
        std::ostringstream out;
        out << "code " << last_.code << " receive " << last_.receive_values << " transmit";
        for (uint32_t v : last_.transmit) out << ' ' << hex(v);
        out << " extra";
        for (float v : last_.extra) out << ' ' << v;
        out << " chunks";
        for (uint32_t v : last_.chunks) out << ' ' << v;
        return out.str() + "\n";
    } else if (verb == "dump") {
        return dump();
    } else if (verb == "moves") {
        // One line per move begun: its identifier and commanded feed per minute.
        std::ostringstream out;
        // Speed is held per second and reported per minute: 25 is printed as 1500.
        for (const MoveRun& run : motion_.runs())
            out << "move " << run.id << " feed " << run.speed * 60.0 << " override " << run.override_percent << "\n";
        return out.str();
    } else if (verb == "errors") {
        std::string text;
        for (const auto& line : errors_) text += line + "\n";
        return text;
    } else {
        return std::string("error: ") + kHelp;
    }
    return "ok\n";
}

RequestTrace NextMoveCard::last_request() {
    std::lock_guard guard(mutex_);
    return last_;
}

uint64_t NextMoveCard::requests() {
    std::lock_guard guard(mutex_);
    return requests_;
}

// Returns 0 both for a setting never sent and for one sent as 0. It uses find, since indexing the
// map would add an entry that dump() then lists.
uint32_t NextMoveCard::setting(uint16_t code, int first_argument) {
    std::lock_guard guard(mutex_);
    const auto it = settings_.find(uint32_t(code) << 8 | (static_cast<uint32_t>(first_argument) & 0xFF));
    return it == settings_.end() ? 0 : it->second;
}

std::vector<uint16_t> NextMoveCard::command_codes() {
    std::lock_guard guard(mutex_);
    return codes_;
}

std::vector<MoveRun> NextMoveCard::moves_run() {
    std::lock_guard guard(mutex_);
    update_time();
    return {motion_.runs().begin(), motion_.runs().end()};
}

float NextMoveCard::dac_percent(int channel) {
    std::lock_guard guard(mutex_);
    return channel >= 0 && channel < 8 ? dac_[channel] : 0.0f;
}

// The caller holds the mutex; control() is the way in.
std::string NextMoveCard::dump() {
    std::ostringstream out;
    // Indexed by the value of Stage, so the names must stay in the order of that enum.
    const char* stages[] = {"boot loader", "running", "failed"};
    out << "card " << device_name() << "\n";
    out << "firmware " << stages[static_cast<int>(stage_)] << " version " << version_ << "\n";
    out << "requests " << requests_ << " heartbeat " << heartbeat_ << (heartbeat_frozen_ ? " (frozen)" : "") << "\n";
    out << "program " << (program_running_ ? "running" : "stopped") << " (" << program_.size() << " characters)\n";
    out << "inputs " << hex(inputs_) << " outputs " << hex(outputs_) << " drives " << (drive_enable_ ? "on" : "off")
        << "\n";
    out << "move buffer " << motion_.buffered() << "\n";
    out << "adc";
    for (int i = 0; i < 8; ++i) out << ' ' << adc_[i];
    out << "\nsettings";
    // Splits the key built in execute: 80386 is printed as 314/2.
    for (const auto& [key, value] : settings_) out << ' ' << (key >> 8) << '/' << (key & 0xFF) << '=' << hex(value);
    out << "\n";
    for (int i = 0; i < kAxes; ++i) {
        const AxisState& axis = motion_.axis[i];
        out << "axis " << i << " position " << axis.position << " velocity " << motion_.velocity(i) << " id "
            << motion_.current_id(i) << " error " << axis.error << "\n";
    }
    for (int i : {0, 1, 2, 3, 98, 99}) {
        out << "shared " << i << " " << memory_.real(nextmove::shared_value_address(i)) << "\n";
    }
    return out.str();
}

}  // namespace nmcard
