/*
 * Shows the player the result of shots: a hit marker, a line for a miss, and chevrons pointing at
 * whoever did damage. Each show method stores a start time and sets an alive flag, then calls
 * update at once so the first picture is already right. From then on update alone derives colour,
 * size and place from the age and hides what has run out. The free functions at the end reach the
 * component by tag and message, so callers need no pointer to it.
 */
#include "game/player/hit_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/names.h"
#include "game/menus/menu_labels.h"
#include "game/menus/ui_words.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/services/arabic.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {

constexpr engine::Color kHitColour{1.0f, 1.0f, 1.0f, 1};
constexpr engine::Color kKillColour{1.0f, 0.16f, 0.1f, 1};
constexpr engine::Color kHeadShotColour{1.0f, 0.8f, 0.12f, 1};
constexpr engine::Color kMissColour{1.0f, 0.2f, 0.15f, 1};
constexpr engine::Color kDirectionColour{0.95f, 0.08f, 0.05f, 1};
// The marker starts this much bigger and settles in its first tenth of a second.
constexpr float kMarkerPop = 0.3f;
constexpr double kMarkerPopSeconds = 0.1;

// The images of `obj` and its children, into a fixed list.
template <std::size_t N>
int collect_graphics(engine::GameObject& obj, std::array<engine::Graphic*, N>& out) {
    // Images beyond the list's size N are left out, so they are never tinted or faded. The type
    // check makes the static_cast below valid.
    int n = 0;
    obj.visit([&](const engine::GameObject& o) {
        for (const auto& c : o.components()) {
            if (n < static_cast<int>(N) && c->type().is_a(engine::type_of<engine::Graphic>()))
                out[n++] = static_cast<engine::Graphic*>(c.get());
        }
        return true;
    });
    return n;
}

template <std::size_t N>
void tint(const std::array<engine::Graphic*, N>& parts, int count, engine::Color c) {
    for (int i = 0; i < count; ++i)
        parts[i]->color = c;
}

// Scales the colour's own alpha. Callers pass fades above 1 on purpose, and the clamp turns those
// into a stretch at full strength.
engine::Color with_alpha(engine::Color c, float a) {
    return {c.r, c.g, c.b, c.a * std::clamp(a, 0.0f, 1.0f)};
}

void set_active(const engine::ObjectRef& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->set_active(on);
}

}  // namespace

void hit_feedback::reflect(engine::Reflect<hit_feedback>& r) {
    r.field("hit_marker", &hit_feedback::hit_marker);
    r.field("miss_label", &hit_feedback::miss_label);
    r.field("direction_marks", &hit_feedback::direction_marks);
    r.field("ring_x", &hit_feedback::ring_x);
    r.field("ring_y", &hit_feedback::ring_y);
    r.on<&hit_feedback::show_hit_marker>("show_hit_marker");
    r.on<&hit_feedback::show_miss>("show_miss");
    r.on<&hit_feedback::show_damage_direction>("show_damage_direction");
}

// Unscaled time keeps the feedback fading at its normal speed when the game's time is slowed or
// stopped.
double hit_feedback::now() const {
    return world().time().unscaled_time;
}

// Runs once, from start or from the first show call, whichever comes first. Without the guard, a
// start that came after a show call would hide the marker just shown. The component pointers are
// kept from here on, so parts added to the marker later are not tinted.
void hit_feedback::find_parts() {
    if (found_) return;
    found_ = true;
    if (engine::GameObject* m = hit_marker.get()) {
        marker_part_count_ = collect_graphics(*m, marker_parts_);
        m->set_active(false);
    }
    if (engine::GameObject* l = miss_label.get()) {
        miss_text_ = l->get_component<engine::Text>();
        l->set_active(false);
    }
    // Marks beyond kDirectionMarks have no slot and are never used; fewer marks simply leave slots
    // idle.
    const std::size_t n = std::min<std::size_t>(direction_marks.size(), kDirectionMarks);
    for (std::size_t i = 0; i < n; ++i) {
        if (engine::GameObject* d = direction_marks[i].get()) {
            directions_[i].part_count = collect_graphics(*d, directions_[i].parts);
            d->set_active(false);
        }
    }
}

void hit_feedback::start() {
    find_parts();
}

void hit_feedback::show_hit_marker(int marker) {
    find_parts();
    engine::GameObject* m = hit_marker.get();
    if (!m) return;
    // The kind arrives as a plain int through a message, so values out of range are pulled to the
    // nearest end.
    marker_ = std::clamp(marker, static_cast<int>(kHit), static_cast<int>(kHeadShot));
    marker_alive_ = true;
    // A new hit restarts the one marker, replacing the kind, the age and the pop of the one
    // before.
    marker_since_ = now();
    m->set_active(true);
    update();
}

void hit_feedback::show_miss(int health_taken) {
    find_parts();
    if (health_taken <= 0 || !miss_text_) return;
    // "MISS -12" in the interface's language; a right-to-left line is shaped as a whole.
    const bool rtl = language_changer::right_to_left();
    // Takes the unshaped word, because the number is added before shaping and a word already
    // shaped would be shaped again with the line.
    const std::string_view word = ui_word_for(world(), language_changer::language_number, "MISS");
    char line[96];
    // The view need not end in a zero byte, so its length is passed as the precision. A line too
    // long for the buffer is cut at 95 bytes.
    std::snprintf(line, sizeof line, "%.*s -%d", static_cast<int>(word.size()), word.data(),
                  health_taken);
    if (rtl)
        miss_text_->set_text(engine::shape_arabic(line));
    else
        miss_text_->set_text(line);
    miss_alive_ = true;
    miss_since_ = now();
    set_active(miss_label, true);
    update();
}

void hit_feedback::show_damage_direction(engine::Vec3 shooter) {
    find_parts();
    const std::size_t n = std::min<std::size_t>(direction_marks.size(), kDirectionMarks);
    if (n == 0) return;
    // The chevron already showing this shooter, else a free one, else the oldest.
    std::size_t pick = n;
    // A pick equal to n means none chosen yet, and it ends each loop at the first match. Reusing a
    // shooter's own chevron keeps repeated hits from one place from filling the ring.
    for (std::size_t i = 0; i < n && pick == n; ++i) {
        const Direction& d = directions_[i];
        if (d.alive && engine::distance(d.shooter, shooter) < kSameShooter) pick = i;
    }
    for (std::size_t i = 0; i < n && pick == n; ++i) {
        if (!directions_[i].alive) pick = i;
    }
    if (pick == n) {
        // With all slots busy, the smallest start time loses its place: starts of 4.0, 2.5 and 3.1
        // seconds give slot 1. On a tie the lower slot is taken.
        pick = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (directions_[i].since < directions_[pick].since) pick = i;
        }
    }
    Direction& d = directions_[pick];
    // A reused chevron also takes the new position and a fresh start time, so it follows a moving
    // shooter and returns to full strength.
    d.shooter = shooter;
    d.since = now();
    d.alive = true;
    set_active(direction_marks[pick], true);
    update();
}

// A chevron whose time is up still counts until the next update clears its flag.
int hit_feedback::directions_shown() const {
    return static_cast<int>(std::count_if(directions_.begin(), directions_.end(),
                                          [](const Direction& d) { return d.alive; }));
}

// On the ring toward the shooter as the camera sees it: straight ahead is the top of the
// screen, to the right the right edge, behind the bottom. The chevron points outward.
void hit_feedback::place(Direction& d, engine::GameObject& mark) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Transform& view = cam->transform();
    // Undoing the camera's rotation turns the world offset into right, up and forward as the
    // camera sees it. update calls this for each live chevron, so the chevrons swing round as the
    // player turns.
    const engine::Vec3 local = view.rotation().inverse() * (d.shooter - view.position());
    // A shooter exactly above, below or at the camera has no horizontal direction, so the chevron
    // stays where it was.
    if (local.x == 0 && local.z == 0) return;
    // Taking x before z measures the angle from straight ahead, growing to the right. A shooter
    // directly to the right gives 90 degrees and the point (ring_x, 0). Height plays no part.
    const float angle = std::atan2(local.x, local.z);
    const engine::Vec2 at{std::sin(angle) * ring_x, std::cos(angle) * ring_y};
    if (auto* rt = mark.get_component<engine::RectTransform>()) rt->anchored_position = at;
    // The angle is measured again from the point because the ring may be an ellipse. With ring_x
    // 300 and ring_y 200, a shooter at 45 degrees sits at about (212, 141), which is 56 degrees
    // from the top. The minus sign below is there because positive z angles turn counterclockwise.
    const float outward = std::atan2(at.x, at.y) * engine::kRad2Deg;
    mark.transform().set_local_euler_angles({0, 0, -outward});
}

void hit_feedback::update() {
    const double t = now();
    if (marker_alive_) {
        const double age = t - marker_since_;
        if (age >= kMarkerSeconds) {
            marker_alive_ = false;
            set_active(hit_marker, false);
        } else {
            const engine::Color c = marker_ == kKill       ? kKillColour
                                    : marker_ == kHeadShot ? kHeadShotColour
                                                           : kHitColour;
            const float fade = 1.0f - static_cast<float>(age / kMarkerSeconds);
            // The factor 1.5 keeps the marker at full strength for the first third of its life,
            // and then it fades evenly to nothing.
            tint(marker_parts_, marker_part_count_, with_alpha(c, fade * 1.5f));
            if (engine::GameObject* m = hit_marker.get()) {
                // The scale falls evenly from 1.3 at age 0 through 1.15 at 0.05 seconds to 1 at
                // 0.1 seconds, and max holds it there.
                const float pop =
                    1 +
                    kMarkerPop * std::max(0.0f, 1.0f - static_cast<float>(age / kMarkerPopSeconds));
                m->transform().set_local_scale({pop, pop, 1});
            }
        }
    }
    if (miss_alive_) {
        const double age = t - miss_since_;
        if (age >= kMissSeconds) {
            miss_alive_ = false;
            set_active(miss_label, false);
        } else if (miss_text_) {
            // Above 1 for the first 60 percent of the label's time, which the clamp shows as full
            // strength. At 80 percent it is 0.5.
            const float fade = static_cast<float>((kMissSeconds - age) / (kMissSeconds * 0.4));
            miss_text_->color = with_alpha(kMissColour, fade);
        }
    }
    const std::size_t n = std::min<std::size_t>(direction_marks.size(), kDirectionMarks);
    for (std::size_t i = 0; i < n; ++i) {
        Direction& d = directions_[i];
        if (!d.alive) continue;
        engine::GameObject* mark = direction_marks[i].get();
        const double age = t - d.since;
        // A mark whose object is gone gives up its slot at once, as one whose time is up does.
        if (!mark || age >= kDirectionSeconds) {
            d.alive = false;
            set_active(direction_marks[i], false);
            continue;
        }
        place(d, *mark);
        // Full strength through the hold, then an even fade: halfway between kDirectionHold and
        // kDirectionSeconds it is 0.5.
        const float fade = age <= kDirectionHold
                               ? 1.0f
                               : static_cast<float>((kDirectionSeconds - age) /
                                                    (kDirectionSeconds - kDirectionHold));
        tint(d.parts, d.part_count, with_alpha(kDirectionColour, fade));
    }
}

// The message name has to match the handler registered in reflect. In a scene with no object
// carrying the tag, nothing happens.
void show_hit_marker(engine::World& world, hit_feedback::Marker marker) {
    if (engine::GameObject* f = world.find_with_tag(tag::hit_feedback))
        f->send_message(msg::show_hit_marker, static_cast<int>(marker));
}

void show_miss(engine::World& world, int health_taken) {
    // The method makes the same test, since messages can reach it directly; here it spares the tag
    // search.
    if (health_taken <= 0) return;
    if (engine::GameObject* f = world.find_with_tag(tag::hit_feedback))
        f->send_message(msg::show_miss, health_taken);
}

}  // namespace game
