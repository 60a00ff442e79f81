// The soldiers' ground in every level the level scene lists: enough wandering points and
// firing positions for all the level's soldiers, cover that hides a crouching soldier from the
// player, routes and attack spots for every spawn id with straight runs that no wall stands in,
// a navigation mesh that reaches every point from every spawn point whichever towers go up,
// and start-up enemies the player can turn to. Every level starts from its own entry in every
// table, with no fallback and no bake (its meshes ship with the game); one past the last falls
// back to level 1. Also the player's body, which enemy bullets must touch and the player's own
// shots must leave.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/audio/audio_settings.h"
#include "game/audio/interactive_sound_player.h"
#include "game/audio/music_and_click.h"
#include "game/audio/radio_subtitles.h"
#include "game/bot/shooting_bot.h"
#include "game/core/array_start_pos.h"
#include "game/core/game_starter.h"
#include "game/core/names.h"
#include "game/enemies/array_class_of_trans.h"
#include "game/enemies/class_of_trans.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/position_distributor.h"
#include "game/enemies/target_properties.h"
#include "game/enemies/wave_manager.h"
#include "game/vehicles/heli_controller.h"
#include "game/vehicles/heli_movement.h"
#include "game/vehicles/humvee_controller.h"
#include "game/vehicles/on_barrel_explode.h"
#include "game/weapon/gun.h"
#include "game/weapon/player_bullet.h"
#include "game_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_pack.h"
#include "platform/nav/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kActiveElement = 3;    // start-up enemy element of a soldier placed as active
constexpr float kEyeHeight = 1.6f;   // the player's camera above the player's feet
constexpr float kCrouched = 1.0f;    // a crouching soldier's head
constexpr float kChest = 1.2f;       // what the player must see of a firing soldier
constexpr float kKnee = 0.5f;        // height of the straight-run checks
constexpr float kPlayerReach = 125;  // start-up enemies stand on spawn points within this
// The first levels' soldiers fight near enough for a new player to see them unscoped: the
// middle of their places within this of the player's eye, and none much further.
constexpr int kFirstLevels = 5;
constexpr float kFirstLevelsMedianReach = 66;
constexpr float kFirstLevelsFarthest = 80;

// Notes the tag of everything its trigger touches.
class touch_probe : public engine::Component {
  public:
    std::vector<std::string> touched;
    void on_trigger_enter(GameObject& other) override { touched.push_back(other.tag_name()); }
    static void reflect(engine::Reflect<touch_probe>&) {}
};

// The level scene file as written, read without building it: the tables the tests compare
// the environments against.
struct SceneTables {
    std::vector<std::string> environments;  // by level number; entry 0 unused
    std::vector<std::string> start_up_enemies;
    std::vector<int> waves, per_wave;
    json player;  // the player's object, as written
};

SceneTables read_scene_tables(const std::string& content) {
    SceneTables t;
    std::ifstream in(content + "/scenes/assult_scene.json");
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) return t;
    for (const json& obj : doc["objects"]) {
        if (obj.value("tag", "") == "Player") t.player = obj;
        for (const json& c : obj.value("components", json::array())) {
            if (c["type"] == "game_starter") {
                for (const json& e : c["env_array"])
                    t.environments.push_back(e.is_string() ? e.get<std::string>() : "");
                t.start_up_enemies = c["prefabs_enemy_objs"].get<std::vector<std::string>>();
            } else if (c["type"] == "enemy_spawner") {
                t.waves = c["number_of_waves"].get<std::vector<int>>();
                t.per_wave = c["max_number_of_waves"].get<std::vector<int>>();
            }
        }
    }
    return t;
}

// Every level the level scene lists, read when the tests are registered, so a level the
// generator adds is checked with the others.
std::vector<int> listed_levels() {
    const SceneTables t = read_scene_tables(shipped_content_dir());
    std::vector<int> levels;
    for (int n = 1; n < static_cast<int>(t.environments.size()); ++n)
        levels.push_back(n);
    if (levels.empty()) levels.push_back(0);  // fails in the set-up: the scene lists no level
    return levels;
}

// The look control's yaw and pitch that put the crosshair on `p`, in its own terms: the player
// turned by Euler(-pitch, yaw, 0), so yaw 0 looks along +Z and a positive pitch looks up.
struct LookAngles {
    float yaw = 0, pitch = 0;
};
LookAngles look_angles(Vec3 eye, Vec3 p) {
    const Vec3 d = (p - eye).normalized();
    const Vec3 yawed = engine::Quat::euler(0, 90, 0) * Vec3::forward();
    const Vec3 pitched = engine::Quat::euler(-90, 0, 0) * Vec3::forward();
    LookAngles a;
    a.yaw = std::atan2(d.x, d.z) * engine::kRad2Deg * (yawed.x > 0 ? 1.0f : -1.0f);
    a.pitch =
        std::atan2(d.y, std::hypot(d.x, d.z)) * engine::kRad2Deg * (pitched.y > 0 ? 1.0f : -1.0f);
    // The engine's own rotation by these angles must look at the point.
    const Vec3 seen = engine::Quat::euler(-a.pitch, a.yaw, 0) * Vec3::forward();
    EXPECT_LT(engine::distance(seen, d), 1e-3f) << "the look angles do not look at the point";
    return a;
}

// Lines a level start-up or the spawner writes when a level's content or tables fall short.
constexpr const char* kLevelFallbacks[] = {
    "problem is with the level number",
    "number of waves is not defined",
    "maximum number of waves is not defined",
    "see your input regarding generation of the enemies",
    "level environment has no array_start_pos",
    "tower site",
    "is not on the navigation mesh",
};

class LevelContentBase : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::register_types<touch_probe>();
        const char* dir = std::getenv("SNIPER_CONTENT");
        content = dir && *dir ? dir : "content";
        scenes().set_content_dir(content);
        engine::NavMeshCache::set_directory("");  // every run bakes: no files left behind
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        tables = read_scene_tables(content);
    }
    void TearDown() override {
        systems.reset();
        engine::NavMeshPack::set_directory("");
        GameTest::TearDown();
    }

    engine::PhysicsWorld& physics() { return systems->physics(); }
    // The first collider between two points (triggers left out), or nullptr.
    GameObject* first_hit(Vec3 from, Vec3 to) {
        engine::RaycastHit hit;
        const Vec3 d = to - from;
        if (!physics().raycast(from, d.normalized(), d.length(), engine::kAllLayers, hit))
            return nullptr;
        return hit.object.get();
    }

    std::string content;
    SceneTables tables;
    std::unique_ptr<engine::EngineSystems> systems;
};

// Where a level's soldiers fight from: its firing positions, the attack spots and the spawn
// points (where a clip soldier stands and a patrol walks), as distances from the eye.
std::vector<float> fighting_reach(const engine::World& world, Vec3 eye) {
    std::vector<float> out;
    const GameObject* pos = world.find_with_tag(engine::NameId("dest_pos"));
    const auto* firing = pos ? pos->get_component<game::dest_positions>() : nullptr;
    const GameObject* env = world.find_with_tag(engine::NameId("env"));
    const auto* record = env ? env->get_component<game::array_start_pos>() : nullptr;
    if (!firing || !record) return out;
    for (const engine::ObjectRef& r : firing->dest_pos)
        if (const GameObject* o = r.get())
            out.push_back(engine::distance(o->transform().position(), eye));
    for (int id = 0; id < record->spawn_point_count(); ++id) {
        if (const GameObject* a = firing->attack_spot(id))
            out.push_back(engine::distance(a->transform().position(), eye));
        out.push_back(engine::distance(record->spawn_point(id)->transform().position(), eye));
    }
    return out;
}

float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One level's environment, built alone at the origin as the level start-up places it.
class LevelContent : public LevelContentBase, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        LevelContentBase::SetUp();
        level = GetParam();
        ASSERT_LT(static_cast<std::size_t>(level), tables.environments.size());
        ASSERT_LT(static_cast<std::size_t>(level), tables.waves.size());
        ASSERT_LT(static_cast<std::size_t>(level), tables.per_wave.size());
        const std::string name = tables.environments[static_cast<std::size_t>(level)];
        env = scenes().instantiate(name, {}, engine::Quat::identity());
        ASSERT_NE(env, nullptr) << name;
        record = env->get_component<game::array_start_pos>();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->player_start_pos.get(), nullptr);
        eye = record->player_start_pos->transform().position() + Vec3{0, kEyeHeight, 0};
        wand = tagged_component<game::position_distributor>("dest_wand");
        routes = tagged_component<game::array_class_of_trans>("dest_wand");
        firing = tagged_component<game::dest_positions>("dest_pos");
        ASSERT_NE(wand, nullptr);
        ASSERT_NE(routes, nullptr);
        ASSERT_NE(firing, nullptr);
        physics().sync_transforms();
    }

    template <class T>
    T* tagged_component(const char* tag) {
        GameObject* o = world->find_with_tag(engine::NameId(tag));
        return o ? o->get_component<T>() : nullptr;
    }
    std::vector<Vec3> spawn_points() const {
        std::vector<Vec3> out;
        for (int i = 0; i < record->spawn_point_count(); ++i)
            out.push_back(record->spawn_point(i)->transform().position());
        return out;
    }
    int placed(int element) const {
        int n = 0;
        for (int e : record->level_elements)
            n += e == element;
        return n;
    }
    std::size_t towers() const {
        const auto* wm = env->get_component<game::Wave_manager>();
        return wm ? wm->tower.size() : 0;
    }
    // Every tower the level may put up, on every one of its sites at once: whichever sites the
    // start-up draws, its towers are among these.
    std::vector<GameObject*> put_up_every_tower() {
        std::vector<GameObject*> made;
        const auto* wm = env->get_component<game::Wave_manager>();
        if (!wm) return made;
        for (const engine::ObjectRef& site : wm->tower_pos) {
            if (!site) continue;
            std::set<const void*> kinds;
            for (const engine::TemplateRef& t : wm->tower) {
                if (!t || !kinds.insert(t.tpl).second) continue;
                made.push_back(scenes().instantiate(t, site->transform().position(),
                                                    site->transform().rotation()));
            }
        }
        physics().sync_transforms();
        return made;
    }
    // A straight walk at knee height that meets no collider.
    void expect_clear_run(Vec3 a, Vec3 b, const std::string& what) {
        const Vec3 up{0, kKnee, 0};
        if (GameObject* in_the_way = first_hit(a + up, b + up))
            ADD_FAILURE() << what << " runs into " << in_the_way->path();
    }
    // `height` above the point is in the player's view.
    void expect_in_view(Vec3 p, const std::string& what, float height = kChest) {
        if (GameObject* in_the_way = first_hit(eye, p + Vec3{0, height, 0}))
            ADD_FAILURE() << what << " is hidden by " << in_the_way->path();
    }
    static std::vector<Vec3> positions(const std::vector<engine::ObjectRef>& refs) {
        std::vector<Vec3> out;
        for (const engine::ObjectRef& r : refs) {
            if (GameObject* o = r.get()) out.push_back(o->transform().position());
        }
        return out;
    }

    int level = 0;
    GameObject* env = nullptr;
    game::array_start_pos* record = nullptr;
    game::position_distributor* wand = nullptr;
    game::array_class_of_trans* routes = nullptr;
    game::dest_positions* firing = nullptr;
    Vec3 eye;
};

TEST_P(LevelContent, CarriesMorePointsThanTheSoldiersThatHoldThem) {
    // A soldier keeps its points after it dies, so every navigating soldier of every wave
    // needs one of its own; the soldiers alive at once are fewer but are checked too.
    const std::size_t lvl = static_cast<std::size_t>(level);
    const std::size_t over_the_level =
        static_cast<std::size_t>(tables.waves[lvl] * tables.per_wave[lvl]);
    const std::size_t at_once =
        static_cast<std::size_t>(tables.per_wave[lvl]) + record->level_elements.size() + towers();
    ASSERT_EQ(positions(wand->wandering_pos).size(), wand->wandering_pos.size());
    ASSERT_EQ(positions(firing->dest_pos).size(), firing->dest_pos.size());
    for (std::size_t needed : {over_the_level, at_once}) {
        EXPECT_GT(wand->wandering_pos.size(), needed);
        EXPECT_GT(firing->dest_pos.size(), needed);
    }
}

TEST_P(LevelContent, FiringPositionsHideTheSoldierAndPillarsLetItStepOutInView) {
    if (world->find_with_tag("player_heli"))
        GTEST_SKIP() << "the player rides over the field: no low wall hides a soldier from above";
    int walls = 0, pillars = 0;
    for (std::size_t i = 0; i < firing->dest_pos.size(); ++i) {
        SCOPED_TRACE("firing position " + std::to_string(i));
        GameObject* spot = firing->dest_pos[i].get();
        ASSERT_NE(spot, nullptr);
        const auto* props = spot->get_component<game::target_properties>();
        ASSERT_NE(props, nullptr);
        EXPECT_NE(props->is_blocker, props->is_pillar) << "a low wall or a pillar, not both";
        const Vec3 p = spot->transform().position();
        if (props->is_blocker) {
            ++walls;
            GameObject* cover = first_hit(eye, p + Vec3{0, kCrouched, 0});
            ASSERT_NE(cover, nullptr) << "a crouching soldier is in plain view";
            EXPECT_TRUE(cover->compare_tag("blocker")) << cover->path();
            const Vec3 c = cover->transform().position();
            EXPECT_LT(std::hypot(c.x - p.x, c.z - p.z), 5.0f) << "covered by a far wall";
            expect_in_view(p, "the soldier standing up", kChest + 0.6f);
        }
        if (props->is_pillar) {
            ++pillars;
            GameObject* cover = first_hit(eye, p + Vec3{0, 1.5f, 0});
            ASSERT_NE(cover, nullptr) << "the soldier behind the pillar is in plain view";
            EXPECT_TRUE(cover->compare_tag("wall")) << cover->path();
            GameObject* side = props->get_pillar_new_destination();
            ASSERT_NE(side, nullptr) << "a pillar needs a side point";
            const Vec3 s = side->transform().position();
            const Vec3 c = cover->transform().position();
            const float beside = std::hypot(s.x - c.x, s.z - c.z);
            EXPECT_GE(beside, 1.5f);
            EXPECT_LE(beside, 2.5f);
            // Far enough from the hiding spot that the soldier really steps out.
            EXPECT_GT(engine::distance(s, p), 2.0f);
            expect_in_view(s, "the pillar's side point");
        }
    }
    EXPECT_GT(walls, 0);
    EXPECT_GT(pillars, 0);
}

TEST_P(LevelContent, TheFirstLevelsFightNearTheFiringPoint) {
    if (level > kFirstLevels) return;
    if (world->find_with_tag("player_heli"))
        GTEST_SKIP() << "the player rides round the field: the distances change as it flies";
    const std::vector<float> reach = fighting_reach(*world, eye);
    ASSERT_FALSE(reach.empty());
    EXPECT_LE(median(reach), kFirstLevelsMedianReach);
    EXPECT_LE(*std::max_element(reach.begin(), reach.end()), kFirstLevelsFarthest);
}

// A barrel blows up the soldiers round it only if the player can shoot it: from the firing
// point no wall's end, pillar or building stands in front of the drum.
TEST_P(LevelContent, EveryBarrelStandsInPlainViewOfThePlayer) {
    if (world->find_with_tag("player_heli"))
        GTEST_SKIP() << "the player rides round the field: the view changes as it flies";
    frames(1);  // the spots put their barrels up
    physics().sync_transforms();
    int barrels = 0;
    for (auto* e : world->find_objects_of_type<game::on_barrel_explode>()) {
        if (e->is_building) continue;
        ++barrels;
        const Vec3 drum = e->transform().position() + Vec3{0, 0.6f, 0};
        GameObject* seen = first_hit(eye, drum);
        EXPECT_TRUE(seen == &e->game_object())
            << "the barrel " << e->game_object().path() << " is hidden by "
            << (seen ? seen->path() : std::string("nothing"));
    }
    EXPECT_GT(barrels, 0);
}

TEST_P(LevelContent, EverySpawnIdHasARouteAndAnAttackSpotWithClearRuns) {
    const std::vector<Vec3> spawns = spawn_points();
    ASSERT_GE(spawns.size(), 5u);
    // The start-up draws its first slot at random, so a patrolling soldier may get any id.
    for (int id = 0; id < static_cast<int>(spawns.size()); ++id) {
        SCOPED_TRACE("spawn id " + std::to_string(id));
        const Vec3 home = spawns[static_cast<std::size_t>(id)];
        game::class_of_trans* route = routes->list(id);
        ASSERT_NE(route, nullptr);
        ASSERT_GE(route->count(), 3);
        ASSERT_LE(route->count(), 4);
        std::vector<Vec3> walked{home};
        for (int k = 0; k < route->count(); ++k) {
            ASSERT_NE(route->point(k), nullptr);
            walked.push_back(route->point(k)->transform().position());
        }
        expect_clear_run(home, walked[1], "the walk to the route");
        for (std::size_t k = 1; k < walked.size(); ++k) {
            expect_clear_run(walked[k], walked[k + 1 < walked.size() ? k + 1 : 1],
                             "route leg " + std::to_string(k));
        }
        GameObject* spot = firing->attack_spot(id);
        ASSERT_NE(spot, nullptr);
        const Vec3 a = spot->transform().position();
        // It crouches there between attacks and must still be seen: no cover in front.
        expect_in_view(a, "the attack spot", kCrouched);
        // Alarmed anywhere on its route, the soldier runs straight to the spot.
        for (const Vec3& from : walked)
            expect_clear_run(from, a, "the run to the attack spot");
    }
}

TEST_P(LevelContent, ActiveSoldiersHaveAttackSpotsReachableFromEverySpawnPoint) {
    auto* active = tagged_component<game::dest_positions>("dest_pos_active");
    if (placed(kActiveElement) == 0 && active == nullptr) return;
    ASSERT_NE(active, nullptr) << "the level places an active soldier";
    const std::vector<Vec3> spawns = spawn_points();
    // Placed on any spawn point, with a spawn id of its own.
    for (int id = 0; id < static_cast<int>(spawns.size()); ++id) {
        SCOPED_TRACE("spawn id " + std::to_string(id));
        GameObject* spot = active->attack_spot(id);
        ASSERT_NE(spot, nullptr);
        const Vec3 a = spot->transform().position();
        expect_in_view(a, "the active soldier's attack spot", kCrouched);
        for (const Vec3& from : spawns)
            expect_clear_run(from, a, "the run to the active soldier's spot");
    }
}

// A start-up enemy stands on a spawn point (a paratrooper lands on one) or on a watch tower;
// the player must see it from the start and be able to turn the crosshair onto it within the
// level's look limits, whichever towers went up.
TEST_P(LevelContent, StartUpEnemiesStandInViewOfThePlayerWithinTheLookLimits) {
    put_up_every_tower();
    const Vec3 x = record->rot_x_limits, y = record->rot_y_limits;
    ASSERT_LT(x.y, x.x) << "yaw limits: largest first";
    ASSERT_LT(y.y, y.x) << "pitch limits: largest first";
    // On a ride the limits hold in the helicopter's frame, which turns as it flies round the
    // field: from the start alone they say nothing.
    const bool rides = world->find_with_tag("player_heli") != nullptr;
    auto expect_reachable = [&](Vec3 target, const std::string& what) {
        if (rides) return;
        const LookAngles a = look_angles(eye, target);
        EXPECT_GE(a.yaw, x.y) << what << " lies past the smallest yaw";
        EXPECT_LE(a.yaw, x.x) << what << " lies past the largest yaw";
        EXPECT_GE(a.pitch, y.y) << what << " lies below the lowest look";
        EXPECT_LE(a.pitch, y.x) << what << " lies above the highest look";
    };
    for (int i = 0; i < record->spawn_point_count(); ++i) {
        SCOPED_TRACE("spawn point " + std::to_string(i));
        const Vec3 p = record->spawn_point(i)->transform().position();
        EXPECT_LT(engine::distance(p, eye), kPlayerReach);
        expect_in_view(p, "the spawn point");
        expect_reachable(p + Vec3{0, kChest, 0}, "the spawn point");
        // Clear sky above: a paratrooper comes down onto it from 50 units up.
        EXPECT_EQ(first_hit(p + Vec3{0, 50, 0}, p + Vec3{0, 0.1f, 0}), nullptr);
    }
    for (GameObject* guard : all_tagged("enemy_soldier")) {
        SCOPED_TRACE(guard->path());
        const Vec3 chest = guard->transform().position() + Vec3{0, kChest, 0};
        EXPECT_LT(engine::distance(chest, eye), kPlayerReach);
        GameObject* seen = first_hit(eye, chest);
        EXPECT_TRUE(seen == nullptr || seen->root() == guard->root())
            << "the tower guard is hidden by " << seen->path();
        expect_reachable(chest, "the tower guard");
    }
    for (int e : record->level_elements) {
        EXPECT_GE(e, 0);
        EXPECT_LT(static_cast<std::size_t>(e), tables.start_up_enemies.size());
    }
}

TEST_P(LevelContent, NavigationMeshReachesEveryPointFromEverySpawnPoint) {
    put_up_every_tower();  // a tower in the way of a run is found whichever sites are drawn
    engine::NavigationWorld& nav = engine::NavigationWorld::of(*world);
    ASSERT_TRUE(nav.bake());
    std::vector<std::pair<std::string, Vec3>> points;
    auto add = [&](const std::string& kind, const std::vector<Vec3>& ps) {
        for (std::size_t i = 0; i < ps.size(); ++i)
            points.emplace_back(kind + " " + std::to_string(i), ps[i]);
    };
    add("wandering point", positions(wand->wandering_pos));
    add("firing position", positions(firing->dest_pos));
    std::vector<Vec3> sides, spots;
    for (const engine::ObjectRef& r : firing->dest_pos) {
        const auto* props = r->get_component<game::target_properties>();
        if (props && props->is_pillar && props->get_pillar_new_destination())
            sides.push_back(props->get_pillar_new_destination()->transform().position());
    }
    auto* active = tagged_component<game::dest_positions>("dest_pos_active");
    for (int id = 0; id < record->spawn_point_count(); ++id) {
        if (GameObject* s = firing->attack_spot(id)) spots.push_back(s->transform().position());
        if (GameObject* s = active ? active->attack_spot(id) : nullptr)
            spots.push_back(s->transform().position());
    }
    add("pillar side point", sides);
    add("attack spot", spots);
    std::vector<Vec3> route_points;
    for (int id = 0; id < record->spawn_point_count(); ++id) {
        if (game::class_of_trans* route = routes->list(id)) {
            for (int k = 0; k < route->count(); ++k)
                if (GameObject* p = route->point(k))
                    route_points.push_back(p->transform().position());
        }
    }
    ASSERT_FALSE(route_points.empty());
    add("patrol route point", route_points);

    std::vector<Vec3> corners;
    for (const Vec3& spawn : spawn_points()) {
        Vec3 on_mesh;
        ASSERT_TRUE(nav.sample_position(spawn, 0.5f, on_mesh)) << "spawn point off the mesh";
        for (const auto& [what, p] : points) {
            ASSERT_TRUE(nav.sample_position(p, 0.5f, on_mesh)) << what << " is off the mesh";
            ASSERT_TRUE(nav.calculate_path(spawn, p, corners)) << what << " unreachable";
            ASSERT_FALSE(corners.empty());
            const Vec3 end = corners.back();
            EXPECT_LT(std::hypot(end.x - p.x, end.z - p.z), 0.5f) << what << " not reached";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelContent, ::testing::ValuesIn(listed_levels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

using LevelScene = LevelContentBase;

// The firing point stands further from the field as the mission goes on: the middle of the
// soldiers' places is further, ten levels after ten, and the first ten are the nearest.
TEST_F(LevelScene, TheFightsDrawBackAsTheMissionGoesOn) {
    std::vector<float> tens(3, 0);
    std::vector<int> counted(3, 0);
    for (std::size_t n = 1; n < tables.environments.size() && n <= 30; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        GameObject* env =
            scenes().instantiate(tables.environments[n], {}, engine::Quat::identity());
        ASSERT_NE(env, nullptr);
        const auto* record = env->get_component<game::array_start_pos>();
        ASSERT_NE(record, nullptr);
        if (!world->find_with_tag(engine::NameId("player_heli"))) {
            const Vec3 eye =
                record->player_start_pos->transform().position() + Vec3{0, kEyeHeight, 0};
            tens[(n - 1) / 10] += median(fighting_reach(*world, eye));
            ++counted[(n - 1) / 10];
        }
        world->destroy_immediate(*env);
    }
    for (std::size_t t = 0; t < tens.size(); ++t) {
        ASSERT_GT(counted[t], 0) << "ten levels without a firing point";
        tens[t] /= static_cast<float>(counted[t]);
    }
    EXPECT_LT(tens[0], tens[1]);
    EXPECT_LT(tens[1], tens[2]);
}

// The start-up places the level's enemies on its spawn points and bakes the navigation before
// the first frame, so no soldier's first route stalls the game.
TEST_F(LevelScene, StartUpPlacesEnemiesOnSpawnPointsAndBakesTheNavigation) {
    ASSERT_EQ(tables.start_up_enemies.size(), 4u);
    EXPECT_EQ(tables.start_up_enemies[0], "soldier_patrol");  // told its spawn id
    std::string missing;
    for (const std::string& name : tables.start_up_enemies) {
        std::string error;
        if (!scenes().find_template(name, error)) missing += "\n  " + name + ": " + error;
    }
    if (!missing.empty()) GTEST_SKIP() << "start-up enemy templates do not load yet:" << missing;
    for (int level = 1; level < static_cast<int>(tables.environments.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::GameManager::level_no = level;
        load("assult_scene");
        auto* nav = engine::NavigationWorld::find(*world);
        ASSERT_NE(nav, nullptr);
        EXPECT_TRUE(nav->last_bake().ok);
        EXPECT_FALSE(nav->dirty());
        EXPECT_GT(nav->last_bake().polygons, 100);
        const int polygons_at_load = nav->last_bake().polygons;
        auto* record = world->find_with_tag("env")->get_component<game::array_start_pos>();
        ASSERT_NE(record, nullptr);
        // The start-up's enemies; a boat's crew rides in the environment itself.
        GameObject* env = world->find_with_tag("env");
        std::vector<GameObject*> soldiers;
        for (GameObject* s : all_tagged("enemy_soldier")) {
            if (!s->is_child_of(*env)) soldiers.push_back(s);
        }
        ASSERT_EQ(soldiers.size(), record->level_elements.size());
        for (GameObject* s : soldiers) {
            // On a spawn point, or above one (a paratrooper starts high).
            const Vec3 at = s->transform().position();
            bool over_a_spawn_point = false;
            for (int i = 0; i < record->spawn_point_count(); ++i) {
                const Vec3 p = record->spawn_point(i)->transform().position();
                over_a_spawn_point |= std::hypot(p.x - at.x, p.z - at.z) < 0.01f;
            }
            EXPECT_TRUE(over_a_spawn_point) << s->path();
        }
        // Watch towers go up in the first frame; pressing start takes them into the mesh.
        frames(1);
        auto* starter = world->find_object_of_type<game::game_starter>();
        ASSERT_NE(starter, nullptr);
        starter->start_the_game();
        EXPECT_FALSE(nav->dirty());
        const auto* towers = world->find_with_tag("env")->get_component<game::Wave_manager>();
        if (towers && !towers->tower.empty()) {
            EXPECT_GT(nav->last_bake().polygons, polygons_at_load);
        }
    }
}

// Every level starts from its own entry in each table the start-up and the spawner read, with
// none of their fallbacks; the level after the last one says so once and is level 1 throughout.
TEST_F(LevelScene, EveryLevelStartsFromItsOwnTablesAndOnePastTheLastFallsBackToLevelOne) {
    const int last = static_cast<int>(tables.environments.size()) - 1;
    ASSERT_GE(last, 1);
    std::string first_environment;
    for (int level = 1; level <= last + 1; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const bool past = level > last;
        const int built = past ? 1 : level;
        engine::Log::clear();
        game::GameManager::level_no = level;
        load("assult_scene");
        frames(1);
        ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
        frames(2);
        EXPECT_EQ(engine::Log::count("level number is greater than what we have made"),
                  past ? 1u : 0u);
        for (const char* fallback : kLevelFallbacks)
            EXPECT_EQ(engine::Log::count(fallback), 0u) << fallback;
        // Every gun in the rig has the parts its clips move (the bolt, the magazine).
        EXPECT_EQ(engine::Log::count("no part \""), 0u);

        const auto* starter = world->find_object_of_type<game::game_starter>();
        const auto* spawner = world->find_object_of_type<game::enemy_spawner>();
        const auto* manager = world->find_object_of_type<game::GameManager>();
        ASSERT_NE(starter, nullptr);
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(game::GameManager::level_no, built);
        EXPECT_EQ(spawner->level_no, built);
        const auto b = static_cast<std::size_t>(built);
        ASSERT_GT(starter->env_array.size(), b);
        ASSERT_GT(starter->env_array_pos.size(), b);
        EXPECT_TRUE(starter->env_array[b]);
        EXPECT_NE(starter->env_array_pos[b].get(), nullptr) << "no placement for the level";
        for (const auto* table : {&spawner->number_of_waves, &spawner->max_number_of_waves,
                                  &spawner->number_of_humvees, &spawner->number_of_helis}) {
            ASSERT_GT(table->size(), b);
            EXPECT_GE((*table)[b], 0);
        }
        EXPECT_GE(spawner->number_of_waves[b], 1);
        EXPECT_GE(spawner->max_number_of_waves[b], 1);
        EXPECT_EQ(manager->max_humvee, spawner->number_of_humvees[b]);
        EXPECT_EQ(manager->max_heli, spawner->number_of_helis[b]);
        GameObject* env = world->find_with_tag("env");
        ASSERT_NE(env, nullptr);
        if (level == 1) first_environment = env->name();
        if (past) {
            EXPECT_EQ(env->name(), first_environment);
        }
        const auto* nav = engine::NavigationWorld::find(*world);
        ASSERT_NE(nav, nullptr);
        EXPECT_TRUE(nav->last_bake().ok);
    }
}

// The build bakes every level's navigation (build/nav): a first start of a level, whichever
// towers its start-up draws, loads its meshes and bakes nothing.
TEST_F(LevelScene, FirstStartOfEveryLevelBakesNoNavigation) {
    engine::NavMeshPack::set_directory(SNIPER_NAV_PACK_DIR);
    for (int level = 1; level < static_cast<int>(tables.environments.size()); ++level) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            engine::Log::clear();
            const std::uint64_t bakes = engine::NavigationWorld::bakes_made();
            world->random().seed(seed);
            game::GameManager::level_no = level;
            load("assult_scene");
            frames(1);
            ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
            frames(2);
            const auto* nav = engine::NavigationWorld::find(*world);
            ASSERT_NE(nav, nullptr);
            EXPECT_TRUE(nav->last_bake().from_shipped);
            EXPECT_EQ(engine::NavigationWorld::bakes_made(), bakes);
            EXPECT_FALSE(engine::Log::contains("shipped mesh"));
        }
    }
}

// The player's object as the level scene writes it, with only its colliders kept (its other
// components need the whole HUD), standing on level 1's firing tower.
json colliders_only(const json& obj) {
    json out = json::object();
    for (const char* key : {"id", "name", "tag", "layer", "position", "rotation", "scale"}) {
        if (obj.contains(key)) out[key] = obj[key];
    }
    json components = json::array();
    for (const json& c : obj.value("components", json::array())) {
        const std::string type = c["type"];
        if (type.ends_with("Collider")) components.push_back(c);
    }
    out["components"] = components;
    json children = json::array();
    for (const json& c : obj.value("children", json::array()))
        children.push_back(colliders_only(c));
    out["children"] = children;
    return out;
}

TEST_F(LevelScene, EnemyBulletsTouchThePlayerWhoseOwnShotsLeaveHisBody) {
    ASSERT_TRUE(tables.player.is_object());
    add_scene("player_only", json::array({colliders_only(tables.player)}));
    load("player_only");
    ASSERT_NE(scenes().instantiate(tables.environments.at(1), {}, engine::Quat::identity()),
              nullptr);
    GameObject* player = world->find_with_tag(engine::NameId("Player"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->layer(), 2);
    GameObject* camera = world->find_with_tag(engine::NameId("MainCamera"));
    ASSERT_NE(camera, nullptr);
    frames(1);

    // The gun's ray starts inside the player's body; it must pass out of it, whichever way
    // the player looks, and aimed down it meets the tower the player stands on.
    const std::uint32_t gun_mask = ~(1u << game::Gun::kIgnoredLayer);
    const Vec3 from = camera->transform().position();
    for (const Vec3 dir :
         {Vec3{0, -1, 0}, Vec3{0.3f, -1, 0.3f}, Vec3{0, -0.2f, 1}, Vec3{1, 0, 0}}) {
        engine::RaycastHit hit;
        if (physics().raycast(from, dir.normalized(), 1500, gun_mask, hit)) {
            EXPECT_NE(hit.object->root(), player) << "the shot stops in the player's body";
        }
    }
    engine::RaycastHit down;
    ASSERT_TRUE(physics().raycast(from, {0, -1, 0}, 20, gun_mask, down));
    EXPECT_EQ(down.object->name(), "FiringPoint");

    // An enemy bullet flying at 150 units a second past the camera meets the body.
    GameObject& bullet = world->create("Bullet");
    auto* ball = bullet.add_component<engine::SphereCollider>();
    ball->set_trigger(true);
    ball->set_radius(0.15f);
    auto* probe = bullet.add_component<touch_probe>();
    const Vec3 start = from + Vec3{0.3f, 0, 12};
    bullet.transform().set_position(start);
    for (int i = 0; i < 20; ++i) {
        bullet.transform().set_position(start + Vec3{0, 0, -150.0f / 60} * (i + 1.0f));
        frames(1);
    }
    EXPECT_TRUE(std::ranges::find(probe->touched, "Player") != probe->touched.end())
        << "the bullet flew through the player untouched";
}

// Every cue of the level reaches a sound of its own: each slot of the cue player holds a clip
// that loaded, every radio line has its words for the caption, and the music's two loops, the
// click and the sources that follow the settings are in place.
TEST_F(LevelScene, EverySoundSlotHoldsALoadedClipAndEveryRadioLineItsWords) {
    game::GameManager::level_no = 1;
    load("assult_scene");
    auto* cues = world->find_object_of_type<game::interactive_sound_player>(true);
    ASSERT_NE(cues, nullptr);
    EXPECT_TRUE(cues->game_object().compare_tag(game::tag::interactive_sound));
    using Clips = std::vector<engine::AudioClipPtr>;
    const std::vector<std::pair<const char*, Clips>> slots = {
        {"mans_left", cues->mans_left},
        {"golden_bullet", cues->golden_bullet},
        {"head_shot", {cues->head_shot}},
        {"kill_them_all", cues->kill_them_all},
        {"looser", {cues->looser}},
        {"mission_accom", cues->mission_accom},
        {"open_fire", {cues->open_fire}},
        {"random_military_sound", {cues->random_military_sound}},
        {"request_air_support", {cues->request_air_support}},
        {"shoot_for_head", {cues->shoot_for_head}},
        {"try_again", {cues->try_again}},
        {"try_some_time", {cues->try_some_time}},
        {"under_heavy_fire", {cues->under_heavy_fire}},
        {"you_are_notgood", {cues->you_are_notgood}},
        {"you_not_forjob", {cues->you_not_forjob}},
        {"you_are_spotted", cues->you_are_spotted},
        {"generic_mission_fail", cues->generic_mission_fail},
        {"spotted_sound", {cues->spotted_sound}},
        {"wave_sounds", cues->wave_sounds},
        {"fire_sound", {cues->fire_sound}},
        {"barrel_blast", {cues->barrel_blast}},
        {"building_blast", {cues->building_blast}},
        {"wood_hit", {cues->wood_hit}},
    };
    auto* captions = cues->subtitles.get() != nullptr
                         ? cues->subtitles.get()->get_component<game::radio_subtitles>()
                         : nullptr;
    ASSERT_NE(captions, nullptr);
    std::set<std::string> names;
    for (const auto& [slot, clips] : slots) {
        SCOPED_TRACE(slot);
        ASSERT_FALSE(clips.empty());
        for (const engine::AudioClipPtr& c : clips) {
            ASSERT_TRUE(c && !c->empty());
            names.insert(c->name());
            const bool radio = c->name().rfind("radio_", 0) == 0;
            EXPECT_EQ(!captions->words_for(c->name()).empty(), radio) << c->name();
        }
    }
    EXPECT_GE(names.size(), 35u);  // no slot borrows another's line

    auto* music = world->find_object_of_type<game::ingame_music>(true);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->game_object().compare_tag(game::tag::ingame_music));
    for (const engine::AudioClipPtr& track : {music->clip1, music->clip2}) {
        ASSERT_TRUE(track && !track->empty());
        EXPECT_GE(track->length(), 20.0f);
        EXPECT_LE(track->length(), 40.0f);
    }
    EXPECT_NE(music->clip1->name(), music->clip2->name());
    auto* click = world->find_object_of_type<game::play_fx>(true);
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->click_sound && !click->click_sound->empty());
    EXPECT_EQ(click->game_object().get_component<engine::Camera>(), engine::Camera::main());
    for (engine::GameObject* o :
         {&cues->game_object(), &music->game_object(), &click->game_object()}) {
        SCOPED_TRACE(o->name());
        auto* pause = o->get_component<game::AudioPause>();
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->isMusic, o == &music->game_object());
    }
    for (game::Gun* gun : world->find_objects_of_type<game::Gun>(true))
        EXPECT_EQ(gun->ingame_music.get(), &music->game_object()) << gun->game_object().name();
}

// The shipped levels' humvees: the spawner sends the level's quota between waves, each one
// drives to an end point in the player's view and stops there, and the player's bullets,
// aimed by a ray from the player's eye as the gun casts it, destroy it. Helicopters and boats
// are brought down by ten hits once in flight on their routes. With the soldiers down and
// every vehicle destroyed the level ends won.
TEST_F(LevelScene, HumveesArriveAndShootingThemWinsTheLevel) {
    std::string error;
    if (!scenes().find_template("enemy_soldier", error)) GTEST_SKIP() << error;
    for (int level = 1; level < static_cast<int>(tables.environments.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::GameManager::level_no = level;
        load("assult_scene");
        frames(1);
        auto* starter = world->find_object_of_type<game::game_starter>();
        ASSERT_NE(starter, nullptr);
        starter->start_the_game();
        auto* manager = world->find_object_of_type<game::GameManager>();
        ASSERT_NE(manager, nullptr);
        GameObject* player = world->find_with_tag("Player");
        std::vector<const game::humvee_controller*> stopped;
        std::vector<GameObject*> soldiers;
        for (int f = 0; f < 60 * 120 && !manager->is_game_ended(); ++f) {
            // The player may ride: the eye goes with the ride.
            const Vec3 eye = player->transform().position() + Vec3{0, kEyeHeight, 0};
            world->find_all_with_tag(engine::NameId("enemy_soldier"), soldiers);
            for (GameObject* s : soldiers)
                s->send_message(engine::NameId("damage_is"), 1000.0f);
            for (auto* heli : world->find_objects_of_type<game::heli_controller>()) {
                const auto* approach = heli->game_object().get_component<game::heli_movement>();
                if (heli->is_destroyed || (approach && !approach->reached)) continue;
                for (int i = 0; i < 10; ++i)
                    heli->game_object().send_message(engine::NameId("damage_is"), 100.0f);
            }
            for (auto* humvee : world->find_objects_of_type<game::humvee_controller>()) {
                // Not yet started (its stop distance is chosen at start), driving, or gone.
                if (humvee->stopping_distance == 0 || humvee->is_moving || humvee->is_destroyed)
                    continue;
                if (std::find(stopped.begin(), stopped.end(), humvee) == stopped.end()) {
                    stopped.push_back(humvee);
                    EXPECT_LE(
                        engine::distance(humvee->transform().position(), humvee->target_point),
                        humvee->stopping_distance + 0.01f);
                }
                if (f % 20 != 0) continue;
                const Vec3 aim = humvee->transform().position() + Vec3{0, 1.2f, 0};
                GameObject* hit = first_hit(eye, aim + (aim - eye).normalized() * 5);
                ASSERT_NE(hit, nullptr);
                ASSERT_EQ(hit->tag_name(), "Enemy") << hit->path();
                ASSERT_EQ(hit->root(), &humvee->game_object());
                GameObject* b =
                    scenes().instantiate("player_bullet", eye, engine::Quat::identity());
                ASSERT_NE(b, nullptr);
                auto* mover = b->get_component<game::player_bullet_mover>();
                mover->target = aim;
                mover->target_object = hit->root()->ref();
                mover->damage_is = 50;
            }
            frames(1);
        }
        EXPECT_EQ(static_cast<int>(stopped.size()), manager->max_humvee);
        EXPECT_EQ(game::GameManager::humvee_destroyed, manager->max_humvee);
        EXPECT_GE(game::GameManager::heli_destroyed, manager->max_heli);
        EXPECT_TRUE(manager->is_game_ended());
        EXPECT_TRUE(manager->is_game_status);
    }
}

}  // namespace
}  // namespace gametest
