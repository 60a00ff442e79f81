// The frame order, the lifecycle hooks and objects made and destroyed mid-frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "test_components.h"

namespace coretest {
namespace {

// The tests drive a World by hand: they build objects, call step with this frame length, then
// check the hook names that components logged through events(), or whether objects and components
// are still there. At about 16.7 ms, a frame is shorter than the 0.02 s fixed step, so some frames
// have no fixed step. The log is shared and keeps growing, so a test clears it just before the
// part it wants to check.
constexpr float kStep = 1.0f / 60.0f;

// The events without the physics steps, which fall on some frames and not others.
std::vector<std::string> without_fixed() {
    // Matches on the text ":fixed", since entries read "label:hook". The result is a copy, so
    // clearing events() later leaves it intact.
    std::vector<std::string> out;
    for (const auto& e : events()) {
        if (e.find(":fixed") == std::string::npos) out.push_back(e);
    }
    return out;
}

// Googletest makes a new fixture for each test, so the world starts empty, but the event log
// outlives the fixture and has to be cleared in SetUp.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        register_test_types();
        events().clear();
    }
    World world;
    // The label is set once add_component has returned. On an active object awake and enable have
    // run by then and are logged as "r:"; on an inactive one they come later and carry the given
    // label.
    recorder* add(GameObject& o, const char* label) {
        auto* r = o.add_component<recorder>();
        r->label = label;
        return r;
    }
};

// Runs a callback from inside one of the frame's hooks.
class hook_action : public Component {
  public:
    // While this is empty, update does nothing. It can be filled again after it has run.
    std::function<void()> on_update_once;
    void update() override {
        if (on_update_once) {
            // The callback is moved to a local and the member cleared before the call, so a
            // callback that sets on_update_once again queues the next one instead of having it
            // wiped. A moved-from std::function has no guaranteed state, hence the explicit
            // nullptr.
            auto fn = std::move(on_update_once);
            on_update_once = nullptr;
            fn();
        }
    }
};

TEST_F(Lifecycle, HooksRunInTheDocumentedFrameOrder) {
    GameObject& o = world.create("a");
    recorder* r = add(o, "a");
    events().clear();  // awake/enable ran inside add_component, before the label was set
    // The recorder is passed as a parameter, not captured: a coroutine copies its parameters into
    // its own frame, while captures would live in this temporary lambda, which is gone by the time
    // the coroutine resumes.
    r->start_coroutine([](recorder* self) -> Task {
        co_await next_frame();
        self->note("sequence");
    }(r));
    // A delay of zero still waits for the frame: it fires after the resumed coroutine and before
    // late.
    r->invoke([r] { r->note("invoke"); }, 0.0);
    // Two frames of 1/60 s: the fixed step of 0.02 s falls in the second.
    world.step(kStep);
    world.step(kStep);
    // The first frame gives the five entries from start to the first late. In the second, 0.033 s
    // have passed, so one fixed step runs ahead of update; start, the coroutine and the invoke do
    // not repeat.
    std::vector<std::string> want = {"a:start", "a:update", "a:sequence", "a:invoke",
                                     "a:late",  "a:fixed",  "a:update",   "a:late"};
    EXPECT_EQ(events(), want);
}

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
    GameObject& o = world.create("a");
    auto* r = o.add_component<recorder>();
    // The prefix is the default label "r", because both hooks ran before add_component returned.
    EXPECT_EQ(events(), (std::vector<std::string>{"r:awake", "r:enable"}));
    r->label = "a";
    events().clear();
    world.step(kStep);
    ASSERT_GE(events().size(), 2u);
    EXPECT_EQ(events()[0], "a:start");
    EXPECT_EQ(events()[1], "a:update");
}

TEST_F(Lifecycle, InactiveObjectRunsNothingUntilActivated) {
    GameObject& o = world.create("a");
    // Switched off before the component is added, so awake is held back as well, not just the
    // per-frame hooks.
    o.set_active(false);
    add(o, "a");
    world.step(kStep);
    EXPECT_TRUE(events().empty());
    o.set_active(true);
    world.step(kStep);
    std::vector<std::string> want = {"a:awake", "a:enable", "a:start", "a:update", "a:late"};
    EXPECT_EQ(without_fixed(), want);
}

TEST_F(Lifecycle, DisablingAComponentStopsItsUpdatesAndReenablingResumes) {
    GameObject& o = world.create("a");
    recorder* r = add(o, "a");
    // This frame uses up start, so re-enabling below logs enable and update with no second awake
    // or start.
    world.step(kStep);
    events().clear();
    r->set_enabled(false);
    world.step(kStep);
    r->set_enabled(true);
    world.step(kStep);
    std::vector<std::string> want = {"a:disable", "a:enable", "a:update", "a:late"};
    EXPECT_EQ(without_fixed(), want);
}

TEST_F(Lifecycle, ParentDeactivationDisablesChildrenAndKeepsTheirOwnFlag) {
    GameObject& parent = world.create("p");
    GameObject& child = world.create("c", &parent);
    GameObject& hidden = world.create("h", &parent);
    // Switched off by its own flag, so turning the parent back on must not bring it up, while
    // child, whose own flag stayed on, returns.
    hidden.set_active(false);
    add(child, "c");
    world.step(kStep);
    parent.set_active(false);
    EXPECT_FALSE(child.active_in_hierarchy());
    EXPECT_TRUE(child.active_self());
    parent.set_active(true);
    EXPECT_TRUE(child.active_in_hierarchy());
    EXPECT_FALSE(hidden.active_in_hierarchy());
}

// A child that leaves its parent while it is switched on (a guard stepping off its tower)
// must not keep the sibling after it switched off.
class leaves_parent : public Component {
  public:
    void on_enable() override { game_object().set_parent(nullptr, true); }
};

TEST_F(Lifecycle, AChildLeavingItsParentOnSwitchOnSkipsNoSibling) {
    register_types<leaves_parent>();
    GameObject& parent = world.create("p");
    // The parent is off while its children are set up, so the guard's on_enable waits for the
    // parent to be switched on below.
    parent.set_active(false);
    GameObject& guard = world.create("guard", &parent);
    GameObject& roof = world.create("roof", &parent);
    guard.add_component<leaves_parent>();
    // The guard leaves the child list while the parent is switching its children on. A plain index
    // walk would fail here: with guard at 0 and roof at 1, removing guard moves roof to 0, and the
    // walk goes on at 1 and misses it.
    parent.set_active(true);
    EXPECT_EQ(guard.parent(), nullptr);
    EXPECT_TRUE(guard.active_in_hierarchy());
    EXPECT_TRUE(roof.active_in_hierarchy());
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    GameObject& spawner = world.create("s");
    auto* act = spawner.add_component<hook_action>();
    // Capturing by reference works because the callback runs inside the step below, while the
    // test's locals still exist.
    act->on_update_once = [&] {
        GameObject& n = world.create("n");
        add(n, "n");
    };
    world.step(kStep);
    // Created mid-update: awake and enable at once, but no start or update this frame.
    EXPECT_EQ(events().front(), "r:awake");
    for (const auto& e : events()) {
        EXPECT_TRUE(e == "r:awake" || e == "r:enable") << e;  // no start, update or late yet
    }
    events().clear();
    world.step(kStep);
    // This second frame has a fixed step, which falls between start and update. So start is
    // checked at the head of the raw log, and update in the filtered one.
    auto seen = without_fixed();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(events()[0], "n:start");
    EXPECT_EQ(seen[1], "n:update");
}

TEST_F(Lifecycle, ObjectDestroyedMidFrameSkipsRemainingHooksAndGoesAtFrameEnd) {
    GameObject& killer = world.create("k");
    GameObject& victim = world.create("v");
    add(victim, "v");
    world.step(kStep);
    ObjectRef ref = &victim;
    // Whether the victim's own update still ran in this frame is left open; the checks below rule
    // out late and require disable, then destroy, as the last two entries.
    killer.add_component<hook_action>()->on_update_once = [&] { world.destroy(victim); };
    events().clear();
    world.step(kStep);
    // Still there while the frame runs, gone after it.
    EXPECT_FALSE(ref.alive());
    for (const auto& e : events())
        EXPECT_NE(e, "v:late");
    EXPECT_EQ(events().back(), "v:destroy");
    EXPECT_EQ(events()[events().size() - 2], "v:disable");
}

TEST_F(Lifecycle, DestroyingAnObjectTakesItsChildrenAndIsSafeTwice) {
    GameObject& root = world.create("root");
    GameObject& child = world.create("child", &root);
    add(child, "c");
    ObjectRef c = &child;
    world.destroy(root);
    // The object is still there at this point, so the second call meets one already waiting to go.
    // The count of "c:destroy" below shows that the hooks ran once.
    world.destroy(root);
    world.step(kStep);
    EXPECT_FALSE(c.alive());
    EXPECT_EQ(world.object_count(), 0u);
    EXPECT_EQ(std::count(events().begin(), events().end(), "c:destroy"), 1);
}

// The first component of a type is found whatever lies before it, and after one is
// destroyed the next of its type takes its place.
TEST_F(Lifecycle, GetComponentFindsTheFirstOfItsTypeBeforeAndAfterARemoval) {
    GameObject& o = world.create("o");
    // Put first so that the recorder is not the object's first component and the lookup has to go
    // past another type.
    o.add_component<receiver>();
    recorder* a = add(o, "a");
    auto* holder = o.add_component<fields_holder>();
    recorder* b = add(o, "b");
    EXPECT_EQ(o.get_component<recorder>(), a);
    EXPECT_EQ(o.get_component<fields_holder>(), holder);
    world.step(kStep);
    world.destroy(*a);
    world.step(kStep);
    EXPECT_EQ(o.get_component<recorder>(), b);
    // Removing a component of another type, which sits between receiver and b, must not upset the
    // lookup of recorders.
    world.destroy(*holder);
    world.step(kStep);
    EXPECT_EQ(o.get_component<fields_holder>(), nullptr);
    EXPECT_EQ(o.get_component<recorder>(), b);
    EXPECT_NE(o.get_component<receiver>(), nullptr);
    // Added while b is still present, so c has to take over once b goes.
    recorder* c = add(o, "c");
    world.destroy(*b);
    world.step(kStep);
    EXPECT_EQ(o.get_component<recorder>(), c);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    GameObject& o = world.create("o");
    recorder* r = add(o, "a");
    world.step(kStep);
    world.destroy(*r);
    world.step(kStep);
    EXPECT_EQ(o.get_component<recorder>(), nullptr);
    EXPECT_TRUE(ObjectRef(&o).alive());
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
    GameObject& o = world.create("o");
    ObjectRef ref = &o;
    // Half a second is 30 frames of 1/60 s. The test looks after 29 and again after 31, so
    // rounding in the summed time at frame 30 cannot decide the result.
    world.destroy(o, 0.5);
    for (int i = 0; i < 29; ++i)
        world.step(kStep);
    EXPECT_TRUE(ref.alive());  // 29 frames = 0.483 s
    world.step(kStep);
    world.step(kStep);
    EXPECT_FALSE(ref.alive());
}

TEST_F(Lifecycle, ObjectRefReadsEmptyAfterDestroyEvenWhenTheSlotIsReused) {
    GameObject& a = world.create("a");
    ObjectRef ra = &a;
    world.destroy(a);
    world.step(kStep);
    // The new object may take the slot that a left. The old reference must then read empty instead
    // of pointing to b.
    GameObject& b = world.create("b");
    EXPECT_FALSE(ra.alive());
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_EQ(ObjectRef(&b).get(), &b);
}

TEST_F(Lifecycle, SceneUnloadKeepsOnlyPersistentRoots) {
    GameObject& keep = world.create("keep");
    GameObject& kept_child = world.create("kc", &keep);
    GameObject& drop = world.create("drop");
    world.dont_destroy_on_load(kept_child);  // marks the root
    ObjectRef k = &keep, d = &drop;
    // Takes effect at once: the references are checked without a step in between.
    world.unload_scene_objects();
    EXPECT_TRUE(k.alive());
    EXPECT_FALSE(d.alive());
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    GameObject& o = world.create("o");
    add(o, "a");
    auto fixed_count = [] { return std::count(events().begin(), events().end(), "a:fixed"); };
    for (int i = 0; i < 60; ++i)
        world.step(kStep);
    EXPECT_EQ(fixed_count(), 50);  // one second at 0.02 s
    events().clear();
    // A scale of zero stops game time, so 60 frames add nothing towards the next fixed step.
    world.time().time_scale = 0;
    for (int i = 0; i < 60; ++i)
        world.step(kStep);
    EXPECT_EQ(fixed_count(), 0);
    world.time().time_scale = 0.5f;
    for (int i = 0; i < 60; ++i)
        world.step(kStep);
    // Half a second of game time holds 25 fixed steps; time left over from the first part and
    // rounding can shift that by one.
    EXPECT_NEAR(fixed_count(), 25, 1);
}

TEST_F(Lifecycle, FindObjectsOfTypeSeesOnlyActiveUnlessAsked) {
    GameObject& a = world.create("a");
    GameObject& b = world.create("b");
    a.add_component<receiver>();
    b.add_component<receiver>();
    b.set_active(false);
    EXPECT_EQ(world.find_objects_of_type<receiver>().size(), 1u);
    EXPECT_EQ(world.find_objects_of_type<receiver>(true).size(), 2u);
    world.destroy(a);
    world.step(kStep);
    // The one receiver left sits on the inactive b, so the default search finds nothing.
    EXPECT_EQ(world.find_object_of_type<receiver>(), nullptr);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// Destroys a sibling component while its own object goes.
class sibling_killer : public Component {
  public:
    void on_destroy() override {
        // The recorder may already be gone by the time this hook runs, hence the null check.
        if (auto* r = game_object().get_component<recorder>()) world().destroy(*r);
    }
};

TEST(LifecycleEdges, ComponentQueuedForDestructionDuringItsObjectsDestructionIsSafe) {
    register_test_types();
    World world;
    GameObject& o = world.create("o");
    o.add_component<sibling_killer>();
    o.add_component<recorder>();
    world.destroy(o);
    world.step(1.0f / 60);  // under the sanitizers this would catch a freed component
    // The second frame gives the component queued during the first a chance to be handled after
    // its object has gone.
    world.step(1.0f / 60);
    EXPECT_EQ(world.object_count(), 0u);
}

// A profile, while set, adds up each component type's hook time; without one nothing is timed.
TEST_F(Lifecycle, HookProfileTimesEachTypeOnlyWhileSet) {
    GameObject& o = world.create("a");
    add(o, "a");
    o.add_component<hook_action>();
    World::HookProfile profile;
    world.set_hook_profile(&profile);
    world.step(kStep);
    const auto recorder_type = type_of<recorder>().index;
    const auto action_type = type_of<hook_action>().index;
    // The times are indexed by type index, so the vector must reach past the larger of the two
    // before it is read.
    ASSERT_GT(profile.nanoseconds.size(), std::max(recorder_type, action_type));
    EXPECT_GT(profile.nanoseconds[recorder_type], 0);
    EXPECT_GT(profile.nanoseconds[action_type], 0);
    // These are the only two component types in this world, so their times must make up the whole
    // total.
    EXPECT_EQ(profile.total(),
              profile.nanoseconds[recorder_type] + profile.nanoseconds[action_type]);
    // Detached before the profile, a local, goes out of scope: the world belongs to the fixture
    // and outlives it.
    world.set_hook_profile(nullptr);
    const auto before = profile.total();
    world.step(kStep);
    EXPECT_EQ(profile.total(), before);
}

}  // namespace
}  // namespace coretest
