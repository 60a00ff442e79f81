#pragma once
// The loading panel used for every scene change after the first: shown by whoever leaves
// the scene, it loads the next one in the background ("start_loading" with a scene name,
// "start_loading_loaded" for the current scene again) with a percentage, two bars and an
// animated "LOADING" caption, and lets the new scene in once the load is ready. A ready load
// still shows "99%" for a short moment before "Done".

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class AsyncLoad;
}

namespace game {

class loading_text : public engine::Component {
  public:
    // Frames "99%" stays up once the load is ready; the panel counts them only once.
    static constexpr int kHoldFrames = 15;
    // The caption moves on every this many frames.
    static constexpr int kCaptionFrames = 8;
    // A load's progress stops here until it may activate.
    static constexpr float kReadyProgress = 0.9f;

    engine::ObjectRef loading_string;
    std::vector<engine::ObjectRef> objs;  // hidden whenever the panel appears
    engine::ObjectRef percentage_loaded;
    engine::ObjectRef loading_bar;
    engine::ObjectRef loading_bar_bg;
    int changer = 0;
    int looper = 0;
    bool loaded = false;
    bool next_pressed = false;
    int counter = 0;

    void on_enable() override;
    void update() override;

    void start_loading(const std::string& scene);
    void start_loading_loaded();
    void onlick_next_pressed();

    const engine::AsyncLoad* pending_load() const { return load_.get(); }
    // One frame's caption and bars for a load at progress p (the engine's 0 to 0.9).
    void show_progress(float p);

    static void reflect(engine::Reflect<loading_text>& r);

  private:
    engine::Task run(std::string scene);
    void set_bars(float fill);

    std::shared_ptr<engine::AsyncLoad> load_;
    bool busy_ = false;
};

}  // namespace game
