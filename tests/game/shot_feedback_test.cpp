// What a shot tells the player: the hit, kill and head-shot markers round the crosshair, the
// health a miss cost, the marks toward whoever hurt him, the puffs each surface throws up,
// and soldiers' markers hidden while cover stands between the camera and them.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "game/enemies/effect_pool.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_damage.h"
#include "game/enemies/marker_cover_hider.h"
#include "game/player/hit_feedback.h"
#include "game/player/player_damage_controller.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::Vec3;
using game::hit_feedback;

// Adds the HUD's shot feedback to the shooting range and reads back what it shows. The feedback is
// built by hand from the parts the component refers to, so most tests need no scene. The helpers
// read active flags, colours, text and positions straight from those parts, as a player would see
// them.
class ShotFeedback : public ShootTest {
  protected:
    // The base fixture comes first, as build_feedback creates its objects in the world. Level 1 is
    // a starting value that the miss tests replace before they make the player.
    void SetUp() override {
        ShootTest::SetUp();
        game::GameManager::level_no = 1;
        // A trigger sphere of radius 0.05 on a mover: enough to touch the player's body, without
        // the looks of a shipped bullet.
        add_template(
            "test_enemy_bullet",
            json{{"name", "EnemyBullet"},
                 {"components",
                  {{{"type", "enemy_bullet_mover"}},
                   {{"type", "SphereCollider"}, {"is_trigger", true}, {"radius", 0.05}}}}});
        build_feedback();
    }

    // The HUD's shot feedback as the level lays it out: ticks, a label, four chevrons.
    void build_feedback() {
        engine::GameObject& f = world->create("HitFeedback");
        // The level's own feedback carries the same tag, which is why the HUD test removes this
        // one before it searches by tag.
        f.set_tag("hit_feedback");
        feedback = f.add_component<hit_feedback>();
        engine::GameObject& marker = world->create("HitMarker", &f);
        for (int i = 0; i < 4; ++i)
            world->create("Tick", &marker).add_component<engine::Image>();
        engine::GameObject& label = world->create("MissLabel", &f);
        label.add_component<engine::Text>();
        // The component finds its parts through these references, so they must be set before the
        // first shot is reported.
        feedback->hit_marker = marker.ref();
        feedback->miss_label = label.ref();
        // The number of marks comes from the component, so the pool here is as large as the one it
        // expects.
        for (int i = 0; i < hit_feedback::kDirectionMarks; ++i) {
            engine::GameObject& mark = world->create("DirectionMark", &f);
            // The place of a mark is read from this transform; the image sits on the child.
            mark.add_component<engine::RectTransform>();
            world->create("Arm", &mark).add_component<engine::Image>();
            feedback->direction_marks.push_back(mark.ref());
        }
    }

    // The player of the fixture with real health and the body enemy fire hits.
    game::player_damage_controller* give_player_health() {
        // Call it after make_player. The capsule reaches from 0.9 - 1.1 = -0.2 to 2.0, so enemy
        // bullets aimed at height 1 meet it. It is a trigger, so it reports a touch without
        // pushing anything.
        auto* capsule = player->add_component<engine::CapsuleCollider>();
        capsule->set_trigger(true);
        capsule->set_radius(0.5f);
        capsule->set_height(2.2f);
        capsule->set_center({0, 0.9f, 0});
        return player->add_component<game::player_damage_controller>();
    }

    // A soldier of the fixture who takes damage as the shipped ones do.
    engine::GameObject* soldier_with_health(int health, float x = 0, float z = 20) {
        engine::GameObject* s = make_soldier(x, z);
        // The probe of make_soldier stays on him, so damage messages reach it as well as the
        // health.
        s->add_component<game::enemy_damage>()->health_value = health;
        return s;
    }

    bool marker_showing() const { return feedback->hit_marker.get()->active_self(); }
    // Reads the first tick only and takes it to stand for the other three.
    engine::Color marker_colour() const {
        return feedback->hit_marker.get()->children()[0]->get_component<engine::Image>()->color;
    }
    bool miss_showing() const { return feedback->miss_label.get()->active_self(); }
    std::string miss_text() const {
        return feedback->miss_label.get()->get_component<engine::Text>()->text();
    }
    // Where the first chevron in use sits round the screen centre.
    engine::Vec2 direction_at() const {
        // Stops at the first active mark, so the answer means something only when one mark shows;
        // callers check directions_shown first.
        for (const engine::ObjectRef& m : feedback->direction_marks) {
            if (m.get()->active_self())
                return m.get()->get_component<engine::RectTransform>()->anchored_position;
        }
        // Returns the centre after recording the failure, so a side check that follows fails too.
        ADD_FAILURE() << "no direction mark shows";
        return {};
    }

    // Frames until the marker shows (the bullet has arrived), at most `cap`.
    bool wait_for_marker(int cap = 30) {
        // The marker is checked before each frame, so the wait ends on the frame it appears and
        // costs nothing if it already shows.
        for (int i = 0; i < cap && !marker_showing(); ++i)
            frames(1);
        return marker_showing();
    }

    // Owned by the world, like the objects it refers to.
    hit_feedback* feedback = nullptr;
};

// ---- the hit marker ----

enum class Colour { White, Red, Gold };

// Sorts by broad bands, so a small change of shade does not break a test. White is tried first,
// then low green means red, and whatever is left counts as gold; the red channel is not looked at.
Colour colour_of(engine::Color c) {
    if (c.g > 0.9f && c.b > 0.9f) return Colour::White;
    if (c.g < 0.3f) return Colour::Red;
    return Colour::Gold;
}

// The first two rows differ only in health: the same body shot leaves a soldier of 100 standing
// and kills one of 50. The third kills at 100 because it meets the head.
struct MarkerCase {
    const char* name;
    float eye;  // 1.15: the body's height; 1.72: the head's
    int health;
    int marker;
    Colour colour;
};
// GoogleTest finds this by the type's namespace and prints the name in place of the struct's raw
// bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.name;
}

class ShotMarker : public ShotFeedback, public ::testing::WithParamInterface<MarkerCase> {};

// Follows one marker through its life: absent at the shot, shown on arrival, gone about 0.4 s
// later. The soldier's tag is checked too, so a kill colour on a living man would fail.
TEST_P(ShotMarker, ShowsWhenTheBulletArrivesInTheColourOfWhatItDid) {
    const MarkerCase& c = GetParam();
    make_player(Kind::BoltAction, c.eye);
    engine::GameObject* soldier = soldier_with_health(c.health);
    // He stands 30 to the side, far out of the line of fire.
    soldier_with_health(100, 30, 20);  // another still standing, so no golden bullet
    frames(1);
    gun->Shoot();
    EXPECT_FALSE(marker_showing()) << "nothing is known before the bullet arrives";
    ASSERT_TRUE(wait_for_marker());
    EXPECT_EQ(feedback->marker_shown(), c.marker);
    EXPECT_EQ(colour_of(marker_colour()), c.colour);
    // Every marker but kHit must go with a death, so one line covers the wound and both kills.
    EXPECT_EQ(soldier->compare_tag("dead_soldier"), c.marker != hit_feedback::kHit);
    frames(25);  // about 0.4 s
    EXPECT_FALSE(marker_showing());
    // Minus one means that no marker shows.
    EXPECT_EQ(feedback->marker_shown(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ShotMarker,
    ::testing::Values(MarkerCase{"BodyHitWounds", 1.15f, 100, hit_feedback::kHit, Colour::White},
                      MarkerCase{"BodyHitKills", 1.15f, 50, hit_feedback::kKill, Colour::Red},
                      MarkerCase{"HeadShot", 1.72f, 100, hit_feedback::kHeadShot, Colour::Gold}),
    [](const auto& info) { return std::string(info.param.name); });

// The marker fades on real time: in the golden bullet's slow motion it is gone as soon.
TEST_F(ShotFeedback, TheMarkerLastsAsLongInSlowMotion) {
    make_player(Kind::BoltAction);
    soldier_with_health(100);
    frames(1);
    gun->Shoot();
    ASSERT_TRUE(wait_for_marker());
    // Slowed only once the bullet has arrived, so the flight is not part of what is measured.
    world->time().time_scale = 0.2f;
    const double game_time = world->time().time;
    frames(25);
    EXPECT_FALSE(marker_showing());
    // Shows that the slow motion really held: 25 frames are about 0.42 s of real time, which at a
    // scale of 0.2 is about 0.08 s of game time. At full speed the limit of 0.1 would be passed.
    EXPECT_LT(world->time().time - game_time, 0.1);
}

TEST_F(ShotFeedback, TheGoldenBulletsKillShowsTheKillMarker) {
    // There is no scene here to bring the manager, so it is made and installed by hand before the
    // shot.
    auto* manager = world->create("bullet_manager").add_component<game::bullet_manager>();
    game::Singleton<game::bullet_manager>::set_mInstance(manager);
    make_player(Kind::BoltAction);
    // Replaces the probe template of make_player, which could not fly to the soldier or hurt him.
    gun->golden_bullet_obj = templ("golden_bullet");
    engine::GameObject* last = soldier_with_health(100);
    frames(1);
    // With the waves over and one soldier standing, the next shot is the golden one. The ordinary
    // marker test keeps a second soldier alive to avoid just this.
    game::GameManager::waves_completed = true;
    gun->Shoot();
    ASSERT_TRUE(game::golden_effect_controller::is_golden_bullet);
    // The golden flight takes much longer than a plain bullet's, hence the cap of 600 frames in
    // place of 30.
    ASSERT_TRUE(wait_for_marker(600));
    EXPECT_EQ(feedback->marker_shown(), hit_feedback::kKill);
    EXPECT_EQ(colour_of(marker_colour()), Colour::Red);
    EXPECT_TRUE(last->compare_tag("dead_soldier"));
    // Both are static and would carry over into the next test, where the manager would point into
    // a world that is gone.
    game::Singleton<game::bullet_manager>::set_mInstance(nullptr);
    game::golden_effect_controller::is_golden_bullet = false;
}

// ---- what each surface throws up, from the level's pool ----

struct SurfaceCase {
    // Tags and effects are not one to one: a blocker throws up the wall's puff.
    const char* tag;
    const char* effect;  // nullptr: a soldier, whose blood comes from his own side
};
void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.tag;
}

class SurfacePuff : public ShotFeedback, public ::testing::WithParamInterface<SurfaceCase> {};

// Two shots at one wall with a long pause between them. The pool must hold one puff after each; a
// second would mean that the first was not used again.
TEST_P(SurfacePuff, EachSurfaceHasItsPuffPlayedAgainFromThePool) {
    const SurfaceCase& c = GetParam();
    make_player(Kind::BoltAction);
    // The fixture's bullet has only a mover, so the effects need the shipped template.
    gun->player_bullet = templ("player_bullet");  // the shipped bullet with its effects
    make_wall(c.tag, 20);
    frames(1);
    // The pool is asked by template, so this pointer must be the same one the bullet's effect
    // comes from.
    const engine::Template* puff = templ(c.effect).tpl;
    for (int shot = 0; shot < 2; ++shot) {
        wait_until_ready();
        gun->Shoot();
        // Ten frames are enough for the bullet to cover the 20 units and raise the puff.
        frames(10);
        EXPECT_EQ(game::pooled_effects(puff), 1u) << "shot " << shot;
        frames(150);  // the puff is put away and waits for the next shot
    }
    // Walls have no health, so two hits on one leave the marker untouched.
    EXPECT_EQ(feedback->marker_shown(), -1);  // no damage: no marker
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, SurfacePuff,
    ::testing::Values(SurfaceCase{"sand", "sand_impact"}, SurfaceCase{"wall", "wall_impact"},
                      SurfaceCase{"blocker", "wall_impact"}, SurfaceCase{"metal", "metal_impact"},
                      SurfaceCase{"water", "water_impact"}, SurfaceCase{"wood", "wood_impact"}),
    [](const auto& info) { return std::string(info.param.tag); });

// Uses the shipped soldier, since the blood comes from his own components and not from the bullet.
// Damage is sent as a message, so neither gun nor player is needed.
TEST_F(ShotFeedback, ASoldiersBloodIsPooledOnHisTorso) {
    const engine::TemplateRef blood = templ("blood_effect");
    engine::GameObject& s =
        *scenes().instantiate("enemy_soldier", {0, 0, 30}, engine::Quat::identity());
    frames(1);
    s.send_message("damage_is", 10.0f);
    ASSERT_EQ(game::pooled_effects(blood.tpl), 1u);
    // The pause has to outlast the effect. If the first were still playing, the second hit could
    // not take it up again and the count would be 2.
    frames(200);  // put away
    s.send_message("damage_is", 10.0f);
    EXPECT_EQ(game::pooled_effects(blood.tpl), 1u);
    // Where a shot reads from afar, not at his feet.
    for (auto* e : world->find_objects_of_type<game::pooled_effect>())
        EXPECT_GT(e->transform().position().y, 0.8f);
}

// ---- the miss penalty ----

struct MissCase {
    // overall_damage counts up towards 100, so damage_before 95 leaves 5 health. A level 1 miss
    // costs 12 but can take only those 5, hence MISS -5; at 100 nothing is left to take and no
    // label appears.
    const char* name;
    int level;
    float hurt_before;  // damage taken just before the second miss (opens a window)
    float damage_before;
    const char* shown;  // nullptr: nothing shows
};
void PrintTo(const MissCase& c, std::ostream* os) {
    *os << c.name;
}

class MissPenalty : public ShotFeedback, public ::testing::WithParamInterface<MissCase> {};

// The first miss is free and the second is charged. Each row sets the level and the health before
// the first shot, so both shots run under the same conditions.
TEST_P(MissPenalty, SaysWhatTheSecondMissInARowCost) {
    const MissCase& c = GetParam();
    game::GameManager::level_no = c.level;
    make_player(Kind::BoltAction);
    game::player_damage_controller* health = give_player_health();
    make_wall("sand", 15);
    frames(1);
    health->overall_damage = c.damage_before;
    gun->Shoot();  // the first hit alarms the enemies and counts a miss
    // The gun has to be ready again, or the second Shoot would not fire and no miss would be
    // counted.
    wait_until_ready();
    EXPECT_FALSE(miss_showing());
    // Comes right before the second shot so that the window it opens is still open when the miss
    // is charged.
    if (c.hurt_before > 0) health->make_damage(c.hurt_before);
    gun->Shoot();
    if (c.shown) {
        // Checked with no frame in between: the cost is settled as the gun fires, not when the
        // bullet lands.
        ASSERT_TRUE(miss_showing());
        EXPECT_EQ(miss_text(), c.shown);
        // 65 frames are a little over a second, by which time the label must have gone.
        frames(65);
        EXPECT_FALSE(miss_showing());
    } else {
        EXPECT_FALSE(miss_showing());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MissPenalty,
                         ::testing::Values(MissCase{"Level1", 1, 0, 0, "MISS -12"},
                                           MissCase{"Level8", 8, 0, 0, "MISS -6"},
                                           MissCase{"Level8InAWindow", 8, 3, 0, nullptr},
                                           MissCase{"Level1WithFiveLeft", 1, 0, 95, "MISS -5"},
                                           MissCase{"Level1NoHealthLeft", 1, 0, 100, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- where the fire comes from ----

enum class Side { Left, Right, Behind, Ahead };

// Sides are as the player sees them. With a yaw of 90 he faces +X, so a shooter at +Z is on his
// left and one at -Z on his right. The turned rows would fail if the mark followed world axes.
struct DirectionCase {
    const char* name;
    float yaw;  // the player's turn
    Vec3 shooter;
    Side side;
};
void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.name;
}

class HurtDirection : public ShotFeedback, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(HurtDirection, MarksTheScreensEdgeOnTheShootersSide) {
    const DirectionCase& c = GetParam();
    make_player(Kind::BoltAction);
    // Turned before the bullet leaves, so the direction is worked out for the new facing.
    player->transform().set_rotation(engine::Quat::euler(0, c.yaw, 0));
    give_player_health();
    frames(1);
    // The last argument is the point aimed at, within the player's capsule.
    game::fire_enemy_bullet(templ("test_enemy_bullet"), c.shooter, {0, 1, 0});
    // Stops on the frame the mark appears, so its place is read fresh and the later wait counts
    // from there.
    for (int i = 0; i < 60 && feedback->directions_shown() == 0; ++i)
        frames(1);
    ASSERT_EQ(feedback->directions_shown(), 1);
    const engine::Vec2 at = direction_at();
    // The main axis must pass a wide limit and the other stay within 60 of the centre, so a mark
    // in a corner fits no side. Up on the screen is ahead and down is behind.
    switch (c.side) {
        case Side::Left:
            EXPECT_LT(at.x, -400);
            EXPECT_LT(std::fabs(at.y), 60);
            break;
        case Side::Right:
            EXPECT_GT(at.x, 400);
            EXPECT_LT(std::fabs(at.y), 60);
            break;
        case Side::Behind:
            EXPECT_LT(at.y, -250);
            EXPECT_LT(std::fabs(at.x), 60);
            break;
        case Side::Ahead:
            EXPECT_GT(at.y, 250);
            EXPECT_LT(std::fabs(at.x), 60);
            break;
    }
    frames(95);  // about 1.6 s
    EXPECT_EQ(feedback->directions_shown(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shooters, HurtDirection,
    ::testing::Values(DirectionCase{"Left", 0, {-25, 1, 0}, Side::Left},
                      DirectionCase{"Right", 0, {25, 1, 0}, Side::Right},
                      DirectionCase{"Behind", 0, {0, 1, -25}, Side::Behind},
                      DirectionCase{"Ahead", 0, {0, 1.5f, 25}, Side::Ahead},
                      DirectionCase{"AheadOnceTurnedRightIsLeft", 90, {0, 1, 25}, Side::Left},
                      DirectionCase{"BehindOnceTurnedRightIsRight", 90, {0, 1, -25}, Side::Right}),
    [](const auto& info) { return std::string(info.param.name); });

// A hit the invulnerability window keeps off takes no health and marks nothing; a miss
// penalty, which names no shooter, marks nothing either.
TEST_F(ShotFeedback, OnlyAHitThatTakesHealthMarksItsShooter) {
    make_player(Kind::BoltAction);
    game::player_damage_controller* health = give_player_health();
    frames(1);
    game::fire_enemy_bullet(templ("test_enemy_bullet"), {-25, 1, 0}, {0, 1, 0});
    // Both bullets fly 25 units, so the second lands about two frames after the first, while the
    // window is open.
    frames(2);
    game::fire_enemy_bullet(templ("test_enemy_bullet"), {25, 1, 0}, {0, 1, 0});
    frames(30);
    // One hit takes 3. Had both counted, this would be 6.
    EXPECT_EQ(health->overall_damage, 3);
    ASSERT_EQ(feedback->directions_shown(), 1);
    // The mark that shows is the first shooter's, on the left, not that of the hit kept off.
    EXPECT_LT(direction_at().x, 0);
    // Two seconds let the first mark fade and the window close; otherwise the 12 would be kept off
    // and an old mark might still show.
    frames(120);
    health->make_damage(12);
    // The penalty did take health, 3 + 12 = 15, so the missing mark below is not due to a blocked
    // hit.
    EXPECT_EQ(health->overall_damage, 15);
    EXPECT_EQ(feedback->directions_shown(), 0);
}

// The spacing decides whether shooters count as one. At 0.2 apart three calls share a mark; at 20
// apart each gets its own; six at 12 apart are cut to the four there are.
struct PoolCase {
    const char* name;
    int shooters;
    float apart;  // between the shooters
    int shown;
};
void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectionPool : public ShotFeedback, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(DirectionPool, SeveralShootersShareTheFixedPool) {
    const PoolCase& c = GetParam();
    make_player(Kind::BoltAction);
    frames(1);
    // Calls the feedback directly, without bullets or health. The shooters stand in a row at z 20,
    // for example at x -30, -10 and 10 in the first case.
    for (int i = 0; i < c.shooters; ++i)
        feedback->show_damage_direction({-30 + c.apart * static_cast<float>(i), 1, 20});
    EXPECT_EQ(feedback->directions_shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Pools, DirectionPool,
                         ::testing::Values(PoolCase{"Three", 3, 20, 3},
                                           PoolCase{"MoreThanThePool", 6, 12, 4},
                                           PoolCase{"TheSameShooterAgain", 3, 0.2f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- soldiers' markers behind cover ----

struct CoverCase {
    // The text is normally the tag of the wall to build. Three values are special: empty builds
    // nothing, "trigger" makes an untagged trigger box and "soldier" puts another soldier there.
    const char* name;
    const char* in_the_way;  // what stands at z 10 in front of the soldier
    bool shown;
};
void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkerBehindCover : public ShotFeedback, public ::testing::WithParamInterface<CoverCase> {
  protected:
    // Looks at the renderer's own switch, because a marker is hidden by turning its meshes off.
    // The path must exist on the shipped soldier, as the result of the search is used unchecked.
    static bool mesh_on(engine::GameObject* soldier, const char* path) {
        return soldier->find_child(path)->get_component<engine::MeshRenderer>()->enabled();
    }
};

// Solid walls and blockers hide the markers; triggers and other soldiers do not. The soldier
// stands at z 20 with the obstacle halfway, on the camera's line to him.
TEST_P(MarkerBehindCover, HidesTheBarAndArrowOnlyWhileCoverStandsInTheWay) {
    const CoverCase& c = GetParam();
    make_player(Kind::BoltAction);
    const std::string way = c.in_the_way;
    // Stays null for the open field and for the soldier in the way, so the part that removes the
    // cover runs for walls only.
    engine::GameObject* cover = nullptr;
    if (way == "soldier") {
        scenes().instantiate("enemy_soldier", {0, 0, 10}, engine::Quat::identity());
    } else if (!way.empty()) {
        cover = make_wall(way == "trigger" ? "Untagged" : way.c_str(), 10);
        if (way == "trigger") cover->get_component<engine::BoxCollider>()->set_trigger(true);
    }
    engine::GameObject* soldier =
        scenes().instantiate("enemy_soldier", {0, 0, 20}, engine::Quat::identity());
    ASSERT_NE(soldier, nullptr);
    // The component sits on the health bar but governs the arrow as well, which is why the arrow
    // is checked below.
    auto* hider = soldier->find_child("HealthBar")->get_component<game::marker_cover_hider>();
    ASSERT_NE(hider, nullptr);
    // Cover is looked for only every few frames; one more than the interval takes in a check
    // wherever the count stands.
    frames(game::marker_cover_hider::kCheckEvery + 1);
    EXPECT_EQ(hider->hidden, !c.shown);
    EXPECT_EQ(mesh_on(soldier, "HealthBar/HealthBarBack"), c.shown);
    EXPECT_EQ(mesh_on(soldier, "HealthBar/HealthBarFill/HealthBarFillMesh"), c.shown);
    EXPECT_EQ(mesh_on(soldier, "ArrowMarker"), c.shown);
    if (cover && !c.shown) {
        world->destroy(*cover);  // the cover goes: within six frames he is marked again
        frames(game::marker_cover_hider::kCheckEvery + 1);
        EXPECT_FALSE(hider->hidden);
        EXPECT_TRUE(mesh_on(soldier, "ArrowMarker"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cover, MarkerBehindCover,
                         ::testing::Values(CoverCase{"InTheOpen", "", true},
                                           CoverCase{"BehindAWall", "wall", false},
                                           CoverCase{"BehindABlocker", "blocker", false},
                                           CoverCase{"BehindATrigger", "trigger", true},
                                           CoverCase{"BehindAnotherSoldier", "soldier", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the level's own HUD ----

TEST_F(ShotFeedback, TheLevelsHudDrawsItOverTheScopeAndUnderThePanels) {
    // Both hand-made objects must go before the load. The search by tag below could otherwise
    // return the fixture's feedback in place of the scene's, and feedback is not to be used after
    // this.
    world->destroy_immediate(*hud);
    world->destroy_immediate(feedback->game_object());
    prefs().set_int("medic_pack_count", 3);
    load("assult_scene");
    frames(1);
    engine::GameObject* f = world->find_with_tag("hit_feedback");
    ASSERT_NE(f, nullptr);
    auto* shipped = f->get_component<hit_feedback>();
    ASSERT_NE(shipped, nullptr);
    ASSERT_NE(shipped->hit_marker.get(), nullptr);
    ASSERT_NE(shipped->miss_label.get(), nullptr);
    EXPECT_NE(shipped->miss_label.get()->get_component<engine::Text>(), nullptr);
    // Fewer references than the component's constant would leave it short of marks to show.
    ASSERT_EQ(shipped->direction_marks.size(), std::size_t{hit_feedback::kDirectionMarks});
    const int own = f->get_component<engine::UiCanvas>()->sort_order;
    engine::GameObject* controls = world->find("InGameGUI/HUDCanvas");  // the scope's overlay
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(controls->find_child("ZoomPanel"), nullptr);
    // A higher order draws later, so the markers stay visible while the scope's overlay covers the
    // screen.
    EXPECT_GT(own, engine::root_canvas_of(*controls)->sort_order);
    engine::GameObject* overlay = world->find("InGameGUI/HUDOverlay");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->find_child("PausePanel"), nullptr);
    // Of the same order as the panels' canvas and made before it, so drawn under them.
    EXPECT_EQ(own, engine::root_canvas_of(*overlay)->sort_order);
    // At equal order the place among the siblings decides. If the feedback were not a child of
    // this parent, find would give end and the comparison would fail as well.
    const auto& hud_children = overlay->parent()->children();
    EXPECT_LT(std::find(hud_children.begin(), hud_children.end(), f),
              std::find(hud_children.begin(), hud_children.end(), overlay));
    // Sent by name, as other objects reach it, with the cast making the argument a plain int. It
    // shows that the scene's references work, not merely that they are set.
    f->send_message("show_hit_marker", static_cast<int>(hit_feedback::kHeadShot));
    EXPECT_TRUE(shipped->hit_marker.get()->active_self());
    EXPECT_EQ(shipped->marker_shown(), hit_feedback::kHeadShot);
}

}  // namespace
}  // namespace gametest
