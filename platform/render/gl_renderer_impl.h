#pragma once
// The GL renderer's state, shared by its resource code (gl_resources.cpp) and its frame
// code (gl_renderer.cpp). Private to the renderer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_queue.h"

namespace engine {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint skin_vbo = 0;  // joints, weights and colours of a skinned mesh
    GLsizei index_count = 0;
    std::weak_ptr<const MeshData> owner;
    bool tracked = false;  // owner was a shared mesh (else it is kept for the run)
};

struct MeshProgram {
    GLuint id = 0;
    GLint view_proj, texture, shadow_map, shadow_matrix, shadow_params, light_dir, light_color,
        ambient, eye, fog_color, fog_params;
    GLint joint_count = -1;  // skinned programs
};
struct ShadowProgram {
    GLuint id = 0;
    GLint view_proj;
    GLint joint_count = -1;
};
struct SkyProgram {
    GLuint id = 0;
    GLint inv_view_proj, turn, textured, texture, top, horizon, ground, tint, sun_dir, sun_color;
};
struct BillboardProgram {
    GLuint id = 0;
    GLint view_proj, cam_right, cam_up, texture, additive, eye, fog_color, fog_params;
};
struct CanvasProgram {
    GLuint id = 0;
    GLint screen, texture;
};

// A growable stream buffer, refilled each use.
struct StreamBuffer {
    GLuint id = 0;
    GLenum target = GL_ARRAY_BUFFER;
    std::size_t capacity = 0;
    void upload(const void* data, std::size_t bytes);
};

struct GlRenderer::Impl {
    GlProfile profile = GlProfile::Core33;
    std::uint32_t context = 0;  // this renderer's id in texture slots
    RenderStats* stats = nullptr;

    MeshProgram mesh;
    MeshProgram skinned;
    ShadowProgram shadow;
    ShadowProgram skinned_shadow;
    SkyProgram sky;
    BillboardProgram billboard;
    CanvasProgram canvas;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    StreamBuffer instances{0, GL_ARRAY_BUFFER, 0};
    StreamBuffer effect_instances{0, GL_ARRAY_BUFFER, 0};
    StreamBuffer canvas_vertices{0, GL_ARRAY_BUFFER, 0};
    StreamBuffer canvas_indices{0, GL_ELEMENT_ARRAY_BUFFER, 0};
    StreamBuffer skin_rows{0, GL_UNIFORM_BUFFER, 0};
    GLuint quad_vbo = 0, billboard_vao = 0, empty_vao = 0, canvas_vao = 0;
    GLuint sampler_repeat = 0, sampler_clamp = 0, sampler_sky = 0, sampler_shadow = 0;
    Texture white;
    GLint max_texture_size = 2048;

    GLuint shadow_fbo = 0, shadow_depth = 0;
    int shadow_size = 2048;
    int shadow_built_size = 0;
    bool shadows_broken = false;

    GLuint bound_program = 0, bound_vao = 0, bound_texture = 0, bound_sampler = 0;

    RenderQueue queue;
    std::vector<Camera*> cameras;
    std::vector<GLuint> releasing;  // drained on the GL thread
    int width = 1, height = 1;
    std::uint64_t frame = 0;

    // gl_resources.cpp
    bool init(std::string& error);
    void shutdown();
    GpuMesh* gpu_mesh(const MeshData* m);
    void sweep_meshes();
    // The GL texture of `t` (uploaded when new or changed); the white texel for nullptr or
    // a picture the GPU cannot take.
    GLuint texture_id(const Texture* t, bool mipmaps);
    void drain_releases();
    bool ensure_shadow_map();
    void use_program(GLuint p);
    void bind_vao(GLuint vao);
    void bind_texture(GLuint tex, GLuint sampler);
    void point_instances(std::uint32_t first);
    // Uploads the queue's skin rows for the batches about to draw.
    void upload_skin_rows();
    // Binds a skinned batch's rows to the Joints block.
    void bind_skin_rows(const MeshBatch& b);
};

// Texture slots hand their GPU ids back through here (any thread); each live renderer
// keeps the ids of its own context until its next frame.
void register_live_renderer(GlRenderer::Impl* r);
void unregister_live_renderer(GlRenderer::Impl* r);

}  // namespace engine
