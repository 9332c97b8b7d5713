/*
 * Carries the outcome of one bundle load, joining the common request state of AssetRequest with
 * the bundle and the two events its listeners subscribe to.
 */
#pragma once

#include "assets/AssetRequest.h"
#include "core/base/Event.h"
#include "core/facade/IBundleRequest.h"

#include <memory>

namespace Velmora::Assets {

class BundleRequest final : public AssetRequest, public IBundleRequest {
public:
    [[nodiscard]] const std::shared_ptr<Bundle>& GetBundle() const override { return bundle_; }
    void SetBundle(std::shared_ptr<Bundle> value) override { bundle_ = std::move(value); }
    [[nodiscard]] Event<IBundleRequest&>& ProgressUpdated() override { return progressUpdated_; }
    [[nodiscard]] Event<IBundleRequest&>& Finished() override { return finished_; }
    // The base stores the value before the event is raised, so handlers that read the progress see
    // the new one. Each call raises the event, even when the value is unchanged.
    void SetProgress(float value) override {
        AssetRequest::SetProgress(value);
        progressUpdated_.Raise(*this);
    }

protected:
    void OnFinished() override { finished_.Raise(*this); }

private:
    std::shared_ptr<Bundle> bundle_;
    Event<IBundleRequest&> progressUpdated_;
    Event<IBundleRequest&> finished_;
};

} // namespace Velmora::Assets
