#pragma once
// Something that can be broken apart: it takes whole-number damage against its `health`, and
// the hit that brings the health to 0 or below breaks it. Breaking hides the intact model
// (the `model` object, or every child of this object when none is named), turns off this
// object's own colliders, and puts the `broken` template in its place: every Rigidbody of the
// pieces is thrown outward by one explosion impulse from this object's position (lifted by
// `upwards_modifier`), and the pieces are removed `pieces_lifetime` seconds later. Breaking
// happens once; later damage does nothing. The break is told to this object's components as
// the message "destruction_broken" (no receiver required).
//
// A missing or refused `broken` template still breaks the object (hidden, no pieces) with
// one log line.
//
// Scene-file fields: "health", "model", "broken", "explosion_force", "explosion_radius",
// "upwards_modifier", "pieces_lifetime".

#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace engine {

class Destructible : public Component {
  public:
    // Sent to this object's components when it breaks.
    static const NameId& broken_message();

    int health = 0;
    ObjectRef model;
    TemplateRef broken;
    float explosion_force = 12;  // an impulse: N s at the centre
    float explosion_radius = 15;
    float upwards_modifier = 1;
    float pieces_lifetime = 6;

    static void reflect(Reflect<Destructible>& r);

    // Takes `amount` off the health; true when this hit broke it.
    bool apply_damage(int amount);
    bool is_broken() const { return broken_; }
    // The pieces put in place at the break (empty before, and after they are removed).
    const ObjectRef& pieces() const { return pieces_; }

  private:
    void break_apart();
    void hide_model();
    void throw_pieces();

    bool broken_ = false;
    ObjectRef pieces_;
};

}  // namespace engine
