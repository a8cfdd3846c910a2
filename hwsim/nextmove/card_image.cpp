// The card's side of its dual-port image: heartbeat, published inputs and
// outputs, the reset sequence on the address port, boot-loader commands,
// the mailbox and the console's transmit ring.
#include <chrono>
#include <functional>
#include <thread>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/c3x_float.h"
#include "control/nextmove/wire/device_codes.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

using namespace nextmove;

namespace {
constexpr auto kPollPause = std::chrono::microseconds(200);
constexpr auto kHeartbeatPeriod = std::chrono::milliseconds(1);
constexpr int kHostWaitMs = 2000;
}  // namespace

void NextMoveCard::run_image_service() {
    while (running_) {
        {
            std::lock_guard guard(mutex_);
            update_time();
            publish();
            resident_program();
            // Characters the host put in the transmit ring.
            for (;;) {
                const int card = memory_.word(kDprTxCardRead), host = memory_.word(kDprTxHostWrite);
                if (stage_ != Stage::running || card >= kConsoleRingSize || host >= kConsoleRingSize || card == host)
                    break;
                console_char(static_cast<char>(memory_.word(kDprTxRing + card)));
                memory_.set_word(kDprTxCardRead, static_cast<uint16_t>((card + 1) % kConsoleRingSize));
            }
            pump_console();
        }
        service_reset_latch();
        service_command_word();
        std::this_thread::sleep_for(kPollPause);
    }
}

// The card's heartbeat comes from its own timer, as on the card, not from
// the loop that serves the image: a host that finds it standing still knows
// the card has stopped, not merely that this thread waited for a processor.
void NextMoveCard::run_heartbeat() {
    while (running_) {
        if (!heartbeat_frozen_) memory_.set_value(kDprHeartbeat, ++heartbeat_);
        std::this_thread::sleep_for(kHeartbeatPeriod);
    }
}

void NextMoveCard::publish() {
    memory_.set_value(kDprInputs, inputs_);
    memory_.set_value(kDprOutputs, (outputs_ & 0xFFF) | (drive_enable_ ? 0x1000u : 0u));
    for (int channel = 0; channel < 8; ++channel) memory_.set_word(kDprAdc + channel, adc_[channel]);
    memory_.set_word(kDprProgramStatus, program_running_ ? 0x1 : 0x0);
}

// The resident support program: a latched axis position goes to shared
// value 2 + axis and shared value 1 flags the capture.
void NextMoveCard::resident_program() {
    if (!program_running_ || capture_fault_) return;
    for (int axis = 0; axis < kAxes; ++axis) {
        const int input = latch_input_[axis];
        if (latch_mode_[axis] != 3 || input < 0 || input > 31 || !(inputs_ & (1u << input))) continue;
        memory_.set_real(shared_value_address(2 + axis), static_cast<float>(motion_.axis[axis].position));
        memory_.set_real(shared_value_address(1), 1.0f);
        latch_mode_[axis] = 0;
    }
}

// The probe input follows the probed axis against the surface; the latch
// takes the exact height of the surface when the axis crossed it.
void NextMoveCard::touch_surface(double before) {
    const int axis = surface_.axis;
    const double now = motion_.axis[axis].position;
    const bool touching = now <= surface_.at;
    if (surface_.input >= 0 && surface_.input < 32)
        inputs_ = touching ? inputs_ | (1u << surface_.input) : inputs_ & ~(1u << surface_.input);
    const bool crossed = before > surface_.at && touching;
    if (!crossed || !program_running_ || capture_fault_ || latch_mode_[axis] != 3 ||
        latch_input_[axis] != surface_.input)
        return;
    memory_.set_real(shared_value_address(2 + axis), static_cast<float>(surface_.at));
    memory_.set_real(shared_value_address(1), 1.0f);
    latch_mode_[axis] = 0;
    // The capture stops the probing move where the probe touched.
    motion_.cancel_axis(axis);
    motion_.axis[axis].position = surface_.at;
}

void NextMoveCard::set_position(int axis, double position) {
    const double shift = position - motion_.axis[axis].position;
    motion_.axis[axis].position = position;
    if (auto it = home_switch_.find(axis); it != home_switch_.end()) it->second += shift;
    if (surface_.axis == axis) surface_.at += shift;
}

// Parameter 184 starts the home search of an axis that has a switch: it
// runs at the home speed (parameter 191) to the switch and stops there.
void NextMoveCard::start_home_search(int axis) {
    const auto it = home_switch_.find(axis);
    if (it == home_switch_.end()) return;
    const float speed = nextmove::bits_float(settings_[191u << 8 | uint32_t(axis)]);
    motion_.home_search(axis, it->second, speed > 0 ? speed : 1.0);
}

void NextMoveCard::service_reset_latch() {
    const uint32_t latch = image_.load(kImageAddressLatch);
    if (latch == 0) return;
    image_.store(kImageAddressLatch, 0);
    if (latch == 0x7BFF) {
        reset_armed_ = true;
        return;
    }
    if (reset_armed_ && (latch == (2048 ^ 0x7FFF) || latch == (4096 ^ 0x7FFF) || latch == (8192 ^ 0x7FFF))) {
        reset_to_boot_loader();
    }
    reset_armed_ = false;
}

void NextMoveCard::service_command_word() {
    const int command_address = memory_.command_address();
    const uint16_t command = memory_.word(command_address);
    if (command == 0 || mailbox_frozen_) return;
    Stage stage;
    {
        std::lock_guard guard(mutex_);
        stage = stage_;
    }
    if (stage == Stage::running && command == kMailboxRequest) {
        if (!mailbox_frozen_) service_mailbox();
        return;
    }
    uint16_t result = 0;
    if (stage == Stage::boot_loader && (command == kBootLoad || command == kBootLoadDirect)) {
        const uint32_t address = memory_.value(kDprBootAddress);
        const int count = memory_.word(kDprBootCount);
        std::vector<uint32_t> values;
        for (int i = 0; i < count; ++i) values.push_back(memory_.value(kDprBootData + 2 * i));
        load_blocks(0, {{address, values}}, false);
    } else if (stage == Stage::boot_loader && command == kBootEntry) {
        // The entry address is taken again with the start command.
    } else if (stage == Stage::boot_loader && command == 14 && memory_.pci()) {
        std::lock_guard guard(mutex_);
        fill_info_block();
    } else if (stage == Stage::boot_loader && command == kBootStart) {
        start_firmware(memory_.value(kDprBootAddress));
    } else {
        std::lock_guard guard(mutex_);
        log_error("command word " + std::to_string(command) + " not understood");
        result = 1;
    }
    memory_.set_word(memory_.last_address(), result);
    memory_.set_word(command_address, 0);
}

namespace {

// Waits for the host (the heartbeat goes on beside it).
bool wait_host(const std::atomic<bool>& running, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHostWaitMs);
    while (!done()) {
        if (!running || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(kPollPause);
    }
    return true;
}

}  // namespace

void NextMoveCard::service_mailbox() {
    CardMemory& m = memory_;
    const int W = m.words_per_value();
    const int box = kDprMailbox;
    auto finish = [&] { m.set_word(m.command_address(), 0); };
    const uint16_t code = m.word(box);
    const uint32_t total = m.value(box + 2 * W);
    const uint32_t receive = m.value(box + 3 * W);
    const uint32_t extras = std::min<uint32_t>(m.value(box + 4 * W), 3);
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < extras; ++i) offsets.push_back(m.value(box + (5 + int(i)) * W));
    std::vector<uint32_t> data;
    uint32_t chunk = m.value(box + W);
    int at = box + (5 + int(extras)) * W;
    std::vector<uint32_t> chunks;
    while (chunk != 0 && data.size() < total + 64) {
        chunks.push_back(chunk);
        for (uint32_t i = 0; i < chunk; ++i) data.push_back(m.value(at + int(i) * W));
        m.set_value(box + W, 0xFFFF);
        at = box + 2 * W;
        if (!wait_host(running_, [&] { return m.word(box + W) != 0xFFFF; })) return finish();
        chunk = m.value(box + W);
    }
    const uint32_t transmit_values =
        extras ? std::min<uint32_t>(offsets[0], uint32_t(data.size())) : uint32_t(data.size());
    std::vector<uint32_t> transmit(data.begin(), data.begin() + transmit_values);
    std::vector<float> extra;
    for (size_t i = transmit_values; i < data.size(); ++i) extra.push_back(c3x_to_ieee(data[i]));
    std::vector<uint32_t> reply;
    const uint16_t status = execute(code, transmit, extra, receive, reply, std::move(chunks));
    m.set_word(box, status);
    m.set_word(box + 1, 0);
    if (status != 0) {
        m.set_word(kDprAck, 0);
        return finish();
    }
    const size_t room = static_cast<size_t>(m.words_per_value() == 2 ? 14 : 30);
    size_t sent = 0;
    auto send_chunk = [&] {
        const size_t n = std::min(room, reply.size() - sent);
        for (size_t i = 0; i < n; ++i) m.set_value(box + (2 + int(i)) * W, reply[sent + i]);
        sent += n;
        m.set_value(box + W, static_cast<uint32_t>(n));
        return n;
    };
    size_t n = send_chunk();
    m.set_word(kDprAck, 0);
    while (n != 0) {
        if (!wait_host(running_, [&] { return m.word(box + W) == 0xFFFF; })) return finish();
        n = send_chunk();
    }
    finish();
}

}  // namespace nmcard
