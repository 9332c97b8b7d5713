#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora {

// Base of synchronous services: the start is over when OnInitialize returns, so a start that
// returns normally always counts as a success. Double starts and stops are refused with a warning.
class CoreService : public virtual ICoreService {
public:
    [[nodiscard]] bool IsInitialized() const final { return isInitialized_; }
    void Initialize() final;
    void Deinitialize() final;

protected:
    // The service's own start and stop.
    virtual void OnInitialize() = 0;
    virtual void OnDeinitialize() = 0;

private:
    bool isInitialized_ = false;
};

// Former name.
class CoreModule : public CoreService {};

} // namespace Velmora
