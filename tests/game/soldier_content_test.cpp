// The soldiers' animation content: the controllers carry every name the soldier behaviours
// use, every clip fits every soldier's rig, and - driven by parameters alone, the way the
// behaviours drive them - each state a behaviour waits for is entered when its parameters
// say so and left on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace gametest {
namespace {

using engine::Animator;
using engine::GameObject;
using nlohmann::json;

constexpr float kWallTop = 1.4f;  // the levels' low cover walls
const std::vector<std::string> kJoints = {
    "Hips",       "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/Arm_L", "Hips/Spine/Arm_R",
    "Hips/Leg_L", "Hips/Leg_R"};

std::string content_dir() {
    const char* env = std::getenv("SNIPER_CONTENT");
    return env && *env ? env : "content";
}

json read_json(const std::string& relative) {
    std::ifstream in(content_dir() + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

const json* child_named(const json& obj, const std::string& name) {
    if (!obj.contains("children")) return nullptr;
    for (const json& c : obj["children"]) {
        if (c.value("name", "") == name) return &c;
    }
    return nullptr;
}

// The name paths of every part under a template object.
void part_paths(const json& obj, const std::string& prefix, std::set<std::string>& out) {
    if (!obj.contains("children")) return;
    for (const json& c : obj["children"]) {
        const std::string path = prefix + c.value("name", "");
        out.insert(path);
        part_paths(c, path + "/", out);
    }
}

engine::Vec3 vec(const json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Builds a template object's parts (names and transforms only) under `parent`.
void build_parts(engine::World& w, const json& obj, GameObject& parent) {
    if (!obj.contains("children")) return;
    for (const json& c : obj["children"]) {
        GameObject& o = w.create(c.value("name", ""), &parent);
        if (c.contains("position")) o.transform().set_local_position(vec(c["position"]));
        if (c.contains("rotation")) o.transform().set_local_euler_angles(vec(c["rotation"]));
        if (c.contains("scale")) o.transform().set_local_scale(vec(c["scale"]));
        build_parts(w, c, o);
    }
}

// ---- names and rigs ------------------------------------------------------------------------

struct Contract {
    const char* controller;
    std::vector<const char*> bools;
    std::vector<const char*> floats;
    std::vector<const char*> states;
    std::vector<const char*> tags;
};

const Contract kNav = {
    "soldier_nav",
    {"idle_look", "look_here_there", "after_fire_simple_run", "scared_run", "crouch", "one_frame",
     "idle_pillar", "after_pillar_run", "start_fire_for_pillar", "dead"},
    {"mover_speed"},
    {},
    {"look_here_there_tag", "idle_look_tag", "firing_stand_tag", "idle_for_pillar"}};
const Contract kPatrol = {
    "soldier_patrol",
    {"running", "being_hit", "being_react", "hide", "attack", "shoot", "dead", "scared_run"},
    {"mover_speed", "rand_idle", "rand_reaction", "rand_running"},
    {"idle_state", "hit_state", "hit_state_2", "first_reaction_state", "shooting_state",
     "crouch_state"},
    {"hit_tag"}};

class SoldierContent : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::register_anim_types();
        engine::ClipLibrary::instance().clear();
        engine::Log::clear();
        engine::Log::set_echo(false);
        world.scenes().set_content_dir(content_dir());
    }
    void TearDown() override {
        engine::ClipLibrary::instance().clear();
        engine::Log::set_echo(true);
    }
    static bool content_faults() {
        return engine::Log::contains("animations/") || engine::Log::contains("Animator on") ||
               engine::Log::contains("no part");
    }
    engine::World world;
};

TEST_F(SoldierContent, ControllersCarryEveryNameTheSoldiersUse) {
    for (const Contract& c : {kNav, kPatrol}) {
        SCOPED_TRACE(c.controller);
        auto ctrl = engine::ClipLibrary::instance().controller(c.controller);
        ASSERT_NE(ctrl, nullptr);
        auto param_type = [&](const char* name) {
            const int i = ctrl->find_param(name);
            return i < 0 ? -1 : static_cast<int>(ctrl->params[static_cast<std::size_t>(i)].type);
        };
        for (const char* b : c.bools)
            EXPECT_EQ(param_type(b), static_cast<int>(engine::ParamType::Bool)) << b;
        for (const char* f : c.floats)
            EXPECT_EQ(param_type(f), static_cast<int>(engine::ParamType::Float)) << f;
        EXPECT_EQ(
            ctrl->params[static_cast<std::size_t>(ctrl->find_param("mover_speed"))].default_value,
            0.1f);  // a fresh soldier stands
        for (const char* s : c.states)
            EXPECT_GE(ctrl->find_state(s), 0) << s;
        for (const char* t : c.tags) {
            bool found = false;
            for (const auto& s : ctrl->states)
                found = found || s.tag.str() == t;
            EXPECT_TRUE(found) << t;
        }
        for (const auto& s : ctrl->states)
            EXPECT_NE(s.clip, nullptr) << s.name.str();
        // Death is reached from every state, on "dead" alone, and has no way out.
        const int death = ctrl->find_state("death_state");
        ASSERT_GE(death, 0);
        ASSERT_EQ(ctrl->any_transitions.size(), 1u);
        EXPECT_EQ(ctrl->any_transitions[0].to, death);
        EXPECT_TRUE(ctrl->by_state[static_cast<std::size_t>(death)].empty());
    }
    EXPECT_FALSE(content_faults());
}

TEST_F(SoldierContent, EveryClipMovesOnlyPartsOfEverySoldiersRigAndKeysEveryJoint) {
    const std::map<std::string, std::string> clips_of = {
        {"enemy_soldier", "soldier_nav"},        {"soldier_patrol", "soldier_patrol"},
        {"soldier_tower", "soldier_patrol"},     {"soldier_tower_island", "soldier_patrol"},
        {"soldier_active", "soldier_patrol"},    {"soldier_clip", "soldier_clips"},
        {"soldier_paratrooper", "soldier_clips"}};
    for (const auto& [tpl, file] : clips_of) {
        SCOPED_TRACE(tpl);
        const json doc = read_json("templates/" + tpl + ".json");
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(doc.value("tag", ""), "enemy_soldier");
        const json* model = child_named(doc, "Model");
        ASSERT_NE(model, nullptr);
        std::set<std::string> parts;
        part_paths(*model, "", parts);
        for (const std::string& j : kJoints)
            EXPECT_TRUE(parts.count(j)) << j;

        const json clips = read_json("animations/" + file + ".json")["clips"];
        ASSERT_FALSE(clips.empty());
        for (const json& c : clips) {
            std::set<std::string> keyed;
            for (const json& t : c["tracks"]) {
                const std::string path = t.value("path", "");
                EXPECT_TRUE(parts.count(path)) << c["name"] << ": " << path;
                if (t.contains("rotation")) keyed.insert(path);
            }
            // A joint left out would keep whatever pose the clip before it left there.
            for (const std::string& j : kJoints)
                EXPECT_TRUE(keyed.count(j)) << c["name"] << " does not turn " << j;
        }
    }
}

TEST_F(SoldierContent, ClipSoldiersFireOncePerPassAndReplayTheirStartUpClip) {
    for (const char* tpl : {"soldier_clip", "soldier_paratrooper"}) {
        SCOPED_TRACE(tpl);
        const json doc = read_json(std::string("templates/") + tpl + ".json");
        const json* controller = nullptr;
        for (const json& c : doc["components"]) {
            if (c.value("type", "") == "enemy_controller") controller = &c;
        }
        ASSERT_NE(controller, nullptr);
        const auto animations = (*controller)["animations"].get<std::vector<std::string>>();
        ASSERT_EQ(animations.size(), 8u);
        std::vector<std::shared_ptr<const engine::Clip>> clip;
        for (const std::string& ref : animations) {
            clip.push_back(engine::ClipLibrary::instance().clip(ref));
            ASSERT_NE(clip.back(), nullptr) << ref;
        }
        // The firing clip ends its pass (one bullet each); the start-up clip is replayed.
        EXPECT_EQ(clip[5]->wrap, engine::WrapMode::Once);
        EXPECT_NEAR(clip[5]->length, 2.4f, 0.2f);  // a shot, then the aim for the next
        EXPECT_EQ(clip[7]->wrap, engine::WrapMode::Once);
        // Death and the blast keep the body down.
        EXPECT_EQ(clip[4]->wrap, engine::WrapMode::Clamp);
        EXPECT_EQ(clip[6]->wrap, engine::WrapMode::Clamp);
        // The clip player on the model lists the same clips.
        const json* model = child_named(doc, "Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ((*model)["components"][0].value("type", ""), "Animation");
        EXPECT_EQ((*model)["components"][0]["clips"].get<std::vector<std::string>>(), animations);
    }
    EXPECT_FALSE(content_faults());
}

// ---- the machines, driven ------------------------------------------------------------------

// A soldier's model with its real parts and the animator stepped frame by frame; `update`
// stands for the behaviour, which reads the state and sets parameters before the animator
// advances, as in a frame of the game.
class SoldierMachine : public SoldierContent {
  protected:
    void make(const char* controller, float dt = 1.0f / 60) {
        step_dt = dt;
        const json doc = read_json("templates/enemy_soldier.json");
        const json* model = child_named(doc, "Model");
        ASSERT_NE(model, nullptr);
        // A new soldier each call; the ones before stay put, as nothing steps them.
        GameObject& m = world.create("Model" + std::to_string(++soldiers));
        build_parts(world, *model, m);
        anim = m.add_component<Animator>();
        anim->set_controller(controller);
        ASSERT_TRUE(anim->has_controller());
        helmet = m.find_child("Hips/Spine/Head/Helmet");
        face = m.find_child("Hips/Spine/Head/Face");
        ASSERT_NE(helmet, nullptr);
        ASSERT_NE(face, nullptr);
    }
    void frame() {
        anim->step(step_dt);
        elapsed += step_dt;
    }
    // Frames until `seen` holds at the behaviour's turn; seconds taken, or -1 past `limit`.
    float until(const std::function<bool()>& seen, float limit) {
        float t = 0;
        while (!seen()) {
            if (t > limit) return -1;
            frame();
            t += step_dt;
        }
        return t;
    }
    bool in(const char* state) const { return anim->current_state_info().is_name(state); }
    bool tagged(const char* tag) const { return anim->current_state_info().is_tag(tag); }
    std::function<bool()> is(const char* state) {
        return [this, state] { return in(state); };
    }
    std::function<bool()> is_not(const char* state) {
        return [this, state] { return !in(state); };
    }
    float head_top() const {
        return std::max(helmet->transform().position().y + 0.05f,
                        face->transform().position().y + 0.14f);
    }
    // Plays on for `seconds` and says whether the machine stayed in `state` all along,
    // without starting it over.
    bool stays(const char* state, float seconds, const std::function<void(int)>& meddle = {}) {
        float played = anim->current_state_info().normalized_time;
        for (int i = 0; i * step_dt < seconds; ++i) {
            if (meddle) meddle(i);
            frame();
            const float now = anim->current_state_info().normalized_time;
            if (!in(state) || anim->is_in_transition() || now < played) return false;
            played = now;
        }
        return true;
    }

    Animator* anim = nullptr;
    GameObject* helmet = nullptr;
    GameObject* face = nullptr;
    float step_dt = 1.0f / 60;
    float elapsed = 0;
    int soldiers = 0;
};

// -- the navigating soldier --

TEST_F(SoldierMachine, NavigatingSoldierWalksAndStandsByItsSpeed) {
    make("soldier_nav");
    EXPECT_TRUE(in("stand_state"));
    anim->set_float("mover_speed", 0.2f);
    EXPECT_GE(until(is("walk_state"), 0.5f), 0);
    anim->set_float("mover_speed", 0.1f);
    EXPECT_GE(until(is("stand_state"), 0.5f), 0);
    EXPECT_FALSE(content_faults());
}

TEST_F(SoldierMachine, NavigatingSoldierLooksAroundTwoWaysAndEachLookEndsOnItsOwn) {
    struct Case {
        const char* flag;
        const char* tag;
    };
    std::set<const engine::Clip*> looks;
    for (const Case& c :
         {Case{"look_here_there", "look_here_there_tag"}, Case{"idle_look", "idle_look_tag"}}) {
        SCOPED_TRACE(c.flag);
        make("soldier_nav");
        anim->set_float("mover_speed", 0.2f);
        ASSERT_GE(until(is("walk_state"), 0.5f), 0);
        // Arrival: the agent stops and the look is asked for until its tag shows.
        anim->set_float("mover_speed", 0.1f);
        anim->set_bool(c.flag, true);
        ASSERT_GE(until([&] { return tagged(c.tag); }, 0.5f), 0);
        auto ctrl = engine::ClipLibrary::instance().controller("soldier_nav");
        const int state = ctrl->find_state(anim->current_state_info().name.str());
        looks.insert(ctrl->states[static_cast<std::size_t>(state)].clip.get());
        // The flag stays up until the soldier sees the look over.
        const float look = until([&] { return !tagged(c.tag); }, 4);
        EXPECT_GT(look, 2.5f);
        EXPECT_LT(look, 3.6f);
        anim->set_bool(c.flag, false);
        anim->set_float("mover_speed", 0.2f);  // on to the next wandering point
        EXPECT_GE(until(is("walk_state"), 0.5f), 0);
        EXPECT_FALSE(tagged(c.tag));
    }
    EXPECT_EQ(looks.size(), 2u);  // two distinct look-arounds
    EXPECT_FALSE(content_faults());
}

TEST_F(SoldierMachine, AlarmCutsALookAroundShortAndTheSoldierRuns) {
    make("soldier_nav");
    anim->set_bool("look_here_there", true);
    ASSERT_GE(until([&] { return tagged("look_here_there_tag"); }, 0.5f), 0);
    until([] { return false; }, 0.5f);
    anim->set_bool("look_here_there", false);
    anim->set_bool("scared_run", true);
    EXPECT_GE(until(is("run_state"), 0.5f), 0);
    for (const char* flag : {"after_fire_simple_run", "after_pillar_run"}) {
        SCOPED_TRACE(flag);
        anim->set_bool("scared_run", false);
        anim->set_bool("crouch", true);
        anim->set_bool("one_frame", true);
        ASSERT_GE(until(is("cover_crouch_state"), 0.5f), 0);
        anim->set_bool(flag, true);
        EXPECT_GE(until(is("run_state"), 0.5f), 0);
        anim->set_bool(flag, false);
    }
}

// The navigating soldier at a low wall, as its behaviour runs it: the arrival check every 5th
// frame crouches it ("crouch" and "one_frame"), every frame a burst that has ended is counted
// and "crouch" dropped until the next check; after 15 bursts it is sent on. Before each burst
// it stands aiming above the wall long enough for a player to zoom and aim at it.
TEST_F(SoldierMachine, NavigatingSoldierFiresFifteenBurstsFromBehindALowWall) {
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(dt);
        make("soldier_nav", dt);
        anim->set_bool("scared_run", true);
        ASSERT_GE(until(is("run_state"), 0.5f), 0);
        elapsed = 0;
        int counter = 0, bursts = 0;
        bool crouching = false, sent_on = false;
        float first_burst_end = -1, longest_gap = 0, last_end = 0;
        float hidden_top = 0, firing_top = 0, hidden = 0, shortest_hide = 100;
        float up = 0, shortest_up_before_burst = 100;
        bool was_firing = false;
        while (!sent_on && elapsed < 120) {
            if (++counter == 5) {
                counter = 0;
                if (!crouching) {
                    anim->set_bool("after_fire_simple_run", false);
                    anim->set_bool("scared_run", false);
                    anim->set_bool("crouch", true);
                    anim->set_bool("one_frame", true);
                    if (tagged("firing_stand_tag")) crouching = true;
                }
            }
            if (crouching && !tagged("firing_stand_tag")) {
                crouching = false;
                ++bursts;
                anim->set_bool("crouch", false);
                if (first_burst_end < 0) first_burst_end = elapsed;
                if (bursts > 1) shortest_hide = std::min(shortest_hide, hidden);
                hidden = 0;
                longest_gap = std::max(longest_gap, elapsed - last_end);
                last_end = elapsed;
            }
            if (bursts == 15) {
                anim->set_bool("one_frame", false);
                anim->set_bool("start_fire_for_pillar", false);
                anim->set_bool("after_fire_simple_run", true);
                sent_on = true;
            }
            if (in("cover_crouch_state") && !anim->is_in_transition()) {
                hidden_top = std::max(hidden_top, head_top());
                hidden += step_dt;
            }
            if (tagged("firing_stand_tag")) firing_top = std::max(firing_top, head_top());
            if (tagged("firing_stand_tag") && !was_firing)
                shortest_up_before_burst = std::min(shortest_up_before_burst, up);
            was_firing = tagged("firing_stand_tag");
            up = head_top() > kWallTop ? up + step_dt : 0;
            frame();
        }
        EXPECT_TRUE(sent_on) << bursts << " bursts";
        EXPECT_GT(first_burst_end, 0);
        // A crouch of 2.5 s, 3 s of aiming, a burst of 1.2 s.
        EXPECT_LT(first_burst_end, 8);
        EXPECT_LT(longest_gap, 8);
        EXPECT_GT(shortest_up_before_burst, 2.5f) << "fires as soon as it is seen";
        // Down behind the wall between bursts, up above it to fire.
        EXPECT_LT(hidden_top, kWallTop);
        EXPECT_GT(shortest_hide, 0.3f);  // it ducks between bursts, not only for a frame
        EXPECT_GT(firing_top, kWallTop + 0.3f);
        EXPECT_GE(until(is("run_state"), 0.5f), 0);
    }
    EXPECT_FALSE(content_faults());
}

// At a pillar: idle there, step out to the side point (a run), aim there in plain view, fire,
// and after 15 frames out of the firing state run on.
TEST_F(SoldierMachine, NavigatingSoldierStepsOutBesideAPillarAndFires) {
    make("soldier_nav");
    anim->set_bool("scared_run", true);
    ASSERT_GE(until(is("run_state"), 0.5f), 0);
    anim->set_bool("scared_run", false);
    anim->set_bool("idle_pillar", true);
    ASSERT_GE(until([&] { return tagged("idle_for_pillar"); }, 0.5f), 0);
    anim->set_bool("idle_pillar", false);
    anim->set_bool("after_pillar_run", true);
    ASSERT_GE(until(is("run_state"), 0.5f), 0);
    until([] { return false; }, 1);  // the run to the side point
    anim->set_bool("after_pillar_run", false);
    anim->set_bool("start_fire_for_pillar", true);
    anim->set_bool("one_frame", true);
    const float aiming = until([&] { return tagged("firing_stand_tag"); }, 4);
    ASSERT_GE(aiming, 0);
    EXPECT_GT(aiming, 2.5f) << "fires as soon as it steps out";
    const float burst = until([&] { return !tagged("firing_stand_tag"); }, 3);
    EXPECT_GT(burst, 0.8f);
    EXPECT_LT(burst, 1.6f);
    for (int outside = 0; outside < 15; ++outside) {
        EXPECT_FALSE(tagged("firing_stand_tag"));
        anim->set_bool("crouch", false);
        frame();
    }
    anim->set_bool("one_frame", false);
    anim->set_bool("start_fire_for_pillar", false);
    anim->set_bool("after_fire_simple_run", true);
    EXPECT_GE(until(is("run_state"), 0.5f), 0);
    EXPECT_FALSE(content_faults());
}

TEST_F(SoldierMachine, DeadNavigatingSoldierNeverGetsUpWhateverElseIsSet) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> cases = {
        {"strolling", {}},
        {"looking around", {"look_here_there"}},
        {"running", {"scared_run"}},
        {"behind a wall", {"crouch", "one_frame"}},
        {"at a pillar", {"idle_pillar"}},
    };
    for (const auto& [name, flags] : cases) {
        SCOPED_TRACE(name);
        make("soldier_nav");
        for (const char* f : flags)
            anim->set_bool(f, true);
        until([] { return false; }, 1);
        anim->set_bool("dead", true);
        ASSERT_GE(until(is("death_state"), 0.5f), 0);
        EXPECT_TRUE(stays("death_state", 10, [&](int i) {
            anim->set_bool("scared_run", i % 2);
            anim->set_bool("start_fire_for_pillar", true);
            anim->set_bool("one_frame", true);
            anim->set_float("mover_speed", i % 3 ? 0.2f : 0.1f);
        }));
    }
}

// -- the patrolling, tower and active soldiers --

// How the patrol and attack behaviours wait for a state: until it is entered, then until it
// is left; `window` frames in the state must pass before the end is looked for (the attack's
// shooting window), else the state's next entry is taken for the same one.
class StateWait {
  public:
    explicit StateWait(Animator& a) : a_(a) {}
    void wait_for(std::string state, int window = 0) {
        state_ = std::move(state);
        waiting_ = starting_ = true;
        window_ = window;
        frames_in_ = 0;
    }
    // The behaviour's turn in a frame; the name of the state that has just ended, else "".
    std::string update() {
        if (!waiting_) return "";
        const bool inside = a_.current_state_info().is_name(state_);
        if (starting_) {
            if (inside && ++frames_in_ > window_) starting_ = false;
            if (!inside && frames_in_ > 0) {
                ++lost;  // left during its window
                frames_in_ = 0;
            }
            return "";
        }
        if (inside) return "";
        waiting_ = false;
        return state_;
    }
    bool waiting() const { return waiting_; }
    int lost = 0;

  private:
    Animator& a_;
    std::string state_;
    bool waiting_ = false, starting_ = false;
    int window_ = 0, frames_in_ = 0;
};

class PatrolMachine : public SoldierMachine {
  protected:
    void walk() {
        make("soldier_patrol", step_dt);
        anim->set_float("mover_speed", 0.2f);
        ASSERT_GE(until(is("walk_state"), 0.5f), 0);
    }
    // Frames until the wait reports `state` ended; seconds taken, or -1 past `limit`.
    float until_ended(StateWait& w, const char* state, float limit) {
        return until([&] { return w.update() == state; }, limit);
    }
};

TEST_F(PatrolMachine, IdleAtARoutePointEndsOnItsOwnForEveryIdleVariation) {
    struct Case {
        float rand_idle;
        bool speed_up_during_idle;  // else the patrol sets the walking speed once it has ended
    };
    std::set<std::string> before_idle;
    for (const Case& c :
         {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "rand_idle " << c.rand_idle << " speed up " << c.speed_up_during_idle);
        walk();
        anim->set_float("rand_idle", c.rand_idle);
        anim->set_float("mover_speed", 0.1f);
        frame();
        before_idle.insert(anim->is_in_transition() ? anim->next_state_info().name.str()
                                                    : anim->current_state_info().name.str());
        StateWait w(*anim);
        w.wait_for("idle_state");
        ASSERT_GE(until([&] { return in("idle_state"); }, 2.5f), 0);
        if (c.speed_up_during_idle) anim->set_float("mover_speed", 0.2f);
        const float idle = until_ended(w, "idle_state", 4);
        EXPECT_GT(idle, 2);
        EXPECT_LT(idle, 3.2f);
        anim->set_float("mover_speed", 0.2f);
        EXPECT_GE(until(is("walk_state"), 0.6f), 0);
    }
    EXPECT_EQ(before_idle.size(), 3u);  // three ways into the idle
    EXPECT_FALSE(content_faults());
}

TEST_F(PatrolMachine, HitWhileWalkingPlaysTheHitThenTheFirstReactionThenRuns) {
    walk();
    StateWait w(*anim);
    anim->set_bool("being_hit", true);
    w.wait_for("hit_state");
    EXPECT_GT(until_ended(w, "hit_state", 1.5f), 0.3f);
    anim->set_bool("being_hit", false);
    anim->set_bool("being_react", true);
    anim->set_float("rand_reaction", 1);
    w.wait_for("first_reaction_state");
    const float reaction = until_ended(w, "first_reaction_state", 3);
    EXPECT_GT(reaction, 1.2f);
    EXPECT_LT(reaction, 2.2f);
    // Handed over: the attack starts its run a frame later.
    anim->set_bool("being_react", false);
    frame();
    anim->set_bool("running", true);
    anim->set_float("rand_running", 0);
    EXPECT_GE(until(is("run_state"), 0.6f), 0);
    EXPECT_FALSE(content_faults());
}

TEST_F(PatrolMachine, HitOrAlarmWhileIdlingEndsInTheRun) {
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "alarm");
        walk();
        anim->set_float("mover_speed", 0.1f);
        ASSERT_GE(until(is("idle_state"), 1), 0);
        until([] { return false; }, 0.5f);
        if (hit) {
            StateWait w(*anim);
            anim->set_bool("being_hit", true);
            w.wait_for("hit_state_2");
            EXPECT_GT(until_ended(w, "hit_state_2", 1.5f), 0.4f);
            anim->set_float("mover_speed", 0.2f);
            anim->set_bool("being_hit", false);
            frame();
        } else {
            anim->set_float("mover_speed", 0.2f);
            anim->set_bool("being_hit", false);
        }
        anim->set_bool("running", true);
        EXPECT_GE(until(is("run_state"), 0.6f), 0);
    }
}

TEST_F(PatrolMachine, AlarmWhileWalkingPlaysTheFirstReaction) {
    walk();
    StateWait w(*anim);
    anim->set_bool("being_react", true);
    w.wait_for("first_reaction_state");
    EXPECT_GT(until_ended(w, "first_reaction_state", 3), 1.2f);
}

// The attack as the attack behaviour runs it: "hide", "attack" and "shoot" on, a window of
// max + 2 frames in each shooting cycle (every shot slowing the machine to 0.7), max + 1
// cycles, then "shoot" and "attack" off for the crouch, then the next attack. A hit while
// attacking only flashes "being_hit" for 0.2 s.
TEST_F(PatrolMachine, AttackLoopsShootingCyclesAndCrouchesAndAHitDoesNotStopIt) {
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        for (const char* from : {"run_state", "stand_state"}) {  // patrol or tower soldier
            SCOPED_TRACE(testing::Message() << from << " at " << dt);
            make("soldier_patrol", dt);
            if (std::string(from) == "run_state") {
                anim->set_bool("running", true);
                ASSERT_GE(until(is("run_state"), 0.5f), 0);
            }
            StateWait w(*anim);
            int max_shooting = 5, cycles = 0, crouches = 0, attacks = 0, entries = 0;
            int shoot_counter = 0;
            float hit_off = -1;
            bool was_shooting = false;
            auto start_attack = [&] {
                max_shooting = attacks % 2 ? 7 : 5;
                ++attacks;
                anim->set_bool("hide", true);
                anim->set_bool("attack", true);
                anim->set_bool("shoot", true);
                w.wait_for("shooting_state", max_shooting + 2);
            };
            start_attack();
            elapsed = 0;
            float longest_step = 0, since = 0;
            while (cycles < 21 && elapsed < 120) {
                const std::string ended = w.update();
                if (ended == "shooting_state") {
                    ++cycles;
                    if (++shoot_counter > max_shooting) {
                        shoot_counter = 0;
                        anim->set_bool("shoot", false);
                        anim->set_bool("attack", false);
                        w.wait_for("crouch_state");
                    } else {
                        w.wait_for("shooting_state", max_shooting + 2);
                    }
                } else if (ended == "crouch_state") {
                    ++crouches;
                    start_attack();
                }
                if (!ended.empty()) since = 0;
                if (in("shooting_state") && anim->get_bool("attack")) anim->speed = 0.7f;
                if (in("shooting_state") && !was_shooting) ++entries;
                was_shooting = in("shooting_state");
                if (cycles == 3 && hit_off < 0) {
                    anim->set_bool("being_hit", true);
                    hit_off = elapsed + 0.2f;
                }
                if (hit_off > 0 && elapsed >= hit_off) anim->set_bool("being_hit", false);
                frame();
                since += step_dt;
                longest_step = std::max(longest_step, since);
            }
            EXPECT_EQ(attacks, 4);
            EXPECT_EQ(crouches, 3);
            EXPECT_EQ(cycles, 6 + 8 + 6 + 1);
            EXPECT_EQ(w.lost, 0);  // every cycle outlasts its window
            EXPECT_EQ(entries, cycles);
            EXPECT_LT(longest_step, 6.0f);  // no state the attack waits on lingers
        }
    }
    EXPECT_FALSE(content_faults());
}

TEST_F(PatrolMachine, HitWhileRunningToTheSpotPlaysTheHitAndRunsOn) {
    make("soldier_patrol");
    anim->set_bool("running", true);
    ASSERT_GE(until(is("run_state"), 0.5f), 0);
    StateWait w(*anim);
    anim->set_bool("being_hit", true);
    w.wait_for("hit_state");
    EXPECT_GT(until_ended(w, "hit_state", 1.5f), 0.3f);
    anim->set_bool("being_hit", false);
    EXPECT_GE(until(is("run_state"), 0.6f), 0);
}

TEST_F(PatrolMachine, DeadSoldierNeverGetsUpWhateverElseIsSet) {
    struct Case {
        const char* name;
        std::vector<const char*> flags;
        float mover_speed;
    };
    for (const Case& c :
         {Case{"standing", {}, 0.1f}, Case{"walking", {}, 0.2f}, Case{"hit", {"being_hit"}, 0.2f},
          Case{"running", {"running"}, 0.2f}, Case{"shooting", {"hide", "attack", "shoot"}, 0.1f},
          Case{"crouching", {"hide"}, 0.1f}}) {
        SCOPED_TRACE(c.name);
        make("soldier_patrol");
        anim->set_float("mover_speed", c.mover_speed);
        for (const char* f : c.flags)
            anim->set_bool(f, true);
        until([] { return false; }, 0.7f);
        anim->set_bool("dead", true);
        ASSERT_GE(until(is("death_state"), 0.5f), 0);
        EXPECT_TRUE(stays("death_state", 10, [&](int i) {
            anim->set_bool("shoot", i % 2);
            anim->set_bool("running", true);
            anim->set_bool("being_react", true);
            anim->set_float("mover_speed", i % 3 ? 0.2f : 0.1f);
        }));
    }
}

}  // namespace
}  // namespace gametest
