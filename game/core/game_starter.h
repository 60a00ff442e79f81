#pragma once
// Builds the chosen level when the level scene is created: places the level's environment
// and the enemies standing in it from the start, holds the game frozen (time scale 0)
// behind the start panel and starts play when the player presses start.

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace game {

class InGameGUI;

class game_starter : public engine::Component {
  public:
    float native_width = 1280;
    float native_height = 800;
    bool is_game_started = false;
    int level_no = 0;
    bool once_called = false;
    // The scene's own content is the level: nothing is built.
    bool play_it_is = false;
    // The level's environment could not be read: the player is taken back to level
    // selection and nothing of the level starts.
    bool refused = false;

    // Enemies that can stand in a level from the start, by element number.
    std::vector<engine::TemplateRef> prefabs_enemy_objs;
    // One environment per level number (entry 0 is not used), placed at env_array_pos.
    // Only the level being built reads its file: the others are names until then.
    std::vector<engine::TemplateName> env_array;
    std::vector<engine::ObjectRef> env_array_pos;

    engine::ObjectRef level_show_text;
    engine::ObjectRef start_panel;
    engine::ObjectRef tutorial_panel;
    engine::ObjectRef tips_panel;
    std::vector<engine::ObjectRef> start_objs;  // hidden until play starts
    engine::ObjectRef player;
    engine::ObjectRef ads_obj;
    engine::ObjectRef gui_script;  // the object tagged "ingamegui"

    void awake() override;
    void on_enable() override;
    void start() override;

    void start_the_game();
    void show_ad_without_date_checker(const std::string& ad_is);
    void show_ad_with_date_checker(const std::string& ad_is);
    void Show_Banner();
    void Hide_Banner();
    void show_ads() {}

    static void reflect(engine::Reflect<game_starter>& r);

  private:
    void build_level();
    InGameGUI* gui();
};

}  // namespace game
