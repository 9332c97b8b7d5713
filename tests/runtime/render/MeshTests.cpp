/*
 * Checks the built-in primitive meshes as plain data, without rendering them. One test compares
 * their bounds with a table and makes sure that indices and normals are well formed; the other
 * checks triangle by triangle that winding, normals and the outside of the shape agree.
 */
#include "runtime/render/Mesh.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using Runtime::PrimitiveType;

struct PrimitiveCase {
    PrimitiveType type;
    glm::vec3 boundsMin;
    glm::vec3 boundsMax;
};

TEST(MeshTests, PrimitivesHaveTheEngineSizes) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto mesh = Runtime::GetPrimitiveMesh(c.type);
        ASSERT_NE(mesh, nullptr);
        // Asking twice must give the same pointer, not an equal copy.
        EXPECT_EQ(mesh, Runtime::GetPrimitiveMesh(c.type)); // shared
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->boundsMin[axis], c.boundsMin[axis], 1e-5f);
            EXPECT_NEAR(mesh->boundsMax[axis], c.boundsMax[axis], 1e-5f);
        }
        // Asserted, since a list that is not whole triangles, or an index past the vertices,
        // leaves the mesh unusable.
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (const auto index : mesh->indices)
            ASSERT_LT(index, mesh->vertices.size());
        for (const auto& vertex : mesh->vertices)
            EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
    }
}

// Every triangle's winding agrees with its normals, so culling keeps the outside.
TEST(MeshTests, TrianglesFaceOutwards) {
    for (const auto type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                            PrimitiveType::Capsule, PrimitiveType::Plane, PrimitiveType::Quad}) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto mesh = Runtime::GetPrimitiveMesh(type);
        const glm::vec3 centre = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const auto& a = mesh->vertices[mesh->indices[i]];
            const auto& b = mesh->vertices[mesh->indices[i + 1]];
            const auto& c = mesh->vertices[mesh->indices[i + 2]];
            // The cross product points to the side given by the order a, b, c, and its length is
            // twice the triangle's area, so a triangle collapsed to a line gives almost zero and
            // has no direction to test.
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(face) < 1e-7f)
                continue; // the pole rows of a sphere
            EXPECT_GE(glm::dot(face, a.normal + b.normal + c.normal), 0.0f);
            // For a closed convex shape, outwards means away from the centre. The flat shapes are
            // left out because their triangles lie in one plane with the centre, so the product
            // would be zero give or take rounding.
            if (type != PrimitiveType::Plane && type != PrimitiveType::Quad) {
                EXPECT_GE(glm::dot(face, (a.position + b.position + c.position) / 3.0f - centre), 0.0f);
            }
        }
    }
}

} // namespace
