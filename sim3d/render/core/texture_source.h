// Reading a bitmap into a texture is the image layer's work (it needs an
// image decoder); the core only asks for it, so it stays free of one.
#pragma once

#include <filesystem>

#include "sim3d/render/core/model.h"

namespace rwl {

// Fills width, height and pixels from the file; false when it cannot.
using TextureDecoder = bool (*)(const std::filesystem::path& file, Texture& out);
void setTextureDecoder(TextureDecoder decoder);
TextureDecoder textureDecoder();

}  // namespace rwl
