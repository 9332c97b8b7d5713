#pragma once

#include "core/facade/IAssetFileDownloadRequest.h"
#include "core/facade/IAssetRequest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::Assets {

// Idle -> Downloading (when a download is needed) -> Loading -> Idle. A request ends once: the
// first Finish or CancelDownload sets IsDone, and a later Finish (a cancelled download reporting
// its failure) changes nothing and raises nothing.
class AssetRequest : public virtual IAssetRequest {
public:
    std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest;

    [[nodiscard]] AssetRequestState State() const override { return state_; }
    void SetState(AssetRequestState value) { state_ = value; }
    [[nodiscard]] bool IsDone() const override { return isDone_; }
    [[nodiscard]] bool IsSuccessful() const override { return isSuccessful_; }
    [[nodiscard]] const std::string& Error() const override { return error_; }
    void SetError(std::string value) override { error_ = std::move(value); }
    [[nodiscard]] std::int32_t StatusCode() const override { return statusCode_; }
    void SetStatusCode(std::int32_t value) override { statusCode_ = value; }
    [[nodiscard]] float Progress() const override { return progress_; }
    virtual void SetProgress(float value) { progress_ = value; }

    virtual void Finish(bool success);
    void CancelDownload() override;

protected:
    // Raised by the subclasses once the request has ended.
    virtual void OnFinished() {}

private:
    AssetRequestState state_ = AssetRequestState::Idle;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::string error_;
    std::int32_t statusCode_ = 0;
    float progress_ = 0.0f;
};

} // namespace Velmora::Assets
