/*
 * Keeps the object that carries the component alive across scene loads and finds the component
 * again through the object's tag. The lookup runs afresh on each call, so callers must test for
 * null each time.
 */
#include "game/promotion/promotion_stand_ins.h"

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void Get_Data_From_Server::reflect(engine::Reflect<Get_Data_From_Server>& r) {
    r.field("account_name_is", &Get_Data_From_Server::account_name_is);
}

void Get_Data_From_Server::awake() {
    world().dont_destroy_on_load(game_object());
}

Get_Data_From_Server* find_downloader(engine::World& world) {
    engine::GameObject* ads = world.find_with_tag(tag::ads_obj);
    return ads != nullptr ? ads->get_component<Get_Data_From_Server>() : nullptr;
}

}  // namespace game
