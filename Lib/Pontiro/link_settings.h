#pragma once
// The link state that the broker reads and writes through register numbers
// of group 0 (the bridge's local settings), shared by the UDP bridge and the
// in-process simulation bridge. The command and data threads both use these
// fields, so each is an atomic.

#include <atomic>
#include <cstdint>

#include "Lib/Pontiro/wire.h"

namespace pontiro {

enum class ProtocolMode : uint8_t { New, Old };

// Register numbers of group 0 that the bridge answers itself.
enum BridgeSetting : uint32_t {
    BRIDGE_SETTING_PROTOCOL_TAG = 99,
    BRIDGE_SETTING_BLOCKS_PER_PACKET = 0xFFF4,
    BRIDGE_SETTING_PENDING_BLOCKS = 0xFFF5,
    BRIDGE_SETTING_SEQUENCE = 0xFFF8,
    BRIDGE_SETTING_ERROR_COUNT = 0xFFF9,
    BRIDGE_SETTING_RETRY_COUNT = 0xFFFA,
    BRIDGE_SETTING_IP3 = 0xFFFD,
    BRIDGE_SETTING_IP4 = 0xFFFE,
};

struct LinkSettings {
    static constexpr int32_t kDefaultTries = 20;

    std::atomic<uint8_t> a{0}, b{0};  // third and fourth byte of the controller's address
    std::atomic<ProtocolMode> mode{ProtocolMode::New};
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> errors{0};
    std::atomic<int32_t> tries{kDefaultTries};
    std::atomic<int8_t> blocksPerPacket{kMaxBlocksPerPacket};
    std::atomic<int8_t> pending{0};

    // A write or read of group 0 register `number`: true when it is a local
    // setting (applied or answered here), false when it goes to the controller.
    bool write(uint32_t number, int32_t value);
    bool read(uint32_t number, int32_t& value) const;
    // Back to the values of a freshly loaded library.
    void reset();
};

}  // namespace pontiro
