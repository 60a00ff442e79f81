#pragma once
// Keeps a soldier's floating markers (his health bar and arrow) from showing a man the
// player cannot hit: while cover stands between the main camera and the soldier's body, the
// markers' meshes are switched off. Sits on the health bar; `markers` names the objects it
// hides (the bar itself and the arrow, wherever they are under the soldier).
//
// The check is a ray from the camera to the body's centre (the soldier's first "body"
// part) against the world: triggers do not count, nor do the soldier's own parts or other
// soldiers. It runs on every 6th frame, each soldier on a frame of his own, and allocates
// nothing.

#include <array>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class marker_cover_hider : public engine::Component {
  public:
    static constexpr int kCheckEvery = 6;
    static constexpr int kMaxMeshes = 8;
    // Other soldiers the ray may pass before it gives up and counts them as cover.
    static constexpr int kMaxSkips = 3;

    std::vector<engine::ObjectRef> markers;
    bool hidden = false;

    void start() override;
    void on_enable() override;
    void update() override;

    // Whether the camera sees the body now (true without a camera, body or physics).
    bool body_in_view();

    static void reflect(engine::Reflect<marker_cover_hider>& r);

  private:
    void find_parts();
    void set_hidden(bool on);

    engine::ObjectRef soldier_;
    engine::ObjectRef body_;
    std::array<engine::MeshRenderer*, kMaxMeshes> meshes_{};
    int mesh_count_ = 0;
    int phase_ = 0;
    bool found_ = false;
};

}  // namespace game
