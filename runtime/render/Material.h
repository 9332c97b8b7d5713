#pragma once

#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace Runtime {

// How a surface looks. Materials are shared between renderers: a change shows on all of them,
// unless a renderer took its own copy (`MeshRenderer::material()`) or sets a tint.
struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    bool lit = true;          // shaded by the directional and ambient light, else its colour as is
    bool transparent = false; // blended by its alpha, drawn after opaque surfaces
};

} // namespace Runtime
