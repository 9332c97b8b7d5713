#pragma once

#include "core/services/ICoreServiceBase.h"

#include <concepts>
#include <functional>
#include <utility>

namespace Velmora {

// The application's counted activity mode, published as Core::Activity: while at least one
// caller is inside, the activity window is shown and the application sits in the activity state.
// The short forms enter and leave with a transition and without a callback. (The callback forms
// are templates so that a plain lambda does not also read as a bool.)
class IActivityService : public virtual ICoreService {
public:
    [[nodiscard]] virtual bool IsEntered() const = 0;
    virtual void Enter(bool withTransition, std::function<void(bool)> callback) = 0;
    void Enter(bool withTransition) { Enter(withTransition, {}); }
    template <std::invocable<bool> F> void Enter(F&& callback) {
        Enter(true, std::function<void(bool)>(std::forward<F>(callback)));
    }
    void Enter() { Enter(true, {}); }
    virtual void Exit(bool withTransition, std::function<void(bool)> callback) = 0;
    template <std::invocable<bool> F> void Exit(F&& callback) {
        Exit(true, std::function<void(bool)>(std::forward<F>(callback)));
    }
    void Exit(bool withTransition) { Exit(withTransition, {}); }
    void Exit() { Exit(true, {}); }
};

// Former name.
class IActivityModule : public IActivityService {};

} // namespace Velmora
