/*
 * Loads a scene in the background as a coroutine and turns its progress into a caption and bar
 * fills. start_loading admits one request and starts run, which polls the load once a frame and
 * hands its progress to show_progress. When the ready hold is over, that method sets loaded and
 * releases the held scene, which ends run's loop. Meanwhile update animates the caption on its own
 * frame count. busy_ keeps further requests out until the load fails or the panel is enabled
 * again.
 */
#include "game/player/loading_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "game/menus/ui_words.h"
#include "game/player/success_animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace game {

void loading_text::reflect(engine::Reflect<loading_text>& r) {
    r.field("loading_string", &loading_text::loading_string);
    r.field("objs", &loading_text::objs);
    r.field("percentage_loaded", &loading_text::percentage_loaded);
    r.field("loading_bar", &loading_text::loading_bar);
    r.field("loading_bar_bg", &loading_text::loading_bar_bg);
    r.on<&loading_text::start_loading>("start_loading");
    r.on<&loading_text::start_loading_loaded>("start_loading_loaded");
    r.on<&loading_text::onlick_next_pressed>("onlick_next_pressed");
}

void loading_text::on_enable() {
    loaded = false;
    busy_ = false;
    for (const engine::ObjectRef& ref : objs) {
        if (engine::GameObject* o = ref.get()) o->set_active(false);
    }
}

void loading_text::update() {
    // Seven calls return here and the eighth moves the caption on. changer goes up before it is
    // used, so the first caption is 1 % 3, "LOADING .", and the dots then run two, three, one.
    if (++looper <= kCaptionFrames - 1) return;
    looper = 0;
    ++changer;
    if (loaded) return;
    static constexpr std::array<std::string_view, 3> kCaption = {"LOADING ...", "LOADING .",
                                                                 "LOADING .."};
    set_label(loading_string, ui_word(world(), kCaption[static_cast<std::size_t>(changer % 3)]));
}

void loading_text::start_loading(const std::string& scene) {
    if (scene.empty()) {
        engine::Log::error("loading panel: no scene named");
        return;
    }
    // One load at a time: a second press while it runs changes nothing.
    if (busy_) return;
    busy_ = true;
    start_coroutine(run(scene));
}

void loading_text::start_loading_loaded() {
    start_loading(world().scenes().active_scene());
}

void loading_text::onlick_next_pressed() {
    next_pressed = true;
}

void loading_text::set_bars(float fill) {
    for (const engine::ObjectRef* ref : {&loading_bar, &loading_bar_bg}) {
        engine::GameObject* o = ref->get();
        if (auto* img = o != nullptr ? o->get_component<engine::Image>() : nullptr)
            img->fill_amount = fill;
    }
}

void loading_text::show_progress(float p) {
    set_bars(p);
    // The match is exact: a progress other than kReadyProgress gets a plain percentage. At 0.45
    // the caption reads 0.45 / 0.9 = 50%, and the clamp keeps the text within the eight-byte
    // buffer.
    if (p != kReadyProgress) {
        char caption[8];
        const int percent = static_cast<int>(std::clamp(p / kReadyProgress, 0.0f, 1.0f) * 100);
        std::snprintf(caption, sizeof caption, "%d%%", percent);
        set_label(percentage_loaded, caption);
    } else if (counter < kHoldFrames) {
        set_bars(0.98f);
        ++counter;
        set_label(percentage_loaded, "99%");
    } else {
        loaded = true;
        set_label(percentage_loaded, ui_word(world(), "Done"));
        set_bars(1);
        if (load_) load_->allow_scene_activation = true;
    }
}

// The name is taken by value because the coroutine outlives the caller's string.
engine::Task loading_text::run(std::string scene) {
    co_await engine::next_frame();
    load_ = world().scenes().load_scene_async(scene);
    // Held before the first poll, or the scene could come in ahead of the "99%" hold and "Done".
    load_->allow_scene_activation = false;
    while (!load_->is_done() && !loaded) {
        show_progress(load_->progress());
        co_await engine::next_frame();
    }
    if (load_->failed()) {
        engine::Log::error("loading panel: \"" + scene + "\" did not load");
        // Lets start_loading accept another try. After a success the flag stays set, so no second
        // load starts while the new scene comes in.
        busy_ = false;
    }
}

}  // namespace game
