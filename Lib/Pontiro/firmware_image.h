#pragma once
// Firmware image files: a scrambled LZARI stream followed by the marker
// AB BC CD DE. The decoded image is the payload, a 32-bit trailing word and
// the marker again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Lib/Pontiro/shared_constants.h"

namespace pontiro {

// Results of an image load besides a payload length.
constexpr int32_t kImageNotOpened = 0;
constexpr int32_t kImageUnmarkedFile = -1;
constexpr int32_t kImageUnmarkedImage = -2;  // also any stream that cannot be decoded safely

// Unpacks `file` (the file's bytes, at most `capacity` of them) into `image`
// (`capacity` bytes). Returns the payload length or a refusal above;
// `trailingWord` gets the image's trailing word on success. `file` is
// changed (descrambled in place).
int32_t unpack_firmware_image(uint8_t* file, size_t fileSize, uint8_t* image, size_t capacity,
                              const SharedConstants& constants, uint32_t& trailingWord);

// Reads up to `capacity` bytes of `path` into `file`; false when it cannot
// be opened.
bool read_image_file(const std::filesystem::path& path, std::vector<uint8_t>& file, size_t capacity);

// Builds the file for `payload` (our image tool's side).
std::vector<uint8_t> pack_firmware_image(const uint8_t* payload, size_t size, uint32_t trailingWord,
                                         const SharedConstants& constants);

}  // namespace pontiro
