#pragma once
// Runs the eyes bot in the app: after every frame it hands the bot the last picture the
// window read back (platform/render/frame_grab.h) and the HUD's places for the window's
// size, asks the window for the next picture when the bot wants one, and plays the bot's
// touches. The bot gets nothing else of the game.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/bot/eyes_bot.h"
#include "game/bot/eyes_screen.h"
#include "platform/scene/object_ref.h"

namespace engine {
class FrameGrab;
class World;
}  // namespace engine

namespace game {

class EyesRunner {
  public:
    // `windowed`: the app draws pictures; without them the bot sees nothing and the run ends.
    EyesRunner(std::uint32_t seed, bool windowed);
    ~EyesRunner();

    void after_frame(engine::World& world);
    bool finished() const { return finished_; }
    // "eyes": what the bot did and what it read off the end panel.
    void add_dump(nlohmann::json& out) const;

    const eyes::EyesBot& bot() const { return *bot_; }

  private:
    void trace(const engine::FrameGrab& grab);

    std::unique_ptr<eyes::EyesBot> bot_;
    eyes::ScreenPlaces places_;
    engine::ObjectRef hud_;
    bool windowed_;
    bool finished_ = false;
    double last_now_ = -1;
    // SNIPER_EYES_DEBUG=DIR: a line per decision in DIR/trace.txt and, every tenth picture,
    // the picture with what the bot made of it (for tuning the look; not for play).
    std::string debug_dir_;
    bool debug_pictures_ = true;  // SNIPER_EYES_DEBUG_PICTURES=0: the trace alone
    double traced_act_ = -1;
    std::uint64_t traced_serial_ = 0;
};

}  // namespace game
