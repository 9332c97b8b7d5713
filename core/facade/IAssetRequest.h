/*
 * Lets callers follow a load by polling: the state names the current phase, while completion and
 * success are asked separately, so a finished load can still have failed.
 */
#pragma once

#include <cstdint>
#include <string>

namespace Velmora::Assets {

// There is no finished or failed member; those outcomes are read from IsDone and IsSuccessful.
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

} // namespace Velmora::Assets
