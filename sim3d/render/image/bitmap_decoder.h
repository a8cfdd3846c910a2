// Reads a bitmap file (.BMP of 8, 24 or 32 bits, or any format QImage
// reads) into a texture's pixels.
#pragma once

#include <filesystem>

#include "sim3d/render/core/model.h"

namespace rwl {

bool decodeBitmap(const std::filesystem::path& file, Texture& out);

}  // namespace rwl
