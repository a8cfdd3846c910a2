/*
 * Serves a controller link in process: register calls go first to the local link settings and, if
 * those don't take them, to the controller model. Blocks travel in two steps: pack() fills packet_
 * from the ring and marks blocks pending, then exchange() hands the packet to the model and clears
 * the mark once the reply's toggle matches. Success and failure show in the caller's connected
 * flag, bound by the first open() and written from several paths. connect() belongs before pack(),
 * because it seeds the random source and decides whether blocks are scrambled.
 */
#include "hwsim/emulator/loopback_bridge.h"

#include "Lib/Pontiro/block_packing.h"
#include "hwsim/netctl/mill_image.h"

#include <cerrno>
#include <cstring>

namespace hwsim {

namespace {

using namespace pontiro;

constexpr int kFailuresUntilDisconnected = 5;

}  // namespace

LoopbackBridge::LoopbackBridge(Machine machine) : machine_(machine) { restart(); }

void LoopbackBridge::restart() {
    model_ = std::make_unique<ControllerModel>();
    if (machine_ == Machine::Mill)
        load_three_axis_mill(*model_);
    else
        load_start_image(*model_);
    // Forgetting the flag lets the next open() bind another one, since open() only fills an empty
    // pointer.
    connected_.store(nullptr);
    opened_.store(false);
    refuseError_.store(0);
    silent_.store(false);
    link_.reset();
    scrambling_.store(true);
    lastToggle_ = expectedToggle_ = 0;
    failures_ = 0;
    record(false);
}

bool LoopbackBridge::answers() const { return opened_.load() && !silent_.load(); }

void LoopbackBridge::set_connected(uint8_t value) {
    // The byte belongs to the caller and must outlive its use here; before open() there is none
    // and the call does nothing.
    if (uint8_t* flag = connected_.load()) std::atomic_ref<uint8_t>(*flag).store(value);
}

int32_t LoopbackBridge::open(uint8_t* connected) {
    uint8_t* expected = nullptr;
    // The first flag stays bound until restart(); a later open() with another pointer still
    // updates the first one.
    connected_.compare_exchange_strong(expected, connected);
    const int32_t error = refuseError_.load();
    opened_.store(error == 0);
    set_connected(error == 0 ? 1 : 0);
    return error;
}

void LoopbackBridge::close() { opened_.store(false); }

void LoopbackBridge::connect() {
    link_.sequence.fetch_add(1);
    // The seed is the sequence number just advanced, so the scrambling of a run can be repeated.
    random_.seed(link_.sequence.load());
    if (!answers() || link_.tries.load() <= 0) {
        link_.errors.fetch_add(1);
        set_connected(0);
        return;
    }
    set_connected(1);
    // Blocks still waiting for an acknowledgement survive a reconnect only if the controller's
    // register says to keep them.
    if (link_.pending.load() != 0 && model_->read_register(0, kRegisterKeepBlocks) == 0) link_.pending.store(0);
    const auto firmware = static_cast<uint32_t>(model_->read_register(0, kRegisterFirmware));
    scrambling_.store(!(firmware >= kPlainBlocksFirst && firmware <= kPlainBlocksLast));
}

bool LoopbackBridge::write_register(int32_t bank, int32_t number, int32_t value) {
    // Settings in bank 0 are answered here without touching the sequence or the connection, so
    // they work even while the controller is silent.
    bool done = bank == 0 && link_.write(static_cast<uint32_t>(number), value);
    if (!done) {
        link_.sequence.fetch_add(1);
        done = answers() && link_.tries.load() > 0;
        if (done) {
            model_->write_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number), value);
        } else {
            link_.errors.fetch_add(1);
            set_connected(0);
        }
    }
    note('W', bank, number, value, done);
    return done;
}

bool LoopbackBridge::read_register(int32_t bank, int32_t number, int32_t* value) {
    int32_t read = 0;
    bool done = bank == 0 && link_.read(static_cast<uint32_t>(number), read);
    if (!done) {
        link_.sequence.fetch_add(1);
        done = answers() && link_.tries.load() > 0;
        if (done) {
            read = model_->read_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number));
        } else {
            link_.errors.fetch_add(1);
            set_connected(0);
        }
    }
    // On failure the caller's variable keeps its old value, while the traffic record gets 0.
    if (done && value) *value = read;
    note('R', bank, number, done ? read : 0, done);
    return done;
}

int8_t LoopbackBridge::pack(const uint8_t* ring, int32_t end, int32_t* readIndex) {
    // packet_ still holds unacknowledged blocks, and packing over them would lose them.
    if (link_.pending.load() != 0) return 0;
    const int8_t count = pack_ring_blocks(packet_ + kDataHeaderSize, ring, end, readIndex, link_.blocksPerPacket.load(),
                                          scrambling_.load(), random_, keyChain_);
    link_.pending.store(count);
    // The toggle flips only for a packet with blocks: after a reply with 0 the acknowledgement
    // must carry 1, and after any other value 0.
    if (count > 0) expectedToggle_ = lastToggle_ == 0 ? 1 : 0;
    return count;
}

void LoopbackBridge::fail_exchange() {
    link_.errors.fetch_add(1);
    // Failures count in a row, as a good exchange() resets them; the fifth and each one after it
    // clear the flag.
    if (++failures_ >= kFailuresUntilDisconnected) set_connected(0);
}

void LoopbackBridge::exchange(uint8_t* status) {
    if (!answers()) {
        fail_exchange();
        return;
    }
    const int8_t pending = link_.pending.load();
    packet_[2] = static_cast<uint8_t>(pending);
    // A packet with blocks has room for the full blocksPerPacket even if fewer are pending; byte 2
    // tells how many count.
    const size_t length = pending <= 0 ? kDataHeaderSize : kDataHeaderSize + link_.blocksPerPacket.load() * kBlockSize;
    const std::array<uint8_t, kDataReplySize> reply = model_->data_packet(packet_, length);
    failures_ = 0;
    set_connected(1);
    if (status) std::memcpy(status, reply.data() + 4, kStatusSize);
    lastToggle_ = reply[0];
    // With another toggle the blocks stay pending, pack() returns 0 and the next exchange() sends
    // the same packet again.
    if (pending > 0 && reply[0] == expectedToggle_) link_.pending.store(0);
    link_.sequence.fetch_add(1);
}

// Byte 2 is skipped because exchange() writes the pending count there.
void LoopbackBridge::set_header(const uint8_t* header) {
    packet_[0] = header[0];
    packet_[1] = header[1];
    packet_[3] = header[2];
}

void LoopbackBridge::record(bool on) {
    std::lock_guard lock(trafficMutex_);
    recording_ = on;
    // Switching off clears the list too, so traffic() must be read before record(false).
    traffic_.clear();
}

std::vector<RegisterAccess> LoopbackBridge::traffic() {
    std::lock_guard lock(trafficMutex_);
    return traffic_;
}

void LoopbackBridge::note(char kind, int32_t bank, int32_t number, int32_t value, bool done) {
    std::lock_guard lock(trafficMutex_);
    if (recording_) traffic_.push_back({kind, bank, number, value, done});
}

}  // namespace hwsim
