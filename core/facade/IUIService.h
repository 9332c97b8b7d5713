#pragma once

#include "core/services/ICoreServiceBase.h"

#include <functional>

namespace Velmora::UI {

// A window of the window manager.
class IWindow {
public:
    virtual ~IWindow() = default;
};

// The window shown while the application is in its activity mode. Show and Hide end with exactly
// one of their continuations.
class IActivityWindow {
public:
    virtual ~IActivityWindow() = default;
    virtual void Show(bool withTransition, std::function<void()> onSuccess,
                      std::function<void()> onFailure) = 0;
    virtual void Hide(bool withTransition, std::function<void()> onSuccess,
                      std::function<void()> onFailure) = 0;
};

// A window that handles the application's back request itself.
class IBackRequestHandler {
public:
    virtual ~IBackRequestHandler() = default;
    virtual void ProcessBackRequest() = 0;
};

// The window manager. Declared only (Core::UI stays empty in this build).
class IUIService : public virtual ICoreService {
public:
    // The focused window; Core asks it to handle a back request when it is an IBackRequestHandler.
    [[nodiscard]] virtual IWindow* GetCurrentFocusedWindow() = 0;
    // Null when the window manager has no activity window.
    [[nodiscard]] virtual IActivityWindow* GetActivityWindow() = 0;
};

// Former name.
class IUIModule : public IUIService {};

} // namespace Velmora::UI
