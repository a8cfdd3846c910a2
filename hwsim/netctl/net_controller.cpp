/*
 * Answers command and data datagrams from a model on one background thread, with faults put in on
 * the way out. Each pass of that thread polls the two real sockets, takes at most one datagram
 * from each, logs it, builds the reply and queues it with a due time, then sends whatever has
 * fallen due. The forger sockets are bound only to send from. Other threads set the faults and
 * read the log under the mutex, while the model is called outside it.
 */
#include "hwsim/netctl/net_controller.h"

#include <poll.h>

#include <algorithm>

#include "Lib/Pontiro/wire.h"

namespace hwsim {

namespace {

constexpr size_t kReceivedKept = 4096;
// Bounds the sleep in poll, and so how long a queued reply or a stop request waits when no
// datagram arrives.
constexpr int kPollMs = 2;

int index(Channel channel) { return channel == Channel::Command ? 0 : 1; }

}  // namespace

NetController::NetController(ControllerModel& model, PeerOptions options) : model_(model), options_(options) {}

NetController::~NetController() { stop(); }

uint16_t NetController::command_port() const {
    return pontiro::command_port(static_cast<uint8_t>(options_.address >> 8), static_cast<uint8_t>(options_.address));
}

uint16_t NetController::data_port() const {
    return pontiro::data_port(static_cast<uint8_t>(options_.address >> 8), static_cast<uint8_t>(options_.address));
}

int NetController::start() {
    stop();
    int error = command_.open({options_.address, command_port()});
    if (error == 0) error = data_.open({options_.address, data_port()});
    // The forger binds the same port numbers on its own address, so a forged reply comes from the
    // expected port and only the sender's address gives it away.
    if (error == 0) error = forgerCommand_.open({kForgerAddress, command_port()});
    if (error == 0) error = forgerData_.open({kForgerAddress, data_port()});
    if (error != 0) {
        // Whichever open failed, all four are closed, so a failed start keeps no port.
        command_.close();
        data_.close();
        forgerCommand_.close();
        forgerData_.close();
        return error;
    }
    // The stop() above left this flag set; unless it is cleared before the thread starts, run()
    // would return at once.
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return 0;
}

void NetController::stop() {
    stop_ = true;
    // The thread uses the sockets, so it must have ended before they are closed. The joinable test
    // lets stop() run before any start and more than once.
    if (thread_.joinable()) thread_.join();
    command_.close();
    data_.close();
    forgerCommand_.close();
    forgerData_.close();
}

void NetController::drop_replies(Channel channel, int count) {
    std::lock_guard lock(mutex_);
    drop_[index(channel)] = count;
}

void NetController::forge_replies(Channel channel, int count) {
    std::lock_guard lock(mutex_);
    forge_[index(channel)] = count;
}

void NetController::delay_replies(int ms) {
    std::lock_guard lock(mutex_);
    delayMs_ = ms;
}

void NetController::shorten_replies(Channel channel, int count, size_t length) {
    std::lock_guard lock(mutex_);
    shorten_[index(channel)] = count;
    shortLength_[index(channel)] = length;
}

void NetController::set_silent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

std::vector<ReceivedDatagram> NetController::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void NetController::clear_received() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void NetController::run() {
    while (!stop_) {
        pollfd fds[2] = {{command_.native_handle(), POLLIN, 0}, {data_.native_handle(), POLLIN, 0}};
        if (::poll(fds, 2, kPollMs) > 0) {
            ++wake_;
            if (fds[0].revents & POLLIN) receive(Channel::Command);
            if (fds[1].revents & POLLIN) receive(Channel::Data);
        }
        // Also runs when poll timed out, so delayed replies go out without new traffic.
        send_due();
    }
}

void NetController::receive(Channel channel) {
    uint8_t packet[2048];
    platform::Ipv4Endpoint from;
    const long length = socket(channel).receive_from(packet, sizeof packet, from);
    if (length < 0) return;
    {
        std::lock_guard lock(mutex_);
        // At the limit the oldest datagram makes room for the newest.
        if (received_.size() >= kReceivedKept) received_.erase(received_.begin());
        received_.push_back({channel, std::vector<uint8_t>(packet, packet + length), from, wake_});
    }
    const auto size = static_cast<size_t>(length);
    if (channel == Channel::Command) {
        bool answer = false;
        std::vector<uint8_t> reply = command_reply(packet, size, answer);
        if (answer) queue_reply(channel, std::move(reply), from);
    } else {
        auto reply = model_.data_packet(packet, size);
        queue_reply(channel, std::vector<uint8_t>(reply.begin(), reply.end()), from);
    }
}

std::vector<uint8_t> NetController::command_reply(const uint8_t* packet, size_t length, bool& answer) {
    answer = false;
    // The reads at fixed offsets below rely on a full-size packet; a shorter one is logged but
    // gets no reply.
    if (length < pontiro::kCommandPacketSize) return {};
    const uint16_t group = pontiro::get16(packet + pontiro::kPacketGroup);
    const uint16_t number = pontiro::get16(packet + pontiro::kPacketNumber);
    const uint32_t value = pontiro::get32(packet + pontiro::kPacketValue);
    int32_t result = 0;
    switch (packet[pontiro::kPacketCommand]) {
    case pontiro::kCommandPing:
    case pontiro::kCommandConnect: break;
    case pontiro::kCommandRead: result = model_.read_register(group, number); break;
    case pontiro::kCommandWrite:
        model_.write_register(group, number, static_cast<int32_t>(value));
        result = static_cast<int32_t>(value);
        break;
    case pontiro::kCommandSpecial:
        // An unguarded special command is ignored.
        if (!model_.special_command(group, number, value)) return {};
        result = 1;
        break;
    default: return {};
    }
    answer = true;
    std::vector<uint8_t> reply(pontiro::kCommandReplySize);
    // Steps for every reply built, even one that queue_reply() then loses, and wraps from 255 to
    // 0.
    reply[pontiro::kReplyToggle] = ++commandToggle_;
    reply[pontiro::kReplyEcho] = options_.oldProtocol ? 0 : packet[pontiro::kPacketSequence];
    pontiro::put32(reply.data() + pontiro::kReplyValue, static_cast<uint32_t>(result));
    return reply;
}

// Faults apply in a fixed order: silence, loss, cutting, forging, delay. A lost reply uses up only
// the drop count: with one drop and one shortening set, the first reply vanishes and the second is
// cut. Silence uses up no count.
void NetController::queue_reply(Channel channel, std::vector<uint8_t> reply, const platform::Ipv4Endpoint& to) {
    std::lock_guard lock(mutex_);
    if (silent_) return;
    const int i = index(channel);
    if (drop_[i] > 0) {
        --drop_[i];
        return;
    }
    if (shorten_[i] > 0) {
        --shorten_[i];
        reply.resize(std::min(reply.size(), shortLength_[i]));
    }
    // The overwriting below needs this many bytes: a command reply must hold its whole four-byte
    // value, a data reply the first four bytes, which are kept. A reply cut shorter than that
    // takes the ordinary path and leaves the forge count as it was.
    const std::size_t forgedFrom = channel == Channel::Command ? pontiro::kReplyValue + 4 : 4;
    if (forge_[i] > 0 && reply.size() >= forgedFrom) {
        --forge_[i];
        // Made-up contents that would fool a bridge which believed anyone.
        if (channel == Channel::Command)
            pontiro::put32(reply.data() + pontiro::kReplyValue, 0x0BAD0BAD);
        else
            std::fill(reply.begin() + 4, reply.end(), 0xEE);
        (channel == Channel::Command ? forgerCommand_ : forgerData_).send_to(reply.data(), reply.size(), to);
        return;
    }
    outgoing_.push_back(
        {std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_), channel, std::move(reply), to});
}

void NetController::send_due() {
    std::vector<Outgoing> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // The whole queue is searched because due times need not be in order: after the delay
        // drops from 50 ms to 0, a newer reply is due before an older one. Due replies are moved
        // out here and sent once the lock is released.
        for (auto it = outgoing_.begin(); it != outgoing_.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = outgoing_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& reply : due) socket(reply.channel).send_to(reply.bytes.data(), reply.bytes.size(), reply.to);
}

}  // namespace hwsim
