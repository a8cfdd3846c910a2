// The one shader program of the renderer: lit polygons, unlit sprites in
// the world and the backdrop in clip space, chosen by uMode.
#pragma once

namespace rwl {

constexpr int kShadeLit = 0;
constexpr int kShadeUnlit = 1;
constexpr int kShadeScreen = 2;
constexpr int kMaxLights = 8;

extern const char* const kSceneVertexShader;
extern const char* const kSceneFragmentShader;

}  // namespace rwl
