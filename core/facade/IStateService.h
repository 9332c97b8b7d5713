#pragma once

#include "core/services/ICoreServiceBase.h"

#include <functional>

namespace Velmora::States {

// The application's state machine. Declared only: no implementation exists in this build, so
// Core::States stays empty; these are the calls Core makes on it when one is installed.
class IStateService : public virtual ICoreService {
public:
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> callback) = 0;
    virtual void ProcessBackRequest() = 0;
};

// Former name.
class IStateModule : public IStateService {};

} // namespace Velmora::States
