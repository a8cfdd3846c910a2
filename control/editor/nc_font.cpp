/*
 * Turns the editor font into two profile strings, nine numbers and a face name, and back, and
 * holds the one font the program windows share. It is read from the profile on first use and then
 * kept in memory, so the profile path must be set before that.
 */
#include "control/editor/nc_font.h"

#include <QFontDatabase>
#include <cstdio>
#include <optional>

#include "control/editor/nc_environment.h"
#include "platform/profile/profile_file.h"
#include "ui/text/qt_strings.h"

namespace {

constexpr const char* kSection = "Document";
constexpr const char* kDefaultInfo = "-13 0 700 0 1 1 2 1 34";

std::optional<QFont>& shared() {
    static std::optional<QFont> font;
    return font;
}

}  // namespace

QFont font_from_settings(const std::string& fontInfo, const std::string& face) {
    long height = 0, width = 0, weight = 0;
    int italic = 0, charset = 0, out = 0, clip = 0, quality = 0, pitch = 0;
    const int read = std::sscanf(fontInfo.c_str(), "%ld %ld %ld %d %d %d %d %d %d", &height, &width, &weight, &italic,
                                 &charset, &out, &clip, &quality, &pitch);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Fewer than nine readable numbers give the system's fixed-width font. The default face
    // "System" leads there too, so a profile without font entries yields that font.
    if (read != 9 || face.empty() || face == "System") return font;
    font.setFamily(ui::qt_text(face));
    // A negative height is the character height in pixels, a positive one the cell height.
    if (height != 0) font.setPixelSize(static_cast<int>(height < 0 ? -height : height));
    font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic != 0);
    return font;
}

// A font set in points has a pixel size of -1 and is converted at 96 dpi: 10 points give 13.33,
// rounded to 13 and written as -13, which font_from_settings reads back as 13 pixels.
std::string font_info_text(const QFont& font) {
    const int pixels =
        font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    char text[96];
    std::snprintf(text, sizeof text, "%ld %ld %ld %d %d %d %d %d %d", -static_cast<long>(pixels), 0L,
                  font.bold() ? 700L : 400L, font.italic() ? 1 : 0, 1, 1, 2, 1, font.fixedPitch() ? 49 : 34);
    return text;
}

const QFont& shared_editor_font() {
    if (!shared()) {
        const platform::ProfileFile profile(nc_doc_environment().profilePath);
        shared() = font_from_settings(profile.GetString(kSection, "FontInfo", kDefaultInfo),
                                      profile.GetString(kSection, "Font", "System"));
    }
    return *shared();
}

void set_shared_editor_font(const QFont& font) {
    // Memory is set first, so without a profile path the choice still holds until the program
    // ends.
    shared() = font;
    const NCDocEnvironment& env = nc_doc_environment();
    if (env.profilePath.empty()) return;
    const platform::ProfileFile profile(env.profilePath);
    profile.WriteString(kSection, "FontInfo", font_info_text(font));
    profile.WriteString(kSection, "Font", font.family().toStdString());
}
