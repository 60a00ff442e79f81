/*
 * Ties the engine's per-frame services to one World and takes them down again in reverse. A small
 * system of its own joins the World on construction and leaves it on destruction, polling HTTP in
 * between. The World is held by reference, so it must outlive the EngineSystems object.
 */
#include "platform/app/engine_systems.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav.h"
#include "platform/net/http.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// Runs the finished requests' callbacks on the main thread, once a frame.
class NetPoll : public System {
  public:
    explicit NetPoll(World& world) : world_(world) { world_.add_system(this); }
    ~NetPoll() override { world_.remove_system(this); }
    void begin_frame() override { net::Http::instance().poll(); }

  private:
    World& world_;
};

}  // namespace

EngineSystems::EngineSystems(World& world, bool headless)
    : input_(std::make_unique<InputSystem>(world)),
      ui_(std::make_unique<UiSystem>(world)),
      physics_(std::make_unique<PhysicsWorld>(world)),
      audio_(std::make_unique<AudioSystem>(world, AudioSystem::backend_for(headless))),
      net_(std::make_unique<NetPoll>(world)) {
    ui_->set_painting(!headless);
}

EngineSystems::~EngineSystems() {
    // Teardown runs opposite to construction. Construction itself follows the member order in the
    // header, not the initialiser list, so moving a member there changes when its system is made.
    net_.reset();
    audio_.reset();
    physics_.reset();
    ui_.reset();
    input_.reset();
}

void register_engine_types() {
    register_physics_types();
    register_nav_types();
    register_anim_types();
    register_audio_types();
    register_input_types();
    register_ui_types();
}

}  // namespace engine
