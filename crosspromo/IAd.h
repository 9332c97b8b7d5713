#pragma once

#include "core/base/Event.h"

namespace Velmora::CrossPromo {

// One ad handed out by the service. Its events come on the main thread. Which operations mark
// the ad destroyed, and which of them refuse a destroyed ad, is each unit's own.
class IAd {
public:
    static constexpr const char* DisposedMessage =
        "This ad is disposed and should no longer be used. Request new ad through the service.";

    virtual ~IAd() = default;

    [[nodiscard]] virtual Event<>& Shown() = 0;
    [[nodiscard]] virtual Event<>& Hidden() = 0;
    [[nodiscard]] virtual Event<>& ShowFailed() = 0;
    [[nodiscard]] virtual Event<>& Clicked() = 0;

    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;

protected:
    // Reports use of a destroyed ad through the error policy (thrown, or only logged).
    static void ReportDisposed();
};

} // namespace Velmora::CrossPromo
