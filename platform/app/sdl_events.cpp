/*
 * Translates SDL events into calls on Input, changes to Screen::focused and app life-cycle steps.
 * The pump drains SDL's queue through the handler, which deals with most events itself and returns
 * an action only for what the caller must carry out. Pointer state lives in the object, so a
 * press, its moves and its release must pass through the same instance. The background flag is
 * shared by the whole process instead.
 */
#include "platform/app/sdl_events.h"

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

namespace app_life {
namespace {
// SDL reports each switch as a WILL and a DID event; this flag lets the pair suspend or resume the
// sound just once.
bool away = false;

// Null when no World is current, in which case the callers skip the sound and still do the rest.
AudioSystem* audio() {
    World* w = World::current_or_null();
    return w ? AudioSystem::of(*w) : nullptr;
}
}  // namespace

void enter_background() {
    // Set ahead of the early return, so the second event of the pair clears the focus again if a
    // window event restored it in between.
    Screen::focused = false;
    if (away) return;
    away = true;
    if (AudioSystem* a = audio()) a->set_suspended(true);
    Prefs::instance().make_durable();
    Log::info("app: in the background");
}

void enter_foreground() {
    Screen::focused = true;
    if (!away) return;
    away = false;
    if (AudioSystem* a = audio()) a->set_suspended(false);
    Log::info("app: in front again");
}

void terminating() {
    Prefs::instance().make_durable();
    Log::info("app: ended by the system");
}

void low_memory() {
    const std::size_t sounds = AudioClipLibrary::instance().drop_unused();
    Log::info("app: short of memory; " + std::to_string(sounds) + " sounds not in use let go");
}

bool in_background() {
    return away;
}
}  // namespace app_life

namespace {
// Letters and digits map by offset: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. This needs the A
// to Z and Num0 to Num9 values of Key to stay contiguous and in order. Keys without a mapping
// become Key::Unknown and are still passed on to Input.
Key key_of(const SDL_Keysym& sym) {
    // Android's back button comes as the AC Back scancode (and keycode).
    if (sym.scancode == SDL_SCANCODE_AC_BACK) return Key::Escape;
    const SDL_Keycode k = sym.sym;
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + static_cast<int>(k - SDLK_0));
    }
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::Unknown;
    }
}
}  // namespace

// Finds the small pointer number for an SDL finger id, or takes the lowest free one when
// allocation is allowed. With slots 0 and 1 held, lifting the first finger frees 0, and the next
// touch gets 0. The used flag decides whether a slot counts, since a stale id stays in the array.
// Returns -1 for an unknown finger or when all ten slots are taken.
int SdlEvents::finger_slot(std::int64_t sdl_finger, bool allocate) {
    for (int i = 0; i < kMaxFingers; ++i) {
        if (finger_used_[i] && fingers_[i] == sdl_finger) return i;
    }
    if (!allocate) return -1;
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!finger_used_[i]) {
            finger_used_[i] = true;
            fingers_[i] = sdl_finger;
            return i;
        }
    }
    return -1;
}

SdlEvents::Action SdlEvents::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            app_life::enter_background();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            app_life::enter_foreground();
            break;
        case SDL_APP_TERMINATING:
            app_life::terminating();
            return Action::Quit;
        case SDL_APP_LOWMEMORY:
            app_life::low_memory();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Screen::focused = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Screen::focused = true;
            // The release may go to another window, so the press is cancelled here. Clearing the
            // flag also makes a late button-up get ignored.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_down_) {
                Input::instance().pointer_cancel(0);
                mouse_down_ = false;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED) {
                return Action::Resized;
            }
            break;
        case SDL_KEYDOWN:
            // Holding F11 toggles once, because repeats fail both tests. The first press returns
            // here and never reaches Input as a key down, though its release does.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) return Action::ToggleFullscreen;
            if (!e.key.repeat) Input::instance().key_down(key_of(e.key.keysym));
            break;
        case SDL_KEYUP:
            Input::instance().key_up(key_of(e.key.keysym));
            break;
        case SDL_TEXTINPUT:
            Input::instance().text_input(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events on some platforms; they come as fingers.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_down_ = true;
            Input::instance().pointer_down(0, static_cast<float>(e.button.x) * sx_,
                                           static_cast<float>(e.button.y) * sy_);
            break;
        case SDL_MOUSEMOTION:
            // Moves count only during a left-button drag; hovering is not reported to Input.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            Input::instance().pointer_move(0, static_cast<float>(e.motion.x) * sx_,
                                           static_cast<float>(e.motion.y) * sy_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouse_down_) {
                break;
            }
            mouse_down_ = false;
            Input::instance().pointer_up(0, static_cast<float>(e.button.x) * sx_,
                                         static_cast<float>(e.button.y) * sy_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a touch going down may claim a slot. A finger that found none free stays
            // ignored through its moves and its release.
            const int id = finger_slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // SDL gives touch positions as fractions of the window, so they scale by the drawable
            // size and not by the mouse factors: 0.5 on a 1280-pixel width gives 640.
            const float x = e.tfinger.x * static_cast<float>(Screen::width);
            const float y = e.tfinger.y * static_cast<float>(Screen::height);
            if (e.type == SDL_FINGERDOWN) {
                Input::instance().pointer_down(id, x, y);
            } else if (e.type == SDL_FINGERMOTION) {
                Input::instance().pointer_move(id, x, y);
            } else {
                Input::instance().pointer_up(id, x, y);
                // Freed after the release is delivered, since the id is still needed for that
                // call.
                finger_used_[id] = false;
            }
            break;
        }
        default:
            break;
    }
    return Action::None;
}

bool SdlEvents::pump(void (*on_action)(Action, void*), void* user) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const Action a = handle(e);
        // Quit does not end the loop: events queued behind it are still handled, and the callback
        // hears Quit too.
        if (a == Action::Quit) open = false;
        if (a != Action::None && on_action) on_action(a, user);
    }
    return open;
}

}  // namespace engine
