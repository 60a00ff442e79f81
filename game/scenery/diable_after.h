#pragma once
// Hides its object a fixed time (game seconds) after each showing: a tips strip, a flash.

#include "platform/scene/component.h"

namespace game {

class diable_after : public engine::Component {
  public:
    float disable_after = 1.5f;

    void on_enable() override;
    void disable();

    static void reflect(engine::Reflect<diable_after>& r);

  private:
    engine::InvokeHandle pending_;  // a showing's hide; a new showing replaces it
};

}  // namespace game
