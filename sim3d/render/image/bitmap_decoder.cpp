#include "sim3d/render/image/bitmap_decoder.h"

#include <QImage>
#include <algorithm>
#include <QString>

#include "sim3d/render/core/texture_source.h"

namespace rwl {

bool decodeBitmap(const std::filesystem::path& file, Texture& out) {
    QImage image;
    if (!image.load(QString::fromStdString(file.string()))) return false;
    // One layout for every bit depth: 8-bit palettes and 24-bit pixels alike.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() || argb.width() <= 0 || argb.height() <= 0) return false;
    out.width = argb.width();
    out.height = argb.height();
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::copy(row, row + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    ++out.revision;
    return true;
}

namespace {
// Linked in whole into RWL21: loading the library makes textures readable.
[[maybe_unused]] const bool registered = (setTextureDecoder(&decodeBitmap), true);
}  // namespace

}  // namespace rwl
