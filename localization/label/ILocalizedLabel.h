#pragma once

#include "core/base/Event.h"
#include "core/facade/ILocalizationService.h"

#include <string>

namespace Velmora::Localization {

// What the label controller needs of its label: the box, the font and its settings, and where the
// result goes.
class ILocalizedLabel {
public:
    virtual ~ILocalizedLabel() = default;
    [[nodiscard]] virtual Event<ILocalizedLabel&>& FontChanged() = 0;
    [[nodiscard]] virtual float MaximumWidth() const = 0;
    [[nodiscard]] virtual float MaximumHeight() const = 0;
    [[nodiscard]] virtual float LineSpacing() const = 0;
    [[nodiscard]] virtual int FontSize() const = 0; // unscaled
    [[nodiscard]] virtual bool Resize() const = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    [[nodiscard]] virtual bool SupportRichText() const = 0;
    [[nodiscard]] virtual bool AlwaysApplyBiDi() const = 0;
    virtual void AlwaysApplyBiDi(bool value) = 0;
    [[nodiscard]] virtual Font GetFont() const = 0;
    virtual void SetFont(const Font& font) = 0;
    [[nodiscard]] virtual int FontStyle() const = 0;
    [[nodiscard]] virtual std::string Context() const = 0;
    [[nodiscard]] virtual float FontPixelScale() const = 0;
    virtual void ApplyScale(float scale) = 0;
    // Shows the built text as it is (named apart from the label's own SetText forms).
    virtual void ShowText(const std::string& text) = 0;
    virtual void Updated() = 0;
};

} // namespace Velmora::Localization
