/*
 * Reads and writes the DSP's object files. parse_coff turns the bytes of a file into load
 * addresses with their words, while make_firmware_coff builds a file in the same layout, which
 * make_packed_image can wrap in a packed container. Section sizes are counted in 32-bit words but
 * file offsets in bytes, and both directions depend on that difference. The writer appends fields
 * strictly in file order, so adding or dropping one shifts everything after it.
 */
#include "control/nextmove/wire/coff.h"

#include <fstream>

#include "control/nextmove/wire/unpack.h"
#include "platform/bytes/little_endian.h"

namespace nextmove {

namespace {

// Appends exactly kSectionHeaderSize bytes: 8 of name, 16 for two addresses, size and offset, 12
// of zeros and 4 of flags. A name of eight characters fills its field without a terminating zero.
void put_section_header(std::vector<uint8_t>& out, const char* name, uint32_t address, uint32_t size, uint32_t offset,
                        bool loaded) {
    char padded[8] = {};
    for (int i = 0; i < 8 && name[i]; ++i) padded[i] = name[i];
    out.insert(out.end(), padded, padded + 8);
    platform::append_le32(out, address);
    platform::append_le32(out, address);
    platform::append_le32(out, size);
    platform::append_le32(out, offset);
    for (int i = 0; i < 3; ++i) platform::append_le32(out, 0);
    platform::append_le32(out, loaded ? 0 : 0x80000000u);
}

}  // namespace

// Sections are appended to file and nothing in it is cleared, so pass a fresh CoffFile. After an
// error it may hold the sections read so far.
CoffError parse_coff(std::span<const uint8_t> bytes, CoffFile& file) {
    if (bytes.size() < kFileHeaderSize || platform::load_le16(&bytes[0]) != kCoffMagic) return CoffError::header;
    const uint16_t count = platform::load_le16(&bytes[2]);
    const uint16_t optional = platform::load_le16(&bytes[16]);
    file.flags = platform::load_le16(&bytes[18]);
    if (optional > 0) {
        if (optional < kOptionalHeaderSize || bytes.size() < kFileHeaderSize + optional) return CoffError::header;
        // Offset 16 follows two 16-bit and three 32-bit fields. Without an optional header, entry
        // stays empty.
        file.entry = platform::load_le32(&bytes[kFileHeaderSize + 16]);
    }
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = kFileHeaderSize + optional + size_t(kSectionHeaderSize) * i;
        if (bytes.size() < at + kSectionHeaderSize) return CoffError::header;
        // The sign test reads the top flag bit, which put_section_header sets for sections that
        // are not loaded. They are skipped before the data checks because their size has no bytes
        // behind it in the file.
        if (static_cast<int32_t>(platform::load_le32(&bytes[at + 36])) < 0) continue;
        CoffSection section;
        section.address = platform::load_le32(&bytes[at + 8]);
        const size_t size = platform::load_le32(&bytes[at + 16]);
        const size_t data = platform::load_le32(&bytes[at + 20]);
        if (data > bytes.size()) return CoffError::header;
        // Dividing the bytes left avoids multiplying a size taken from the file, and the check
        // above keeps the subtraction from wrapping. With data at 128 in a file of 4936 bytes,
        // 1202 words fit and 1203 do not.
        if ((bytes.size() - data) / 4 < size) return CoffError::short_data;
        section.values.reserve(size);
        for (size_t v = 0; v < size; ++v) section.values.push_back(platform::load_le32(&bytes[data + 4 * v]));
        file.sections.push_back(std::move(section));
    }
    return CoffError::none;
}

std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // A folder opens like a file and fails at its first read; the stream's
    // read reports that (and any other read error) as bad, where reading
    // through its buffer directly would throw.
    std::vector<uint8_t> bytes;
    char chunk[65536];
    do {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets the fail state, yet its gcount bytes still
        // belong to the file, so they are appended before the loop tests the stream. An empty file
        // gives an empty vector, not nullopt.
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    } while (in);
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::vector<uint8_t> make_firmware_coff(uint32_t version, uint32_t entry, uint32_t filler) {
    const uint32_t words = 2 + filler;
    // The data follows all headers: 20 + 28 + 2 * 40 = 128.
    const uint32_t data_at = kFileHeaderSize + kOptionalHeaderSize + 2 * kSectionHeaderSize;
    std::vector<uint8_t> out;
    platform::append_le16(out, kCoffMagic);
    platform::append_le16(out, 2);
    platform::append_le32(out, 0);
    platform::append_le32(out, 0);
    platform::append_le32(out, 0);
    platform::append_le16(out, kOptionalHeaderSize);
    platform::append_le16(out, 0x0002);  // executable, relocations stripped
    platform::append_le16(out, 0x0108);
    platform::append_le16(out, 0);
    platform::append_le32(out, words);
    platform::append_le32(out, 0);
    platform::append_le32(out, 0);
    platform::append_le32(out, entry);
    platform::append_le32(out, entry);
    platform::append_le32(out, 0);
    put_section_header(out, ".text", entry, words, data_at, true);
    // Placed directly behind the text: for entry 0x2000 and 1202 words that is 0x24B2.
    put_section_header(out, ".bss", entry + words, 64, 0, false);
    platform::append_le32(out, kFirmwareSignature);
    platform::append_le32(out, version);
    for (uint32_t i = 0; i < filler; ++i) platform::append_le32(out, 0x1000u + (i % 7));
    return out;
}

std::vector<uint8_t> make_packed_image(std::span<const uint8_t> coff, uint32_t version, uint32_t skipped) {
    std::vector<uint8_t> out;
    platform::append_le32(out, 0xA502);
    platform::append_le32(out, version);
    platform::append_le32(out, skipped);
    // With the default of 16 skipped bytes the packed block starts at offset 28, after three
    // header words and this gap.
    out.insert(out.end(), skipped, 0);
    const auto block = pack_block(coff);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace nextmove
