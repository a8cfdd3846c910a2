/*
 * Supplies the set-up dialogs with texture files and previews. A tab number leads to a folder, the
 * folder to a sorted list of names, and a name typed earlier to a row in that list. Failures come
 * back as empty results, not as exceptions.
 */
#include "control/verify/machine3d/ui/texture_files.h"

#include <QPainter>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/files/files.h"
#include "ui/resources/bitmap_registry.h"

namespace machine3d {

namespace {

constexpr int kMissingPicture = 393;

std::string lower(std::string s) {
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string texture_folder(const std::string& resourcePath, int tab) {
    static const char* const kKinds[] = {"Backdrop", "Land", "Wall", "Floor", "Table"};
    if (tab < 0 || tab > 4) return {};
    const std::filesystem::path folder = std::filesystem::path(resourcePath) / "Textures" / kKinds[tab];
    return platform::resolve_path_nocase(folder).string();
}

std::vector<std::string> bmp_files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends
    // with the names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& p = it->path();
        if (lower(p.extension().string()) == ".bmp" && it->is_regular_file(error)) names.push_back(p.filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

int first_matching(const std::vector<std::string>& names, const std::string& current) {
    if (names.empty()) return -1;
    const std::string wanted = lower(current);
    // rfind from position 0 can match only at the start, so "til" finds "Tiles.bmp" but "les" does
    // not.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!wanted.empty() && lower(names[i]).rfind(wanted, 0) == 0) return static_cast<int>(i);
    return 0;
}

QImage preview_picture(const std::string& file, int width, int height) {
    QImage picture(QString::fromStdString(file));
    if (picture.isNull()) picture = ui::load_bitmap(kMissingPicture);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    const double scale = std::min(static_cast<double>(width) / picture.width(), static_cast<double>(height) / picture.height());
    // At least one pixel each way: a 1000 by 1 picture scaled by 0.1 would otherwise get height 0
    // and a null image.
    QImage shown(std::max(1, static_cast<int>(picture.width() * scale)), std::max(1, static_cast<int>(picture.height() * scale)),
                 QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawImage(shown.rect(), picture);
    return shown;
}

}  // namespace machine3d
