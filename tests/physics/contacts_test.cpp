// Trigger and collision enter/exit: once per begin and end, to both objects, and safe when
// one of them goes away.

#include "physics_fixture.h"

namespace phystest {
namespace {

// Builds the objects that most of these tests move through each other and reads the events back.
// Each contact_log component writes to one shared list of lines, "object:enter or exit:trigger or
// collision:other", so a test can check counts, order and both sides of a contact at once.
class PhysicsContacts : public PhysicsTest {
  protected:
    // A soldier-sized capsule trigger standing at the origin.
    GameObject& capsule_trigger() {
        GameObject& s = object("Soldier", {0, 1, 0});
        auto* cap = s.add_component<CapsuleCollider>();
        cap->set_radius(0.3f);
        cap->set_height(1.8f);
        cap->set_trigger(true);
        s.add_component<contact_log>();
        return s;
    }
    // A bullet-sized ball moved by code.
    GameObject& bullet(Vec3 at, bool with_body) {
        GameObject& b = object("Bullet", at);
        b.add_component<SphereCollider>()->set_radius(0.05f);
        // Without a body the ball is a bare collider moved by its Transform. With one it is
        // kinematic, so gravity leaves it alone and both kinds follow the same path.
        if (with_body) b.add_component<Rigidbody>()->set_kinematic(true);
        b.add_component<contact_log>();
        return b;
    }
    const std::vector<std::string>& lines() { return contact_log::lines(); }
};

// A bullet at 500 units a second moves 10 units a step, far more than the trigger is wide.
TEST_F(PhysicsContacts, FastBulletCrossingACapsuleTriggerEntersAndExitsOnce) {
    for (bool with_body : {true, false}) {
        SCOPED_TRACE(with_body ? "kinematic body" : "no body");
        // The list is shared by all logs, so lines from the first pass would be counted in the
        // second.
        contact_log::lines().clear();
        GameObject& soldier = capsule_trigger();
        // The stops are at x = -25, -15, -5, 5 and so on, never inside the trigger. The crossing
        // lies between -5 and 5, so only a test of the whole path finds it. At 0.1 off the axis
        // the ball is well within the combined radius of 0.35.
        GameObject& b = bullet({-35, 1.2f, 0.1f}, with_body);
        // The crossing comes in the fourth step; the others show that nothing is reported early or
        // repeated later.
        for (int i = 0; i < 8; ++i) {
            b.transform().translate({10, 0, 0}, true);
            run(1);
        }
        EXPECT_EQ(count_lines("Soldier:enter:trigger:Bullet"), 1u);
        EXPECT_EQ(count_lines("Soldier:exit:trigger:Bullet"), 1u);
        EXPECT_EQ(count_lines("Bullet:enter:trigger:Soldier"), 1u);
        EXPECT_EQ(count_lines("Bullet:exit:trigger:Soldier"), 1u);
        // One enter and one exit for each of two objects; anything more would be a repeat.
        ASSERT_EQ(lines().size(), 4u);
        EXPECT_EQ(lines()[0].find(":enter:"), lines()[0].find(':'));  // enters come first
        world.destroy(soldier);
        world.destroy(b);
        run(1);
    }
}

TEST_F(PhysicsContacts, BulletPassingBesideTheTriggerRaisesNothing) {
    capsule_trigger();
    GameObject& b = bullet({-35, 1.2f, 0.5f}, true);  // 0.5 off the axis: misses by 0.15
    // The same path as in the crossing test, only further to the side, so a sweep that is too
    // generous would show up here.
    for (int i = 0; i < 8; ++i) {
        b.transform().translate({10, 0, 0}, true);
        run(1);
    }
    EXPECT_TRUE(lines().empty());
}

// An enemy bullet is a trigger moved by code; the player is a static collider.
TEST_F(PhysicsContacts, MovingTriggerMeetsAStaticCollider) {
    GameObject& player = box("Player", {0, 1, 0}, {1, 2, 1}).game_object();
    player.add_component<contact_log>();
    GameObject& shot = object("Shot", {-5, 1, 0});
    // Neither object has a body: a trigger moved by code is enough to raise events.
    auto* ball = shot.add_component<SphereCollider>();
    ball->set_radius(0.1f);
    ball->set_trigger(true);
    shot.add_component<contact_log>();
    for (int i = 0; i < 20; ++i) {
        shot.transform().translate({0.5f, 0, 0}, true);
        run(1);
    }
    // The ball overlaps the player at three stops, x = -0.5, 0 and 0.5, yet enters once. The whole
    // list is compared, so the order in which the two objects are told is checked too.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Player:enter:trigger:Shot", "Shot:enter:trigger:Player",
                                        "Player:exit:trigger:Shot", "Shot:exit:trigger:Player"}));
}

TEST_F(PhysicsContacts, TwoStaticSolidsNeverTouch) {
    box("A", {0, 0, 0}).game_object().add_component<contact_log>();
    // The boxes overlap by half a unit, but with no body and no trigger between them the pair is
    // not even counted as a contact.
    box("B", {0.5f, 0, 0}).game_object().add_component<contact_log>();
    run(3);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(physics.contact_count(), 0u);
}

TEST_F(PhysicsContacts, LandingBodyCollidesOnceWhileItRestsAndExitsWhenLifted) {
    ground().game_object().add_component<contact_log>();
    GameObject& crate = object("Crate", {0, 2, 0});
    crate.add_component<BoxCollider>();
    auto* rb = crate.add_component<Rigidbody>();
    auto* log = crate.add_component<contact_log>();
    // The crate falls 1.5 units in about 0.55 s and then rests for the remainder of the 3 s. Still
    // having two lines shows that neither resting nor settling repeats the enter or raises an
    // exit.
    run(150);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(count_lines("Crate:enter:collision:Ground"), 1u);
    EXPECT_EQ(count_lines("Ground:enter:collision:Crate"), 1u);
    EXPECT_GT(log->last.normal.y, 0.9f);  // from the ground toward the crate
    // The crate lands at about 5.4 units a second. The contact must report the speed of approach,
    // not the near-zero speed left after landing.
    EXPECT_LT(log->last.relative_velocity.y, -1.0f);
    EXPECT_LT(log->last.point.y, 0.05f);

    crate.transform().set_position({0, 5, 0});
    rb->set_velocity({});
    // Two steps from rest drop the crate only about 0.01, so it cannot land again and add another
    // enter.
    run(2);
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ(count_lines("Crate:exit:collision:Ground"), 1u);
    EXPECT_EQ(count_lines("Ground:exit:collision:Crate"), 1u);
}

TEST_F(PhysicsContacts, KinematicBodyMeetsStaticSolid) {
    box("Wall", {0, 0, 0}).game_object().add_component<contact_log>();
    GameObject& mover = object("Mover", {-3, 0, 0});
    mover.add_component<BoxCollider>();
    mover.add_component<Rigidbody>()->set_kinematic(true);
    mover.add_component<contact_log>();
    // The mover goes from x = -3 to 3, straight through the wall: a static solid does not stop a
    // kinematic body, but the pair still reports a collision. They overlap while the centers are
    // less than 1 apart.
    for (int i = 0; i < 12; ++i) {
        mover.transform().translate({0.5f, 0, 0}, true);
        run(1);
    }
    EXPECT_EQ(count_lines("Wall:enter:collision:Mover"), 1u);
    EXPECT_EQ(count_lines("Mover:enter:collision:Wall"), 1u);
    EXPECT_EQ(count_lines("Wall:exit:collision:Mover"), 1u);
    EXPECT_EQ(count_lines("Mover:exit:collision:Wall"), 1u);
}

// A part under a body reports to its own object and to the body's object.
TEST_F(PhysicsContacts, PartOfABodyReportsToThePartAndTheBody) {
    GameObject& zone = object("Zone", {0, 0, 0});
    auto* z = zone.add_component<BoxCollider>();
    z->set_size({4, 4, 4});
    z->set_trigger(true);
    GameObject& jeep = object("Jeep", {-10, 0, 0});
    // The jeep has a body but no collider, and the door below has a collider but no body, so the
    // jeep hears of the zone only through its part.
    jeep.add_component<Rigidbody>()->set_kinematic(true);
    jeep.add_component<contact_log>();
    GameObject& door = object("Door", {}, &jeep);
    door.add_component<BoxCollider>();
    door.add_component<contact_log>();
    jeep.transform().set_position({0, 0, 0});
    run(1);
    EXPECT_EQ(count_lines("Door:enter:trigger:Zone"), 1u);
    EXPECT_EQ(count_lines("Jeep:enter:trigger:Zone"), 1u);
}

TEST_F(PhysicsContacts, ObjectDestroyedWhileTouchingGetsNoMoreCalls) {
    GameObject& trap = object("Trap");
    auto* t = trap.add_component<BoxCollider>();
    t->set_size({4, 4, 4});
    t->set_trigger(true);
    trap.add_component<contact_log>();
    // One bullet has a body and the other has none, so the cleanup is checked for both kinds.
    GameObject& a = bullet({0, 0, 0}, true);
    a.set_name("A");
    GameObject& b = bullet({1, 0, 0}, false);
    b.set_name("B");
    run(1);
    ASSERT_EQ(count_lines("Trap:enter:trigger:A"), 1u);
    ASSERT_EQ(count_lines("Trap:enter:trigger:B"), 1u);

    // Drops the enters, so any line found below was reported after the objects were destroyed.
    contact_log::lines().clear();
    world.destroy(a);
    world.destroy(trap);
    run(3);
    // This covers B as well: it is still alive, yet gets no exit for the destroyed trap. Disabling
    // a collider, in the next test, does raise exits.
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(physics.contact_count(), 0u);
}

TEST_F(PhysicsContacts, DisablingAColliderEndsItsContacts) {
    GameObject& trap = object("Trap");
    auto* t = trap.add_component<BoxCollider>();
    t->set_size({4, 4, 4});
    t->set_trigger(true);
    trap.add_component<contact_log>();
    GameObject& b = bullet({0, 0, 0}, false);
    run(1);
    ASSERT_EQ(count_lines("Trap:enter:trigger:Bullet"), 1u);
    // Both objects live on, so both must be told of the exit although the ball has not moved.
    b.get_component<SphereCollider>()->set_enabled(false);
    run(1);
    EXPECT_EQ(count_lines("Trap:exit:trigger:Bullet"), 1u);
    EXPECT_EQ(count_lines("Bullet:exit:trigger:Trap"), 1u);
    b.get_component<SphereCollider>()->set_enabled(true);
    run(1);
    // The list was not cleared, so 2 is the first enter plus the one after enabling the collider
    // again.
    EXPECT_EQ(count_lines("Trap:enter:trigger:Bullet"), 2u);
}

// A handler that destroys things and adds colliders while contacts are being reported.
class destroy_on_contact : public Component {
  public:
    // Each call changes what the physics world is working through: it removes the other object,
    // adds a new collider and switches off the trap's own.
    void on_trigger_enter(GameObject& other) override {
        world().destroy(other);
        GameObject& o = world().create("Spawned");
        o.add_component<SphereCollider>();
        game_object().get_component<Collider>()->set_enabled(false);
    }
};

TEST_F(PhysicsContacts, HandlersMayChangeTheWorldWhileContactsAreReported) {
    register_types<destroy_on_contact>();
    GameObject& trap = object("Trap");
    auto* t = trap.add_component<BoxCollider>();
    t->set_size({4, 4, 4});
    t->set_trigger(true);
    trap.add_component<destroy_on_contact>();
    // The bullets stand at x = 0, 0.5 and 1, all inside the trap, which reaches 2 units each way.
    // The first and third have bodies.
    for (int i = 0; i < 3; ++i)
        bullet({0.5f * i, 0, 0}, i % 2 == 0);
    run(3);
    // All three bullets must be gone, although the first call already disables the trap's
    // collider: enters found in the same step still have to be delivered.
    EXPECT_EQ(world.find("Bullet"), nullptr);
    EXPECT_NE(world.find("Spawned"), nullptr);
}

}  // namespace
}  // namespace phystest
