#pragma once
// The advance of one 3D text character, written in its model file.

#include <string>

namespace ko3d {

// The width stored on the third line of the character's model (six words
// and a float) in the first folder of the model search path; -1 when the
// file is missing, short, or the width lies outside 0..1000.
float ReadCharWidth(const std::string& characterModelPath);
// "Text\065.RWX" for 'A'; "TextSolid\..." for solid characters.
std::string CharacterModelPath(unsigned char character, bool solid);

}  // namespace ko3d
