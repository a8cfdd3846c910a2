#pragma once
// TI COFF object files of the card's DSP (TMS320C3x): the sections that the
// boot loader or the driver copies into the card's memory, and the entry
// address at which the firmware starts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nextmove {

inline constexpr uint16_t kCoffMagic = 0x0093;
inline constexpr uint32_t kFileHeaderSize = 20;
inline constexpr uint32_t kOptionalHeaderSize = 28;
inline constexpr uint32_t kSectionHeaderSize = 40;

// The words our firmware images carry at their entry address: the card's
// firmware checks them at start-up and reports the version that follows.
inline constexpr uint32_t kFirmwareSignature = 0x4E4D4657;  // "NMFW"

struct CoffSection {
    uint32_t address = 0;
    std::vector<uint32_t> values;
};

struct CoffFile {
    uint16_t flags = 0;
    std::optional<uint32_t> entry;
    std::vector<CoffSection> sections;  // loaded sections only
};

enum class CoffError { none, header, short_data };

// Parses the bytes of an object file; `error` says what was wrong.
CoffError parse_coff(std::span<const uint8_t> bytes, CoffFile& file);

// Reads a whole file; nullopt when it cannot be opened or read (a folder).
std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

// An object file of firmware for the simulated card: the signature and the
// version at `entry`, then `filler` further words, and one section that is
// not loaded.
std::vector<uint8_t> make_firmware_coff(uint32_t version, uint32_t entry, uint32_t filler);

// A packed firmware image (magic 0xA502) around an object file.
std::vector<uint8_t> make_packed_image(std::span<const uint8_t> coff, uint32_t version = 1, uint32_t skipped = 16);

}  // namespace nextmove
