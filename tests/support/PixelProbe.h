#pragma once

#include "runtime/image/Image.h"
#include "runtime/ui/RectMath.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace Testing {

// A pixel of a read-back frame, addressed the way screen points are (origin bottom-left).
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    }
};

[[nodiscard]] inline Rgba PixelAt(const Runtime::Image& image, glm::vec2 screenPoint) {
    const int x = static_cast<int>(screenPoint.x), y = image.height - 1 - static_cast<int>(screenPoint.y);
    const auto* p = image.At(x, y);
    return {p[0], p[1], p[2], p[3]};
}

[[nodiscard]] inline Rgba ToRgba(glm::vec4 color) {
    return {static_cast<int>(color.r * 255.0f + 0.5f), static_cast<int>(color.g * 255.0f + 0.5f),
            static_cast<int>(color.b * 255.0f + 0.5f), static_cast<int>(color.a * 255.0f + 0.5f)};
}

// Colour channels within `tolerance` of each other (alpha is not compared).
[[nodiscard]] inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Lit surfaces keep their colour's proportions (one white light, no fog this near), so a colour
// is recognised by its channels over its largest one.
[[nodiscard]] inline bool SameHue(const Rgba& pixel, glm::vec4 color, float tolerance = 0.06f) {
    const float top = std::max({color.r, color.g, color.b});
    const float pixelTop = static_cast<float>(std::max({pixel.r, pixel.g, pixel.b}));
    if (pixelTop < 20.0f)
        return false;
    return std::abs(pixel.r / pixelTop - color.r / top) <= tolerance &&
           std::abs(pixel.g / pixelTop - color.g / top) <= tolerance &&
           std::abs(pixel.b / pixelTop - color.b / top) <= tolerance;
}

// Pixels of a square of `radius` around a screen point matching `test`, one every `step`.
[[nodiscard]] inline int CountAround(const Runtime::Image& frame, glm::vec2 centre, float radius,
                                     const std::function<bool(const Rgba&)>& test, float step = 2.0f) {
    const float width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);
    int count = 0;
    for (float y = std::max(centre.y - radius, 0.0f); y < std::min(centre.y + radius, height); y += step)
        for (float x = std::max(centre.x - radius, 0.0f); x < std::min(centre.x + radius, width); x += step)
            count += test(PixelAt(frame, {x, y})) ? 1 : 0;
    return count;
}

// Pixels of a rectangle (screen pixels, origin bottom-left) that are near `colour`.
[[nodiscard]] inline int CountNear(const Runtime::Image& image, const Runtime::UI::Rect& rect, const Rgba& colour,
                                   int tolerance) {
    int count = 0;
    for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x)
        for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                Near(PixelAt(image, {static_cast<float>(x), static_cast<float>(y)}), colour, tolerance))
                ++count;
    return count;
}

} // namespace Testing
