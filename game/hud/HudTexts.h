#pragma once

#include <string>

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace hud_texts {

// The localised text of `key`; the layout's own caption stays when the game texts lack it.
void setCaption(engine::Node* root, const char* labelName, const char* key);
void setCaption(engine::Text* label, const char* key);

// A named descendant of the expected kind, or null with a line naming the file and the name.
template <class T>
T* find(engine::Node* root, const char* file, const char* name);

}  // namespace hud_texts

#include "game/hud/HudTexts.inl"
