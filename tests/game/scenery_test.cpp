// The level's look (sky, ambient, fog and sun chosen per level number), the sky's turn, the
// shadow and collider stripping, and the small scene behaviours.

#include <cstdlib>

#include "game/core/array_start_pos.h"
#include "game/scenery/env_start_meta.h"
#include "game/scenery/scene_utilities.h"
#include "game_fixture.h"
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/random.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using game::env_start_meta;
using game::fog_checker;
using game::start_effects;

// A second generator with this seed repeats the world's draws, which lets the tests work out
// random results beforehand. That holds only while the code under test draws in the same order and
// with the same ranges.
constexpr std::uint32_t kSeed = 7;  // the fixture's seed

// The scene's own look. These values differ from those colour() gives, so a setting that was left
// alone can be told from one that was replaced.
const engine::Color kSceneAmbient{0.1f, 0.1f, 0.1f, 1};
const engine::Color kSceneFog{0.3f, 0.3f, 0.3f, 1};
const engine::Color kSceneSun{1, 1, 1, 1};
constexpr float kSceneDensity = 0.05f;

// Only red changes with the index: 0.2, 0.4, 0.6 and 0.8 for skies 0 to 3. A colour therefore
// tells which entry of the list was applied.
engine::Color colour(int i) {
    return {0.2f * static_cast<float>(i + 1), 0.5f, 0.1f, 1};
}

// A world with render settings and a sun that carry known starting values. Both pointers belong to
// the current world and are set again each time SetUp runs.
class Scenery : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        settings = world->create("RenderSettings").add_component<engine::RenderSettings>();
        settings->skybox = std::make_shared<engine::SkyMaterial>();
        settings->skybox->name = "scene";
        settings->ambient_light = kSceneAmbient;
        settings->fog_color = kSceneFog;
        settings->fog_density = kSceneDensity;
        sun = world->create("Sun").add_component<engine::Light>();
        sun->color = kSceneSun;
    }
    // The level environment, as the level start-up places it.
    void add_env(bool should_not_fog) {
        // The flag is set before the first frame. Leaving this call out gives a level without an
        // environment object, as in the test with a sky beyond the lists.
        engine::GameObject& env = world->create("Env");
        env.set_tag("env");
        env.add_component<game::array_start_pos>()->should_not_fog = should_not_fog;
    }
    // Builds four skies and four ambient colours that match by index. The values are set right
    // after the component is added and before a frame runs, so the set-up sees the finished lists.
    // Tests can still change them until then.
    env_start_meta* add_meta(start_effects mode, std::vector<int> table, int random_after_no,
                             fog_checker fog) {
        auto* m = world->create("EnvStartMeta").add_component<env_start_meta>();
        for (int i = 0; i < 4; ++i) {
            auto sky = std::make_shared<engine::SkyMaterial>();
            sky->name = "sky" + std::to_string(i);
            m->skyboxes.push_back(sky);
            m->ambient_color.push_back(colour(i));
        }
        m->start_effects_type = mode;
        m->public_seq_array = std::move(table);
        m->random_after_no = random_after_no;
        m->fog_value = fog;
        m->dir_light = sun->game_object().ref();
        return m;
    }
    engine::RenderSettings* settings = nullptr;
    engine::Light* sun = nullptr;
};

TEST_F(Scenery, SkyColoursAndFogFollowTheModeAndTheLevel) {
    // What the set-up draws, in its order: the random sky first, then the fog density.
    engine::Random draws(kSeed);
    // The upper bound is left out of the draw, so this gives 0 to 3, an index into the four skies.
    // Swapping these two lines would give different numbers from the same seed.
    const int random_sky = draws.range(0, 4);
    const float random_density = draws.range(0.002f, 0.003f);
    // kNone equals the -1 that chosen() returns when no sky was applied, so it can be compared
    // directly. kRandom has to be another value because it is swapped for the real draw first.
    constexpr int kRandom = -2, kNone = -1;
    enum Fog { Drawn, Lowest, Untouched };

    // The level number is the index: level 2 gives sky 2, level 1 gives -1 and so a random sky,
    // and level 9 is past the seven entries and also random. Under random_after with a limit of 5,
    // level 5 still reads entry 5, sky 1, while level 6 is drawn.
    const std::vector<int> table = {0, -1, 2, 3, 0, 1, 2};
    struct Case {
        const char* what;
        start_effects mode;
        int level;
        int random_after_no;
        fog_checker fog;
        bool should_not_fog;
        int sky;  // kRandom: the random draw; kNone: the scene's own
        Fog density;
        bool sun_coloured;
    };
    // The thin-fog flag lowers the density under random and random_after but not under public_seq,
    // and no_fog wins over it. Rows with a sky from the table still expect the second draw as
    // their density, so the sky number is drawn even when it isn't used.
    const Case cases[] = {
        {"public_seq -1 is random", start_effects::public_seq, 1, 0, fog_checker::use_fog, false,
         kRandom, Drawn, false},
        {"public_seq follows the table", start_effects::public_seq, 2, 0, fog_checker::use_fog,
         false, 2, Drawn, false},
        {"public_seq past the table", start_effects::public_seq, 9, 0, fog_checker::use_fog, false,
         kRandom, Drawn, false},
        {"public_seq keeps a random fog", start_effects::public_seq, 3, 0, fog_checker::use_fog,
         true, 3, Drawn, false},
        {"public_seq without fog", start_effects::public_seq, 2, 0, fog_checker::no_fog, false, 2,
         Untouched, false},
        {"random_after up to its level", start_effects::random_after, 5, 5, fog_checker::use_fog,
         false, 1, Drawn, true},
        {"random_after past its level", start_effects::random_after, 6, 5, fog_checker::use_fog,
         false, kRandom, Drawn, true},
        {"random_after thin fog", start_effects::random_after, 3, 5, fog_checker::use_fog, true, 3,
         Lowest, true},
        {"random_after without fog", start_effects::random_after, 3, 5, fog_checker::no_fog, true,
         3, Untouched, true},
        {"random", start_effects::random, 2, 0, fog_checker::use_fog, false, kRandom, Drawn, false},
        {"random thin fog", start_effects::random, 2, 0, fog_checker::use_fog, true, kRandom,
         Lowest, false},
        {"random without fog", start_effects::random, 2, 0, fog_checker::no_fog, true, kRandom,
         Untouched, false},
        {"seq does nothing", start_effects::seq, 2, 0, fog_checker::use_fog, false, kNone,
         Untouched, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the generator back at its seed, since the expected values are the first
        // two draws. It also puts back the scene's own look, which the case before may have
        // replaced.
        SetUp();  // a fresh world, seeded again
        game::GameManager::level_no = c.level;
        add_env(c.should_not_fog);
        env_start_meta* meta = add_meta(c.mode, table, c.random_after_no, c.fog);
        frames(1);

        // Only kRandom is replaced here. kNone stays -1 and selects the scene's own values in the
        // checks below.
        const int sky = c.sky == kRandom ? random_sky : c.sky;
        EXPECT_EQ(meta->chosen(), sky);
        EXPECT_EQ(settings->skybox->name, sky == kNone ? "scene" : "sky" + std::to_string(sky));
        EXPECT_EQ(settings->ambient_light, sky == kNone ? kSceneAmbient : colour(sky));
        // Among these modes only random_after colours the sun, and it uses the same colour as the
        // ambient light. In the other modes the sun must stay as the scene had it.
        EXPECT_EQ(sun->color, c.sun_coloured ? colour(sky) : kSceneSun);
        switch (c.density) {
            case Drawn:
                EXPECT_FLOAT_EQ(settings->fog_density, random_density);
                EXPECT_EQ(settings->fog_color, colour(sky));
                break;
            case Lowest:
                // Thin fog is the bottom of the range the normal density is drawn from. The fog
                // colour still follows the sky, so only the density tells this case from a drawn
                // one.
                EXPECT_FLOAT_EQ(settings->fog_density, 0.002f);
                EXPECT_EQ(settings->fog_color, colour(sky));
                break;
            case Untouched:
                EXPECT_FLOAT_EQ(settings->fog_density, kSceneDensity);
                EXPECT_EQ(settings->fog_color, kSceneFog);
                break;
        }
    }
}

TEST_F(Scenery, ASkyBeyondTheListsIsLoggedAndTheSceneKeepsItsOwn) {
    game::GameManager::level_no = 1;
    // Level 1 reads entry 1 of the table, which is 7, while there are only four skies.
    env_start_meta* meta = add_meta(start_effects::public_seq, {0, 7}, 0, fog_checker::use_fog);
    meta->ambient_color.pop_back();  // three colours for four skies
    frames(1);
    EXPECT_EQ(meta->chosen(), -1);
    // A refused index must leave everything alone: applying the fog but not the sky would give the
    // level a mixed look.
    EXPECT_EQ(settings->skybox->name, "scene");
    EXPECT_EQ(settings->fog_density, kSceneDensity);
    EXPECT_TRUE(engine::Log::contains("beyond the skyboxes"));

    // The lists are empty here, so there is nothing even a random draw could pick. The result must
    // be a logged line and no choice, not a read past the end.
    auto* empty = world->create("Empty").add_component<env_start_meta>();
    frames(1);
    EXPECT_EQ(empty->chosen(), -1);
    EXPECT_TRUE(engine::Log::contains("has no skyboxes"));
}

TEST_F(Scenery, SkyTurnsWithGameTimeAtItsDrawnSpeed) {
    auto* rot = world->create("SkyRotation").add_component<game::sky_box_rotation>();
    // The rotation speed is the first draw from the fresh world, so a new generator with the same
    // seed gives it directly. It may be negative, which turns the sky the other way.
    const float speed = engine::Random(kSeed).range(-3.5f, 3.5f);
    frames(90);
    EXPECT_EQ(rot->skybox, settings->skybox);
    EXPECT_FLOAT_EQ(rot->speed, speed);
    // The angle is the game time multiplied by the speed. After 90 frames, 1.5 s, a speed of 2
    // would give 3 degrees.
    EXPECT_NEAR(settings->skybox->get_float("_Rotation"),
                static_cast<float>(world->time().time) * speed, 1e-4f);
    // Paused, the sky holds still.
    const float held = settings->skybox->get_float("_Rotation");
    // With the time scale at zero the frames still run but game time stands still, and the angle
    // with it. A turn by a fixed amount per frame would fail here.
    world->time().time_scale = 0;
    frames(30);
    EXPECT_FLOAT_EQ(settings->skybox->get_float("_Rotation"), held);
}

// Three objects cover the combinations: a renderer with a mesh collider, a renderer with a box
// collider, and a mesh collider with no renderer. The last shows that colliders are found on their
// own and not through the renderers.
TEST_F(Scenery, TonerStripsShadowsAndMeshCollidersOnly) {
    engine::GameObject& both = world->create("Both");
    auto* r1 = both.add_component<engine::MeshRenderer>();
    both.add_component<engine::MeshCollider>()->set_box({1, 1, 1});
    engine::GameObject& boxed = world->create("Boxed");
    auto* r2 = boxed.add_component<engine::MeshRenderer>();
    boxed.add_component<engine::BoxCollider>();
    engine::GameObject& bare = world->create("Bare");
    bare.add_component<engine::MeshCollider>()->set_box({1, 1, 1});
    world->create("Toner").add_component<game::env_component_toner>();
    frames(2);
    for (auto* r : {r1, r2}) {
        EXPECT_FALSE(r->cast_shadows);
        EXPECT_FALSE(r->receive_shadows);
    }
    EXPECT_TRUE(world->find_objects_of_type<engine::MeshCollider>(true).empty());
    // Only mesh colliders go. The box collider must survive, and so must the object that had
    // nothing but a mesh collider.
    EXPECT_NE(boxed.get_component<engine::BoxCollider>(), nullptr);
    EXPECT_NE(world->find("Bare"), nullptr);
}

TEST_F(Scenery, ShippedLevelsGetTheirOwnSkyAndTheSkyTurnsIt) {
    use_shipped_content();
    struct Case {
        int level;
        const char* sky;
    };
    for (const Case& c : {Case{1, "day"}, Case{2, "dusk"}}) {
        SCOPED_TRACE(c.level);
        // The level number is set before the scene loads, as the sky is chosen when the scene
        // starts. Setting it afterwards would check the choice made for the previous level.
        game::GameManager::level_no = c.level;
        load("assult_scene");
        frames(1);
        // The settings are looked up again after each load, because the ones the fixture made are
        // not those of the loaded scene.
        const auto* rs = engine::RenderSettings::find();
        ASSERT_NE(rs, nullptr);
        ASSERT_NE(rs->skybox, nullptr);
        EXPECT_EQ(rs->skybox->name, c.sky);
        // The rotation must hold the very sky that was chosen. Turning the one the scene had
        // before would leave the visible sky still.
        EXPECT_EQ(world->find_object_of_type<game::sky_box_rotation>()->skybox, rs->skybox);
        EXPECT_EQ(engine::Light::main()->color, rs->ambient_light);  // the sun under this sky
    }
    EXPECT_FALSE(engine::Log::contains("refused"));
}

// ---- the small scene behaviours ----

float turned_degrees(engine::Quat q, engine::Quat expected) {
    // How far the two rotations are apart, in degrees.
    const engine::Quat d = q.inverse() * expected;
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // matters because rounding can push w just above it, where acos has no result and returns NaN.
    const float w = std::min(1.0f, std::abs(d.w));
    // w is the cosine of half the angle, so the result is doubled: a w of 0.866 gives 30 degrees
    // from acos and 60 in all.
    return 2 * std::acos(w) * 180 / 3.14159265f;
}

TEST_F(Scenery, RotateTurnsPerFrameAboutYAndPerSecondAboutTheOthers) {
    struct Case {
        const char* axis;
        float step;
        int frames;
        engine::Vec3 turn;
    };
    // About y the turn is 10 degrees a frame, so six frames give 60 at either step length. About x
    // and z it is 10 degrees a second, so 60 steps of 1/60 s and 30 steps of 1/30 s both end at
    // 10. An axis it doesn't know turns nothing.
    const Case cases[] = {
        {"y", 1.0f / 60, 6, {0, 60, 0}},  // 10 degrees a frame, whatever the frame rate
        {"y", 1.0f / 30, 6, {0, 60, 0}},    {"x", 1.0f / 60, 60, {10, 0, 0}},
        {"x", 1.0f / 30, 30, {10, 0, 0}},   {"z", 1.0f / 60, 60, {0, 0, 10}},
        {"-z", 1.0f / 60, 60, {0, 0, -10}}, {"-x", 1.0f / 30, 30, {-10, 0, 0}},
        {"w", 1.0f / 60, 5, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " at " + std::to_string(c.step));
        engine::Log::clear();
        engine::GameObject& o = world->create("Fan");
        auto* r = o.add_component<game::rotate>();
        r->rotate_along = c.axis;
        for (int i = 0; i < c.frames; ++i)
            world->step(c.step);
        EXPECT_LT(turned_degrees(o.transform().rotation(), engine::Quat::euler(c.turn)), 0.05f);
        // All cases share one world, so each fan is removed before the next is made; otherwise it
        // would go on turning and logging during the later steps.
        world->destroy(o);
        if (std::string(c.axis) == "w") {
            // The complaint is logged on each frame, not once, so five steps give five lines.
            EXPECT_EQ(engine::Log::count("please! check your cordinate for rotating for Fan"),
                      static_cast<std::size_t>(c.frames));
        }
    }
}

TEST_F(Scenery, DetachingKeepsTheWorldPlace) {
    using engine::GameObject;
    struct Case {
        const char* type;
        // A plain function pointer is enough because the lambdas capture nothing. It lets one
        // table add a different component type in each row.
        void (*add)(GameObject&);
        bool is_boat;
        bool detached;
    };
    const Case cases[] = {
        {"disbale_parent", [](GameObject& o) { o.add_component<game::disbale_parent>(); }, false,
         true},
        {"remove_parent", [](GameObject& o) { o.add_component<game::remove_parent>(); }, false,
         true},
        {"enable_after", [](GameObject& o) { o.add_component<game::enable_after>(); }, false, true},
        {"enable_after", [](GameObject& o) { o.add_component<game::enable_after>(); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.is_boat ? " on a boat" : ""));
        engine::GameObject& parent = world->create("Parent");
        parent.transform().set_position({5, 0, 0});
        engine::GameObject& child = world->create("Child", &parent);
        child.transform().set_local_position({0, 2, 0});
        c.add(child);
        // Has to be set before the first frame, in which the component decides whether to leave
        // its parent. On a boat it stays attached.
        if (auto* e = child.get_component<game::enable_after>()) e->is_boat = c.is_boat;
        frames(1);
        EXPECT_EQ(child.parent() == nullptr, c.detached);
        // The parent at x 5 and the local offset of 2 in y put the child at (5, 2, 0). If the
        // parent were dropped while the local position was kept, the child would jump to (0, 2,
        // 0).
        EXPECT_EQ(child.transform().position(), engine::Vec3(5, 2, 0));
        world->destroy(parent);
        // A detached child no longer goes with its parent, so it is destroyed on its own. The
        // frame after that clears both before the next case uses the same names.
        world->destroy(child);
        frames(1);
    }
}

TEST_F(Scenery, EnableAfterShowsItsMeshAMomentAfterStart) {
    engine::GameObject& o = world->create("Boat");
    auto* mesh = o.add_component<engine::MeshRenderer>();
    o.add_component<game::enable_after>();
    // The mesh is hidden as soon as the component is added, before any frame has run, so it never
    // shows for a moment at the start. Three frames, 0.05 s, are enough for it to appear.
    EXPECT_FALSE(mesh->enabled());
    frames(1);  // 1/60 s: not yet
    EXPECT_FALSE(mesh->enabled());
    frames(2);
    EXPECT_TRUE(mesh->enabled());
}

TEST_F(Scenery, SoldierCoatsAreDrawnOrChosenAndRelayed) {
    std::vector<engine::PictureRef> coats;
    for (const char* name : {"coat_a", "coat_b", "coat_c"}) {
        // The three coats have the same single pixel, so they can't be told apart by colour. The
        // checks below compare texture pointers instead.
        engine::TextureLibrary::instance().add(name, 1, 1, {255, 0, 0, 255});
        coats.push_back({name});
    }
    // The mesh sits on a child while change_textures sits on the root, so the component has to
    // find a renderer below itself.
    auto soldier = [&](const char* name, bool not_random) {
        engine::GameObject& root = world->create(name);
        engine::GameObject& body = world->create("Body", &root);
        auto* mesh = body.add_component<engine::MeshRenderer>();
        auto* ct = root.add_component<game::change_textures>();
        ct->textures = coats;
        ct->not_random = not_random;
        return mesh;
    };
    engine::MeshRenderer* drawn = soldier("Drawn", false);
    engine::MeshRenderer* chosen = soldier("Chosen", true);
    engine::GameObject& relay = world->create("Relay");
    relay.add_component<game::texture_no>()->obj = world->find("Chosen")->ref();
    frames(1);
    // The soldier with a random coat makes the first draw from the seeded world, 0 to 2. The other
    // soldier makes no choice and has no texture until a message names one.
    EXPECT_EQ(drawn->material.main_texture,
              coats[static_cast<std::size_t>(engine::Random(kSeed).range(0, 3))].get());
    EXPECT_EQ(chosen->material.main_texture, nullptr);

    // The message goes to the relay, which passes the number on to the soldier in obj as
    // change_tex. The test never speaks to the soldier directly.
    relay.send_message("texture_is", 2);
    EXPECT_EQ(chosen->material.main_texture, coats[2].get());
    relay.send_message("texture_is", 7);  // no such coat: logged, kept
    EXPECT_EQ(chosen->material.main_texture, coats[2].get());
    EXPECT_TRUE(engine::Log::contains("no texture 7"));
    // The relay now points at itself, and it has no component that takes change_tex. The failed
    // send must be logged and must not stop the game.
    relay.get_component<game::texture_no>()->obj = relay.ref();  // nobody takes it there
    relay.send_message("texture_is", 1);
    EXPECT_TRUE(engine::Log::contains("SendMessage change_tex has no receiver!"));
}

TEST_F(Scenery, BlinkingTextIsOffHalfASecondAndOnHalfASecond) {
    engine::GameObject& o = world->create("Blink");
    auto* label = o.add_component<engine::Text>();
    label->set_enabled(false);
    o.add_component<game::BlinkingText>();
    // After each run of 0.05 s frames: shown or not.
    const std::pair<int, bool> steps[] = {{9, false}, {2, true},  {8, true},
                                          {2, false}, {8, false}, {2, true}};
    for (const auto& [n, on] : steps) {
        for (int i = 0; i < n; ++i)
            world->step(0.05f);
        EXPECT_EQ(label->enabled(), on) << "at " << world->time().time;
    }
}

TEST_F(Scenery, ZoomLabelSlowClipAndPointerRelease) {
    // The shared game data has to be set before the frame runs, since the label is built from it:
    // a zoom of 2 is shown as 20X.
    game::game_data::Instance()->zoom = 2;
    engine::GameObject& label = world->create("ZoomText");
    auto* text = label.add_component<engine::Text>();
    world->create("Test").add_component<game::test>()->zoom_level_text = label.ref();

    engine::GameObject& prop = world->create("Flag");
    auto* anim = prop.add_component<engine::Animation>();
    anim->add_clip(std::make_shared<engine::Clip>("wave", 2.0f, engine::WrapMode::Loop));
    prop.add_component<game::animation_acc_time>()->animation_name = "wave";

    // Locked by hand first, so that the unlocked state at the end can only come from the menu.
    engine::Screen::pointer_locked = true;
    world->create("Menu").add_component<game::MenuGUI>();
    // One frame is enough for all three behaviours, which act on separate objects and don't depend
    // on each other.
    frames(1);
    EXPECT_EQ(text->text(), "20X");
    EXPECT_FLOAT_EQ(anim->state("wave").speed, 0.3f);
    EXPECT_FALSE(engine::Screen::pointer_locked);
}

}  // namespace
}  // namespace gametest
