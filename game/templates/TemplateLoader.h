#pragma once

#include "core/reflection/TypeRegistry.h"
#include "runtime/objects/GameObject.h"
#include "runtime/render/Material.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {
class PropertyTree;
}

namespace Game {

// Scene-object templates written as JSON under resources/Prefabs/ and registered with the
// engine's template store under their resource path ("Prefabs/Vehicles/Jeep"). A file holds
// optional "materials" (by name, shared by every template that names them: one material object
// per name for the whole run) and a "root" node:
//   { "name": "Jeep", "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "active": true, "tag": "Player", "layer": 8, "primitive": "Cube", "material": "Paint",
//     "components": [{ "type": "Game.VehicleController", "fields": { "speed": 12 } }],
//     "children": [ ...nodes... ] }
// A node may carry a "collider" ({"shape": "Box" | "Sphere" | "Capsule", "center": [x, y, z],
// "size": [x, y, z], "radius": r, "height": h, "trigger": false}; a unit box by default) and a
// "rigidbody" ({"kinematic": false, "gravity": true, "mass": 1, "drag": 0}).
// Interface nodes (below a canvas) take a rectangle and interface parts:
//   "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] (or "anchor": [x, y] for both), "pivot": [0.5, 0.5],
//             "position": [x, y], "size": [w, h], "scale": [x, y], "rotation": z },
//   "image": { "color": [r, g, b, a], "raycast": true, "fill": "Radial360", "fillAmount": 1 },
//   "text": { "text": "...", "size": 30, "color": [...], "align": "MiddleCenter" }, or a translated
//   "label": { "key": "...", "size": 30, "color": [...] }, "group": { "alpha": 1, "interactable": true,
//   "blocksRaycasts": true }, "button": { "interactable": true },
//   "slider": { "min": 0, "max": 1, "value": 1, "fill": "Fill" } (the child that shows the value).
// Rotations are Euler angles in degrees (x, then y, then z applied last-to-first as yaw, pitch,
// roll). Components are created by registered type name and their registered fields filled from
// "fields". A bad value keeps its default and a bad reference is dropped, each with an error line
// naming the file and the JSON path; a file that does not parse registers nothing.
class TemplateLoader {
public:
    using Factory = std::function<void*(Runtime::GameObject&)>;

    explicit TemplateLoader(const Velmora::TypeRegistry& types = Velmora::TypeRegistry::Global());

    // Makes the component type `T`, registered in the type registry under `typeName`, available
    // to templates.
    template <typename T> void RegisterComponent(const std::string& typeName) {
        state_->components[typeName] = ComponentType{[](Runtime::GameObject& object) -> void* {
                                                         return &object.AddComponent<T>();
                                                     },
                                                     state_->types.Find<T>()};
    }

    // Every "*.json" below resources/<folder> (default "Prefabs"), in path order. Returns the
    // number of templates registered.
    int RegisterFolder(std::string_view folder = "Prefabs");
    // One template from JSON text, registered under `path`; false when the text does not parse.
    bool RegisterText(const std::string& path, std::string_view json);

    // The shared material of that name; null when no template defined it.
    [[nodiscard]] static std::shared_ptr<Runtime::Material> SharedMaterial(std::string_view name);
    // Forgets the shared materials (tests).
    static void ClearSharedMaterials();

    // Every error line of this loader's work, as logged.
    [[nodiscard]] const std::vector<std::string>& errors() const { return state_->errors; }

private:
    struct ComponentType {
        Factory create;
        const Velmora::TypeInfo* type = nullptr;
    };
    // Shared with the registered builders, which run when a template is first loaded.
    struct State {
        explicit State(const Velmora::TypeRegistry& registry) : types(registry) {}
        const Velmora::TypeRegistry& types;
        std::map<std::string, ComponentType, std::less<>> components;
        std::vector<std::string> errors;
    };
    struct Context;

    static void BuildNode(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                          const std::string& jsonPath);
    // The interface parts of a node ("rect", "image", "text", "label", "group", "button",
    // "slider"); the slider's links to its children come after the children are built.
    static void BuildUiParts(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                             const std::string& jsonPath);
    static void LinkUiParts(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                            const std::string& jsonPath);
    // `count` numbers of the array `key` into `out`; false (with an error line when the key is
    // there) when they are not exactly that many numbers.
    static bool Numbers(const Context& context, const Velmora::PropertyTree& node, std::string_view key,
                        const std::string& jsonPath, int count, float* out);
    static void AddComponent(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                             const std::string& jsonPath);
    static void AddCollider(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                            const std::string& jsonPath);
    static void AddRigidbody(Context& context, const Velmora::PropertyTree& node, Runtime::GameObject& object,
                             const std::string& jsonPath);
    static void ReadMaterials(Context& context, const Velmora::PropertyTree& materials);
    static void Error(const Context& context, const std::string& jsonPath, const std::string& message);

    std::shared_ptr<State> state_;
};

} // namespace Game
