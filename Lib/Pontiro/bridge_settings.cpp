/*
 * Loads the link's addresses and scrambling constants from the registry over built-in defaults,
 * and saves the two addresses. Each value is taken on its own, so one that is absent or malformed
 * keeps its default without spoiling the rest. Loading and saving share the same parsers, so saved
 * text is text that loading accepts.
 */
#include "Lib/Pontiro/bridge_settings.h"

#include <optional>
#include <vector>

#include "platform/net/ipv4.h"
#include "platform/registry/registry.h"

namespace pontiro {

namespace {

// A prefix must have exactly two parts: 10.1 can pass, 10.1.2 cannot.
std::optional<uint32_t> parse_prefix(const std::string& text) {
    int parts = 0;
    auto prefix = platform::parse_ipv4_prefix(text, parts);
    if (!prefix || parts != 2) return std::nullopt;
    return prefix;
}

std::optional<uint32_t> parse_bind(const std::string& text) {
    // Empty text is valid and gives address 0, unlike text that fails to parse.
    if (text.empty()) return 0u;
    return platform::parse_ipv4(text);
}

template <size_t Size, typename Word>
void read_words(const platform::RegistryKey& key, const char* name, std::array<Word, Size>& words) {
    auto bytes = key.QueryBinary(name);
    // A value of the wrong length is ignored whole, so a table is never half replaced.
    if (!bytes || bytes->size() != Size * sizeof(Word)) return;
    for (size_t i = 0; i < Size; ++i) {
        Word word = 0;
        // Words are stored low byte first: bytes 34 12 give 0x1234 for a 16-bit word.
        for (size_t k = 0; k < sizeof(Word); ++k)
            word |= static_cast<Word>(static_cast<Word>((*bytes)[i * sizeof(Word) + k]) << (8 * k));
        words[i] = word;
    }
}

template <typename Value>
void read_dword(const platform::RegistryKey& key, const char* name, Value& value) {
    if (auto word = key.QueryDword(name)) value = static_cast<Value>(*word);
}

void read_constants(const platform::RegistryKey& key, SharedConstants& c) {
    read_words(key, "BlockTable", c.blockTable);
    read_dword(key, "BlockStart", c.blockStart);
    read_words(key, "ChunkTable", c.chunkTable);
    read_words(key, "ImageTable", c.imageTable);
    read_words(key, "IdentityWords", c.identityWords);
    read_dword(key, "SpecialSequence", c.specialSequence);
    read_dword(key, "SpecialGroup", c.specialGroup);
    read_dword(key, "SpecialNumber", c.specialNumber);
    read_dword(key, "SpecialValue", c.specialValue);
}

}  // namespace

BridgeSettings load_bridge_settings() {
    BridgeSettings settings;
    platform::RegistryKey key(platform::RegistryRoot::LocalMachine, kSettingsKey, true);
    if (!key.IsOpen()) return settings;
    if (auto text = key.QueryString("AddressPrefix"))
        if (auto prefix = parse_prefix(*text)) settings.addressPrefix = *prefix;
    if (auto text = key.QueryString("BindAddress"))
        if (auto bind = parse_bind(*text)) settings.bindAddress = *bind;
    read_constants(key, settings.constants);
    return settings;
}

bool save_bridge_addresses(const std::string& prefix, const std::string& bindAddress) {
    // Both texts are checked before the key is opened, so a bad one leaves the registry unchanged.
    if (!parse_prefix(prefix) || !parse_bind(bindAddress)) return false;
    platform::RegistryKey key(platform::RegistryRoot::LocalMachine, kSettingsKey);
    return key.SetString("AddressPrefix", prefix) && key.SetString("BindAddress", bindAddress);
}

}  // namespace pontiro
