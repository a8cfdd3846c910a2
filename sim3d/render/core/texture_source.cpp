/*
 * Keeps the process's one bitmap decoder, which is null until another layer registers it.
 */
#include "sim3d/render/core/texture_source.h"

namespace rwl {

namespace {
TextureDecoder& slot() {
    static TextureDecoder decoder = nullptr;
    return decoder;
}
}  // namespace

void setTextureDecoder(TextureDecoder decoder) { slot() = decoder; }
TextureDecoder textureDecoder() { return slot(); }

}  // namespace rwl
