#pragma once
// The environment's picture files: the folder of each Setup Cell tab under
// the 3D control's resource folder (matched without case, as the pictures
// come from Windows installations), the ".bmp" files in it, and a picture
// scaled to fit a preview.

#include <QImage>
#include <string>
#include <vector>

namespace machine3d {

// Tabs 0..4 (backdrop, ground, building, floor, table): "Backdrop", "Land",
// "Wall", "Floor", "Table" under "<resource>/Textures/".
std::string texture_folder(const std::string& resourcePath, int tab);
// The file names (no folder) of the ".bmp" files, any case, sorted.
std::vector<std::string> bmp_files(const std::string& folder);
// The first name that begins with `current` (without case), else 0; -1
// for an empty list.
int first_matching(const std::vector<std::string>& names, const std::string& current);
// The picture of `file` on white, scaled by the smaller of width / picture
// width and height / picture height; bitmap 393 when it cannot be read.
QImage preview_picture(const std::string& file, int width, int height);

}  // namespace machine3d
