#pragma once
// The first scene's timed progress bar: it fills over `timeToLoad` seconds and then lets the
// start-up's pending "main_menu" load activate, so the menu comes in once both the bar is
// full and the load is ready.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class fake_loading : public engine::Component {
  public:
    float timeToLoad = 5;            // the duration; the elapsed time once running
    engine::ObjectRef buttonToLoad;  // the bar, made a filled image
    bool canRun = true;
    float originalTime = 0;
    engine::ObjectRef preloadingscene_script;  // the object carrying preloadingscene

    void on_enable() override;
    void update() override;

    static void reflect(engine::Reflect<fake_loading>& r);

  private:
    void set_fill(float f);
};

}  // namespace game
