#pragma once
// The animation facility: clips (clip.h), the clip library (clip_library.h), the clip player
// `Animation` (animation.h) and the state-machine `Animator` (animator.h).

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"

namespace engine {

// Registers Animation and Animator so that scene files can name them.
void register_anim_types();

}  // namespace engine
