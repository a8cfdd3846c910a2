// Firmware images sent chunk by chunk, the controller's identity and the
// special command.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Lib/Pontiro/chunk_scrambler.h"
#include "Lib/Pontiro/firmware_image.h"
#include "Lib/Pontiro/firmware_link.h"

namespace pontiro {

// Back to no download: nothing left to send, so a download cut short by a
// connect is never taken up again from the middle (the controller would start
// a new image with it and a truncated image would be reported complete), and
// no chain state of an earlier download is left for the next first chunk.
void Bridge::end_download() {
    Firmware& fw = *firmware_;
    fw.length = 0;
    fw.sent = 0;
    fw.savedState = 0;
    chunkNumber_.store(0);
}

int32_t Bridge::load_image(const char* path, uint32_t* trailingWord) {
    Firmware& fw = *firmware_;
    end_download();
    link_.mode.store(ProtocolMode::New);
    std::vector<uint8_t> file;
    if (!path || !read_image_file(path, file, kImageCapacity)) return kImageNotOpened;
    if (!fw.image) fw.image = std::make_unique<uint8_t[]>(kImageCapacity);
    uint32_t word = 0;
    const int32_t result =
        unpack_firmware_image(file.data(), file.size(), fw.image.get(), kImageCapacity, settings_.constants, word);
    if (result < 0) return result;
    if (trailingWord) *trailingWord = word;
    fw.length = result;
    return result;
}

int32_t Bridge::send_chunk() {
    Firmware& fw = *firmware_;
    if (fw.length == 0 || fw.sent == fw.length) return 0;
    const auto n = static_cast<uint16_t>(std::min<int32_t>(fw.length - fw.sent, kChunkCapacity));
    uint16_t chunk = chunkNumber_.load();
    if (chunk == 0) {
        // The first chunk starts the chain afresh; saving that start state
        // means a resend of an unacknowledged first chunk starts from it too.
        chunk = 1;
        fw.savedState = 0;
        chunkNumber_.store(chunk);
    }
    uint32_t state = fw.savedState;
    put16(fw.packet, chunk);
    put16(fw.packet + 2, n);
    uint8_t* data = fw.packet + 8;
    std::memcpy(data, fw.image.get() + fw.sent, n);
    state = scramble_chunk(data, n, state, settings_.constants);
    put32(fw.packet + 4, state);
    expectedToggle_ = toggle_to_expect();
    const uint8_t expected = expectedToggle_;
    if (dataSocket_.send_to(fw.packet, kFirmwarePacketSize, data_peer()) != 0 || wait_data_reply() <= 0 ||
        lastDataReply_[0] != expected)
        return fw.sent;
    chunkNumber_.store(static_cast<uint16_t>(chunk + 1));
    fw.savedState = state;
    fw.sent += n;
    return fw.sent;
}

uint8_t Bridge::read_identity(uint32_t* id, uint16_t* word2, uint16_t* word3) {
    int sends = 0;
    if (!probe(kProbeSequence, kProbeOperand, kProbeValue, sends)) return 0;
    uint16_t low[4] = {};
    for (int i = 0; i < 4; ++i) {
        int32_t value = 0;
        if (!read_remote(kIdentityGroup, kIdentityRegisters[i], value)) return 0;
        const auto word = static_cast<uint32_t>(value);
        if ((word >> 16) != settings_.constants.identityWords[i]) return 0;
        low[i] = static_cast<uint16_t>(word);
    }
    if (id) *id = uint32_t{low[1]} * 65536 + low[0];
    if (word2) *word2 = low[2];
    if (word3) *word3 = low[3];
    return 1;
}

int32_t Bridge::special_command() {
    const SharedConstants& c = settings_.constants;
    commandPacket_[kPacketCommand] = kCommandSpecial;
    commandPacket_[kPacketSequence] = c.specialSequence;
    put16(commandPacket_ + kPacketGroup, c.specialGroup);
    put16(commandPacket_ + kPacketNumber, c.specialNumber);
    put32(commandPacket_ + kPacketValue, c.specialValue);
    if (commandSocket_.send_to(commandPacket_, kCommandPacketSize, command_peer()) != 0 || wait_command_reply() <= 0)
        return -1;
    return static_cast<int32_t>(get32(lastCommandReply_ + kReplyValue));
}

}  // namespace pontiro
