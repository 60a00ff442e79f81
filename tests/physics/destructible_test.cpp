// Breaking an object apart: the damage that breaks it, the model hidden, the pieces thrown
// and later removed.

#include <vector>

#include "physics_fixture.h"
#include "platform/scene/scene_manager.h"

namespace phystest {
namespace {

// Counts the break messages its object gets.
class break_listener : public Component {
  public:
    static void reflect(Reflect<break_listener>& r) {
        r.on<&break_listener::broke>("destruction_broken");
    }
    void broke() { ++breaks; }
    int breaks = 0;
};

class DestructibleTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        register_types<break_listener>();
        world.scenes().set_content_dir("/nonexistent");
        // Two pieces either side of the centre, a little below it.
        world.scenes().add_template_source("crate_broken", R"({
            "name": "CrateBroken",
            "children": [
              {"name": "Left", "position": [-1, -0.5, 0],
               "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                              {"type": "Rigidbody", "mass": 1, "use_gravity": false}]},
              {"name": "Right", "position": [1, -0.5, 0],
               "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                              {"type": "Rigidbody", "mass": 1, "use_gravity": false}]}
            ]})");
    }

    // A crate at (0, 5, 20) with a solid box on itself and two model parts as children.
    Destructible& crate(int health, const char* broken = "crate_broken") {
        GameObject& c = object("Crate", {0, 5, 20});
        c.add_component<BoxCollider>()->set_size({2, 2, 2});
        object("Body", {}, &c);
        object("Lid", {0, 1, 0}, &c);
        listener = c.add_component<break_listener>();
        auto* d = c.add_component<Destructible>();
        d->health = health;
        if (broken) {
            std::string error;
            d->broken.name = broken;
            d->broken.tpl = world.scenes().find_template(broken, error);
        }
        return *d;
    }

    bool ray_hits_crate() {
        physics.sync_transforms();
        RaycastHit hit;
        return physics.raycast({0, 5, 0}, {0, 0, 1}, 100, kAllLayers, hit) &&
               hit.object->name() == "Crate";
    }

    break_listener* listener = nullptr;
};

TEST_F(DestructibleTest, BreaksOnTheHitThatTakesHealthToZeroOrBelow) {
    struct Case {
        int health;
        std::vector<int> hits;
        int breaking_hit;  // index into hits, -1 for none
    };
    const Case cases[] = {
        {30, {10, 10, 10, 10}, 2},                // exactly 0 breaks
        {30, {29, 2, 5}, 1},        {0, {1}, 0},  // no health: the first damage breaks it
        {999, {100, 100, 100}, -1}, {5, {0, 0, 5}, 2},
    };
    for (const Case& c : cases) {
        World w;
        PhysicsWorld p{w};
        auto* d = w.create("Thing").add_component<Destructible>();
        d->health = c.health;
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            const bool broke = d->apply_damage(c.hits[i]);
            EXPECT_EQ(broke, static_cast<int>(i) == c.breaking_hit)
                << "health " << c.health << ", hit " << i;
        }
        EXPECT_EQ(d->is_broken(), c.breaking_hit >= 0) << "health " << c.health;
    }
}

TEST_F(DestructibleTest, BreakHidesTheModelAndThrowsThePiecesOutward) {
    Destructible& d = crate(10);
    run(2);
    ASSERT_TRUE(ray_hits_crate());

    EXPECT_TRUE(d.apply_damage(25));
    GameObject& self = d.game_object();
    for (GameObject* c : self.children())
        EXPECT_FALSE(c->active_self()) << c->name();
    EXPECT_TRUE(self.active_self());  // the object itself stays, so its other parts work on
    EXPECT_FALSE(ray_hits_crate());
    EXPECT_EQ(listener->breaks, 1);

    GameObject* pieces = d.pieces().get();
    ASSERT_NE(pieces, nullptr);
    EXPECT_NEAR(pieces->transform().position().z, 20.0f, 1e-4f);
    run(10);
    GameObject* left = pieces->find_child("Left");
    GameObject* right = pieces->find_child("Right");
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->transform().position().x, -1.5f);
    EXPECT_GT(right->transform().position().x, 1.5f);
    // Lifted by the upwards modifier although they started below the centre.
    EXPECT_GT(left->transform().position().y, 4.5f);

    // Broken is final: no second set of pieces, no second message.
    EXPECT_FALSE(d.apply_damage(100));
    EXPECT_EQ(listener->breaks, 1);
    EXPECT_EQ(d.pieces().get(), pieces);

    run(static_cast<int>(d.pieces_lifetime / kFrame) + 2);
    EXPECT_FALSE(d.pieces().alive());
}

TEST_F(DestructibleTest, NamedModelIsTheOnlyPartHidden) {
    Destructible& d = crate(1);
    GameObject* lid = d.game_object().find_child("Lid");
    d.model = lid->ref();
    d.apply_damage(1);
    EXPECT_FALSE(lid->active_self());
    EXPECT_TRUE(d.game_object().find_child("Body")->active_self());
}

TEST_F(DestructibleTest, WithoutABrokenModelItStillBreaksAndSaysSoOnce) {
    Destructible& d = crate(1, nullptr);
    EXPECT_TRUE(d.apply_damage(3));
    EXPECT_TRUE(d.is_broken());
    EXPECT_FALSE(d.pieces().alive());
    EXPECT_FALSE(ray_hits_crate());
    EXPECT_EQ(listener->breaks, 1);
    EXPECT_EQ(Log::count("has no broken model"), 1u);
}

}  // namespace
}  // namespace phystest
