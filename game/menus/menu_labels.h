#pragma once
// The main menu's small display pieces: `show_values`, a label showing one stored count;
// `sprite_switch`, the on/off looks and captions of the music and sound switches; and
// `language_changer`, a label or image showing the entry of the selected interface language.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Image;
class Text;
class World;
}  // namespace engine

namespace game {

class show_values : public engine::Component {
  public:
    enum class value_type { coins = 0, stars = 1, medic = 2, airstrike = 3, rocket = 4 };

    int type = 0;  // a value_type
    int coins_count = 0;
    int medic = 0;
    int airstrike = 0;
    int rocket = 0;
    int total_str = 0;
    engine::ObjectRef text;  // empty: the label on this object

    // The stars of the three missions' star strings. A character at positions 1 to 30 counts
    // its digit, any other character -1; a string too short to reach a position adds nothing
    // there, so an absent key counts 0.
    static int star_total();
    static int stars_of(std::string_view s);

    void awake() override;
    void start() override;
    void on_enable() override;
    void show();

    static void reflect(engine::Reflect<show_values>& r);

  private:
    void read_counts();
};

class sprite_switch : public engine::Component {
  public:
    engine::ObjectRef Music_On, Music_Off, Sound_on, Sound_Off;
    engine::ObjectRef Music_text, Sound_text;
    // The switch set of the current menu.
    static inline sprite_switch* instance = nullptr;

    void awake() override;
    void start() override;
    void on_destroy() override;
    // After a switch: the looks follow the stored values again.
    void redraw_music();
    void redraw_sound();

    static void reflect(engine::Reflect<sprite_switch>& r);
};

class language_changer : public engine::Component {
  public:
    static constexpr int kEnglish = 1;
    static constexpr int kArabic = 5;  // shaped and laid out right to left

    static inline int language_number = kEnglish;
    std::vector<std::string> texts;     // by language
    std::vector<std::string> textures;  // picture names, by language
    // Mirror this object's place in its parent while a right-to-left language is shown.
    bool mirror = false;
    // On a language button: the language it chooses, and a look shown while that language
    // is the interface's.
    int language = 0;
    engine::ObjectRef selected_look;

    // Stores the language, then every entry of the world shows it.
    static void select(engine::World& world, int language);
    static bool right_to_left() { return language_number == kArabic; }

    void awake() override;
    void start() override;
    void on_enable() override;
    void change_runtime();
    // A language button: chooses `language` for the whole interface.
    void set_language(int language);

    static void reflect(engine::Reflect<language_changer>& r);

  private:
    bool awoken_ = false;  // the looks are read at creation, once the object is active
    engine::Image* my_image = nullptr;
    engine::Text* my_text = nullptr;
    int ltr_align_ = 0;  // the label's own alignment
    engine::Vec2 ltr_anchor_min_, ltr_anchor_max_, ltr_pivot_, ltr_position_;
};

// Every count label of the world reads its value again.
void redraw_show_values(engine::World& world);

}  // namespace game
