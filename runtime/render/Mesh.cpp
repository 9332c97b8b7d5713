/*
 * Generates the vertices of the built-in shapes and turns a loose mesh into a shared, read-only
 * one. The Make functions only append to a mesh through AddQuad or AddLathe, leaving winding,
 * bounds and id unset. FinishMesh then settles those three, in place, before it moves the mesh
 * behind a const pointer. GetPrimitiveMesh runs all of this once and afterwards serves the stored
 * pointers.
 */
#include "runtime/render/Mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

namespace Runtime {

namespace {

// Starts at 1, so 0, the default in Mesh, stays the mark of a mesh that has not been through
// FinishMesh.
std::atomic<std::uint64_t> nextMeshId{1};

// Every triangle is turned so that its winding agrees with its vertices' normals, so the builders
// below need not care which way round they list corners.
void OrientTriangles(Mesh& mesh) {
    // Comparing i + 2 with the size, not size - 2 with i, keeps an empty list from underflowing
    // and ignores an incomplete last triangle.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // MakeQuad's first triangle has edges (1,0,0) and (1,1,0), whose cross product is (0,0,1);
        // against the summed normals (0,0,-3) that gives -3, so its last two corners are swapped.
        // Triangles without area give 0 and stay as they are.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

void AddQuad(Mesh& mesh, const std::array<glm::vec3, 4>& corners, glm::vec3 normal) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    constexpr std::array<glm::vec2, 4> uvs{glm::vec2{0, 0}, glm::vec2{1, 0}, glm::vec2{1, 1},
                                           glm::vec2{0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back({corners[i], normal, uvs[i]});
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must follow the
    // outline in order, in either direction.
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        mesh.indices.push_back(base + i);
}

// A point of a profile turned around the y axis: radius, height and the normal in the (radius, y)
// plane.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadius;
    float normalY;
};

// A surface of revolution: consecutive profile points are joined by a band of quads. Profiles with
// hard edges (cylinder caps) are given as separate strips.
void AddLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices are offset by what the mesh already holds, which lets MakeCylinder stack three
    // strips in one mesh.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // The column at a full turn repeats the first one's positions but has u = 1 instead of 0;
    // sharing them would squeeze the whole texture backwards into the last segment.
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t ring = 0; ring < profile.size(); ++ring) {
        const auto& p = profile[ring];
        for (int s = 0; s <= segments; ++s) {
            const float angle = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(angle), sn = std::sin(angle);
            const glm::vec3 normal =
                glm::normalize(glm::vec3(p.normalRadius * c, p.normalY, p.normalRadius * sn));
            // The division for v needs a profile of at least two points.
            mesh.vertices.push_back({{p.radius * c, p.y, p.radius * sn},
                                     normal,
                                     {static_cast<float>(s) / static_cast<float>(segments),
                                      static_cast<float>(ring) / static_cast<float>(profile.size() - 1)}});
        }
    }
    for (std::uint32_t ring = 0; ring + 1 < profile.size(); ++ring) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // For the cylinder's side, base is 50 after the 2 x 25 vertices of the bottom cap, so
            // its first quad is a = 50, b = 51, c = 75, d = 76.
            const std::uint32_t a = base + ring * columns + s, b = a + 1, c = a + columns, d = c + 1;
            for (const std::uint32_t i : {a, b, d, a, d, c})
                mesh.indices.push_back(i);
        }
    }
}

// Half a sphere of `radius` centred at height `centre`, from its pole to its equator.
std::vector<ProfilePoint> Hemisphere(float radius, float centre, bool upper, int rings) {
    // Points are made from the pole (t = 0) to the equator (t = a quarter turn), rings + 1 in all.
    std::vector<ProfilePoint> points;
    for (int i = 0; i <= rings; ++i) {
        const float t = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        const float ny = upper ? std::cos(t) : -std::cos(t);
        const float nr = std::sin(t);
        points.push_back({radius * nr, centre + radius * ny, nr, ny});
    }
    // The upper half is turned round to run from equator to pole, so that a lower half followed by
    // an upper one climbs steadily from bottom to top.
    if (upper)
        std::reverse(points.begin(), points.end());
    return points;
}

constexpr int kSegments = 24;
constexpr int kRings = 8; // per quarter circle

Mesh MakeCube() {
    Mesh mesh;
    const float h = 0.5f;
    // The other two axes follow cyclically: for axis 0, u lies along y and v along z. Each face
    // gets its own four vertices, 24 in all, because corners shared between faces could not hold
    // three flat normals.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = sign;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const glm::vec3 c = n * h;
            AddQuad(mesh, {c - u - v, c + u - v, c + u + v, c - u + v}, n);
        }
    }
    return mesh;
}

Mesh MakeSphere() {
    Mesh mesh;
    auto profile = Hemisphere(0.5f, 0.0f, false, kRings);
    auto upper = Hemisphere(0.5f, 0.0f, true, kRings);
    // The lower half already ends on the equator, so the upper half's first point is skipped;
    // keeping it would add a band of zero height. That leaves 9 + 8 = 17 rings.
    profile.insert(profile.end(), upper.begin() + 1, upper.end());
    AddLathe(mesh, profile, kSegments);
    return mesh;
}

Mesh MakeCylinder() {
    Mesh mesh;
    // Bottom cap, side and top cap are separate strips: the rim positions are repeated with
    // different normals, which keeps the edge sharp under lighting.
    AddLathe(mesh, {{0.0f, -1.0f, 0.0f, -1.0f}, {0.5f, -1.0f, 0.0f, -1.0f}}, kSegments);
    AddLathe(mesh, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, kSegments);
    AddLathe(mesh, {{0.5f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}}, kSegments);
    return mesh;
}

Mesh MakeCapsule() {
    Mesh mesh;
    // Centres at -0.5 and 0.5 with radius 0.5 put the poles at -1 and 1, a total height of 2.
    auto profile = Hemisphere(0.5f, -0.5f, false, kRings);
    auto upper = Hemisphere(0.5f, 0.5f, true, kRings);
    profile.insert(profile.end(), upper.begin(), upper.end()); // the equators make the straight part
    AddLathe(mesh, profile, kSegments);
    return mesh;
}

Mesh MakePlane() {
    Mesh mesh;
    constexpr int cells = 10;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // x0 and z0 run from -5 to 4 and each cell is 1 wide, so the plane is centred on the
            // origin. Cells share no vertices: 400 vertices and 200 triangles, with the uvs
            // starting again in every cell.
            const float x0 = static_cast<float>(x) - 5.0f, z0 = static_cast<float>(z) - 5.0f;
            AddQuad(mesh, {glm::vec3{x0, 0, z0}, {x0 + 1, 0, z0}, {x0 + 1, 0, z0 + 1}, {x0, 0, z0 + 1}},
                    {0, 1, 0});
        }
    return mesh;
}

Mesh MakeQuad() {
    Mesh mesh;
    AddQuad(mesh, {glm::vec3{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
            {0, 0, -1});
    return mesh;
}

} // namespace

std::shared_ptr<const Mesh> FinishMesh(Mesh mesh) {
    OrientTriangles(mesh);
    // A mesh without vertices keeps its zero bounds, as front() needs at least one element.
    if (!mesh.vertices.empty()) {
        mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
        for (const auto& v : mesh.vertices) {
            mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
            mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
        }
    }
    // Relaxed order is enough: the counter only has to give out distinct numbers, and guards no
    // other data.
    mesh.id = nextMeshId.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const Mesh>(std::move(mesh));
}

std::shared_ptr<const Mesh> GetPrimitiveMesh(PrimitiveType type) {
    static std::once_flag once;
    static std::array<std::shared_ptr<const Mesh>, 6> meshes;
    // Threads that arrive during the first call wait here until the whole table is filled, so none
    // sees a half-made set.
    std::call_once(once, [] {
        meshes[static_cast<int>(PrimitiveType::Sphere)] = FinishMesh(MakeSphere());
        meshes[static_cast<int>(PrimitiveType::Capsule)] = FinishMesh(MakeCapsule());
        meshes[static_cast<int>(PrimitiveType::Cylinder)] = FinishMesh(MakeCylinder());
        meshes[static_cast<int>(PrimitiveType::Cube)] = FinishMesh(MakeCube());
        meshes[static_cast<int>(PrimitiveType::Plane)] = FinishMesh(MakePlane());
        meshes[static_cast<int>(PrimitiveType::Quad)] = FinishMesh(MakeQuad());
    });
    // A negative value becomes a huge unsigned index, so the one comparison turns away bad values
    // on both sides with a null mesh.
    const auto index = static_cast<std::size_t>(type);
    return index < meshes.size() ? meshes[index] : nullptr;
}

} // namespace Runtime
