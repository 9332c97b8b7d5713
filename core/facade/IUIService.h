#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::UI {

// A window of the window manager.
class IWindow {
public:
    virtual ~IWindow() = default;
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
};

// Former name.
class IUIModule : public IUIService {};

} // namespace Velmora::UI
