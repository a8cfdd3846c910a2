// Reads our .RWX model text into a clump tree. The format, one statement a
// line, keywords without case, '#' to the end of a line a comment:
//   ModelBegin / ModelEnd            an optional bracket around the model
//   ClumpBegin / ClumpEnd            a clump; one top clump, parts nested
//   Tag n, Hidden                    the clump's tag, render state 1
//   Joint m00 .. m33, Matrix m00 .. m33   its joint and own matrix, rows first
//   Vertex x y z [UV u v]
//   Triangle a b c, Quad a b c d, Polygon n a b c ...   vertex numbers from 1
//   PolygonUV u0 v0 .. u3 v3, PolygonMode n   of the polygon just added
//   Block w h d, Cylinder h bottom top sides, Cone h r sides,
//   Disc h r sides, Sphere r detail
//   Color r g b, Surface ambient diffuse specular, Opacity o,
//   LightSampling n, GeometrySampling n, PolygonTag n,
//   Texture [name] (none without a name), TextureModes n
//   Translate x y z, Rotate ax ay az degrees, Scale x y z, Identity
//   Include name                     another model file, as a part
// Statements mean what the modelling calls of the same name mean (rwl.h).
// Line 3 of a model file may carry the character advance width as its
// seventh word ("# model advance width in metres: 0.05").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace rwl {

// Reads the model text; `file` names it in log lines and its folder is
// looked in first for included models. The root clump's handle, or 0 with
// rwBADFILE and a log line naming the file and line.
std::uint32_t readModelText(std::string_view text, const std::filesystem::path& file);

// Reads the model file (found already).
std::uint32_t readModelFile(const std::filesystem::path& file);

}  // namespace rwl
