/*
 * Hands both animation components to register_types in one call.
 */
#include "platform/anim/anim.h"

#include "platform/scene/reflect.h"

namespace engine {

void register_anim_types() {
    register_types<Animation, Animator>();
}

}  // namespace engine
