/*
 * Converts between a firmware payload and its file form. Packing appends the trailing word and
 * marker, compresses, scrambles and adds a second marker in the clear; unpacking undoes these
 * steps in reverse and checks each marker on the way. Both sides need the same image table.
 */
#include "Lib/Pontiro/firmware_image.h"

#include <cstring>
#include <fstream>

#include "Lib/Pontiro/chunk_scrambler.h"
#include "Lib/Pontiro/lzari.h"
#include "Lib/Pontiro/wire.h"

namespace pontiro {

namespace {

bool ends_with_marker(const uint8_t* data, size_t size) {
    // The size test comes first, so the pointer cannot fall before the start of the data.
    return size >= 4 && std::memcmp(data + size - 4, kImageMarker, 4) == 0;
}

}  // namespace

int32_t unpack_firmware_image(uint8_t* file, size_t fileSize, uint8_t* image, size_t capacity,
                              const SharedConstants& constants, uint32_t& trailingWord) {
    if (fileSize == 0 || !ends_with_marker(file, fileSize)) return kImageUnmarkedFile;
    const size_t m = fileSize - 4;
    if (m == 0) return kImageUnmarkedFile;
    // The key position depends on the length, so the marker must be left out of `m`, just as
    // packing scrambles before appending it.
    descramble_image(file, m, constants);
    size_t length = 0;
    if (LZARI::decode(file, m, image, capacity, length) != LZARI::Result::Ok) return kImageUnmarkedImage;
    // The payload ends 8 bytes before the end: a shorter image has none.
    if (length < 8 || !ends_with_marker(image, length)) return kImageUnmarkedImage;
    trailingWord = get32(image + length - 8);
    // The last 8 bytes are the word and the marker: an image of 108 bytes has its word at offset
    // 100 and returns 100.
    return static_cast<int32_t>(length - 8);
}

bool read_image_file(const std::filesystem::path& path, std::vector<uint8_t>& file, size_t capacity) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    file.resize(capacity);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(capacity));
    // A file shorter than `capacity` sets the stream's fail bit, which is no error here; gcount()
    // tells how much arrived.
    file.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::vector<uint8_t> pack_firmware_image(const uint8_t* payload, size_t size, uint32_t trailingWord,
                                         const SharedConstants& constants) {
    std::vector<uint8_t> image(payload, payload + size);
    image.resize(size + 8);
    put32(image.data() + size, trailingWord);
    std::memcpy(image.data() + size + 4, kImageMarker, 4);
    std::vector<uint8_t> file = LZARI::encode(image.data(), image.size());
    descramble_image(file.data(), file.size(), constants);
    file.insert(file.end(), kImageMarker, kImageMarker + 4);
    return file;
}

}  // namespace pontiro
