#pragma once

#include "runtime/ui/LayoutMath.h"
#include "runtime/ui/TextLayout.h"
#include "runtime/ui/UiBehaviour.h"

namespace Runtime::UI {

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Places the active children of its object in a row (horizontal) or a column (vertical), from
// the top-left, before the canvas places them. Children keep their own sizes unless the group
// controls them; their anchors move to the group's top-left corner.
class LayoutGroup : public UiBehaviour {
public:
    Padding padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    // Sets the children's rectangles for a group of `size`.
    void Arrange(glm::vec2 size) const;

protected:
    explicit LayoutGroup(bool horizontal) : horizontal_(horizontal) {}

private:
    bool horizontal_;
};

class HorizontalLayoutGroup final : public Cloneable<HorizontalLayoutGroup, LayoutGroup> {
public:
    HorizontalLayoutGroup() : Cloneable(true) {}
    [[nodiscard]] std::string_view TypeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup final : public Cloneable<VerticalLayoutGroup, LayoutGroup> {
public:
    VerticalLayoutGroup() : Cloneable(false) {}
    [[nodiscard]] std::string_view TypeName() const override { return "VerticalLayoutGroup"; }
};

} // namespace Runtime::UI
