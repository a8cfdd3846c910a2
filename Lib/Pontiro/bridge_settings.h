#pragma once
// The bridge's machine-wide settings, read from the registry key
// "Software\Corvane\Pontiro" of the local machine:
//   "AddressPrefix"  string, the controller's first two address bytes ("192.168")
//   "BindAddress"    string, the local address both sockets bind to ("" = any)
//   "BlockTable" (32 dwords), "ChunkTable" and "ImageTable" (256 dwords each),
//   all binary little-endian; "BlockStart" dword; "IdentityWords" binary
//   (4 words of 16 bits); "SpecialSequence", "SpecialGroup", "SpecialNumber",
//   "SpecialValue" dwords.
// A missing or malformed value keeps its default. Nothing here is logged.

#include <cstdint>
#include <string>

#include "Lib/Pontiro/shared_constants.h"

namespace pontiro {

inline constexpr const char* kSettingsKey = "Software\\Corvane\\Pontiro";

struct BridgeSettings {
    uint32_t addressPrefix = 0xC0A8;  // the first two bytes, 192.168
    uint32_t bindAddress = 0;         // host byte order; 0 = any
    SharedConstants constants = default_shared_constants();

    uint32_t controller_address(uint8_t a, uint8_t b) const { return (addressPrefix << 16) | (uint32_t{a} << 8) | b; }
};

BridgeSettings load_bridge_settings();
// Writes the two address settings (pontiroctl's "settings" command).
bool save_bridge_addresses(const std::string& prefix, const std::string& bindAddress);

}  // namespace pontiro
