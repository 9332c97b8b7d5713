/*
 * Finds interface objects by path, sends pointer gestures to their centres and reports what is
 * shown. Queries and gestures look the object up by name first, then bring the canvas layouts up
 * to date, because centres, bounds and hit tests depend on them. A gesture works out its obstacle
 * message before it sends pointer events, and the result carries that message. The driver shares
 * the event system and its canvases with the running interface, so a gesture has real effects
 * there.
 */
#include "runtime/ui/UiDriver.h"

#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <charconv>
#include <cmath>

namespace Runtime::UI {

namespace {

// The object counts as within itself, so a hit on either a control or something nested in it, such
// as its label, passes.
bool IsWithin(const GameObject* object, const GameObject& ancestor) {
    for (; object; object = object->parent())
        if (object == &ancestor)
            return true;
    return false;
}

// The outermost canvas at or above the object: the one its paths start from.
Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    // The walk goes on past the first canvas found, so the outermost one wins.
    for (const GameObject* at = &object; at; at = at->parent())
        if (auto* canvas = at->GetComponent<Canvas>())
            root = canvas;
    return root;
}

std::string PathOf(const GameObject& object) {
    const Canvas* canvas = RootCanvasOf(object);
    std::string path = object.name();
    // Stops at the root canvas's object, or at the topmost parent when there is no canvas, so the
    // result has the form that Find takes.
    for (const GameObject* at = &object; at != (canvas ? &canvas->gameObject() : nullptr) && at->parent();) {
        at = at->parent();
        path = at->name() + "/" + path;
    }
    return path;
}

// The first match in child order wins when siblings share a name. Inactive children are found too,
// which lets Obstacle report them as not active.
GameObject* Child(const GameObject& object, std::string_view name) {
    for (const Transform* child : object.transform().children())
        if (GameObject& each = child->gameObject(); !each.IsDestroying() && each.name() == name)
            return &each;
    return nullptr;
}

Text* FindText(const GameObject& object) {
    if (auto* text = object.GetComponent<Text>())
        return text;
    const auto texts = object.GetComponentsInChildren<Text>();
    return texts.empty() ? nullptr : texts.front();
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
void AppendNumber(std::string& out, float value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::lround(value));
    if (error == std::errc{})
        out.append(buffer, end);
}

void Dump(const GameObject& object, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += object.name();
    out += " [";
    bool first = true;
    for (const auto& component : object.components()) {
        // Components that are not interface behaviours are left out of the list.
        const auto* behaviour = dynamic_cast<const UiBehaviour*>(component.get());
        if (!behaviour || behaviour->IsDestroying())
            continue;
        if (!first)
            out += ',';
        out += behaviour->TypeName();
        first = false;
    }
    out += "]";
    if (!object.activeSelf())
        out += " inactive";
    if (const auto* selectable = object.GetComponent<Selectable>();
        selectable && !selectable->IsInteractable())
        out += " locked";
    const auto* rect = object.GetComponent<RectTransform>();
    // An object below an inactive parent gets no rectangle or text, though "inactive" is printed
    // only on the object that is itself switched off.
    if (object.activeInHierarchy() && rect) {
        const Rect bounds = rect->WorldBounds();
        out += " (";
        AppendNumber(out, bounds.min.x);
        out += ',';
        AppendNumber(out, bounds.min.y);
        out += ' ';
        AppendNumber(out, bounds.Width());
        out += 'x';
        AppendNumber(out, bounds.Height());
        out += ')';
        if (auto* text = object.GetComponent<Text>()) {
            out += " \"";
            out += text->ShownText();
            out += '"';
        }
    }
    out += '\n';
    for (const Transform* child : object.transform().children())
        if (const GameObject& each = child->gameObject(); !each.IsDestroying())
            Dump(each, depth + 1, out);
}

} // namespace

void UiDriver::LayOut() const {
    for (auto* canvas : events_.Canvases())
        canvas->UpdateLayout();
}

GameObject* UiDriver::Find(std::string_view path) const {
    const auto slash = path.find('/');
    // Without a slash the whole path is the root name, and the canvas's own object is the result.
    const auto rootName = path.substr(0, slash);
    for (auto* canvas : events_.Canvases()) {
        GameObject* object = &canvas->gameObject();
        if (object->name() != rootName)
            continue;
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        while (!rest.empty() && object) {
            const auto next = rest.find('/');
            object = Child(*object, rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        }
        // The first canvas with the right name settles the search: if a later part of the path is
        // missing, the result is null and no other canvas of that name is tried.
        return object;
    }
    return nullptr;
}

// Needs a current layout, so callers run LayOut first. The first hit decides: it must be the
// object or something below it. If the object appears only further down the hits it is reported as
// covered, otherwise as not hit.
std::string UiDriver::Obstacle(GameObject& object) const {
    if (!object.activeInHierarchy())
        return PathOf(object) + " is not active";
    const auto* rect = object.GetComponent<RectTransform>();
    if (!rect)
        return PathOf(object) + " is not an interface object";
    const auto hits = events_.RaycastAll(rect->WorldCenter());
    if (hits.empty() || !IsWithin(hits.front(), object)) {
        for (auto* hit : hits)
            if (IsWithin(hit, object))
                return PathOf(object) + " is covered by " + PathOf(*hits.front());
        if (!hits.empty())
            return PathOf(object) + " is not hit; " + PathOf(*hits.front()) + " is";
        return PathOf(object) + " is not hit (no raycast target there)";
    }
    return {};
}

UiDriverResult UiDriver::Click(std::string_view path) {
    GameObject* object = Find(path);
    if (!object)
        return {false, "no object at " + std::string(path)};
    LayOut();
    std::string obstacle = Obstacle(*object);
    // Without an active object and a rectangle there is no point to press, so these two cases end
    // before any event is sent.
    if (!object->activeInHierarchy() || !object->GetComponent<RectTransform>())
        return {false, obstacle};
    if (obstacle.empty()) {
        const auto* selectable = object->GetComponentInParent<Selectable>();
        if (selectable && !selectable->IsInteractable())
            obstacle = PathOf(*object) + " is not interactable";
    }
    // The press is sent even when there is an obstacle, so whatever lies at that point receives
    // it, and the result still reports failure. The object is not used after the first event,
    // whose handlers may destroy it.
    const glm::vec2 point = object->GetComponent<RectTransform>()->WorldCenter();
    events_.Pointer(PointerPhase::Down, pointerId, point);
    events_.Pointer(PointerPhase::Up, pointerId, point);
    return {obstacle.empty(), obstacle};
}

UiDriverResult UiDriver::Drag(std::string_view path, glm::vec2 delta, int steps) {
    GameObject* object = Find(path);
    if (!object)
        return {false, "no object at " + std::string(path)};
    LayOut();
    const std::string obstacle = Obstacle(*object);
    if (!object->activeInHierarchy() || !object->GetComponent<RectTransform>())
        return {false, obstacle};
    const glm::vec2 start = object->GetComponent<RectTransform>()->WorldCenter();
    // At least one step keeps the division below valid and sends a move before the release. With a
    // delta of 100 and 5 steps the moves land at 20, 40, 60, 80 and 100, and the release is at
    // 100.
    steps = std::max(steps, 1);
    events_.Pointer(PointerPhase::Down, pointerId, start);
    for (int i = 1; i <= steps; ++i)
        events_.Pointer(PointerPhase::Move, pointerId, start + delta * (static_cast<float>(i) / steps));
    events_.Pointer(PointerPhase::Up, pointerId, start + delta);
    return {obstacle.empty(), obstacle};
}

std::optional<std::string> UiDriver::ShownText(std::string_view path) const {
    GameObject* object = Find(path);
    if (!object)
        return std::nullopt;
    // The text's cut depends on the size of its rectangle, so the layout has to be current before
    // it is read.
    LayOut();
    auto* text = FindText(*object);
    if (!text)
        return std::nullopt;
    return text->ShownText();
}

bool UiDriver::IsVisible(std::string_view path) const {
    GameObject* object = Find(path);
    if (!object || !object->activeInHierarchy() || EffectiveGroupState(*object).alpha <= 0.0f)
        return false;
    const auto* rect = object->GetComponent<RectTransform>();
    if (!rect)
        return false;
    LayOut();
    const Rect bounds = rect->WorldBounds();
    const auto* canvas = RootCanvasOf(*object);
    // Without a canvas the screen is taken as unbounded to the right and upwards. Only rectangles
    // are compared, so an object hidden behind another still counts as visible.
    const glm::vec2 screen = canvas ? canvas->ScreenSize() : glm::vec2(INFINITY);
    return bounds.Width() > 0.0f && bounds.Height() > 0.0f && bounds.Overlaps(Rect{{0.0f, 0.0f}, screen});
}

bool UiDriver::IsInteractable(std::string_view path) const {
    if (!IsVisible(path))
        return false;
    // IsVisible has already found this path, so the lookup is used without a null check.
    GameObject* object = Find(path);
    if (const auto* selectable = object->GetComponentInParent<Selectable>())
        return selectable->IsInteractable();
    return EffectiveGroupState(*object).interactable;
}

std::string UiDriver::DumpTree() const {
    LayOut();
    std::string out;
    // Each canvas in the event system's list starts its own tree at depth 0.
    for (auto* canvas : events_.Canvases())
        Dump(canvas->gameObject(), 0, out);
    return out;
}

} // namespace Runtime::UI
