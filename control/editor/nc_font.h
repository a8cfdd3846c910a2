#pragma once
// The one editor font of all NC program windows, kept in the application
// profile's section "Document" (FontInfo: height, width, weight, italic,
// character set, output precision, clip precision, quality, pitch and
// family; Font: the face name).

#include <QFont>
#include <string>

// The font described by the settings; the system's fixed font when they do
// not hold nine numbers and a face name.
QFont font_from_settings(const std::string& fontInfo, const std::string& face);
std::string font_info_text(const QFont& font);

// Made on first use from the application profile.
const QFont& shared_editor_font();
// Stores the font and makes it the shared one.
void set_shared_editor_font(const QFont& font);
