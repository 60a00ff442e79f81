/*
 * Turns an object toward a list of points, one after another. update faces the current target each
 * frame and tests the distance at intervals; on arrival it sets stop_for_seconds, and a later
 * frame calls switch_point to choose the next target.
 */
#include "game/vehicles/moving_car_script.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void moving_car_script::reflect(engine::Reflect<moving_car_script>& r) {
    r.field("position", &moving_car_script::position);
    r.field("speed", &moving_car_script::speed);
}

void moving_car_script::start() {
    i = 0;
    if (position.empty()) {
        engine::Log::info("moving_car_script on " + game_object().path() +
                          ": no points to steer toward");
        return;
    }
    target_transform = position[0];
}

void moving_car_script::update() {
    if (stop_for_seconds) {
        // Despite the flag's name the wait is one frame: an arrival in frame 100 switches in frame
        // 101, and steering resumes in the frame after that.
        if (world().time().frame_count > switch_after_frame_) switch_point();
        return;
    }
    const engine::GameObject* target = target_transform.get();
    if (!target) {
        if (!warned_ && !position.empty()) {
            warned_ = true;
            engine::Log::info("moving_car_script on " + game_object().path() +
                              ": a point is missing; the object goes straight on");
        }
        return;
    }
    const engine::Vec3 aim = target->transform().position();
    // When the two positions are equal there is no direction to face.
    if (aim != transform().position()) transform().look_at(aim);
    if (++counter < kArrivalCheckFrames) return;
    counter = 0;
    if (engine::distance(transform().position(), aim) <= kArrivalDistance) {
        stop_for_seconds = true;
        switch_after_frame_ = world().time().frame_count;
    }
}

void moving_car_script::switch_point() {
    const int n = static_cast<int>(position.size());
    // With points A, B, C, reaching C makes i 3, so the list becomes C, B, A and i returns to 0. C
    // is then the target once more, and the next arrival moves on to B. If target_transform is not
    // the entry at i, i stays and that entry becomes the target.
    if (n > 0 && target_transform == position[static_cast<std::size_t>(i)]) ++i;
    if (i >= n) {
        i = 0;
        std::reverse(position.begin(), position.end());
    }
    if (n > 0) target_transform = position[static_cast<std::size_t>(i)];
    stop_for_seconds = false;
}

}  // namespace game
