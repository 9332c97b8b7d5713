/*
 * Turns JSON template files into builders of game objects. Registering a file parses it once, puts
 * its named materials in a process-wide table and hands a closure holding the parsed root to the
 * template registry; the tree is walked later, when that closure runs on an object. BuildNode then
 * works depth first: the node's own settings, physics, interface parts, listed components,
 * children, and last the links that need the children. Problems are logged and collected in the
 * state shared by the loader and its closures, and in a build they cost just the value or part
 * concerned.
 */
#include "game/templates/TemplateLoader.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/json/Json.h"
#include "core/logging/Log.h"
#include "core/tree/PropertyTree.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/platform/Resources.h"
#include "game/ui/UiBuild.h"
#include "localization/label/Label.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/text/FontLocator.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace Game {
namespace {

using Velmora::PropertyTree;

// One table for the whole process, made on first use and shared by all loaders. The transparent
// comparison lets `find` take a string_view without building a string.
std::map<std::string, std::shared_ptr<Runtime::Material>, std::less<>>& Materials() {
    static std::map<std::string, std::shared_ptr<Runtime::Material>, std::less<>> materials;
    return materials;
}

// The whole text has to be the number: "1.5" reads, while "1.5m", " 1" and an empty text give
// nothing. from_chars ignores the locale, so the decimal sign is a point everywhere. It also
// accepts "inf" and "nan", so callers that need a finite number test for that themselves.
std::optional<float> ToFloat(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> Text(const PropertyTree& node, std::string_view key) {
    if (const auto cell = node.Properties().Find(std::string(key)))
        return (*cell)->Value();
    return std::nullopt;
}

constexpr std::pair<std::string_view, Runtime::PrimitiveType> kPrimitives[] = {
    {"Sphere", Runtime::PrimitiveType::Sphere},     {"Capsule", Runtime::PrimitiveType::Capsule},
    {"Cylinder", Runtime::PrimitiveType::Cylinder}, {"Cube", Runtime::PrimitiveType::Cube},
    {"Plane", Runtime::PrimitiveType::Plane},       {"Quad", Runtime::PrimitiveType::Quad}};

constexpr std::pair<std::string_view, Runtime::UI::FillMethod> kFills[] = {
    {"Horizontal", Runtime::UI::FillMethod::Horizontal},
    {"Vertical", Runtime::UI::FillMethod::Vertical},
    {"Radial360", Runtime::UI::FillMethod::Radial360}};

// The index in this list is cast to TextAnchor, so the order has to stay that of the enumeration;
// MiddleCenter, for one, is index 4.
constexpr std::string_view kAlignments[] = {"UpperLeft",  "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft",  "LowerCenter", "LowerRight"};

} // namespace

// What a build needs after the registering call has returned. Registered templates hold a copy of
// it, and the shared pointer keeps the component table and the error list alive for them even if
// the loader is gone.
struct TemplateLoader::Context {
    std::shared_ptr<State> state;
    std::string file;
};

TemplateLoader::TemplateLoader(const Velmora::TypeRegistry& types) : state_(std::make_shared<State>(types)) {}

std::shared_ptr<Runtime::Material> TemplateLoader::SharedMaterial(std::string_view name) {
    const auto found = Materials().find(name);
    return found != Materials().end() ? found->second : nullptr;
}

// Renderers already built keep their materials through their own shared pointers. Registering a
// file is what fills the table, so a template built after this finds its named materials only if
// their file is registered again.
void TemplateLoader::ClearSharedMaterials() { Materials().clear(); }

// A message reads like "props/box.json: /root/layer: not a layer from 0 to 31; reads 0"; an empty
// path is shown as "/". The line is logged before it is moved into the list.
void TemplateLoader::Error(const Context& context, const std::string& jsonPath, const std::string& message) {
    std::string line = context.file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message;
    Velmora::Log::Error(line);
    context.state->errors.push_back(std::move(line));
}

// Returns how many templates were registered. A folder that cannot be opened leaves the iterator
// at its end, so the result is 0 with no message.
int TemplateLoader::RegisterFolder(std::string_view folder) {
    const std::filesystem::path root = Runtime::CurrentResources().Root();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root / folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    // Directory order is not specified, and the first definition of a material wins, so sorting
    // makes the outcome the same on each run.
    std::sort(files.begin(), files.end());
    int registered = 0;
    for (const auto& file : files) {
        // The name is relative to the resource root, not to `folder`, and has forward slashes and
        // no extension: "ui/shop.json" under the root becomes "ui/shop".
        std::string path = std::filesystem::relative(file, root).replace_extension().generic_string();
        const auto text = Runtime::CurrentResources().LoadText(path);
        if (!text) {
            Error(Context{state_, path + ".json"}, {}, "the file cannot be read");
            continue;
        }
        // A file of materials alone returns false and is not counted.
        registered += RegisterText(path, *text) ? 1 : 0;
    }
    return registered;
}

bool TemplateLoader::RegisterText(const std::string& path, std::string_view json) {
    Context context{state_, path + ".json"};
    std::shared_ptr<PropertyTree> tree;
    std::string problem = "not a JSON object";
    try {
        tree = Velmora::Serialization::Json::Json::GetPropertyTreeFromJson(json);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!tree) {
        Error(context, {}, problem + "; the template is not registered");
        return false;
    }
    // Read before the root is looked for, so that a file without one still adds its materials.
    if (tree->ContainsPropertyTreeKey("materials"))
        ReadMaterials(context, *tree->GetPropertyTree("materials"));
    if (!tree->ContainsPropertyTreeKey("root")) {
        // A file of shared materials only.
        if (!tree->ContainsPropertyTreeKey("materials"))
            Error(context, "/root", "missing; the template is not registered");
        return false;
    }
    // The closure owns the parsed root and its own context, and is mutable because BuildNode takes
    // the context by non-const reference. Material names are looked up when the closure runs, so a
    // template may use a material from a file registered after it.
    Velmora::Engine::SceneObjectTemplates::Register(
        path, [context, root = tree->GetPropertyTree("root")](Runtime::GameObject& object) mutable {
            BuildNode(context, *root, object, "/root");
        });
    return true;
}

void TemplateLoader::ReadMaterials(Context& context, const PropertyTree& materials) {
    for (const auto& [name, node] : materials.PropertyTrees()) {
        const std::string at = "/materials/" + name;
        auto material = std::make_shared<Runtime::Material>();
        material->name = name;
        if (node->ContainsPropertyTreeKey("color")) {
            int i = 0;
            // The position counter moves on past an unreadable entry, so the later ones keep their
            // places: with 1, "x", 0.5 the first and third channels are set and the second keeps
            // its default. Entries after the fourth are ignored.
            for (const auto& [index, channel] : node->GetPropertyTree("color")->Properties()) {
                if (i >= 4)
                    break;
                if (const auto value = ToFloat(channel->Value()))
                    material->color[i] = *value;
                else
                    Error(context, at + "/color/" + index, "not a number; reads the default");
                ++i;
            }
        }
        for (const auto& [key, flag] : {std::pair{"lit", &material->lit}, {"transparent", &material->transparent}})
            if (const auto text = Text(*node, key)) {
                if (*text == "true" || *text == "false")
                    *flag = *text == "true";
                else
                    Error(context, at + "/" + key, "not true or false; reads the default");
            }
        // operator[] puts a null pointer under a new name, which marks it as free. Repeating a
        // definition with equal values is accepted quietly, so several files may carry the same
        // material.
        auto& shared = Materials()[name];
        if (!shared)
            shared = std::move(material);
        else if (shared->color != material->color || shared->lit != material->lit ||
                 shared->transparent != material->transparent)
            Error(context, at, "defined before with other values; the first definition is kept");
    }
}

// Reads exactly `count` numbers into `out`, which has to have room for them; callers pass the
// first component of a vector. It is all or nothing: false, whether for an absent key or a bad
// value, leaves `out` untouched. Only the bad value is reported.
bool TemplateLoader::Numbers(const Context& context, const PropertyTree& node, std::string_view key,
                             const std::string& jsonPath, int count, float* out) {
    if (!node.ContainsPropertyTreeKey(key))
        return false;
    const auto& values = node.GetPropertyTree(key)->Properties();
    std::vector<float> read;
    bool ok = static_cast<int>(values.Size()) == count;
    for (const auto& [index, cell] : values) {
        // After the first failure `ok` is false and the remaining entries are not parsed, so a
        // later good number cannot turn it back to true.
        const auto value = ok ? ToFloat(cell->Value()) : std::nullopt;
        ok = value.has_value();
        if (ok)
            read.push_back(*value);
    }
    if (!ok) {
        static constexpr const char* kCounts[] = {"no", "one number", "two numbers", "three numbers", "four numbers"};
        Error(context, jsonPath + "/" + std::string(key),
              std::string("not ") + (count >= 0 && count <= 4 ? kCounts[count] : "the right count of numbers") +
                  "; reads the default");
        return false;
    }
    std::copy(read.begin(), read.end(), out);
    return true;
}

// Fills one object from its node and calls itself for the children, extending `jsonPath` by the
// child's index so that an error names the exact place in the file.
void TemplateLoader::BuildNode(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                               const std::string& jsonPath) {
    if (const auto name = Text(node, "name"))
        object.SetName(*name);
    if (const auto tag = Text(node, "tag"))
        object.SetTag(*tag);
    if (const auto layer = Text(node, "layer")) {
        if (const auto value = ToFloat(*layer); value && *value >= 0 && *value < Runtime::GameObject::kLayerCount)
            object.SetLayer(static_cast<int>(*value));
        else
            Error(context, jsonPath + "/layer", "not a layer from 0 to 31; reads 0");
    }
    const auto vector = [&](std::string_view key, glm::vec3 fallback) {
        glm::vec3 result = fallback;
        return Numbers(context, node, key, jsonPath, 3, &result.x) ? result : fallback;
    };
    object.transform().SetLocalPosition(vector("position", glm::vec3(0.0f)));
    // The file gives degrees. The product applies from right to left: z first, then x, then y, so
    // changing the order of the factors turns a node with more than one angle differently.
    const glm::vec3 euler = glm::radians(vector("rotation", glm::vec3(0.0f)));
    object.transform().SetLocalRotation(glm::angleAxis(euler.y, glm::vec3(0, 1, 0)) *
                                        glm::angleAxis(euler.x, glm::vec3(1, 0, 0)) *
                                        glm::angleAxis(euler.z, glm::vec3(0, 0, 1)));
    object.transform().SetLocalScale(vector("scale", glm::vec3(1.0f)));

    if (const auto primitive = Text(node, "primitive")) {
        const auto found = std::find_if(std::begin(kPrimitives), std::end(kPrimitives),
                                        [&](const auto& entry) { return entry.first == *primitive; });
        if (found == std::end(kPrimitives)) {
            Error(context, jsonPath + "/primitive", "unknown primitive '" + *primitive + "'; dropped");
        } else {
            auto& renderer = object.AddComponent<Runtime::MeshRenderer>();
            renderer.mesh = Runtime::GetPrimitiveMesh(found->second);
            // The renderer gets a material of its own, replaced only by a known shared one, so an
            // unknown name still leaves it with a default material. A change to a shared material
            // shows on the other renderers that use it.
            renderer.sharedMaterial = std::make_shared<Runtime::Material>();
            if (const auto material = Text(node, "material")) {
                if (auto shared = SharedMaterial(*material))
                    renderer.sharedMaterial = std::move(shared);
                else
                    Error(context, jsonPath + "/material", "unknown material '" + *material + "'; dropped");
            }
        }
    }
    if (node.ContainsPropertyTreeKey("collider"))
        AddCollider(context, *node.GetPropertyTree("collider"), object, jsonPath + "/collider");
    if (node.ContainsPropertyTreeKey("rigidbody"))
        AddRigidbody(context, *node.GetPropertyTree("rigidbody"), object, jsonPath + "/rigidbody");
    // The interface parts come before the listed components, so a component finds them on its
    // object when it is created.
    BuildUiParts(context, node, object, jsonPath);
    if (node.ContainsPropertyTreeKey("components"))
        for (const auto& [index, component] : node.GetPropertyTree("components")->PropertyTrees())
            AddComponent(context, *component, object, jsonPath + "/components/" + index);
    if (node.ContainsPropertyTreeKey("children"))
        for (const auto& [index, child] : node.GetPropertyTree("children")->PropertyTrees()) {
            // The child is attached before it is built, so its parts and components are made with
            // the parent already in place.
            Runtime::GameObject& created = object.world().CreateGameObject("GameObject");
            created.transform().SetParent(&object.transform(), false);
            BuildNode(context, *child, created, jsonPath + "/children/" + index);
        }
    // Links name children by path, so they wait until the children exist.
    LinkUiParts(context, node, object, jsonPath);
    // Only the exact text "false" switches the object off. It comes last, after the whole subtree
    // is built.
    if (const auto active = Text(node, "active"))
        object.SetActive(*active != "false");
}

void TemplateLoader::AddCollider(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                                 const std::string& jsonPath) {
    const auto number = [&](std::string_view key, float fallback) {
        const auto text = Text(node, key);
        if (!text)
            return fallback;
        if (const auto value = ToFloat(*text); value && std::isfinite(*value) && *value >= 0.0f)
            return *value;
        Error(context, jsonPath + "/" + std::string(key), "not a number of 0 or more; reads the default");
        return fallback;
    };
    const auto vector = [&](std::string_view key, glm::vec3 fallback) {
        glm::vec3 result = fallback;
        return Numbers(context, node, key, jsonPath, 3, &result.x) ? result : fallback;
    };
    // A node without a shape is a box, of size 1 on each axis unless it says otherwise.
    const std::string shape = Text(node, "shape").value_or("Box");
    Runtime::Collider* collider = nullptr;
    if (shape == "Box") {
        auto& box = object.AddComponent<Runtime::BoxCollider>();
        box.SetSize(vector("size", glm::vec3(1.0f)));
        box.SetCenter(vector("center", glm::vec3(0.0f)));
        collider = &box;
    } else if (shape == "Sphere") {
        auto& sphere = object.AddComponent<Runtime::SphereCollider>();
        sphere.SetRadius(number("radius", 0.5f));
        sphere.SetCenter(vector("center", glm::vec3(0.0f)));
        collider = &sphere;
    } else if (shape == "Capsule") {
        auto& capsule = object.AddComponent<Runtime::CapsuleCollider>();
        capsule.SetRadius(number("radius", 0.5f));
        capsule.SetHeight(number("height", 2.0f));
        capsule.SetCenter(vector("center", glm::vec3(0.0f)));
        collider = &capsule;
    } else {
        Error(context, jsonPath + "/shape", "unknown collider shape '" + shape + "'; dropped");
        return;
    }
    if (const auto trigger = Text(node, "trigger"))
        collider->SetTrigger(*trigger == "true");
}

void TemplateLoader::AddRigidbody(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                                  const std::string& jsonPath) {
    auto& body = object.AddComponent<Runtime::Rigidbody>();
    // Key and setter are paired so that one loop parses both flags; the first pair spells out the
    // type that the list is deduced from. A setter is called only for a readable value, which
    // leaves the body's own default in the other cases.
    for (const auto& [key, set] :
         {std::pair<const char*, void (Runtime::Rigidbody::*)(bool)>{"kinematic", &Runtime::Rigidbody::SetKinematic},
          {"gravity", &Runtime::Rigidbody::SetUseGravity}})
        if (const auto text = Text(node, key)) {
            if (*text == "true" || *text == "false")
                (body.*set)(*text == "true");
            else
                Error(context, jsonPath + "/" + key, "not true or false; reads the default");
        }
    for (const auto& [key, set] :
         {std::pair<const char*, void (Runtime::Rigidbody::*)(float)>{"mass", &Runtime::Rigidbody::SetMass},
          {"drag", &Runtime::Rigidbody::SetDrag}})
        if (const auto text = Text(node, key)) {
            if (const auto value = ToFloat(*text); value && std::isfinite(*value) && *value >= 0.0f)
                (body.*set)(*value);
            else
                Error(context, jsonPath + "/" + key, "not a number of 0 or more; reads the default");
        }
}

// Adds the interface parts a node asks for, before its children exist. The small helpers write to
// their target only after a good read, so what a new part starts with serves as its default.
void TemplateLoader::BuildUiParts(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                                  const std::string& jsonPath) {
    using namespace Runtime::UI;
    const auto part = [&](std::string_view key) -> std::shared_ptr<PropertyTree> {
        return node.ContainsPropertyTreeKey(key) ? node.GetPropertyTree(key) : nullptr;
    };
    const auto flag = [&](const PropertyTree& tree, std::string_view key, bool& value, const std::string& at) {
        if (const auto text = Text(tree, key)) {
            if (*text == "true" || *text == "false")
                value = *text == "true";
            else
                Error(context, at + "/" + std::string(key), "not true or false; reads the default");
        }
    };
    const auto number = [&](const PropertyTree& tree, std::string_view key, float& value, const std::string& at) {
        if (const auto text = Text(tree, key)) {
            if (const auto read = ToFloat(*text))
                value = *read;
            else
                Error(context, at + "/" + std::string(key), "not a number; reads the default");
        }
    };
    // One of these keys is enough to make an interface node, which then has a RectTransform even
    // when "rect" itself is missing.
    const bool interfaceNode = part("rect") || part("image") || part("text") || part("label") || part("group") ||
                               part("button") || part("slider");
    if (!interfaceNode)
        return;
    RectTransform& rect = RectOf(object);
    if (const auto tree = part("rect")) {
        const std::string at = jsonPath + "/rect";
        RectLayout& layout = rect.layout;
        (void)Numbers(context, *tree, "anchorMin", at, 2, &layout.anchorMin.x);
        (void)Numbers(context, *tree, "anchorMax", at, 2, &layout.anchorMax.x);
        // The short form is read after the two long ones and overrides both: [0.5, 1] sets minimum
        // and maximum to that same point. `anchor` has no initial value and is used only when
        // Numbers has filled it.
        if (glm::vec2 anchor; Numbers(context, *tree, "anchor", at, 2, &anchor.x))
            layout.anchorMin = layout.anchorMax = anchor;
        (void)Numbers(context, *tree, "pivot", at, 2, &layout.pivot.x);
        (void)Numbers(context, *tree, "position", at, 2, &layout.anchoredPosition.x);
        (void)Numbers(context, *tree, "size", at, 2, &layout.sizeDelta.x);
        (void)Numbers(context, *tree, "scale", at, 2, &rect.scale.x);
        number(*tree, "rotation", rect.rotationZ, at);
    }
    if (const auto tree = part("group")) {
        const std::string at = jsonPath + "/group";
        auto& group = object.AddComponent<CanvasGroup>();
        number(*tree, "alpha", group.alpha, at);
        flag(*tree, "interactable", group.interactable, at);
        flag(*tree, "blocksRaycasts", group.blocksRaycasts, at);
    }
    if (const auto tree = part("image")) {
        const std::string at = jsonPath + "/image";
        auto& image = object.AddComponent<Image>();
        (void)Numbers(context, *tree, "color", at, 4, &image.colour.x);
        flag(*tree, "raycast", image.raycastTarget, at);
        if (const auto fill = Text(*tree, "fill")) {
            const auto found = std::find_if(std::begin(kFills), std::end(kFills),
                                            [&](const auto& entry) { return entry.first == *fill; });
            if (found == std::end(kFills)) {
                Error(context, at + "/fill", "unknown fill '" + *fill + "'; the image is not filled");
            } else {
                image.type = ImageType::Filled;
                image.fillMethod = found->second;
            }
        }
        float amount = image.FillAmount();
        number(*tree, "fillAmount", amount, at);
        image.SetFillAmount(amount);
    }
    const auto textSettings = [&](const PropertyTree& tree, const std::string& at, TextSettings& settings,
                                  glm::vec4& colour) {
        (void)Numbers(context, tree, "color", at, 4, &colour.x);
        number(tree, "size", settings.fontSize, at);
        // Set before the lookup so that both a missing and an unknown name end at the centre.
        settings.alignment = TextAnchor::MiddleCenter;
        if (const auto align = Text(tree, "align")) {
            const auto found = std::find(std::begin(kAlignments), std::end(kAlignments), *align);
            if (found == std::end(kAlignments))
                Error(context, at + "/align", "unknown alignment '" + *align + "'; reads MiddleCenter");
            else
                settings.alignment = static_cast<TextAnchor>(found - std::begin(kAlignments));
        }
    };
    // A node with both "text" and "label" gets the plain text; the label is then not read.
    if (const auto tree = part("text")) {
        const std::string at = jsonPath + "/text";
        auto& text = object.AddComponent<Runtime::UI::Text>();
        text.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        text.raycastTarget = false;
        text.text = Text(*tree, "text").value_or("");
        text.metrics = UI::Build::DefaultFontMetrics();
        textSettings(*tree, at, text.settings, text.colour);
    } else if (const auto tree = part("label")) {
        // A localized text: the label's controller fills the element from the key.
        const std::string at = jsonPath + "/label";
        // The label is added and set up with the object inactive, so whatever activation starts
        // finds the size, font and key in place. The earlier state comes back afterwards, so an
        // object that was inactive stays so.
        const bool wasActive = object.activeSelf();
        object.SetActive(false);
        auto& label = object.AddComponent<Velmora::Localization::Label>();
        auto& element = label.Element();
        element.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        element.raycastTarget = false;
        textSettings(*tree, at, element.settings, element.colour);
        // This has to follow textSettings, which reads the size; the cast drops a fraction, so
        // 24.5 is passed as 24.
        label.DefaultFontSize(static_cast<int>(element.settings.fontSize));
        if (const auto& font = UI::Build::DefaultFont())
            label.font(font);
        if (const auto key = Text(*tree, "key"))
            label.LocalizedStringKey(*key);
        object.SetActive(wasActive);
    }
    if (const auto tree = part("button")) {
        auto& button = object.AddComponent<Button>();
        flag(*tree, "interactable", button.interactable, jsonPath + "/button");
    }
    if (const auto tree = part("slider")) {
        const std::string at = jsonPath + "/slider";
        auto& slider = object.AddComponent<Slider>();
        // The "slider" part has no key to turn this on; code that wants a slider the player can
        // drag has to do it.
        slider.interactable = false;
        number(*tree, "min", slider.minValue, at);
        number(*tree, "max", slider.maxValue, at);
        // Read after the minimum, which is its default: with a minimum of 10 and no value the
        // slider starts at 10.
        float value = slider.minValue;
        number(*tree, "value", value, at);
        slider.SetValueWithoutNotify(value);
    }
}

// Second pass for parts that refer to children, run by BuildNode after they are built.
void TemplateLoader::LinkUiParts(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                                 const std::string& jsonPath) {
    using namespace Runtime::UI;
    if (!node.ContainsPropertyTreeKey("slider"))
        return;
    auto* slider = object.GetComponent<Slider>();
    const auto tree = node.GetPropertyTree("slider");
    if (slider == nullptr || !tree)
        return;
    if (const auto fill = Text(*tree, "fill")) {
        Runtime::Transform* found = object.transform().Find(*fill);
        if (found == nullptr || found->gameObject().GetComponent<RectTransform>() == nullptr)
            Error(context, jsonPath + "/slider/fill", "no interface child '" + *fill + "'; dropped");
        else
            slider->fillRect = Runtime::Ref<RectTransform>(found->gameObject().GetComponent<RectTransform>());
        // The value was first set before there was a fill, so it is set again for the fill to take
        // it up.
        slider->SetValueWithoutNotify(slider->Value());
    }
}

// Creates one listed component and then overwrites the fields the file names. A type name that is
// absent ends in the same error as an unknown one.
void TemplateLoader::AddComponent(Context& context, const PropertyTree& node, Runtime::GameObject& object,
                                  const std::string& jsonPath) {
    const auto typeName = Text(node, "type");
    const auto found = typeName ? context.state->components.find(*typeName) : context.state->components.end();
    if (found == context.state->components.end()) {
        Error(context, jsonPath + "/type", "unknown component type '" + typeName.value_or("") + "'; dropped");
        return;
    }
    void* component = found->second.create(object);
    const Velmora::TypeInfo* type = found->second.type;
    if (type == nullptr || !node.ContainsPropertyTreeKey("fields"))
        return;
    const auto fields = node.GetPropertyTree("fields");
    using Velmora::Serialization::Json::JsonDeserializer;
    using Velmora::Serialization::Json::JsonParser;
    // The loop goes over the type's fields, not the file's keys, so a key that matches no field is
    // passed over without a message.
    for (const auto& ref : Velmora::TypeRegistry::GetAllFieldsForType(type)) {
        const Velmora::FieldInfo& field = *ref.field;
        const std::string at = jsonPath + "/fields/" + field.name;
        void* target = Velmora::TypeRegistry::FieldAddress(component, *type, ref);
        if (const auto cell = fields->Properties().Find(field.name)) {
            // A value that does not convert must leave the field alone, so it is tried on scratch
            // space first (every scalar but text is a small plain value; text always converts).
            alignas(std::max_align_t) unsigned char scratch[64] = {};
            const auto kind = JsonParser::KindOf(**cell);
            // A scalar in the file for a field that is not scalar fails here, before anything is
            // parsed.
            const bool converts = field.type->IsScalar() &&
                                  (field.type->Kind() == Velmora::TypeKind::String ||
                                   JsonDeserializer::TryParseValueType(*field.type, (*cell)->Value(), scratch, kind));
            if (!converts || !JsonDeserializer::TryParseValueType(*field.type, (*cell)->Value(), target, kind))
                Error(context, at, "'" + (*cell)->Value() + "' is not a " + field.type->FullName() +
                                       "; reads the default");
        } else if (fields->ContainsPropertyTreeKey(field.name)) {
            // A nested value is built apart and moved in only when the result has exactly the
            // field's type, so a failed conversion leaves the field as it was.
            const auto value =
                JsonDeserializer::DeserializeFromPropertyTree(field.type, fields->GetPropertyTree(field.name),
                                                              context.state->types);
            if (value && value.type == field.type)
                field.type->MoveAssign(target, value.object.get());
            else
                Error(context, at, "not a " + field.type->FullName() + "; reads the default");
        }
    }
}

} // namespace Game
