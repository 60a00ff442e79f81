/*
 * Drives the bot from the frame loop. after_frame() refreshes the HUD's places when needed, shows
 * the bot the latest grabbed picture with its time and serial, passes on its wish for another, and
 * then pumps its input. The same picture can be handed over on several frames, so the serial is
 * what tells a new one from a repeat. With a debug directory set, trace() logs the bot's acts and
 * saves marked pictures without changing what the bot sees.
 */
#include "game/bot/eyes_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/render/image_io.h"

#include "platform/input/input.h"
#include "platform/render/frame_grab.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace game {

EyesRunner::EyesRunner(std::uint32_t seed, bool windowed)
    : bot_(std::make_unique<eyes::EyesBot>(seed)), windowed_(windowed) {
    // The grabber is one shared instance, so it is reset before this run's first frame.
    engine::FrameGrab::instance().reset();
    if (const char* d = std::getenv("SNIPER_EYES_DEBUG"); d && *d) {
        debug_dir_ = d;
        std::error_code ec;
        // With the error code passed in, a directory that can't be made does not throw; the
        // trace's fopen then fails and its lines are skipped.
        std::filesystem::create_directories(debug_dir_, ec);
    }
    if (const char* d = std::getenv("SNIPER_EYES_DEBUG_PICTURES"); d && *d == '0')
        debug_pictures_ = false;
}

EyesRunner::~EyesRunner() = default;

void EyesRunner::after_frame(engine::World& world) {
    if (finished_) return;
    if (!windowed_) {
        engine::Log::error("--bot eyes sees only the drawn picture: it needs a window");
        finished_ = true;
        return;
    }
    // The HUD's places, learnt again for a new level scene or a new window size.
    engine::GameObject* hud = hud_.get();
    // While no HUD is found, places_ keeps its last contents and the search is repeated on the
    // next frame.
    if (!hud || places_.width != engine::Screen::width ||
        places_.height != engine::Screen::height) {
        hud = world.find("InGameGUI");
        hud_ = hud ? hud->ref() : engine::ObjectRef{};
        if (hud) eyes::learn_places(world, places_);
    }
    const double now = world.time().unscaled_time;
    // last_now_ starts at -1, so the first frame gets a dt of 0 instead of the whole time since
    // the clock began.
    const float dt = last_now_ < 0 ? 0.0f : static_cast<float>(now - last_now_);
    last_now_ = now;
    engine::FrameGrab& grab = engine::FrameGrab::instance();
    const eyes::Picture picture{grab.pixels(), grab.width(), grab.height()};
    bool want = false;
    bot_->after_frame(now, dt, picture, grab.real_time(), grab.serial(), places_, want);
    if (want) grab.request();
    bot_->input().pump();
    if (!debug_dir_.empty()) trace(grab);
    if (bot_->finished()) finished_ = true;
}

void EyesRunner::trace(const engine::FrameGrab& grab) {
    const eyes::Percept* p = bot_->newest();
    // An act is logged once, when its time differs from the last one logged. Without a percept
    // traced_act_ stays as it is, so the line can still be written on a later frame.
    if (bot_->last_act_time() != traced_act_ && p) {
        traced_act_ = bot_->last_act_time();
        // Opened to append and closed again for each line, so what is written is on file even if
        // the run stops short; lines of earlier runs stay above it.
        if (FILE* f = std::fopen((debug_dir_ + "/trace.txt").c_str(), "a")) {
            std::fprintf(f,
                         "%.2f %-18s pic %.2f scope %d fire %d zoom %d hud %d start %d won %d "
                         "lost %d store %d ad %d health %.2f gain %.2f %.2f seen %d",
                         traced_act_, bot_->last_act(), p->time, p->scope, p->fire, p->zoom, p->hud,
                         p->start_panel, p->won, p->lost, p->store, p->ad, p->health,
                         bot_->gain(false), bot_->gain(true), p->count);
            for (int i = 0; i < p->count && i < 4; ++i) {
                const auto& s = p->soldiers[i];
                std::fprintf(f, " [%.0f,%.0f u%.1f%s%s]", s.aim_x, s.aim_y, s.units,
                             s.bar ? " bar" : "", s.body ? " body" : "");
            }
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    // A picture can stay the newest for several frames; comparing with traced_serial_ keeps it
    // from being encoded and written again on each of them.
    if (!debug_pictures_ || grab.serial() == traced_serial_ || grab.serial() % 10 != 0 || !p)
        return;
    traced_serial_ = grab.serial();
    const int w = grab.width(), h = grab.height();
    // The marks are drawn into a copy, as the bot may still be given the grabber's own pixels.
    std::vector<std::uint8_t> rgba(grab.pixels(),
                                   grab.pixels() + static_cast<std::size_t>(w) * h * 4);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
    };
    for (int i = 0; i < p->count; ++i) {
        const auto& s = p->soldiers[i];
        // Boxes exclude x1 and y1, so these bounds leave a one-pixel gap all round: a marker over
        // columns 10 to 14 has x1 = 15 and gets lines from 8 to 16.
        for (int x = s.marker.x0 - 2; x <= s.marker.x1 + 1; ++x) {
            put(x, s.marker.y0 - 2, 0, 255, 255);
            put(x, s.marker.y1 + 1, 0, 255, 255);
        }
        for (int d = -4; d <= 4; ++d) {
            put(static_cast<int>(s.aim_x) + d, static_cast<int>(s.aim_y), 255, 0, 255);
            put(static_cast<int>(s.aim_x), static_cast<int>(s.aim_y) + d, 255, 0, 255);
        }
    }
    std::string err;
    char name[64];
    std::snprintf(name, sizeof name, "/see_%05llu.png",
                  static_cast<unsigned long long>(grab.serial()));
    engine::write_png_file(debug_dir_ + name, w, h, rgba, err);
}

void EyesRunner::add_dump(nlohmann::json& out) const {
    const auto outcome = bot_->seen_outcome();
    out["eyes"] = {
        {"pictures", bot_->pictures()},
        {"decisions", bot_->decisions()},
        {"taps", bot_->taps()},
        {"drags", bot_->drags()},
        {"fire_clicks", bot_->fire_clicks()},
        {"sightings", bot_->sightings()},
        {"seen_outcome", outcome == eyes::EyesBot::Outcome::Won    ? "won"
                         : outcome == eyes::EyesBot::Outcome::Lost ? "lost"
                                                                   : "none"},
    };
}

}  // namespace game
