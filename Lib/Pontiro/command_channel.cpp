// The command channel: the ping, the command exchange with its retries and
// matching, connect, and register reads and writes.
#include <chrono>

#include "Lib/Pontiro/bridge.h"

namespace pontiro {

namespace {

constexpr int kReplyWaitMs = 500;
constexpr int kPingSends = 3;

// Room for any datagram a reply could be confused with, and one byte more,
// so that one longer than the reply shows as longer rather than cut to size.
constexpr size_t kReceiveRoom = kDataPacketCapacity + 1;

// Waits up to the reply time for one datagram from `peer` of exactly `size`
// bytes into `buffer`; datagrams from anyone else are dropped as if they had
// not come. One from the peer of another length is no reply of this kind (a
// forged or damaged one): it is dropped and the wait fails, so that the
// exchange's retry and failure rules take it. The length, 0 on time-out or
// such a datagram, negative on a wait or receive error.
long wait_reply_from(platform::UdpSocket& socket, const platform::Ipv4Endpoint& peer, uint8_t* buffer, size_t size) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    uint8_t scratch[kReceiveRoom];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        switch (socket.wait_readable(left > 0 ? static_cast<int>(left) : 0)) {
        case platform::UdpSocket::Wait::TimedOut: return 0;
        case platform::UdpSocket::Wait::Failed: return -1;
        case platform::UdpSocket::Wait::Readable: break;
        }
        platform::Ipv4Endpoint from;
        const long length = socket.receive_from(scratch, sizeof scratch, from);
        if (length < 0) return -1;
        if (from == peer) {
            if (static_cast<size_t>(length) != size) return 0;
            std::copy(scratch, scratch + length, buffer);
            return length;
        }
        if (left <= 0) return 0;
    }
}

}  // namespace

long Bridge::wait_command_reply() {
    return wait_reply_from(commandSocket_, command_peer(), lastCommandReply_, kCommandReplySize);
}

long Bridge::wait_data_reply() { return wait_reply_from(dataSocket_, data_peer(), lastDataReply_, kDataReplySize); }

// Sends the command packet up to `tries` times. With `anyReply` the first
// reply ends it; otherwise a reply must match the packet (sequence echo in
// the new protocol, a changed toggle byte in the old one).
bool Bridge::send_command(int tries, bool anyReply, int& sends) {
    const uint8_t previousToggle = lastCommandReply_[kReplyToggle];
    const uint8_t sequence = commandPacket_[kPacketSequence];
    for (sends = 0; sends < tries;) {
        ++sends;
        if (commandSocket_.send_to(commandPacket_, kCommandPacketSize, command_peer()) != 0) continue;
        if (wait_command_reply() <= 0) continue;
        if (anyReply) return true;
        const bool matches = link_.mode.load() == ProtocolMode::New ? lastCommandReply_[kReplyEcho] == sequence
                                                                    : lastCommandReply_[kReplyToggle] != previousToggle;
        if (matches) return true;
    }
    return false;
}

void Bridge::begin_command(Command command) {
    const uint32_t sequence = link_.sequence.fetch_add(1) + 1;
    commandPacket_[kPacketSequence] = static_cast<uint8_t>(sequence);
    commandPacket_[kPacketCommand] = command;
}

bool Bridge::run_exchange() {
    int sends = 0;
    if (send_command(link_.tries.load(), false, sends)) {
        if (sends > 1) link_.errors.fetch_add(1);
        lastExchangeSends_ = sends;
        return true;
    }
    link_.errors.fetch_add(1);
    set_connected(0);
    return false;
}

bool Bridge::command_exchange(Command command, uint32_t group, uint32_t number) {
    begin_command(command);
    put16(commandPacket_ + kPacketGroup, static_cast<uint16_t>(group));
    put16(commandPacket_ + kPacketNumber, static_cast<uint16_t>(number));
    return run_exchange();
}

bool Bridge::command_exchange_value(Command command, uint32_t group, uint32_t number, uint32_t value) {
    begin_command(command);
    put16(commandPacket_ + kPacketGroup, static_cast<uint16_t>(group));
    put16(commandPacket_ + kPacketNumber, static_cast<uint16_t>(number));
    put32(commandPacket_ + kPacketValue, value);
    return run_exchange();
}

bool Bridge::read_remote(uint32_t group, uint32_t number, int32_t& value) {
    if (!command_exchange(kCommandRead, group, number)) return false;
    value = static_cast<int32_t>(get32(lastCommandReply_ + kReplyValue));
    return true;
}

// The ping and the identity probe: fixed operands, no sequence advance, three
// sends, any reply from the controller accepted; the reply's echo tells the
// protocol.
bool Bridge::probe(uint8_t sequence, uint16_t operand, uint32_t value, int& sends) {
    commandPacket_[kPacketCommand] = kCommandPing;
    commandPacket_[kPacketSequence] = sequence;
    put16(commandPacket_ + kPacketGroup, operand);
    put16(commandPacket_ + kPacketNumber, operand);
    put32(commandPacket_ + kPacketValue, value);
    if (!send_command(kPingSends, true, sends)) return false;
    link_.mode.store(lastCommandReply_[kReplyEcho] == sequence ? ProtocolMode::New : ProtocolMode::Old);
    if (connected() == 0) set_connected(1);
    return true;
}

void Bridge::ping() {
    int sends = 0;
    if (probe(kPingSequence, kPingOperand, kPingValue, sends)) {
        if (sends > 1) link_.errors.fetch_add(1);
        return;
    }
    link_.errors.fetch_add(1);
    set_connected(0);
}

void Bridge::connect() {
    ping();
    // The connect command keeps the ping's operands.
    begin_command(kCommandConnect);
    random_.seed(link_.sequence.load());
    if (!run_exchange()) return;
    const bool connectRetried = lastExchangeSends_ > 1;
    if (link_.pending.load() != 0) read_keep_blocks();
    end_download();
    read_firmware_number();
    if (connectRetried) link_.errors.fetch_add(1);
}

// A controller that answers 0 in register 0/61 has dropped the packet still
// waiting for its acknowledgement: it is not sent again.
void Bridge::read_keep_blocks() {
    int32_t keep = 0;
    if (read_remote(0, kRegisterKeepBlocks, keep) && keep == 0) link_.pending.store(0);
}

void Bridge::read_firmware_number() {
    int32_t firmware = 0;
    if (!read_remote(0, kRegisterFirmware, firmware)) return;
    const auto n = static_cast<uint32_t>(firmware);
    scrambling_.store(!(n >= kPlainBlocksFirst && n <= kPlainBlocksLast));
}

bool Bridge::write_register(uint32_t group, uint32_t number, int32_t value) {
    if (group == 0 && link_.write(number, value)) return true;
    return command_exchange_value(kCommandWrite, group, number, static_cast<uint32_t>(value));
}

bool Bridge::read_register(uint32_t group, uint32_t number, int32_t* out) {
    int32_t value = 0;
    if (group == 0 && link_.read(number, value)) {
        if (out) *out = value;
        return true;
    }
    // The value field keeps whatever the previous command carried.
    if (!read_remote(group, number, value)) return false;
    if (out) *out = value;
    return true;
}

}  // namespace pontiro
