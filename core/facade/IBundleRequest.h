/*
 * Extends the general asset request with a shared bundle and two events that pass the request
 * itself, so a handler can read the bundle from its argument.
 */
#pragma once

#include "core/base/Event.h"
#include "core/facade/IAssetRequest.h"
#include "runtime/bundle/ResourceBundle.h"

#include <memory>

namespace Velmora::Assets {

using Bundle = Runtime::ResourceBundle;

class IBundleRequest : public virtual IAssetRequest {
public:
    [[nodiscard]] virtual const std::shared_ptr<Bundle>& GetBundle() const = 0;
    virtual void SetBundle(std::shared_ptr<Bundle> value) = 0;
    [[nodiscard]] virtual Event<IBundleRequest&>& ProgressUpdated() = 0;
    [[nodiscard]] virtual Event<IBundleRequest&>& Finished() = 0;
};

} // namespace Velmora::Assets
