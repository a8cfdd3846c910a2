#include "hwsim/emulator/loopback_bridge.h"

#include <cerrno>
#include <cstring>

namespace hwsim {

namespace {

using namespace pontiro;

constexpr int kFailuresUntilDisconnected = 5;

// Group 0 numbers the bridge answers itself.
constexpr int32_t kBlocksPerPacket = 0xFFF4, kPendingBlocks = 0xFFF5, kSequence = 0xFFF8, kErrorCount = 0xFFF9,
                  kRetryCount = 0xFFFA, kAddress3 = 0xFFFD, kAddress4 = 0xFFFE, kProtocolTag = 99;
constexpr int32_t kNewProtocolTag = 0x424E;  // "NB"

bool valid_ring_index(int32_t index) { return index >= 0 && index < kRingEntries; }

}  // namespace

LoopbackBridge::LoopbackBridge() { restart(); }

void LoopbackBridge::restart() {
    model_ = std::make_unique<ControllerModel>();
    load_start_image(*model_);
    connected_.store(nullptr);
    opened_.store(false);
    refuseError_.store(0);
    silent_.store(false);
    a_.store(0);
    b_.store(0);
    tries_.store(20);
    sequence_.store(0);
    errors_.store(0);
    blocksPerPacket_.store(kMaxBlocksPerPacket);
    pending_.store(0);
    scrambling_.store(true);
    lastToggle_ = expectedToggle_ = 0;
    failures_ = 0;
    record(false);
}

bool LoopbackBridge::answers() const { return opened_.load() && !silent_.load(); }

void LoopbackBridge::set_connected(uint8_t value) {
    if (uint8_t* flag = connected_.load())
        std::atomic_ref<uint8_t>(*flag).store(value);
}

int32_t LoopbackBridge::open(uint8_t* connected) {
    uint8_t* expected = nullptr;
    connected_.compare_exchange_strong(expected, connected);
    const int32_t error = refuseError_.load();
    opened_.store(error == 0);
    set_connected(error == 0 ? 1 : 0);
    return error;
}

void LoopbackBridge::close() { opened_.store(false); }

void LoopbackBridge::connect() {
    sequence_.fetch_add(1);
    random_.seed(sequence_.load());
    if (!answers() || tries_.load() <= 0) {
        errors_.fetch_add(1);
        set_connected(0);
        return;
    }
    set_connected(1);
    if (pending_.load() != 0 && model_->read_register(0, kRegisterKeepBlocks) == 0)
        pending_.store(0);
    const auto firmware = static_cast<uint32_t>(model_->read_register(0, kRegisterFirmware));
    scrambling_.store(!(firmware >= kPlainBlocksFirst && firmware <= kPlainBlocksLast));
}

bool LoopbackBridge::write_local(int32_t number, int32_t value) {
    switch (number) {
    case kBlocksPerPacket:
        blocksPerPacket_.store(value == kMaxBlocksPerPacket ? kMaxBlocksPerPacket : kFewBlocksPerPacket);
        return true;
    case kPendingBlocks: pending_.store(static_cast<int8_t>(value)); return true;
    case kSequence: sequence_.store(static_cast<uint32_t>(value)); return true;
    case kErrorCount: errors_.store(static_cast<uint32_t>(value)); return true;
    case kRetryCount: tries_.store(value); return true;
    case kAddress3: a_.store(static_cast<uint8_t>(value)); return true;
    case kAddress4: b_.store(static_cast<uint8_t>(value)); return true;
    default: return false;
    }
}

bool LoopbackBridge::read_local(int32_t number, int32_t& value) const {
    switch (number) {
    case kProtocolTag: value = kNewProtocolTag; return true;
    case kPendingBlocks: value = pending_.load(); return true;
    case kSequence: value = static_cast<int32_t>(sequence_.load()); return true;
    case kErrorCount: value = static_cast<int32_t>(errors_.load()); return true;
    case kRetryCount: value = tries_.load(); return true;
    case kAddress3: value = a_.load(); return true;
    case kAddress4: value = b_.load(); return true;
    default: return false;
    }
}

bool LoopbackBridge::write_register(int32_t bank, int32_t number, int32_t value) {
    bool done = bank == 0 && write_local(number, value);
    if (!done) {
        sequence_.fetch_add(1);
        done = answers() && tries_.load() > 0;
        if (done) {
            model_->write_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number), value);
        } else {
            errors_.fetch_add(1);
            set_connected(0);
        }
    }
    note('W', bank, number, value, done);
    return done;
}

bool LoopbackBridge::read_register(int32_t bank, int32_t number, int32_t* value) {
    int32_t read = 0;
    bool done = bank == 0 && read_local(number, read);
    if (!done) {
        sequence_.fetch_add(1);
        done = answers() && tries_.load() > 0;
        if (done) {
            read = model_->read_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number));
        } else {
            errors_.fetch_add(1);
            set_connected(0);
        }
    }
    if (done && value)
        *value = read;
    note('R', bank, number, done ? read : 0, done);
    return done;
}

int8_t LoopbackBridge::pack(const uint8_t* ring, int32_t end, int32_t* readIndex) {
    if (pending_.load() != 0)
        return 0;
    std::atomic_ref<int32_t> consumer(*readIndex);
    int32_t index = consumer.load();
    if (!valid_ring_index(index) || !valid_ring_index(end))
        return 0;
    const int8_t limit = blocksPerPacket_.load();
    int8_t count = 0;
    while (count < limit && index != end) {
        uint8_t* slot = packet_ + kDataHeaderSize + count * kBlockSize;
        std::memcpy(slot, ring + static_cast<size_t>(index) * kRingEntrySize, kBlockSize);
        if (scrambling_.load())
            scramble_block(slot, random_, keyChain_);
        index = index + 1 == kRingEntries ? 0 : index + 1;
        consumer.store(index);
        ++count;
    }
    pending_.store(count);
    if (count > 0)
        expectedToggle_ = lastToggle_ == 0 ? 1 : 0;
    return count;
}

void LoopbackBridge::fail_exchange() {
    errors_.fetch_add(1);
    if (++failures_ >= kFailuresUntilDisconnected)
        set_connected(0);
}

void LoopbackBridge::exchange(uint8_t* status) {
    if (!answers()) {
        fail_exchange();
        return;
    }
    const int8_t pending = pending_.load();
    packet_[2] = static_cast<uint8_t>(pending);
    const size_t length = pending <= 0 ? kDataHeaderSize : kDataHeaderSize + blocksPerPacket_.load() * kBlockSize;
    const std::array<uint8_t, kDataReplySize> reply = model_->data_packet(packet_, length);
    failures_ = 0;
    set_connected(1);
    if (status)
        std::memcpy(status, reply.data() + 4, kStatusSize);
    lastToggle_ = reply[0];
    if (pending > 0 && reply[0] == expectedToggle_)
        pending_.store(0);
    sequence_.fetch_add(1);
}

void LoopbackBridge::set_header(const uint8_t* header) {
    packet_[0] = header[0];
    packet_[1] = header[1];
    packet_[3] = header[2];
}

void LoopbackBridge::record(bool on) {
    std::lock_guard lock(trafficMutex_);
    recording_ = on;
    traffic_.clear();
}

std::vector<RegisterAccess> LoopbackBridge::traffic() {
    std::lock_guard lock(trafficMutex_);
    return traffic_;
}

void LoopbackBridge::note(char kind, int32_t bank, int32_t number, int32_t value, bool done) {
    std::lock_guard lock(trafficMutex_);
    if (recording_)
        traffic_.push_back({kind, bank, number, value, done});
}

}  // namespace hwsim
