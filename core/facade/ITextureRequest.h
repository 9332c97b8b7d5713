/*
 * Describes an asset request whose result is a decoded picture, with the finished asset and the
 * two notifications typed so that handlers receive the texture request itself.
 */
#pragma once

#include "core/base/Event.h"
#include "core/facade/IAssetRequest.h"
#include "runtime/image/Image.h"

#include <memory>

namespace Velmora::Assets {

// A decoded 2D picture.
using Texture = Runtime::Image;

class ITextureRequest : public virtual IAssetRequest {
public:
    [[nodiscard]] virtual const std::shared_ptr<Texture>& LoadedTexture() const = 0;
    virtual void SetLoadedTexture(std::shared_ptr<Texture> value) = 0;
    [[nodiscard]] virtual Event<ITextureRequest&>& ProgressUpdated() = 0;
    [[nodiscard]] virtual Event<ITextureRequest&>& Finished() = 0;
};

} // namespace Velmora::Assets
