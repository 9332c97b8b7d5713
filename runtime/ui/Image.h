#pragma once

#include "runtime/ui/FillGeometry.h"
#include "runtime/ui/Graphic.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Runtime::UI {

// A picture: a region of a texture with the size it was made at.
struct Sprite {
    std::string name;
    std::uint32_t texture = 0;
    Rect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    glm::vec2 size{0.0f}; // native size in canvas units
};

enum class ImageType : int { Simple = 0, Filled = 3 };

// A sprite (or a plain rectangle without one) tinted by its colour; filled images show only the
// part given by `fillAmount`. Greyscale draws the sprite in grey (locked or unaffordable items).
class Image final : public Cloneable<Image, Graphic> {
public:
    std::optional<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool greyscale = false;

    [[nodiscard]] float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    // Sizes the node to the sprite's native size (nothing without a sprite).
    void SetNativeSize();

    [[nodiscard]] std::string_view TypeName() const override { return "Image"; }
    void Populate(UiDrawList& list, const DrawContext& context) override;

private:
    float fillAmount_ = 1.0f;
};

} // namespace Runtime::UI
