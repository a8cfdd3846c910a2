// Texture handles: bitmaps read through the search path and shared by name.
#include <string>

#include "platform/log/logger.h"
#include "sim3d/render/api/call_guard.h"
#include "sim3d/render/core/search_path.h"
#include "sim3d/render/core/texture_source.h"

using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

namespace {
// Names match through sameFileName, so case, the kind of slash and blanks at either end do not
// count. A miss gives null and leaves the last error alone.
rwl::Texture* textureNamed(const char* fileName) {
    return Library::get().findTexture([&](const rwl::Texture& t) { return rwl::sameFileName(t.name, fileName); });
}

RwTexture unreadable(const std::string& fileName, const char* why) {
    platform::log_printf(platform::LOG_ERROR, "Cannot read texture %s: %s", fileName, why);
    return failWith(rwBADFILE);
}
}  // namespace

RwTexture RwReadTexture(const char* fileName) {
    return guarded<RwTexture>(0, [&]() -> RwTexture {
        Library& lib = Library::get();
        if (!fileName || !*fileName) return failWith(rwBADARG);
        // The shared texture is looked for before the disk. Reading "Wood.bmp" and then "wood.bmp"
        // gives one handle with references at 2, so it takes two RwDestroyTexture calls to free
        // it.
        if (rwl::Texture* shared = textureNamed(fileName)) {
            ++shared->references;
            return shared->handle;
        }
        const auto file = rwl::findOnSearchPath(lib.shapePath, fileName);
        if (!file) return unreadable(fileName, ("not found on the search path \"" + lib.shapePath + "\"").c_str());
        const rwl::TextureDecoder decode = rwl::textureDecoder();
        if (!decode) return unreadable(file->string(), "no bitmap reader is loaded");
        auto texture = std::make_unique<rwl::Texture>();
        texture->name = fileName;
        // The sizes are tested before the casts, which would turn a negative one into a huge
        // number; a 4 by 3 bitmap must then bring exactly 12 pixels. A texture that fails here is
        // freed without ever getting a handle.
        if (!decode(*file, *texture) || texture->width <= 0 || texture->height <= 0 ||
            texture->pixels.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height))
            return unreadable(file->string(), "not a bitmap this library reads");
        return rwl::api::adoptNew(std::move(texture));
    });
}

// Adds no reference, unlike RwReadTexture, so a caller that only looks a texture up must not
// destroy it for that.
RwTexture RwFindNamedTexture(const char* fileName) {
    if (!fileName) return failWith(rwBADARG);
    const rwl::Texture* t = textureNamed(fileName);
    return t ? t->handle : 0;
}

int RwDestroyTexture(RwTexture texture) {
    Library& lib = Library::get();
    rwl::Texture* t = lib.texture(texture);
    if (!t) return 0;
    // Polygons, sprites and backdrops that show it lose it with the last reader.
    if (--t->references <= 0) lib.release(texture);
    return 1;
}

RwClump RwCreateSpriteClump(RwTexture texture, RwReal size) {
    return guarded<RwClump>(0, [&]() -> RwClump {
        rwl::Texture* t = Library::get().texture(texture);
        if (!t) return 0;
        if (!rwl::api::finite(size) || size <= 0) return failWith(rwBADARG);
        auto clump = std::make_unique<rwl::Clump>();
        // The clump borrows the texture and counts no reference; Library::release clears this
        // pointer when the texture goes first.
        clump->sprite = t;
        clump->spriteSize = size;
        return rwl::api::adoptNew(std::move(clump));
    });
}
