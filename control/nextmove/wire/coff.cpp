#include "control/nextmove/wire/coff.h"

#include <fstream>
#include <iterator>

#include "control/nextmove/wire/unpack.h"

namespace nextmove {

namespace {

uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint16_t u16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put_section_header(std::vector<uint8_t>& out, const char* name, uint32_t address,
                        uint32_t size, uint32_t offset, bool loaded) {
    char padded[8] = {};
    for (int i = 0; i < 8 && name[i]; ++i) padded[i] = name[i];
    out.insert(out.end(), padded, padded + 8);
    put32(out, address);
    put32(out, address);
    put32(out, size);
    put32(out, offset);
    for (int i = 0; i < 3; ++i) put32(out, 0);
    put32(out, loaded ? 0 : 0x80000000u);
}

}  // namespace

CoffError parse_coff(std::span<const uint8_t> bytes, CoffFile& file) {
    if (bytes.size() < kFileHeaderSize || u16(bytes, 0) != kCoffMagic) return CoffError::header;
    const uint16_t count = u16(bytes, 2);
    const uint16_t optional = u16(bytes, 16);
    file.flags = u16(bytes, 18);
    if (optional > 0) {
        if (optional < kOptionalHeaderSize || bytes.size() < kFileHeaderSize + optional)
            return CoffError::header;
        file.entry = u32(bytes, kFileHeaderSize + 16);
    }
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = kFileHeaderSize + optional + size_t(kSectionHeaderSize) * i;
        if (bytes.size() < at + kSectionHeaderSize) return CoffError::header;
        if (static_cast<int32_t>(u32(bytes, at + 36)) < 0) continue;
        CoffSection section;
        section.address = u32(bytes, at + 8);
        const size_t size = u32(bytes, at + 16);
        const size_t data = u32(bytes, at + 20);
        if (data > bytes.size()) return CoffError::header;
        if ((bytes.size() - data) / 4 < size) return CoffError::short_data;
        section.values.reserve(size);
        for (size_t v = 0; v < size; ++v) section.values.push_back(u32(bytes, data + 4 * v));
        file.sections.push_back(std::move(section));
    }
    return CoffError::none;
}

std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> make_firmware_coff(uint32_t version, uint32_t entry, uint32_t filler) {
    const uint32_t words = 2 + filler;
    const uint32_t data_at = kFileHeaderSize + kOptionalHeaderSize + 2 * kSectionHeaderSize;
    std::vector<uint8_t> out;
    put16(out, kCoffMagic);
    put16(out, 2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put16(out, kOptionalHeaderSize);
    put16(out, 0x0002);  // executable, relocations stripped
    put16(out, 0x0108);
    put16(out, 0);
    put32(out, words);
    put32(out, 0);
    put32(out, 0);
    put32(out, entry);
    put32(out, entry);
    put32(out, 0);
    put_section_header(out, ".text", entry, words, data_at, true);
    put_section_header(out, ".bss", entry + words, 64, 0, false);
    put32(out, kFirmwareSignature);
    put32(out, version);
    for (uint32_t i = 0; i < filler; ++i) put32(out, 0x1000u + (i % 7));
    return out;
}

std::vector<uint8_t> make_packed_image(std::span<const uint8_t> coff, uint32_t version,
                                       uint32_t skipped) {
    std::vector<uint8_t> out;
    put32(out, 0xA502);
    put32(out, version);
    put32(out, skipped);
    out.insert(out.end(), skipped, 0);
    const auto block = pack_block(coff);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace nextmove
