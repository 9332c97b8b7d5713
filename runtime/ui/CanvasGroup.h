#pragma once

#include "runtime/ui/UiNode.h"

namespace Runtime::UI {

// Fades and locks a whole subtree: alphas multiply down the tree, and one group that is not
// interactable (or does not block raycasts) switches that off for everything below it, unless
// a group below ignores its parents.
class CanvasGroup : public UiComponent {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    [[nodiscard]] std::string_view TypeName() const override { return "CanvasGroup"; }
};

// The combined effect of the groups above a node (the node's own included).
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
[[nodiscard]] GroupState EffectiveGroupState(const UiNode& node);
// The groups of one node folded into the state inherited from above it.
[[nodiscard]] GroupState FoldGroups(const UiNode& node, GroupState inherited);

// Clips everything below its node to the node's screen rectangle (scroll view viewports).
class RectMask2D : public UiComponent {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "RectMask2D"; }
};

} // namespace Runtime::UI
