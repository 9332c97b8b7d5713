/*
 * Resolves the material and colour a renderer draws with, and assembles ready-made objects for the
 * built-in shapes.
 */
#include "runtime/render/MeshRenderer.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

namespace Runtime {

Material& MeshRenderer::material() {
    if (!ownsMaterial_ || !sharedMaterial) {
        // The copy replaces sharedMaterial itself, so EffectiveColor picks up changes to it; with
        // no material set, a default one is made.
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        sharedMaterial->name += " (Instance)";
        ownsMaterial_ = true;
    }
    return *sharedMaterial;
}

glm::vec4 MeshRenderer::EffectiveColor() const {
    const glm::vec4 base = color_ ? *color_ : sharedMaterial ? sharedMaterial->color : glm::vec4(1.0f);
    return tint_ ? base * *tint_ : base;
}

GameObject& CreatePrimitive(World& world, PrimitiveType type, std::string name) {
    // Indexed by the enum's value, so the order must match PrimitiveType.
    static constexpr const char* kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    if (name.empty())
        name = kNames[static_cast<int>(type)];
    GameObject& object = world.CreateGameObject(std::move(name));
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = GetPrimitiveMesh(type);
    renderer.sharedMaterial =
        std::make_shared<Material>(Material{"Default-Material", glm::vec4(1.0f), true, false});
    return object;
}

} // namespace Runtime
