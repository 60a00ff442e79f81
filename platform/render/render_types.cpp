/*
 * One call hands the renderer's six component types, SkinnedMeshRenderer among them, to
 * register_types; it takes neither a World nor a Renderer.
 */
#include "platform/render/render_types.h"

#include "platform/render/billboard_effect.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/type_info.h"

namespace engine {

void register_render_types() {
    register_types<Camera, MeshRenderer, SkinnedMeshRenderer, Light, RenderSettings,
                   BillboardEffect>();
}

}  // namespace engine
