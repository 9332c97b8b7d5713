#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Runtime {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec2 uv{0.0f};
};

// Triangles in the engine's convention: seen from outside, a front face runs clockwise on screen.
// A mesh never changes once made, so backends may keep its buffers for as long as it lives; `id`
// names it for them.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint64_t id = 0;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// The built-in shapes, with the engine's sizes: a unit cube, a sphere of radius 0.5, a cylinder and a
// capsule of height 2 and radius 0.5 along y, a 10 x 10 plane facing up, a unit quad facing -z.
enum class PrimitiveType : int { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

// The shared mesh of a shape (made once).
[[nodiscard]] std::shared_ptr<const Mesh> GetPrimitiveMesh(PrimitiveType type);

// Gives the mesh its id and bounds; for meshes built by hand.
[[nodiscard]] std::shared_ptr<const Mesh> FinishMesh(Mesh mesh);

} // namespace Runtime
