// Register numbers of group 0 that are settings of the bridge itself.
#include "Lib/Pontiro/link_settings.h"

namespace pontiro {

bool LinkSettings::write(uint32_t number, int32_t value) {
    switch (number) {
    case BRIDGE_SETTING_BLOCKS_PER_PACKET:
        // Any value other than the maximum selects the small packet, so this write can store just
        // these two counts.
        blocksPerPacket.store(value == kMaxBlocksPerPacket ? kMaxBlocksPerPacket : kFewBlocksPerPacket);
        return true;
    // Only the low 8 bits survive the cast: 256 stores 0, which lets the next blocks be packed.
    case BRIDGE_SETTING_PENDING_BLOCKS: pending.store(static_cast<int8_t>(value)); return true;
    case BRIDGE_SETTING_SEQUENCE: sequence.store(static_cast<uint32_t>(value)); return true;
    case BRIDGE_SETTING_ERROR_COUNT: errors.store(static_cast<uint32_t>(value)); return true;
    case BRIDGE_SETTING_RETRY_COUNT: tries.store(value); return true;
    case BRIDGE_SETTING_IP3: a.store(static_cast<uint8_t>(value)); return true;
    case BRIDGE_SETTING_IP4: b.store(static_cast<uint8_t>(value)); return true;
    // The protocol tag has no case here, so a write to it is left to the controller although
    // read() answers it.
    default: return false;
    }
}

// Blocks per packet can be written but has no case here; for such numbers the result is false and
// `value` stays as it was.
bool LinkSettings::read(uint32_t number, int32_t& value) const {
    switch (number) {
    case BRIDGE_SETTING_PROTOCOL_TAG: value = mode.load() == ProtocolMode::New ? 0x424E : 0x414E; return true;
    case BRIDGE_SETTING_PENDING_BLOCKS: value = pending.load(); return true;
    // The counter is unsigned but is reported through a signed value: 0xFFFFFFFF reads as -1.
    case BRIDGE_SETTING_SEQUENCE: value = static_cast<int32_t>(sequence.load()); return true;
    case BRIDGE_SETTING_ERROR_COUNT: value = static_cast<int32_t>(errors.load()); return true;
    case BRIDGE_SETTING_RETRY_COUNT: value = tries.load(); return true;
    case BRIDGE_SETTING_IP3: value = a.load(); return true;
    case BRIDGE_SETTING_IP4: value = b.load(); return true;
    default: return false;
    }
}

// The stores are separate steps, so another thread reading meanwhile can see some fields reset and
// others not yet.
void LinkSettings::reset() {
    a.store(0);
    b.store(0);
    mode.store(ProtocolMode::New);
    sequence.store(0);
    errors.store(0);
    tries.store(kDefaultTries);
    blocksPerPacket.store(kMaxBlocksPerPacket);
    pending.store(0);
}

}  // namespace pontiro
