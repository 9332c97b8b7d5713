#pragma once

#include "runtime/ui/UiBehaviour.h"

namespace Runtime::UI {

// Fades and locks a whole subtree: alphas multiply down the tree, and one group that is not
// interactable (or does not block raycasts) switches that off for everything below it, unless
// a group below ignores its parents.
class CanvasGroup final : public Cloneable<CanvasGroup, UiBehaviour> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    [[nodiscard]] std::string_view TypeName() const override { return "CanvasGroup"; }
};

// The combined effect of the groups above an object (the object's own included).
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
[[nodiscard]] GroupState EffectiveGroupState(const GameObject& object);
// The groups of one object folded into the state inherited from above it.
[[nodiscard]] GroupState FoldGroups(const GameObject& object, GroupState inherited);

// Clips everything below its object to the object's screen rectangle (scroll view viewports).
class RectMask2D final : public Cloneable<RectMask2D, UiBehaviour> {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "RectMask2D"; }
};

} // namespace Runtime::UI
