/*
 * Copies pictures, tints and texts between HUD objects, and sets up the success panel when it is
 * enabled. copy_look and has_look both go through look_image, and sprite_swap uses the pair to
 * tell which look is showing and put on the other. Lost objects and missing components are
 * skipped.
 */
#include "game/player/success_animator.h"

#include <string>

#include "game/audio/audio_settings.h"
#include "game/player/hud_stand_ins.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace game {

engine::Image* look_image(const engine::ObjectRef& look) {
    engine::GameObject* o = look.get();
    return o != nullptr ? o->get_component<engine::Image>() : nullptr;
}

void set_label(const engine::ObjectRef& label, std::string_view text) {
    engine::GameObject* o = label.get();
    if (o == nullptr) return;
    if (auto* t = o->get_component<engine::Text>()) t->set_text(text);
}

// The check avoids building a string for a label that is gone.
void set_label(const engine::ObjectRef& label, int value) {
    if (label.alive()) set_label(label, std::to_string(value));
}

// When the look has no image, `to` keeps its old picture and tint.
bool copy_look(engine::Image& to, const engine::ObjectRef& look) {
    const engine::Image* from = look_image(look);
    if (from == nullptr) return false;
    to.set_sprite(from->sprite());
    to.color = from->color;
    return true;
}

bool has_look(const engine::Image& img, const engine::ObjectRef& look) {
    const engine::Image* l = look_image(look);
    return l != nullptr && img.sprite() == l->sprite() && img.color == l->color;
}

void sprite_swap::reflect(engine::Reflect<sprite_swap>& r) {
    r.field("look_a", &sprite_swap::look_a);
    r.field("look_b", &sprite_swap::look_b);
    r.on<&sprite_swap::sprite_swap2>("sprite_swap2");
}

// No state is stored: the image itself tells which look is on. If it matches neither look, it gets
// look_a.
void sprite_swap::sprite_swap2() {
    engine::Image* img = game_object().get_component<engine::Image>();
    if (img == nullptr) return;
    copy_look(*img, has_look(*img, look_a) ? look_b : look_a);
}

void Success_animator::reflect(engine::Reflect<Success_animator>& r) {
    r.field("anim", &Success_animator::anim);
    r.field("disable", &Success_animator::disable);
    r.field("level_obj", &Success_animator::level_obj);
}

void Success_animator::on_enable() {
    for (const engine::ObjectRef& ref : anim) {
        engine::GameObject* o = ref.get();
        if (auto* a = o != nullptr ? o->get_component<engine::Animator>() : nullptr)
            a->set_bool("Parent_active", true);
    }
    for (const engine::ObjectRef& ref : disable) {
        if (engine::GameObject* o = ref.get()) o->set_active(false);
    }
    // Switched on after the disable list has been worked through, so level_obj ends up active even
    // if it is listed there too.
    if (engine::GameObject* o = level_obj.get()) o->set_active(true);
    auto* sound = game_object().get_component<engine::AudioSource>();
    if (sound != nullptr && !GameManager1::isSoundMute) sound->play();
}

}  // namespace game
