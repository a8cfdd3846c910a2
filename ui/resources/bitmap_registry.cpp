/*
 * Keeps pictures by number in one shared store under a mutex, and asks the installed loader for
 * numbers that are not registered.
 */
#include "ui/resources/bitmap_registry.h"

#include <map>
#include <mutex>

namespace ui {
namespace {

struct Registry {
    std::mutex lock;
    std::map<int, QImage> images;
    BitmapLoader loader;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void set_bitmap_loader(BitmapLoader loader) {
    std::lock_guard guard(registry().lock);
    registry().loader = std::move(loader);
}

void register_bitmap(int id, const QImage& image) {
    std::lock_guard guard(registry().lock);
    registry().images[id] = image;
}

void unregister_bitmaps() {
    std::lock_guard guard(registry().lock);
    registry().images.clear();
}

QImage load_bitmap(int id) {
    BitmapLoader loader;
    {
        std::lock_guard guard(registry().lock);
        auto found = registry().images.find(id);
        if (found != registry().images.end()) return found->second;
        // The loader is copied here and run after the lock is released, so it may itself call
        // register_bitmap without deadlocking. Its result is not stored.
        loader = registry().loader;
    }
    return loader ? loader(id) : QImage();
}

}  // namespace ui
