#pragma once

#include "runtime/objects/Component.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"

#include <glm/vec4.hpp>

#include <memory>
#include <optional>

namespace Runtime {

class GameObject;
class World;

// Draws a mesh with a material at its object's transform.
class MeshRenderer final : public Cloneable<MeshRenderer> {
public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;
    // The outline highlight around the silhouette.
    bool outline = false;
    glm::vec4 outlineColor{1.0f};
    float outlineWidth = 3.0f;

    // This renderer's own material: a copy of the shared one made on first call, so changes stay here.
    [[nodiscard]] Material& material();
    // A colour multiplied into the material's for this renderer only, leaving the material alone.
    void SetTint(glm::vec4 tint) { tint_ = tint; }
    void ClearTint() { tint_.reset(); }
    [[nodiscard]] const std::optional<glm::vec4>& tint() const { return tint_; }
    // A colour drawn instead of the material's, for this renderer only (the tint still applies).
    void SetColor(glm::vec4 color) { color_ = color; }
    void ClearColor() { color_.reset(); }
    [[nodiscard]] const std::optional<glm::vec4>& color() const { return color_; }

    // The colour drawn: the renderer's own colour, else the material's, times the tint.
    [[nodiscard]] glm::vec4 EffectiveColor() const;

private:
    std::optional<glm::vec4> tint_;
    std::optional<glm::vec4> color_;
    bool ownsMaterial_ = false;
};

// A new object showing a primitive with a fresh white lit material.
GameObject& CreatePrimitive(World& world, PrimitiveType type, std::string name = {});

} // namespace Runtime
