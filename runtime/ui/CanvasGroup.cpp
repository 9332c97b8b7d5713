#include "runtime/ui/CanvasGroup.h"

#include <vector>

namespace Runtime::UI {

GroupState FoldGroups(const UiNode& node, GroupState state) {
    for (const auto& component : node.Components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (!group || !group->enabled)
            continue;
        if (group->ignoreParentGroups)
            state = GroupState{};
        state.alpha *= group->alpha;
        state.interactable = state.interactable && group->interactable;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    return state;
}

GroupState EffectiveGroupState(const UiNode& node) {
    std::vector<const UiNode*> path;
    for (const UiNode* current = &node; current; current = current->Parent())
        path.push_back(current);
    GroupState state;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        state = FoldGroups(**it, state);
    return state;
}

} // namespace Runtime::UI
