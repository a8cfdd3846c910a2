/*
 * Answers picture requests by number from the first loaded resource library whose bytes decode as
 * an image.
 */
#include "MivoSetup/sheet/resource_pictures.h"

#include <QImage>
#include <cstddef>

#include "MivoSetup/app/setup_app.h"
#include "ui/resources/bitmap_registry.h"

namespace setup {
namespace {
using BitmapEntry = const unsigned char* (*)(int id, size_t* size);
}

// An empty loader replaces the lambda, which holds the application by reference.
ResourcePictures::~ResourcePictures() { ui::set_bitmap_loader({}); }

void ResourcePictures::Load(const CTARKSetupApp& app) {
    ui::set_bitmap_loader([&app](int id) {
        for (const auto& library : app.ResourceLibraries()) {
            const auto entry = library.find_symbol<BitmapEntry>("mivo_resource_bitmap");
            size_t size = 0;
            const unsigned char* bytes = entry ? entry(id, &size) : nullptr;
            // A missing entry point, no bytes or undecodable bytes all pass the request on to the
            // next library.
            if (!bytes || size == 0) continue;
            QImage image;
            if (image.loadFromData(bytes, static_cast<int>(size))) return image;
        }
        return QImage();
    });
}

}  // namespace setup
