#pragma once

#include "runtime/ui/UiBehaviour.h"
#include "runtime/ui/UiDrawList.h"

#include <glm/vec4.hpp>

#include <optional>

namespace Runtime::UI {

// What a graphic needs to draw itself: its object's placement, the alpha of the groups above it
// and the clip of the masks above it.
struct DrawContext {
    float alpha = 1.0f;
    std::optional<Rect> clip;
};

// Anything drawn on the canvas. A raycast target is also what pointer hits land on.
class Graphic : public UiBehaviour {
public:
    glm::vec4 colour{1.0f};
    bool raycastTarget = true;

    virtual void Populate(UiDrawList& list, const DrawContext& context) = 0;
};

} // namespace Runtime::UI
