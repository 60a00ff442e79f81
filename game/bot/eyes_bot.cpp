#include "game/bot/eyes_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game::eyes {

using engine::Vec2;

namespace {

Vec2 centre_of(const Box& b) {
    return {b.cx(), b.cy()};
}

int luma_at(const Picture& pic, int x, int y) {
    const Rgb c = pic.at(x, y);
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

// A screen's red caption (the failure title).
constexpr ColourTest kRedCaption{.min_r = 200, .max_g = 140, .max_b = 130, .min_r_minus_g = 90};
constexpr float kCaptionShare = 0.03f;

}  // namespace

EyesBot::EyesBot(std::uint32_t seed) : hand_(seed) {}

void EyesBot::see(const Picture& pic, double time, const ScreenPlaces& places) {
    newest_ = (newest_ + 1) % kMemory;
    Percept& p = memory_[newest_];
    p.time = time;
    p.width = pic.width;
    p.height = pic.height;
    p.count = 0;
    ++pictures_;
    // A tiny grey copy of the view.
    for (int ty = 0; ty < 9; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
            const int x = (2 * tx + 1) * pic.width / 32;
            const int y = (2 * ty + 1) * pic.height / 18;
            p.thumb[ty * 16 + tx] = static_cast<std::uint8_t>(luma_at(pic, x, y));
        }
    }
    p.ad = ad_close_box(pic, p.ad_x, p.ad_y);
    {
        // Where full-screen pictures have their dark CLOSE box.
        const float k = pic.scale();
        const Box spot{pic.width - static_cast<int>(150 * k), static_cast<int>(25 * k),
                       pic.width - static_cast<int>(40 * k), static_cast<int>(70 * k)};
        const ColourTest dark{.max_r = 40, .max_g = 40, .max_b = 40};
        p.close_spot_dark = colour_share(pic, spot, dark) >= 0.5f;
    }
    const bool placed = places.known && places.width == pic.width && places.height == pic.height;
    if (!placed) {
        p.scope = p.fire = p.zoom = p.hud = p.start_panel = p.won = p.lost = p.store = false;
        p.paused = false;
        p.health = -1;
        return;
    }
    const Look& l = look();
    auto green = [&](const Box& b) {
        return colour_share(pic, b, l.go_green) >= l.button_shown_share;
    };
    p.start_panel = green(places.start_button);
    p.won = green(places.success_next) &&
            colour_share(pic, places.success_title, l.gold, 1) >= kCaptionShare;
    p.lost = green(places.fail_restart) &&
             colour_share(pic, places.fail_title, kRedCaption, 1) >= kCaptionShare;
    p.store = green(places.store_play);
    p.fire = disc_shown(pic, places.fire, l.fire_disc);
    p.zoom = disc_shown(pic, places.zoom, l.zoom_disc);
    p.health = health_share(pic, places.health_bar);
    p.hud = (p.fire || p.zoom) && !p.start_panel && !p.won && !p.lost && !p.store;
    p.scope = p.hud && scope_up(pic);
    p.paused = !p.hud && !p.start_panel && !p.won && !p.lost && !p.store &&
               colour_share(pic, places.resume, l.slate) >= l.button_shown_share;
    if (p.hud) {
        // The HUD's places, and what it learnt stays put on the screen.
        const int n = std::min(places.ignored_count, ScreenPlaces::kMaxIgnored);
        std::copy(places.ignored, places.ignored + n, still_ + kMaxStill);
        const Box* boxes = still_ + kMaxStill - still_count_;
        p.count = vision_.find_soldiers(pic, boxes, n + still_count_, p.soldiers);
        sightings_ += p.count;
    }
}

// The newest picture a person could act on now: one seen at least a reaction time ago,
// and taken after the view settled from the last action.
const Percept* EyesBot::recall(double now) const {
    if (newest_ < 0) return nullptr;
    for (int i = 0; i < kMemory; ++i) {
        const Percept& p = memory_[(newest_ - i + kMemory) % kMemory];
        if (p.time < 0) return nullptr;
        if (p.time > now - kReaction) continue;
        if (p.time < busy_until_) return nullptr;
        // The view still easing after a drag: wait until two looks show it at rest.
        const Percept& q = memory_[(newest_ - i - 1 + kMemory) % kMemory];
        if (q.time < busy_until_ || q.time >= p.time) return nullptr;
        int moved = 0;
        for (int j = 0; j < 16 * 9; ++j)
            moved += std::abs(static_cast<int>(p.thumb[j]) - static_cast<int>(q.thumb[j]));
        return moved <= kStillView * 16 * 9 ? &p : nullptr;
    }
    return nullptr;
}

// The picture before `p`, taken after the last action too.
const Percept* EyesBot::before(const Percept& p) const {
    const Percept* best = nullptr;
    for (const Percept& q : memory_) {
        if (q.time < 0 || q.time >= p.time || q.time < busy_until_) continue;
        if (!best || q.time > best->time) best = &q;
    }
    return best;
}

void EyesBot::press(Vec2 at, double settle, const char* what) {
    hand_.tap(at);
    last_act_ = what;
    ++taps_;
    busy_until_ = 1e30;  // until the hand is done; then the settle starts
    pending_settle_ = settle;
}

const Sighting* EyesBot::nearest(const Percept& p, bool in_scope) const {
    const float cx = 0.5f * static_cast<float>(p.width);
    const float cy = 0.5f * static_cast<float>(p.height);
    const Sighting* best = nullptr;
    float best_d = 1e30f;
    for (int i = 0; i < p.count; ++i) {
        const Sighting& s = p.soldiers[i];
        const float dx = s.aim_x - cx;
        const float dy = s.aim_y - cy;
        float d = std::sqrt(dx * dx + dy * dy);
        if (in_scope && d > 0.46f * static_cast<float>(p.height)) continue;
        if (!s.bar && !s.body) d *= 1.6f;
        // One who walks is hard to hit: one who holds still first.
        if (const Percept* q = before(p)) {
            float moved = 1e30f;
            for (int j = 0; j < q->count; ++j) {
                const float mx = q->soldiers[j].aim_x - s.aim_x;
                const float my = q->soldiers[j].aim_y - s.aim_y;
                moved = std::min(moved, std::sqrt(mx * mx + my * my));
            }
            const float speed = moved < 2 * s.units
                                    ? moved / static_cast<float>(std::max(0.05, p.time - q->time)) /
                                          std::max(1.0f, s.units)
                                    : 0.0f;
            d *= 1 + speed / kWalkingUnitsPerSecond;
        }
        if (d < best_d) {
            best_d = d;
            best = &s;
        }
    }
    return best;
}

void EyesBot::turn_by(const Percept& p, float dx, float dy, const Sighting* target,
                      const Vec2* rest) {
    const float w = static_cast<float>(p.width);
    const float h = static_cast<float>(p.height);
    const float g = gain_[p.scope ? 1 : 0];
    // The view goes the other way from the finger: dragging right brings what is right of
    // the middle to it, dragging down what is below.
    const float mx = std::clamp(dx / g, -0.4f * w, 0.4f * w);
    const float my = std::clamp(dy / g, -0.4f * h, 0.4f * h);
    // From the look half's corner nearest FIRE, where the hand mostly waits.
    Vec2 from{0.45f * w, 0.65f * h};
    from.x = std::clamp(from.x, 0.05f * w - std::min(0.0f, mx), 0.47f * w - std::max(0.0f, mx));
    from.y = std::clamp(from.y, 0.15f * h - std::min(0.0f, my), 0.85f * h - std::max(0.0f, my));
    hand_.drag(from, {from.x + mx, from.y + my});
    const Vec2 err = hand_.last_error();
    if (rest) hand_.glide(*rest);
    last_drag_ = {mx + err.x, my + err.y};
    before_turn_count_ = 0;
    for (int i = 0; i < p.count && before_turn_count_ < kBefore; ++i)
        before_turn_[before_turn_count_++] = {p.soldiers[i].marker.cx(), p.soldiers[i].marker.cy()};
    learning_ = target != nullptr && std::sqrt(mx * mx + my * my) >= 0.02f * w;
    if (learning_) {
        const Track t = track(p, *target);
        learning_ = t.looks >= 2 && t.speed_units < kStillForLearning;
    }
    if (learning_) {
        learn_scope_ = p.scope;
        learn_from_ = {target->aim_x, target->aim_y};
        learn_drag_ = {mx + err.x, my + err.y};
        learn_units_ = target->units;
    }
    last_act_ = "look";
    ++drags_;
    busy_until_ = 1e30;
    pending_settle_ = kSettle;
}

void EyesBot::learn_still(const Percept& p) {
    const int n = before_turn_count_;
    before_turn_count_ = 0;
    if (n == 0) return;
    const float moved = gain_[p.scope ? 1 : 0] *
                        std::sqrt(last_drag_.x * last_drag_.x + last_drag_.y * last_drag_.y);
    if (moved < 0.04f * static_cast<float>(p.height)) return;
    for (int i = 0; i < p.count && still_count_ < kMaxStill; ++i) {
        const Box& m = p.soldiers[i].marker;
        for (int j = 0; j < n; ++j) {
            if (std::fabs(before_turn_[j].x - m.cx()) <= 2 &&
                std::fabs(before_turn_[j].y - m.cy()) <= 2) {
                const int grow = std::max(4, m.w());
                // Filled from the end, so the list stays one block before the HUD's places.
                still_[kMaxStill - 1 - still_count_] = {m.x0 - grow, m.y0 - grow, m.x1 + grow,
                                                        m.y1 + grow};
                ++still_count_;
                break;
            }
        }
    }
}

void EyesBot::learn_gain(const Percept& p) {
    if (!learning_) return;
    learning_ = false;
    if (p.scope != learn_scope_) return;
    float& g = gain_[p.scope ? 1 : 0];
    const Vec2 d = learn_drag_;
    const float dd = d.x * d.x + d.y * d.y;
    if (dd < 1) return;
    // Where he should be now, were the feel right; the nearest soldier to that is him.
    const Vec2 guess{learn_from_.x - g * d.x, learn_from_.y - g * d.y};
    const float reach = std::max(0.6f * g * std::sqrt(dd), 3 * learn_units_);
    const Sighting* him = nullptr;
    float best = reach;
    for (int i = 0; i < p.count; ++i) {
        const float ex = p.soldiers[i].aim_x - guess.x;
        const float ey = p.soldiers[i].aim_y - guess.y;
        const float e = std::sqrt(ex * ex + ey * ey);
        if (e < best && std::fabs(p.soldiers[i].units - learn_units_) < 0.5f * learn_units_) {
            best = e;
            him = &p.soldiers[i];
        }
    }
    if (!him) return;
    const float sx = him->aim_x - learn_from_.x;
    const float sy = him->aim_y - learn_from_.y;
    const float felt = -(sx * d.x + sy * d.y) / dd;
    // The look is the same every time; a feel far from the last one is the soldier's own
    // move, or someone else taken for him.
    if (felt < 0.7f * g || felt > 1.4f * g) return;
    g = 0.75f * g + 0.25f * felt;
}

void EyesBot::look_round(const Percept& p) {
    // Turned as far as the level lets: the view stayed as it was, so look the other way.
    int moved = 0;
    for (int i = 0; i < 16 * 9; ++i)
        moved += std::abs(static_cast<int>(p.thumb[i]) - static_cast<int>(sweep_thumb_[i]));
    if (sweep_started_ && moved < 16 * 9 * 2) sweep_ = -sweep_;
    std::copy(std::begin(p.thumb), std::end(p.thumb), std::begin(sweep_thumb_));
    sweep_started_ = true;
    turn_by(p, sweep_ * 0.3f * static_cast<float>(p.width) * gain_[0], 0, nullptr);
    last_act_ = "look round";
}

void EyesBot::aim_wide(double now, const Percept& p, const ScreenPlaces& places) {
    if (!p.zoom) return;  // the rifle is busy (a reload): wait for its buttons
    // The soldier it was turning to, where the turn should have brought him; else the
    // nearest who holds still.
    const Sighting* s = nullptr;
    if (chosen_) {
        float best = 2 * chosen_units_ + 0.02f * static_cast<float>(p.height);
        for (int i = 0; i < p.count; ++i) {
            const float dx = p.soldiers[i].aim_x - chosen_x_;
            const float dy = p.soldiers[i].aim_y - chosen_y_;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                s = &p.soldiers[i];
            }
        }
    }
    if (!s) {
        s = nearest(p, false);
        // One who runs is going to his cover: let him get there rather than chase him.
        if (s) {
            const Track t = track(p, *s);
            if (t.looks >= 2 && t.speed_units > kWalkingUnitsPerSecond) {
                if (runner_seen_since_ < 0) runner_seen_since_ = now;
                if (now - runner_seen_since_ < kWaitForRunner) return;
            }
        }
    }
    runner_seen_since_ = -1;
    chosen_ = false;
    if (!s) {
        look_round(p);
        return;
    }
    float dx = s->aim_x - 0.5f * static_cast<float>(p.width);
    float dy = s->aim_y - 0.5f * static_cast<float>(p.height);
    // One who walks on: the view goes where he will be once it has turned.
    const Track t = track(p, *s);
    if (t.looks >= 3 && t.speed_units >= kWalks) {
        const float ahead = static_cast<float>(now - p.time) + kWideLead;
        dx += t.vx * ahead;
        dy += t.vy * ahead;
    }
    // Near enough that the scope shows him when it comes up.
    if (std::fabs(dx) < kZoomWhenWithin * static_cast<float>(p.height) &&
        std::fabs(dy) < kZoomWhenWithin * static_cast<float>(p.height)) {
        press(centre_of(places.zoom), kZoomSettle, "zoom");
        return;
    }
    turn_by(p, dx, dy, s);
    chosen_ = true;
    chosen_x_ = s->aim_x - dx;  // the turn brings him to the middle
    chosen_y_ = s->aim_y - dy;
    chosen_units_ = s->units;
}

void EyesBot::aim_in_scope(double now, const Percept& p, const ScreenPlaces& places) {
    (void)now;
    if (!dial_set_) {
        // The dial's knob rests at its top and turns clockwise round its centre to the end
        // of its arc: the finger takes it round, all the way.
        const Vec2 c = centre_of(places.dial);
        const float r = kDialGrip * static_cast<float>(std::min(places.dial.w(), places.dial.h()));
        Vec2 path[6];
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * kDialTurnDegrees / 5 * 0.01745329f;
            path[i] = {c.x + r * std::sin(a), c.y - r * std::cos(a)};
        }
        hand_.drag_through(path, 6);
        ++drags_;
        dial_set_ = true;
        last_act_ = "dial";
        busy_until_ = 1e30;
        pending_settle_ = kSettle;
        return;
    }
    const Sighting* s = nearest(p, true);
    if (!s) {
        // Nobody in the scope: he may have ducked behind his wall, and rises again to fire.
        // After a while, lower the scope and look round.
        if (empty_scope_since_ < 0) empty_scope_since_ = now;
        if (now - empty_scope_since_ >= kWaitForDucked) {
            empty_scope_since_ = -1;
            press(centre_of(places.zoom), kZoomSettle, "scope down");
        }
        return;
    }
    empty_scope_since_ = -1;
    // The scope sways round the aim: where he stands is the mean of the looks since the view
    // last settled; where he is about to be, the last look carried on.
    const Track t = track(p, *s);
    const float cx = 0.5f * static_cast<float>(p.width);
    const float cy = 0.5f * static_cast<float>(p.height);
    const float k = static_cast<float>(p.height) / 720.0f;
    const float u = s->units;
    // Inside his chest, with room for the sight's own error; or, when he stands still and
    // big enough in the scope, at his chin: a little high is his head (a kill in one), a
    // little low his chest.
    const bool for_head = s->body && u >= kHeadAimUnits && t.looks >= 3 && t.speed_units < kWalks;
    const float ox = for_head ? s->head_x - s->aim_x : 0;
    const float oy = for_head ? s->head_y + kChinUnits * u - s->aim_y : 0;
    const float tol_x = std::max(
        1.5f * k, for_head ? kHeadHalfUnits * u : kChestShare * look().torso_half_width_units * u);
    const float tol_y = std::max(
        1.5f * k, for_head ? kHeadHalfUnits * u : kChestShare * look().torso_half_height_units * u);
    auto on = [&](float x, float y) {
        return std::fabs(x + ox - cx) <= tol_x && std::fabs(y + oy - cy) <= tol_y;
    };
    const float want_x = t.mean_x + ox;
    const float want_y = t.mean_y + oy;
    const float far = std::max(std::fabs(want_x - cx), std::fabs(want_y - cy));
    // Too far off for the scope's slow turn: lower it and find him again without.
    if (far > kScopeReach * static_cast<float>(p.height)) {
        press(centre_of(places.zoom), kZoomSettle, "scope down");
        return;
    }
    if (t.looks < kLooksBeforeTurning && far < 3 * u) return;  // another look first
    const Vec2 fire = centre_of(places.fire);
    const bool at_fire =
        std::fabs(hand_.at().x - fire.x) <= 4 && std::fabs(hand_.at().y - fire.y) <= 4;
    // One who walks: where he will be when a click now lands, seen from this look's age.
    if (t.looks >= 3 && t.speed_units >= kWalks) {
        const float lag = static_cast<float>(now - p.time) + kClickLands;
        const float px = s->aim_x + t.vx * lag;
        const float py = s->aim_y + t.vy * lag;
        if (on(px, py)) {
            if (!at_fire) {
                hand_.glide(fire);
                last_act_ = "he walks on";
                return;
            }
            if (p.fire) {
                press(fire, kShotSettle, "fire ahead");
                ++fire_clicks_;
            }
            return;
        }
        // Walking into the cross within a moment: the hand waits at FIRE for him.
        const float vx = std::fabs(t.vx) > 1 ? t.vx : 1;
        const float arrives = (cx - px) / vx;
        if (arrives > 0 && arrives < kAmbushSeconds &&
            std::fabs(py + t.vy * arrives - cy) <= tol_y) {
            if (!at_fire) {
                hand_.glide(fire);
                last_act_ = "wait for him";
            }
            return;
        }
        // Else the cross goes a little ahead of him, on his way, and waits there.
        const float ahead = lag + kAmbushLead;
        turn_by(p, px + t.vx * ahead - cx, py + t.vy * ahead - cy, nullptr, &fire);
        last_act_ = "ahead of him";
        return;
    }
    if (!on(t.mean_x, t.mean_y)) {
        turn_by(p, want_x - cx, want_y - cy, s, &fire);
        return;
    }
    if (!at_fire) {
        // On him: the hand goes to FIRE and waits there for the moment.
        hand_.glide(fire);
        last_act_ = "on him";
        return;
    }
    // He holds still (over the looks, not between two of them, which the sight's own error
    // would make a walk) and the last look has him under the cross.
    if (p.fire && on(s->aim_x, s->aim_y) &&
        (t.looks < 3 || t.speed_units < kWalkingUnitsPerSecond)) {
        press(fire, kShotSettle, "fire");
        ++fire_clicks_;
    }
}

// The soldier `s` of `p` followed back through the looks taken since the view last settled:
// where he stood on their mean and how he moved across them.
EyesBot::Track EyesBot::track(const Percept& p, const Sighting& s) const {
    Track t;
    double st = p.time;
    float sx = s.aim_x, sy = s.aim_y;
    float last_x = s.aim_x, last_y = s.aim_y;
    double last_time = p.time;
    t.looks = 1;
    for (int i = 0; i < kMemory; ++i) {
        const Percept& q = memory_[(newest_ - i + kMemory) % kMemory];
        if (q.time < 0 || q.time >= last_time || q.time < busy_until_) continue;
        const Sighting* best = nullptr;
        float best_d = 1.2f * s.units;
        for (int j = 0; j < q.count; ++j) {
            const float dx = q.soldiers[j].aim_x - last_x;
            const float dy = q.soldiers[j].aim_y - last_y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best_d) {
                best_d = d;
                best = &q.soldiers[j];
            }
        }
        if (!best) break;
        sx += best->aim_x;
        sy += best->aim_y;
        st += q.time;
        ++t.looks;
        last_time = q.time;
        last_x = best->aim_x;
        last_y = best->aim_y;
    }
    const float n = static_cast<float>(t.looks);
    t.mean_x = sx / n;
    t.mean_y = sy / n;
    t.mean_time = st / t.looks;
    // Over the whole track: the first look's mean against the last's.
    if (t.looks >= 2 && p.time - last_time >= 0.15) {
        const float dt = static_cast<float>(p.time - last_time);
        t.vx = (s.aim_x - last_x) / dt;
        t.vy = (s.aim_y - last_y) / dt;
        t.speed_units = std::sqrt(t.vx * t.vx + t.vy * t.vy) / std::max(1.0f, s.units);
    }
    return t;
}

void EyesBot::play(double now, const Percept& p, const ScreenPlaces& places) {
    if (p.health >= 0 && p.health <= kHealAt && now - healed_at_ > kHealWait) {
        healed_at_ = now;
        press(centre_of(places.med_kit), kSettle, "med kit");
        return;
    }
    if (p.scope) {
        aim_in_scope(now, p, places);
    } else {
        aim_wide(now, p, places);
    }
}

void EyesBot::decide(double now, const Percept& p, const ScreenPlaces& places) {
    ++decisions_;
    last_act_ = "wait";
    last_act_time_ = now;
    if (p.won || p.lost) {
        outcome_ = p.won ? Outcome::Won : Outcome::Lost;
        if (end_seen_at_ < 0) end_seen_at_ = now;
        if (now - end_seen_at_ >= kLookAtEndPanel) finished_ = true;
        return;
    }
    if (p.ad) {
        press({p.ad_x, p.ad_y}, kSettle, "close the ad");
        return;
    }
    if (p.start_panel) {
        dial_set_ = false;
        press(centre_of(places.start_button), kStartSettle, "start");
        return;
    }
    if (p.store) {
        press(centre_of(places.store_back), kSettle, "leave the store");
        return;
    }
    if (p.paused) {
        press(centre_of(places.resume), kSettle, "resume");
        return;
    }
    if (!p.hud) {
        // A screen it does not know (the makers' own advertisement): after a while, the
        // close button that such screens have in the top right corner.
        if (unknown_since_ < 0) unknown_since_ = now;
        if (now - unknown_since_ > kUnknownScreenWait && places.known && p.close_spot_dark) {
            const float k = static_cast<float>(p.height) / 720.0f;
            press({static_cast<float>(p.width) - 95 * k, 50 * k}, kSettle, "close what covers");
            unknown_since_ = now;
        }
        return;
    }
    unknown_since_ = -1;
    learn_still(p);
    learn_gain(p);
    play(now, p, places);
}

void EyesBot::after_frame(double now, float dt, const Picture& picture, double picture_time,
                          std::uint64_t picture_serial, const ScreenPlaces& places,
                          bool& want_picture) {
    want_picture = false;
    if (finished_) return;
    height_ = places.height > 0 ? places.height : (picture.height > 0 ? picture.height : 720);
    if (picture_serial != last_serial_ && !picture.empty()) {
        last_serial_ = picture_serial;
        see(picture, picture_time, places);
    }
    if (last_look_ < 0 || now - last_look_ >= kLookEvery) {
        want_picture = true;
        last_look_ = now;
    }
    const bool was_busy = hand_.busy();
    hand_.step(now, dt, height_, input_);
    if (was_busy && !hand_.busy() && pending_settle_ >= 0) {
        busy_until_ = now + pending_settle_;
        pending_settle_ = -1;
    }
    if (hand_.busy()) return;
    if (last_decision_ >= 0 && now - last_decision_ < kDecideEvery) return;
    const Percept* p = recall(now);
    if (!p) return;
    last_decision_ = now;
    decide(now, *p, places);
    if (finished_) hand_.release(height_, input_);
}

}  // namespace game::eyes
