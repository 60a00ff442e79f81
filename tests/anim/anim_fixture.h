#pragma once
// A world with a small rig (Root / Arm / Hand) and a clean clip library for each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/anim/anim.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace animtest {

using namespace engine;

constexpr float kStep = 1.0f / 60.0f;

inline std::string content_dir() {
    const char* env = std::getenv("SNIPER_CONTENT");
    return env && *env ? env : "content";
}

class AnimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_anim_types();
        ClipLibrary::instance().clear();
        Log::clear();
        Log::set_echo(false);
        world.scenes().set_content_dir(content_dir());
        root = &world.create("Root");
        arm = &world.create("Arm", root);
        hand = &world.create("Hand", arm);
    }
    void TearDown() override {
        ClipLibrary::instance().clear();
        Log::set_echo(true);
    }

    void run_frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
    // Steps until the time played reaches `seconds` (to within half a frame).
    void run_seconds(float seconds) { run_frames(static_cast<int>(seconds / kStep + 0.5f)); }

    Vec3 arm_pos() const { return arm->transform().local_position(); }
    Quat hand_rot() const { return hand->transform().local_rotation(); }

    World world;
    GameObject* root = nullptr;
    GameObject* arm = nullptr;
    GameObject* hand = nullptr;
};

// Moves "Arm" along x from `from` to `to` and turns "Arm/Hand" about y from `from_deg` to
// `to_deg` over one second.
inline Clip line_clip(std::string name, float from, float to, float from_deg, float to_deg,
                      WrapMode wrap = WrapMode::Loop, float length = 1) {
    Clip c(std::move(name), length, wrap);
    c.position_key("Arm", 0, {from, 0, 0}).position_key("Arm", length, {to, 0, 0});
    c.rotation_key("Arm/Hand", 0, Vec3{0, from_deg, 0})
        .rotation_key("Arm/Hand", length, Vec3{0, to_deg, 0});
    return c;
}

// The newest log line, or "" (for failure messages).
inline std::string last_line() {
    auto l = Log::last(1);
    return l.empty() ? std::string() : l.front();
}

inline float yaw_of(Quat q) {
    return wrap_angle(q.euler_angles().y);
}

}  // namespace animtest
