#include "sim3d/render/gl/gl_shaders.h"

namespace rwl {

// Lighting is worked out per pixel, on the renderer's many drawing threads
// where software renderers have them; the corners only carry what it needs.
// A corner without a normal belongs to a flat face: the face's own normal
// comes from how its world position changes across the picture, so flat
// faces may share their corners like smooth ones.
const char* const kSceneVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aSurface;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform int uMode;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec4 vSurface;
void main() {
    vColour = aColour;
    vUv = aUv;
    vSurface = aSurface;
    if (uMode == 2) {
        vWorld = aPosition;
        vNormal = aNormal;
        gl_Position = vec4(aPosition, 1.0);
        return;
    }
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

const char* const kSceneFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec4 vSurface;
uniform int uMode;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform int uLightCount;
uniform vec3 uLightDirection[8];
uniform float uLightBrightness[8];
uniform vec3 uEye;
out vec4 fragColour;
void main() {
    vec4 base = vColour;
    if (uTextured) {
        vec4 texel = texture(uTexture, vUv);
        base = vec4(texel.rgb, texel.a * vColour.a);
    }
    if (uMode != 0) {
        fragColour = base;
        return;
    }
    // The picture is drawn upside down (gl_camera_matrix.h): y runs down.
    vec3 n = dot(vNormal, vNormal) < 1e-6 ? cross(dFdy(vWorld), dFdx(vWorld)) : vNormal;
    n = normalize(n);
    vec3 toEye = normalize(uEye - vWorld);
    float lit = vSurface.x + vSurface.w;
    float shine = 0.0;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = -normalize(uLightDirection[i]);
        float facing = max(dot(n, toLight), 0.0);
        lit += vSurface.y * uLightBrightness[i] * facing;
        if (facing > 0.0 && vSurface.z > 0.0)
            shine += vSurface.z * uLightBrightness[i] * pow(max(dot(n, normalize(toLight + toEye)), 0.0), 16.0);
    }
    fragColour = vec4(min(base.rgb * lit + vec3(shine), vec3(1.0)), base.a);
}
)";

}  // namespace rwl
