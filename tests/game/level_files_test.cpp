// A level reads its own environment file when it starts, and only that one: a damaged file
// costs only its level, which is refused with a line saying why, and the others play.

#include <algorithm>

#include "game/audio/audio_settings.h"
#include "game/core/game_starter.h"
#include "game_fixture.h"
#include "platform/files/file_reader.h"

namespace gametest {
namespace {

using game::GameManager;

class LevelFiles : public ShippedScenesTest {
  protected:
    // The environment files among the paths a step read.
    static std::vector<std::string> env_files(const engine::ReadWatch& w) {
        std::vector<std::string> out;
        for (const std::string& p : w.paths()) {
            if (p.find("/templates/level_") != std::string::npos &&
                p.find("_env.json") != std::string::npos)
                out.push_back(p.substr(p.rfind('/') + 1));
        }
        return out;
    }
};

TEST_F(LevelFiles, ALevelStartOpensOnlyThatLevelsEnvironmentFile) {
    for (int level : {1, 16, 30, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameManager::level_no = level;
        engine::ReadWatch watch;
        load("assult_scene");
        EXPECT_EQ(env_files(watch),
                  std::vector<std::string>{"level_" + std::to_string(level) + "_env.json"});
        EXPECT_NE(world->find_with_tag("env"), nullptr);
        // Played again, the level reads nothing new.
        engine::ReadWatch again;
        load("assult_scene");
        EXPECT_TRUE(env_files(again).empty());
    }
}

TEST_F(LevelFiles, OneDamagedLevelFileLeavesTheOtherLevelsPlayable) {
    const auto levels = [&] {
        load("assult_scene");
        return world->find_object_of_type<game::game_starter>()->env_array.size() - 1;
    }();
    ASSERT_GE(levels, 16u);
    struct Case {
        const char* damage;  // level_16_env.json's text
        const char* expect;  // in the refusal
    };
    const Case cases[] = {
        {R"({"name": "Env", "components": [{"type": "array_start_pos", "bogus": 1}]})",
         "templates/level_16_env.json: object \"Env\": field \"array_start_pos.bogus\": "
         "unknown field"},
        {"{ \"name\": ", "templates/level_16_env.json: not JSON: line 1, column 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        scenes().add_template_source("level_16_env", c.damage);
        for (int level : {1, 15, 17, static_cast<int>(levels)}) {
            GameManager::level_no = level;
            engine::Log::clear();
            load("assult_scene");
            EXPECT_NE(world->find_with_tag("env"), nullptr) << level;
            EXPECT_FALSE(engine::Log::contains("cannot be played")) << level;
            frames(2);
            EXPECT_EQ(scenes().active_scene(), "assult_scene");
        }
        GameManager::level_no = 16;
        game::GameManager1::make_weapon_selection = false;
        engine::Log::clear();
        load("assult_scene");
        EXPECT_EQ(world->find_with_tag("env"), nullptr);
        const auto lines = engine::Log::last(20);
        const auto refusal = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("level 16 cannot be played: ") != std::string::npos;
        });
        ASSERT_NE(refusal, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_NE(refusal->find(c.expect), std::string::npos) << *refusal;
        // Nothing of the level starts: the game goes back to level selection.
        EXPECT_NE(world->time().time_scale, 0.0f);
        EXPECT_TRUE(game::GameManager1::make_weapon_selection);
        frames(2);
        EXPECT_EQ(scenes().active_scene(), "main_menu");
    }
}

}  // namespace
}  // namespace gametest
