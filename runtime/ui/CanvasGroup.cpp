/*
 * Works out the alpha, interactable and raycast state that applies to an object by folding the
 * live CanvasGroup components from the topmost ancestor down to the object itself.
 */
#include "runtime/ui/CanvasGroup.h"

#include <vector>

namespace Runtime::UI {

GroupState FoldGroups(const GameObject& object, GroupState state) {
    for (const auto& component : object.components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (!group || !IsLive(*group))
            continue;
        // The reset comes before this group's own values, which therefore still count: 0.5
        // inherited and 0.8 here gives 0.8, not 0.4.
        if (group->ignoreParentGroups)
            state = GroupState{};
        state.alpha *= group->alpha;
        state.interactable = state.interactable && group->interactable;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    return state;
}

GroupState EffectiveGroupState(const GameObject& object) {
    std::vector<const GameObject*> path;
    for (const GameObject* current = &object; current; current = current->parent())
        path.push_back(current);
    GroupState state;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        state = FoldGroups(**it, state);
    return state;
}

} // namespace Runtime::UI
