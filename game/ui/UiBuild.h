#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class Button;
class Image;
struct Sprite;
class ITextMetrics;
class Text;
}
#include "core/utility/FontUtility.h"

namespace Velmora::Localization {
class Label;
using Font = Velmora::Utility::FontUtility::Font;
}
namespace Game::UI {
class CustomButton;
}

// Small builders for the windows made in code: a panel stretched over part of its parent, a
// text, a button with a caption.
namespace Game::UI::Build {

// The metrics of the renderer's font 0, which plain texts draw with; null without the font file.
const Runtime::UI::ITextMetrics* DefaultFontMetrics();
// That face for translated labels (the language's font replaces it later); null without the file.
const Velmora::Localization::Font& DefaultFont();

Runtime::GameObject& Panel(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec4 colour);
Runtime::UI::Text& Label(Runtime::GameObject& parent, const std::string& name, const std::string& text,
                         float fontSize, glm::vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f});
// A window's object: a panel with a canvas group, so the whole window fades and locks as one.
Runtime::GameObject& WindowPanel(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                                 glm::vec2 anchorMax, glm::vec4 colour);
// A translated text: the key's text in the player's language, in the face the renderer draws.
Velmora::Localization::Label& KeyLabel(Runtime::GameObject& parent, const std::string& name, const std::string& key,
                                       float fontSize, glm::vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f});
// The game's button with a translated caption; it scales itself when pressed.
CustomButton& KeyButton(Runtime::GameObject& parent, const std::string& name, const std::string& captionKey,
                        glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec4 colour);
// Places `row`, the newest child of a list's content, in the next slot of `height` units below
// the rows before it (10 units from the slot's top), and makes the content tall enough for them.
void StackRow(Runtime::GameObject& row, float height);
// A switch's sprites: entry 0 "<name>_on", entry 1 "<name>_off".
std::vector<Runtime::UI::Sprite> OnOff(const std::string& name);
// A switch image with its frame over the part [min, max] of a button, whose caption moves below it.
Runtime::UI::Image& SwitchImage(Runtime::GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 max,
                                Runtime::UI::Image*& frame);
Runtime::UI::Button& CaptionButton(Runtime::GameObject& parent, const std::string& name, const std::string& caption,
                                   glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec4 colour);

} // namespace Game::UI::Build
