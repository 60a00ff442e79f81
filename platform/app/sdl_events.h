#pragma once
// SDL's events as the game takes them: the mouse as finger 0, touches as fingers numbered
// from 0 in the order they went down (a lifted finger's number is free for the next one),
// keys (Android's back key as Escape), the window's focus, and a phone's app events:
//
//   SDL_APP_WILLENTERBACKGROUND / DIDENTERBACKGROUND   app_life::enter_background()
//   SDL_APP_WILLENTERFOREGROUND / DIDENTERFOREGROUND   app_life::enter_foreground()
//   SDL_APP_TERMINATING                                app_life::terminating(), then quit
//   SDL_APP_LOWMEMORY                                  app_life::low_memory()
//
// The window owns one; tests push SDL events (SDL_PushEvent) and pump them with no window.

#include <SDL.h>

#include <cstdint>

namespace engine {

namespace app_life {
// The app goes behind another (or the screen goes off): the window loses the focus (a level
// in play pauses on its next frame), every sound is held and the preference store is made
// durable on disk, since the system may end the app from here on without a word.
void enter_background();
// Back in front: the sound comes back as the game left it; a paused level stays paused
// until the player resumes it.
void enter_foreground();
// The system ends the app: the preference store is made durable.
void terminating();
// The system runs short of memory: the sounds nothing plays now are forgotten (they load
// again when next asked for).
void low_memory();
bool in_background();
}  // namespace app_life

class SdlEvents {
  public:
    enum class Action { None, Quit, ToggleFullscreen, Resized };

    // Drawable pixels per window point, for mouse positions.
    void set_pointer_scale(float sx, float sy) {
        sx_ = sx;
        sy_ = sy;
    }
    // Takes one event; says what the window has to do about it.
    Action handle(const SDL_Event& e);
    // Handles every event queued; false once the app is to end. `on_action` (may be null)
    // hears the window's own actions.
    bool pump(void (*on_action)(Action, void*) = nullptr, void* user = nullptr);

    static constexpr int kMaxFingers = 10;

  private:
    int finger_slot(std::int64_t sdl_finger, bool allocate);

    float sx_ = 1, sy_ = 1;
    bool mouse_down_ = false;
    std::int64_t fingers_[kMaxFingers] = {};
    bool finger_used_[kMaxFingers] = {};
};

}  // namespace engine
