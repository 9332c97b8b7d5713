#pragma once

#include "runtime/tween/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>

// Tweens of interface rectangles, tied to the rectangle so that they die with it and
// `StopUiTweens` finds them. Without a tween engine (a bare test world) the change is made at
// once and null comes back.
namespace Game::UI {

std::shared_ptr<Runtime::Tweener<glm::vec2>> TweenUiScale(Runtime::UI::RectTransform& rect, glm::vec2 end,
                                                          float duration);
std::shared_ptr<Runtime::Tweener<float>> TweenUiRotation(Runtime::UI::RectTransform& rect, float degrees,
                                                         float duration);
void StopUiTweens(Runtime::UI::RectTransform& rect);
// The colour of a picture or text, tied to that element.
std::shared_ptr<Runtime::Tweener<glm::vec4>> TweenUiColour(Runtime::UI::Graphic& graphic, glm::vec4 end,
                                                          float duration);
// The alpha of a group, tied to the group.
std::shared_ptr<Runtime::Tweener<float>> TweenUiAlpha(Runtime::UI::CanvasGroup& group, float end, float duration);
// Every running tween tied to that interface part (not those inside sequences).
void StopUiTweens(const Runtime::Object& target);

} // namespace Game::UI
