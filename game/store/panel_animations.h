#pragma once
// The animations panels play when they appear:
//   popup_scaling          grows the panel from a smaller scale, then shows `next_obj`;
//   popup_scaling_disable  the same, showing `next_obj` half-way;
//   curveMove              slides the panel back into place after pushing it aside.
// Each advances `incrementStep` from 0 to 1 and eases by its `curve`. While time is stopped
// (a level's store, pause) they still play, by a fixed step per frame. A scaler in sound
// mode times itself by its hit sound instead of `speed`.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

// The fields and the easing the three share.
class panel_animation : public engine::Component {
  public:
    // Time scales at or below this count as stopped.
    static constexpr float kPausedScale = 0.1f;

    // Keys (time, value), by time; values between keys are joined by straight lines and
    // the ends hold. No keys: 1, so the panel goes straight to its place.
    std::vector<engine::Vec2> curve;
    float speed = 1;
    engine::Vec3 targetToReach;
    engine::Vec3 currentPosition;  // not used
    float incrementStep = 0;
    bool QuickSlideOnEnable = true;
    engine::Vec3 quickSlideDistance{-200, 0, 0};
    bool first_time = true;
    std::vector<engine::ObjectRef> next_obj;
    bool once = false;

    float evaluate(float t) const;

  protected:
    template <class T>
    static void reflect_common(engine::Reflect<T>& r);
    void show_next(bool on);
    bool paused() const;
    float frame_time() const;
};

// The two scalers: popup_scaling and popup_scaling_disable.
class popup_scaler : public panel_animation {
  public:
    engine::Vec3 start_scale{1, 1, 1};
    engine::Vec3 final_scale{1, 1, 1};  // not used
    float initial_scale_factor = 0.5f;
    float final_scale_factor = 1;
    bool is_sound_depended = false;
    engine::AudioClipPtr hit_sound;
    engine::ObjectRef sound_player;  // an object with an AudioSource; empty: this one
    float sound_time = 0;
    engine::TemplateRef sound_end_effect;
    float instantiate_z_pos = -22;

    void awake() override;
    void start() override;
    void on_enable() override;
    void update() override;

  protected:
    template <class T>
    static void reflect_scaler(engine::Reflect<T>& r);
    // Progress at which next_obj is shown.
    virtual float next_at() const = 0;
    // Progress 0.3 in sound mode.
    virtual void sound_point() = 0;
    void play_hit_sound();
    void make_effect(engine::Vec3 at);

    bool sound_mode_ = false;
    bool done_ = false;
    bool next_shown_ = false;
};

class popup_scaling : public popup_scaler {
  public:
    static void reflect(engine::Reflect<popup_scaling>& r);

  protected:
    float next_at() const override { return 1; }
    void sound_point() override;
};

class popup_scaling_disable : public popup_scaler {
  public:
    float instantiate_x_pos = -22;
    float instantiate_y_pos = -22;

    static void reflect(engine::Reflect<popup_scaling_disable>& r);

  protected:
    float next_at() const override { return 0.5f; }
    void sound_point() override;
};

class curveMove : public panel_animation {
  public:
    static constexpr float kPausedStep = 0.025f;
    static constexpr float kEffectPoint = 0.4f;

    bool effect_completed_msg = false;

    void awake() override;
    void start() override;
    void on_enable() override;
    void update() override;

    static void reflect(engine::Reflect<curveMove>& r);

  private:
    engine::Vec3 position() const;
    void set_position(engine::Vec3 p);
};

}  // namespace game
