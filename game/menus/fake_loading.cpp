/*
 * Runs a timer that drives a bar's fill and, when it expires, tells the start-up object to go on.
 * Enabling arms the timer, update advances it, and canRun makes the hand-over happen once per
 * enabling.
 */
#include "game/menus/fake_loading.h"

#include <algorithm>

#include "game/core/preloadingscene.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace game {

void fake_loading::reflect(engine::Reflect<fake_loading>& r) {
    r.field("timeToLoad", &fake_loading::timeToLoad);
    r.field("buttonToLoad", &fake_loading::buttonToLoad);
    r.field("preloadingscene_script", &fake_loading::preloadingscene_script);
}

void fake_loading::set_fill(float f) {
    engine::GameObject* o = buttonToLoad.get();
    if (auto* img = o != nullptr ? o->get_component<engine::Image>() : nullptr)
        img->fill_amount = std::clamp(f, 0.0f, 1.0f);
}

void fake_loading::on_enable() {
    engine::GameObject* o = buttonToLoad.get();
    if (auto* img = o != nullptr ? o->get_component<engine::Image>() : nullptr) {
        img->image_type = engine::ImageType::Filled;
        img->fill_amount = 0;
    }
    canRun = true;
    // The duration has to be saved before timeToLoad is zeroed, because that field becomes the
    // elapsed time. With 5 s set, an elapsed 2.5 s fills the bar to 0.5.
    originalTime = timeToLoad;
    timeToLoad = 0;
}

void fake_loading::update() {
    if (!canRun) return;
    timeToLoad += world().time().delta_time;
    // A duration of zero or less shows a full bar and avoids the division.
    set_fill(originalTime > 0 ? timeToLoad / originalTime : 1);
    if (timeToLoad <= originalTime) return;
    canRun = false;
    engine::GameObject* o = preloadingscene_script.get();
    // The scene-wide search runs only when the reference is empty; a referenced object without a
    // preloadingscene ends in the log line below.
    preloadingscene* p = o != nullptr ? o->get_component<preloadingscene>()
                                      : world().find_object_of_type<preloadingscene>();
    if (p == nullptr) {
        engine::Log::info("fake_loading: no start-up in the scene");
        return;
    }
    p->now_start();
}

}  // namespace game
