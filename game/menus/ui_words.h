#pragma once
// The words the game writes into labels itself - a switch's ON and OFF, the loading caption
// and "Done", an upgrade row's "UPGRADED", the shot feedback's "MISS" - in the interface's
// language. They come from the table the layouts' captions come from (tools/ui_words.py,
// which writes content/ui_words.json), read once from the scene manager's content folder;
// a word the table lacks, or a table that is not there, shows as it is given.

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// `english` in the selected language, shaped for display when that is written right to
// left. The text stays valid until the table is read again.
std::string_view ui_word(engine::World& world, std::string_view english);
// The same word in logical order for language `language`, as a language_changer keeps it.
std::string_view ui_word_for(engine::World& world, int language, std::string_view english);

// Puts `english` on the label in the selected language. A label that follows the language
// (it has a language_changer) gets the word in every language, so a later change of
// language redraws it too.
void set_word(engine::GameObject* label, std::string_view english);

// Reads the table again on the next look-up (after the content folder changed).
void forget_ui_words();

}  // namespace game
