/*
 * Keeps the texture of a request and reports its course to listeners. A progress value goes
 * through the base request and then out as an event, while the base's OnFinished hook is turned
 * into the Finished event.
 */
#pragma once

#include "assets/AssetRequest.h"
#include "core/base/Event.h"
#include "core/facade/ITextureRequest.h"

#include <memory>

namespace Velmora::Assets {

class TextureRequest final : public AssetRequest, public ITextureRequest {
public:
    [[nodiscard]] const std::shared_ptr<Texture>& LoadedTexture() const override { return loadedTexture_; }
    void SetLoadedTexture(std::shared_ptr<Texture> value) override { loadedTexture_ = std::move(value); }
    [[nodiscard]] Event<ITextureRequest&>& ProgressUpdated() override { return ProgressUpdatedInternal; }
    [[nodiscard]] Event<ITextureRequest&>& Finished() override { return FinishedInternal; }
    // The base request takes the value first, so listeners are called after it has handled it.
    void SetProgress(float value) override {
        AssetRequest::SetProgress(value);
        ProgressUpdatedInternal.Raise(*this);
    }

    Event<ITextureRequest&> FinishedInternal;
    Event<ITextureRequest&> ProgressUpdatedInternal;

protected:
    void OnFinished() override { FinishedInternal.Raise(*this); }

private:
    std::shared_ptr<Texture> loadedTexture_;
};

} // namespace Velmora::Assets
