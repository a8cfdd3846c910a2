/*
 * Keeps button pictures in one growing list and finds them again through a map from string key to
 * list index. Both Get overloads try the map first and otherwise pass a freshly loaded image to
 * Add, which appends it and records its index. Nothing is removed or reordered, so an index once
 * handed out stays valid as long as the cache. The images cut from the strip come first and have
 * no key.
 */
#include "control/frame/bitmap_cache.h"

#include <QBitmap>

#include "ui/resources/bitmap_registry.h"

namespace {
constexpr QRgb kMaskColour = 0xFFC0C0C0;
constexpr long kLargestResourceNumber = 65535;
}  // namespace

BitmapCache::BitmapCache(int firstImagesResource, int imageSize) : imageSize_(imageSize) {
    const QImage strip = ui::load_bitmap(firstImagesResource);
    // A strip 100 pixels wide with size 16 gives six images and drops the last 4 columns. A size
    // of zero would never advance x, hence the test.
    for (int x = 0; imageSize_ > 0 && x + imageSize_ <= strip.width(); x += imageSize_)
        Append(strip.copy(x, 0, imageSize_, std::min(imageSize_, strip.height())));
}

std::string BitmapCache::ResourceKey(long resourceNumber) { return "Res" + std::to_string(resourceNumber); }

void BitmapCache::Append(const QImage& picture) {
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(kMaskColour, Qt::MaskInColor)));
    images_.push_back(pixmap);
}

int BitmapCache::Add(const std::string& key, const QImage& picture, int& index) {
    if (picture.isNull()) {
        index = -1;
        return 0;
    }
    // Taken before Append, so it is the place the new picture gets: with 12 images held, 12.
    index = ImageCount();
    Append(picture.convertToFormat(QImage::Format_ARGB32));
    indexByKey_[key] = index;
    return 0;
}

int BitmapCache::Get(const std::string& fileName, int& index) {
    if (auto found = indexByKey_.find(fileName); found != indexByKey_.end()) {
        index = found->second;
        return 1;
    }
    return Add(fileName, QImage(QString::fromStdString(fileName)), index);
}

int BitmapCache::Get(long resourceNumber, int& index) {
    if (resourceNumber < 0 || resourceNumber > kLargestResourceNumber) {
        index = -1;
        return 0;
    }
    const std::string key = ResourceKey(resourceNumber);
    if (auto found = indexByKey_.find(key); found != indexByKey_.end()) {
        index = found->second;
        return 1;
    }
    return Add(key, ui::load_bitmap(static_cast<int>(resourceNumber)), index);
}
