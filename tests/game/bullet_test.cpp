// The player bullet on arrival, and the rocket's area blast.

#include "game/enemies/enemy_damage.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using game::player_bullet_mover;

// Fires a bullet or rocket from a template at a chosen point and object, runs frames until it
// arrives, and checks who was hurt. fire() fills in the mover's fields directly, so it has to run
// before the first frame moves the bullet. Damage is read either from a real enemy_damage
// component or from the shot_probe that damage_of() looks up on soldiers from make_soldier.
class BulletTest : public ShootTest {
  protected:
    player_bullet_mover* fire(const char* tpl, engine::Vec3 from, engine::Vec3 to,
                              engine::GameObject* target, float damage) {
        engine::GameObject* b = scenes().instantiate(templ(tpl), from, engine::Quat::identity());
        auto* m = b->get_component<player_bullet_mover>();
        m->target = to;
        m->target_object = target ? target->ref() : engine::ObjectRef();
        m->damage_is = damage;
        return m;
    }
    engine::GameObject* controller() {
        engine::GameObject& c = world->create("RocketDamage");
        c.set_tag("rocket_damage_controller");
        auto* rdc = c.add_component<game::rocket_damage_controller>();
        rdc->min_explode_distance = 6;
        rdc->max_explode_distance = 15;
        return &c;
    }
    std::vector<float>& damage_of(engine::GameObject* s) {
        return s->get_component<shot_probe>()->damage;
    }
};

// The neighbour 2 units away is well inside the 6-unit inner distance, so its empty damage list
// shows that a direct body hit skips the blast. The kill does not depend on the bullet's own
// damage, which is 0 here.
TEST_F(BulletTest, ARocketOnABodyKillsThatSoldierWithoutAnAreaBlast) {
    engine::GameObject* c = controller();
    engine::GameObject& soldier = world->create("Soldier");
    soldier.set_tag("enemy_soldier");
    auto* health = soldier.add_component<game::enemy_damage>();
    engine::GameObject* body = add_box(soldier, "Body", "body", {0, 1, 0}, {1, 1, 1});
    engine::GameObject* near = make_soldier(2, 0);
    fire("test_rocket", {0, 1, -10}, {0, 1, 0}, body, 0);
    frames(30);
    EXPECT_TRUE(health->is_dead);
    EXPECT_TRUE(damage_of(near).empty());
    EXPECT_EQ(c->get_component<game::rocket_damage_controller>()->damage_is, 0);
}

// Distances count from the target point near the origin: 3 is under 6 and takes 1500, 10 lies
// between 6 and 15 and takes 50, and 20 is beyond 15.
TEST_F(BulletTest, ARocketOnSandDamagesSoldiersByDistance) {
    controller();
    engine::GameObject& ground = world->create("Ground");
    ground.set_tag("sand");
    engine::GameObject* close = make_soldier(3, 0);
    engine::GameObject* mid = make_soldier(0, 10);
    engine::GameObject* far = make_soldier(-20, 0);
    auto* rocket = fire("test_rocket", {0, 5, -10}, {0, 0.5f, 0}, &ground, 0);
    frames(30);
    ASSERT_EQ(damage_of(close).size(), 1u);
    EXPECT_EQ(damage_of(close)[0], 1500);
    ASSERT_EQ(damage_of(mid).size(), 1u);
    EXPECT_EQ(damage_of(mid)[0], 50);
    EXPECT_TRUE(damage_of(far).empty());
    (void)rocket;
}

TEST_F(BulletTest, APlainBulletOnABlockerDoesNothing) {
    engine::GameObject* wall = make_wall("blocker", 10);
    engine::GameObject* soldier = make_soldier(0, 12);
    fire("test_bullet", {0, 1, 0}, {0, 1, 10}, wall, 0);
    frames(10);
    EXPECT_TRUE(damage_of(soldier).empty());
    EXPECT_TRUE(bullets().empty());
}

TEST_F(BulletTest, ABulletOnABodyReachesTheSoldiersDamageComponent) {
    engine::GameObject& soldier = world->create("Soldier");
    soldier.set_tag("enemy_soldier");
    auto* health = soldier.add_component<game::enemy_damage>();
    engine::GameObject* body = add_box(soldier, "Body", "body", {0, 1, 0}, {1, 1, 1});
    fire("test_bullet", {0, 1, -100}, {0, 1, 0}, body, 50);
    frames(5);
    EXPECT_EQ(health->health_value, 100);  // 100 units take 0.2 s
    // Five frames at 60 a second are 0.083 s, still in flight; ten more make 0.25 s.
    frames(10);
    EXPECT_EQ(health->health_value, 50);
}

// A zero target vector counts as no target point, even with a target object and damage set.
TEST_F(BulletTest, ABulletGivenNoTargetPointDisappearsWithoutEffect) {
    engine::GameObject* soldier = make_soldier(0, 0);
    fire("test_bullet", {0, 1, -5}, {0, 0, 0}, soldier, 50);
    frames(2);
    EXPECT_TRUE(bullets().empty());
    EXPECT_TRUE(damage_of(soldier).empty());
}

}  // namespace
}  // namespace gametest
