/*
 * Finds how far one 3D character advances by reading a number out of the text of its model file.
 * CharacterModelPath builds the relative name, and ReadCharWidth looks it up in the first folder
 * of the shape path without loading the model.
 */
#include "sim3d/objects/char_width.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files/files.h"
#include "sim3d/render/rwl.h"
#include <algorithm>

namespace ko3d {

std::string CharacterModelPath(unsigned char character, bool solid) {
    // Codes from 128 up turn negative: 0xC0 becomes -64 and gives "0-64". Below 100 one zero is
    // put in front, so 65 gives "065" and 7 gives "07", while 100 stays "100".
    const int code = static_cast<signed char>(character);
    char number[16];
    std::snprintf(number, sizeof number, code < 100 ? "0%d" : "%d", code);
    return std::string(solid ? "TextSolid\\" : "Text\\") + number + ".RWX";
}

float ReadCharWidth(const std::string& characterModelPath) {
    std::vector<char> path(4096);
    const int length = RwGetShapePath(path.data(), static_cast<int>(path.size()));
    std::string folder(path.data(), static_cast<std::size_t>(std::max(0, std::min(length, 4095))));
    // Only the part before the first semicolon is used; without one, find gives npos and the whole
    // path stays.
    folder = folder.substr(0, folder.find(';'));
    std::ifstream in(platform::resolve_windows_path(folder + "\\" + characterModelPath));
    if (!in) return -1;
    std::string line;
    // Each pass overwrites the line, so after the loop it holds the third one.
    for (int i = 0; i < 3; ++i) {
        if (!std::getline(in, line)) return -1;
        if (line.size() > 254) line.resize(254);
    }
    // The line ends in the width; a carriage return of a DOS file goes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string skip;
    for (int i = 0; i < 6; ++i) {
        if (!(words >> skip)) return -1;
    }
    float width = -1;
    if (!(words >> width) || width < 0 || width > 1000) return -1;
    return width;
}

}  // namespace ko3d
