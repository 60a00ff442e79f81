// Transforms: local and world placement, re-parenting, look-at, Euler angles.

#include <gtest/gtest.h>

#include "test_components.h"

namespace coretest {
namespace {

// Compares component by component, with eps as an absolute tolerance.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transforms, WorldPlacementThroughParents) {
    World w;
    GameObject& p = w.create("p");
    GameObject& c = w.create("c", &p);
    p.transform().set_local_position({10, 0, 0});
    p.transform().set_local_rotation(Quat::euler(0, 90, 0));
    p.transform().set_local_scale({2, 2, 2});
    // Scale applies first, then rotation, then translation: (0,0,1) becomes (0,0,2), turns to
    // (2,0,0) and lands at (12,0,0).
    c.transform().set_local_position({0, 0, 1});
    // +Z of a parent turned 90 degrees about Y points along +X.
    expect_near(c.transform().position(), {12, 0, 0});
    // A direction stays at length 1 despite the parent's scale of 2.
    expect_near(c.transform().forward(), {1, 0, 0});
    c.transform().set_position({10, 5, 0});
    // The world offset from the parent is (0,5,0). The turn about Y leaves it alone and the scale
    // of 2 halves it to 2.5.
    expect_near(c.transform().local_position(), {0, 2.5f, 0});
    expect_near(p.transform().inverse_transform_point({12, 0, 0}), {0, 0, 1});
}

TEST(Transforms, ReparentKeepsWorldPlacementOrLocalValues) {
    World w;
    GameObject& a = w.create("a");
    GameObject& b = w.create("b");
    GameObject& c = w.create("c");
    a.transform().set_position({5, 0, 0});
    b.transform().set_position({0, 3, 0});
    b.transform().set_rotation(Quat::euler(0, 0, 90));
    c.transform().set_position({1, 1, 1});
    // With true the local values are recomputed. The offset from b is (1,-2,1), and undoing b's
    // quarter turn gives (-2,-1,1).
    c.set_parent(&b, true);
    expect_near(c.transform().position(), {1, 1, 1});
    Vec3 local = c.transform().local_position();
    // With false the local values stay and the object moves: a is neither turned nor scaled, so c
    // lands at (5,0,0) + (-2,-1,1) = (3,-1,1).
    c.set_parent(&a, false);
    expect_near(c.transform().local_position(), local);
    expect_near(c.transform().position(), a.transform().position() + local);
    // A loop is refused.
    a.set_parent(&c);
    // c is already a child of a, so the request would make a its own ancestor; a stays a root.
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(Transforms, LookAtAndEulerRoundTrip) {
    World w;
    GameObject& o = w.create("o");
    o.transform().set_position({0, 0, 0});
    o.transform().look_at({0, 0, -5});
    expect_near(o.transform().forward(), {0, 0, -1});
    o.transform().look_at({3, 0, 0});
    expect_near(o.transform().forward(), {1, 0, 0});
    expect_near(o.transform().up(), {0, 1, 0});
    const Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 0}, {30, 0, 200}};
    for (Vec3 e : angles) {
        Quat q = Quat::euler(e);
        Quat back = Quat::euler(q.euler_angles());
        // Compares rotations and not angle triples, since different triples can describe the same
        // turn: 350 degrees is also -10.
        EXPECT_LT(angle_between(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    EXPECT_NEAR(Quat::euler(0, 90, 0).euler_angles().y, 90, 1e-3);
}

}  // namespace
}  // namespace coretest
