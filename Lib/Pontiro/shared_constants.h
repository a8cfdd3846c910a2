#pragma once
// Constants this library shares with the controller's firmware and its image
// tools: the block and chunk scramblers' tables, the image descramble table,
// the identity words and the special command's bytes. The real controller's
// values are not known here; these defaults are our own and both ends (the
// bridge and hwsim/netctl) read the same machine-wide settings.

#include <array>
#include <cstdint>

namespace pontiro {

struct SharedConstants {
    std::array<uint32_t, 32> blockTable{};
    uint32_t blockStart = 0;
    std::array<uint32_t, 256> chunkTable{};
    std::array<uint32_t, 256> imageTable{};
    std::array<uint16_t, 4> identityWords{};  // high halves of registers 255/0, 1, 2, 16
    uint8_t specialSequence = 0;
    uint16_t specialGroup = 0;
    uint16_t specialNumber = 0;
    uint32_t specialValue = 0;

    bool operator==(const SharedConstants&) const = default;
};

const SharedConstants& default_shared_constants();

}  // namespace pontiro
