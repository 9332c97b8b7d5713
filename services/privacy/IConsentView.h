#pragma once

#include "services/privacy/ConsentTypes.h"

#include <functional>
#include <vector>

namespace Velmora::Privacy {

// Called exactly once with the view's answer.
using ConsentViewCallback = std::function<void(ConsentViewResult)>;

// A consent view, created by its type name for each showing (every view type has a constructor
// without arguments and is registered with the type registry).
class IConsentView {
public:
    virtual ~IConsentView() = default;
    [[nodiscard]] virtual ConsentType SupportedConsentTypes() const = 0;
    [[nodiscard]] virtual bool SupportsConsentManagement() const = 0;
    // Shows the states and answers through `callback`, at once or later.
    virtual void Show(const std::vector<ConsentState>& consentsStates, ConsentViewCallback callback) = 0;
};

} // namespace Velmora::Privacy
