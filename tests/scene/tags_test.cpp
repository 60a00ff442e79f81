// The tag index follows re-tagging, activation and destruction.

#include <gtest/gtest.h>

#include <algorithm>

#include "test_components.h"

namespace coretest {
namespace {

// Compares addresses, so it finds this very object and not another with the same name or tag.
bool has(std::span<GameObject* const> list, const GameObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

TEST(Tags, IndexFollowsRetagDeactivationAndDestroy) {
    World world;
    NameId enemy("enemy_soldier"), dead("dead_soldier");
    GameObject& a = world.create("a");
    GameObject& b = world.create("b");
    // Being a child of b, c leaves and rejoins the index whenever b is switched off and on,
    // without a call on c itself.
    GameObject& c = world.create("c", &b);
    a.set_tag(enemy);
    b.set_tag(enemy);
    c.set_tag(enemy);
    EXPECT_EQ(world.objects_with_tag(enemy).size(), 3u);

    a.set_tag(dead);
    EXPECT_FALSE(has(world.objects_with_tag(enemy), &a));
    EXPECT_TRUE(has(world.objects_with_tag(dead), &a));

    b.set_active(false);  // takes its child out too
    EXPECT_TRUE(world.objects_with_tag(enemy).empty());
    EXPECT_EQ(world.find_with_tag(enemy), nullptr);
    b.set_active(true);
    // The two are b and c; a was re-tagged dead above.
    EXPECT_EQ(world.objects_with_tag(enemy).size(), 2u);

    // Re-tagging while inactive is seen on activation.
    b.set_active(false);
    c.set_tag(dead);
    b.set_active(true);
    EXPECT_TRUE(has(world.objects_with_tag(dead), &c));
    EXPECT_FALSE(has(world.objects_with_tag(enemy), &c));

    world.destroy(a);
    // The index is checked after a step, so the test does not demand that a vanish during the
    // destroy call itself.
    world.step(1.0f / 60);
    EXPECT_FALSE(has(world.objects_with_tag(dead), &a));
    // What remains is c; b still carries the enemy tag.
    EXPECT_EQ(world.objects_with_tag(dead).size(), 1u);
}

TEST(Tags, FindAllCopiesSoCallersMayRetagWhileWalking) {
    World world;
    NameId enemy("enemy_soldier");
    for (int i = 0; i < 5; ++i) world.create("s").set_tag(enemy);
    std::vector<GameObject*> found;
    // The copy matters because set_tag changes the index: walking the span from objects_with_tag
    // in the loop below would mean walking a list while it changes.
    world.find_all_with_tag(enemy, found);
    for (GameObject* o : found) o->set_tag("dead_soldier");
    EXPECT_TRUE(world.objects_with_tag(enemy).empty());
    EXPECT_EQ(world.objects_with_tag(NameId("dead_soldier")).size(), 5u);
}

TEST(Tags, FindByPathSeesActiveObjectsOnly) {
    World world;
    GameObject& canvas = world.create("Canvas");
    GameObject& panel = world.create("Panel", &canvas);
    GameObject& button = world.create("Start", &panel);
    EXPECT_EQ(world.find("Canvas/Panel/Start"), &button);
    // Switching off the middle of the path is enough: button's own flag is untouched, yet the
    // search from the root no longer reaches it.
    panel.set_active(false);
    EXPECT_EQ(world.find("Canvas/Panel/Start"), nullptr);
    EXPECT_EQ(canvas.find_child("Panel/Start"), &button);  // a child lookup sees all
}

}  // namespace
}  // namespace coretest
