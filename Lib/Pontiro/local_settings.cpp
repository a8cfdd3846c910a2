// Register numbers of group 0 that are settings of the bridge itself.
#include "Lib/Pontiro/bridge.h"

namespace pontiro {

// True means the number was handled here, whatever the value; on false no field has changed.
bool Bridge::write_local(uint32_t number, int32_t value) {
    switch (number) {
    case BRIDGE_SETTING_BLOCKS_PER_PACKET:
        // The value is a choice between two sizes, not a count: everything but the maximum gives
        // the smaller one.
        blocksPerPacket_.store(value == kMaxBlocksPerPacket ? kMaxBlocksPerPacket : kFewBlocksPerPacket);
        return true;
    case BRIDGE_SETTING_PENDING_BLOCKS: pending_.store(static_cast<int8_t>(value)); return true;
    case BRIDGE_SETTING_SEQUENCE: sequence_.store(static_cast<uint32_t>(value)); return true;
    case BRIDGE_SETTING_ERROR_COUNT: errors_.store(static_cast<uint32_t>(value)); return true;
    case BRIDGE_SETTING_RETRY_COUNT: tries_.store(value); return true;
    // An address byte keeps the value modulo 256, with no range check: 300 is stored as 44.
    case BRIDGE_SETTING_IP3: a_.store(static_cast<uint8_t>(value)); return true;
    case BRIDGE_SETTING_IP4: b_.store(static_cast<uint8_t>(value)); return true;
    default: return false;
    }
}

// Reads leave the fields unchanged, so reading the error count does not clear it; that takes a
// write of 0.
bool Bridge::read_local(uint32_t number, int32_t& value) const {
    switch (number) {
    // The tag follows the current mode, so it can differ between two reads if the mode changes in
    // between.
    case BRIDGE_SETTING_PROTOCOL_TAG: value = mode_.load() == ProtocolMode::New ? 0x424E : 0x414E; return true;
    case BRIDGE_SETTING_PENDING_BLOCKS: value = pending_.load(); return true;
    case BRIDGE_SETTING_SEQUENCE: value = static_cast<int32_t>(sequence_.load()); return true;
    case BRIDGE_SETTING_ERROR_COUNT: value = static_cast<int32_t>(errors_.load()); return true;
    case BRIDGE_SETTING_RETRY_COUNT: value = tries_.load(); return true;
    case BRIDGE_SETTING_IP3: value = a_.load(); return true;
    case BRIDGE_SETTING_IP4: value = b_.load(); return true;
    default: return false;
    }
}

}  // namespace pontiro
