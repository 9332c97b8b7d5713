#pragma once

#include "assets/AssetFileDownloadRequest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::Assets {

enum class AssetRequestState : std::int32_t {
    Idle = 0,
    Downloading = 1,
    Loading = 2,
};

// One load, from download to memory, as callers see it.
class IAssetRequest {
public:
    virtual ~IAssetRequest() = default;
    [[nodiscard]] virtual AssetRequestState State() const = 0;
    [[nodiscard]] virtual bool IsDone() const = 0;
    [[nodiscard]] virtual bool IsSuccessful() const = 0;
    [[nodiscard]] virtual const std::string& Error() const = 0;
    virtual void SetError(std::string value) = 0;
    [[nodiscard]] virtual std::int32_t StatusCode() const = 0;
    virtual void SetStatusCode(std::int32_t value) = 0;
    [[nodiscard]] virtual float Progress() const = 0;
    virtual void CancelDownload() = 0;
};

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
