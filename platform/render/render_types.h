#pragma once
// Scene-file names of the renderer's components: Camera, MeshRenderer, Light,
// RenderSettings, BillboardEffect. Headless runs register them too; they work without a
// renderer (nothing draws).

namespace engine {

void register_render_types();

}  // namespace engine
