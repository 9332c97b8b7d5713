#pragma once

// The backend's shaders (GLSL 3.30 core).
namespace Runtime::GlShaders {

// Meshes: lit by one directional light and the ambient light, or unlit; linear fog by distance.
// With `uOutlineWidth` above 0 the mesh is pushed out along its normals by that many pixels, which
// draws the outline band around it.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform float uOutlineWidth;
uniform vec2 uViewportSize;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(uNormalMatrix * aNormal);
    vec4 clip = uViewProjection * world;
    if (uOutlineWidth > 0.0) {
        vec2 screenNormal = (uViewProjection * vec4(vNormal, 0.0)).xy;
        if (dot(screenNormal, screenNormal) > 1e-12)
            clip.xy += normalize(screenNormal) * uOutlineWidth * 2.0 / uViewportSize * clip.w;
    }
    gl_Position = clip;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec3 color = uColor.rgb;
    if (uLit == 1) {
        float diffuse = max(dot(normalize(vNormal), uToLight), 0.0);
        color *= uAmbient + uLightColor * diffuse;
    }
    if (uFog == 1) {
        float distance = length(vWorld - uCameraPosition);
        float span = max(uFogRange.y - uFogRange.x, 1e-4);
        color = mix(uFogColor, color, clamp((uFogRange.y - distance) / span, 0.0, 1.0));
    }
    fragColor = vec4(clamp(color, 0.0, 1.0), uColor.a);
}
)";

// Lines and particles: coloured world-space triangles.
inline constexpr const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The interface: screen pixels (origin bottom-left), a texture times the vertex colour; glyph
// textures hold coverage in alpha over white. Greyscale keeps the luminance only.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uGreyscale;
out vec4 fragColor;
void main() {
    vec4 color = texture(uTexture, vUv) * vColor;
    if (uGreyscale == 1)
        color.rgb = vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = color;
}
)";

} // namespace Runtime::GlShaders
