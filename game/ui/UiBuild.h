#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class Button;
class ITextMetrics;
class Text;
}

// Small builders for the windows made in code: a panel stretched over part of its parent, a
// text, a button with a caption.
namespace Game::UI::Build {

// The metrics of the renderer's font 0, which plain texts draw with; null without the font file.
const Runtime::UI::ITextMetrics* DefaultFontMetrics();

Runtime::GameObject& Panel(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec4 colour);
Runtime::UI::Text& Label(Runtime::GameObject& parent, const std::string& name, const std::string& text,
                         float fontSize, glm::vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f});
Runtime::UI::Button& CaptionButton(Runtime::GameObject& parent, const std::string& name, const std::string& caption,
                                   glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec4 colour);

} // namespace Game::UI::Build
