#include "runtime/ui/UiDriver.h"

#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <charconv>
#include <cmath>

namespace Runtime::UI {

namespace {

bool IsWithin(const UiNode* node, const UiNode& ancestor) {
    for (; node; node = node->Parent())
        if (node == &ancestor)
            return true;
    return false;
}

Text* FindText(const UiNode& node) {
    if (auto* text = node.GetComponent<Text>())
        return text;
    const auto texts = node.GetComponentsInChildren<Text>();
    return texts.empty() ? nullptr : texts.front();
}

void AppendNumber(std::string& out, float value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::lround(value));
    if (error == std::errc{})
        out.append(buffer, end);
}

void Dump(UiNode& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += node.Name();
    out += " [";
    bool first = true;
    for (const auto& component : node.Components()) {
        if (!first)
            out += ',';
        out += component->TypeName();
        first = false;
    }
    out += "]";
    if (!node.ActiveSelf())
        out += " inactive";
    if (const auto* selectable = node.GetComponent<Selectable>(); selectable && !selectable->IsInteractable())
        out += " locked";
    if (node.ActiveInHierarchy()) {
        const Rect bounds = node.WorldBounds();
        out += " (";
        AppendNumber(out, bounds.min.x);
        out += ',';
        AppendNumber(out, bounds.min.y);
        out += ' ';
        AppendNumber(out, bounds.Width());
        out += 'x';
        AppendNumber(out, bounds.Height());
        out += ')';
        if (auto* text = node.GetComponent<Text>()) {
            out += " \"";
            out += text->ShownText();
            out += '"';
        }
    }
    out += '\n';
    for (const auto& child : node.Children())
        Dump(*child, depth + 1, out);
}

} // namespace

void UiDriver::LayOut() const {
    for (auto* canvas : events_.Canvases())
        canvas->UpdateLayout();
}

UiNode* UiDriver::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const auto rootName = path.substr(0, slash);
    for (auto* canvas : events_.Canvases()) {
        UiNode& root = canvas->Node();
        if (root.Name() == rootName)
            return slash == std::string_view::npos ? &root : root.Find(path.substr(slash + 1));
    }
    return nullptr;
}

std::string UiDriver::Obstacle(UiNode& node) const {
    if (!node.ActiveInHierarchy())
        return node.Path() + " is not active";
    const auto hits = events_.RaycastAll(node.WorldCenter());
    if (hits.empty() || !IsWithin(hits.front(), node)) {
        for (auto* hit : hits)
            if (IsWithin(hit, node))
                return node.Path() + " is covered by " + hits.front()->Path();
        if (!hits.empty())
            return node.Path() + " is not hit; " + hits.front()->Path() + " is";
        return node.Path() + " is not hit (no raycast target there)";
    }
    return {};
}

UiDriverResult UiDriver::Click(std::string_view path) {
    UiNode* node = Find(path);
    if (!node)
        return {false, "no node at " + std::string(path)};
    LayOut();
    std::string obstacle = Obstacle(*node);
    const auto keep = node->shared_from_this();
    const glm::vec2 point = node->WorldCenter();
    if (obstacle.empty()) {
        const auto* selectable = node->GetComponentInParent<Selectable>();
        if (selectable && !selectable->IsInteractable())
            obstacle = node->Path() + " is not interactable";
    }
    if (!node->ActiveInHierarchy())
        return {false, obstacle};
    events_.Pointer(PointerPhase::Down, pointerId, point);
    events_.Pointer(PointerPhase::Up, pointerId, point);
    return {obstacle.empty(), obstacle};
}

UiDriverResult UiDriver::Drag(std::string_view path, glm::vec2 delta, int steps) {
    UiNode* node = Find(path);
    if (!node)
        return {false, "no node at " + std::string(path)};
    LayOut();
    const std::string obstacle = Obstacle(*node);
    if (!node->ActiveInHierarchy())
        return {false, obstacle};
    const glm::vec2 start = node->WorldCenter();
    steps = std::max(steps, 1);
    events_.Pointer(PointerPhase::Down, pointerId, start);
    for (int i = 1; i <= steps; ++i) {
        LayOut(); // moved content is hit where it now is
        events_.Pointer(PointerPhase::Move, pointerId, start + delta * (static_cast<float>(i) / steps));
    }
    events_.Pointer(PointerPhase::Up, pointerId, start + delta);
    return {obstacle.empty(), obstacle};
}

std::optional<std::string> UiDriver::ShownText(std::string_view path) const {
    UiNode* node = Find(path);
    if (!node)
        return std::nullopt;
    LayOut();
    auto* text = FindText(*node);
    if (!text)
        return std::nullopt;
    return text->ShownText();
}

bool UiDriver::IsVisible(std::string_view path) const {
    UiNode* node = Find(path);
    if (!node || !node->ActiveInHierarchy() || EffectiveGroupState(*node).alpha <= 0.0f)
        return false;
    LayOut();
    const Rect bounds = node->WorldBounds();
    const auto* canvas = node->Root().GetComponent<Canvas>();
    const glm::vec2 screen = canvas ? canvas->ScreenSize() : glm::vec2(INFINITY);
    return bounds.Width() > 0.0f && bounds.Height() > 0.0f && bounds.Overlaps(Rect{{0.0f, 0.0f}, screen});
}

bool UiDriver::IsInteractable(std::string_view path) const {
    if (!IsVisible(path))
        return false;
    UiNode* node = Find(path);
    if (const auto* selectable = node->GetComponentInParent<Selectable>())
        return selectable->IsInteractable();
    return EffectiveGroupState(*node).interactable;
}

std::string UiDriver::DumpTree() const {
    LayOut();
    std::string out;
    for (auto* canvas : events_.Canvases())
        Dump(canvas->Node(), 0, out);
    return out;
}

} // namespace Runtime::UI
