// The GL renderer's resources: programs, meshes on the GPU, textures, samplers, stream
// buffers and the shadow map.

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/render/gl_renderer_impl.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

// Creates, caches and frees the GL objects that frames draw with. Set-up builds the programs,
// samplers and fixed vertex arrays, then lists the renderer in g_live; meshes, pictures and the
// shadow map are made on first use and reused after that. The bind helpers skip calls that would
// change nothing, so code that binds directly has to leave bound_program, bound_vao and
// bound_texture true. Freed texture ids may arrive from other threads, so they wait in
// `releasing`, under this mutex, until drain_releases deletes them with the context current.
std::mutex g_live_mutex;
std::vector<GlRenderer::Impl*> g_live;
// Starts at 1, so 0 stays the mark of an Impl whose init has not run.
std::atomic<std::uint32_t> g_next_context{1};

// Makes no GL call, since the calling thread may have no current context; it just queues the id.
// Context numbers are unique, so at most one renderer matches, and an id from a renderer no longer
// listed is ignored.
void release_texture(std::uint32_t id, std::uint32_t context) {
    std::lock_guard<std::mutex> lock(g_live_mutex);
    for (GlRenderer::Impl* r : g_live) {
        if (r->context == context) r->releasing.push_back(id);
    }
}

// With a buffer bound, GL reads the pointer argument of an attribute call as a byte offset into
// that buffer.
const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Gives -1 when the linked program has no active uniform of that name; GL ignores writes to
// location -1, so a shader may lack some of these.
GLint uniform(GLuint p, const char* name) {
    return gl::GetUniformLocation(p, name);
}

// While bound to a unit, a sampler object overrides the texture's own wrap and filter settings, so
// one picture can be drawn repeating or clamped without touching the texture.
GLuint make_sampler(GLint wrap_s, GLint wrap_t, GLint min_filter) {
    GLuint s = 0;
    gl::GenSamplers(1, &s);
    gl::SamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap_s);
    gl::SamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap_t);
    gl::SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min_filter);
    gl::SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return s;
}

}  // namespace

void register_live_renderer(GlRenderer::Impl* r) {
    std::lock_guard<std::mutex> lock(g_live_mutex);
    g_live.push_back(r);
    GpuTextureSlot::release_hook = &release_texture;
}

// Taking out a renderer that was never listed does no harm. The hook stays while another renderer
// is live, because its textures still need a way back.
void unregister_live_renderer(GlRenderer::Impl* r) {
    std::lock_guard<std::mutex> lock(g_live_mutex);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), r), g_live.end());
    if (g_live.empty()) GpuTextureSlot::release_hook = nullptr;
}

// Leaves the buffer bound to its target. For an element buffer that binding is part of the current
// VAO, so the right VAO must be bound before the call.
void StreamBuffer::upload(const void* data, std::size_t bytes) {
    gl::BindBuffer(target, id);
    if (bytes > capacity) {
        // Growth at least doubles, with a floor of 4096: 100 bytes into an empty buffer gives
        // 4096, then 5000 bytes gives 8192. A smaller upload keeps the capacity, so the store does
        // not shrink.
        capacity = std::max<std::size_t>(bytes, std::max<std::size_t>(capacity * 2, 4096));
    }
    // A fresh store each time lets the driver keep drawing from the old one.
    gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Returns false with the builder's message in `error` if a program fails. The order matters at the
// end: the renderer is registered after the last point of failure, so a failed one does not enter
// g_live.
bool GlRenderer::Impl::init(std::string& error) {
    context = g_next_context.fetch_add(1);
    // Each program is built only if the one before it succeeded. The first failure therefore keeps
    // its message, and a nonzero canvas.id proves that all seven exist.
    mesh.id = build_program(profile, kMeshShader, "mesh", error);
    skinned.id = mesh.id ? build_program(profile, kSkinnedMeshShader, "skinned mesh", error) : 0;
    skinned_shadow.id =
        skinned.id ? build_program(profile, kSkinnedShadowShader, "skinned shadow", error) : 0;
    shadow.id = skinned_shadow.id ? build_program(profile, kShadowShader, "shadow", error) : 0;
    sky.id = shadow.id ? build_program(profile, kSkyShader, "sky", error) : 0;
    billboard.id = sky.id ? build_program(profile, kBillboardShader, "effect", error) : 0;
    canvas.id = billboard.id ? build_program(profile, kCanvasShader, "canvas", error) : 0;
    if (!canvas.id) return false;

    for (MeshProgram* mp : {&mesh, &skinned}) {
        const GLuint p = mp->id;
        mp->view_proj = uniform(p, "u_view_proj");
        mp->texture = uniform(p, "u_texture");
        mp->shadow_map = uniform(p, "u_shadow_map");
        mp->shadow_matrix = uniform(p, "u_shadow_matrix");
        mp->shadow_params = uniform(p, "u_shadow_params");
        mp->light_dir = uniform(p, "u_light_dir");
        mp->light_color = uniform(p, "u_light_color");
        mp->ambient = uniform(p, "u_ambient");
        mp->eye = uniform(p, "u_eye");
        mp->fog_color = uniform(p, "u_fog_color");
        mp->fog_params = uniform(p, "u_fog_params");
        mp->joint_count = uniform(p, "u_joint_count");
    }
    shadow.view_proj = uniform(shadow.id, "u_view_proj");
    skinned_shadow.view_proj = uniform(skinned_shadow.id, "u_view_proj");
    skinned_shadow.joint_count = uniform(skinned_shadow.id, "u_joint_count");
    // Both skinned programs read their joints from binding 0.
    for (GLuint prog : {skinned.id, skinned_shadow.id}) {
        const GLuint block = gl::GetUniformBlockIndex(prog, "Joints");
        // GetUniformBlockIndex gives GL_INVALID_INDEX when the program has no active block of that
        // name, and that value must not be passed on.
        if (block != GL_INVALID_INDEX) gl::UniformBlockBinding(prog, block, 0);
    }
    GLint align = 256;
    gl::GetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // Turns the byte alignment into 16-byte rows, rounding up: 256 gives 16 rows, 64 gives 4, and
    // anything up to 16 gives 1. The queue must start batches on such multiples, or
    // BindBufferRange in bind_skin_rows would reject the offset.
    queue.set_skin_row_alignment(static_cast<std::uint32_t>(std::max(align, 16) + 15) / 16);
    GLuint p = sky.id;
    sky.inv_view_proj = uniform(p, "u_inv_view_proj");
    sky.turn = uniform(p, "u_turn");
    sky.textured = uniform(p, "u_textured");
    sky.texture = uniform(p, "u_texture");
    sky.top = uniform(p, "u_top");
    sky.horizon = uniform(p, "u_horizon");
    sky.ground = uniform(p, "u_ground");
    sky.tint = uniform(p, "u_tint");
    sky.sun_dir = uniform(p, "u_sun_dir");
    sky.sun_color = uniform(p, "u_sun_color");
    p = billboard.id;
    billboard.view_proj = uniform(p, "u_view_proj");
    billboard.cam_right = uniform(p, "u_cam_right");
    billboard.cam_up = uniform(p, "u_cam_up");
    billboard.texture = uniform(p, "u_texture");
    billboard.additive = uniform(p, "u_additive");
    billboard.eye = uniform(p, "u_eye");
    billboard.fog_color = uniform(p, "u_fog_color");
    billboard.fog_params = uniform(p, "u_fog_params");
    canvas.screen = uniform(canvas.id, "u_screen");
    canvas.texture = uniform(canvas.id, "u_texture");

    // Samplers read unit 0 (pictures) and unit 1 (the shadow map).
    for (const MeshProgram* mp : {&mesh, &skinned}) {
        // Sampler uniforms are stored in the program, so setting them once here lasts for the run.
        // Uniform1i writes to the program in use, hence the UseProgram before it.
        gl::UseProgram(mp->id);
        gl::Uniform1i(mp->texture, 0);
        gl::Uniform1i(mp->shadow_map, 1);
    }
    for (GLuint prog : {sky.id, billboard.id, canvas.id}) {
        gl::UseProgram(prog);
        gl::Uniform1i(uniform(prog, "u_texture"), 0);
    }
    // Ends on program 0 to agree with bound_program, which use_program has not touched yet.
    gl::UseProgram(0);

    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size);
    sampler_repeat = make_sampler(GL_REPEAT, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
    sampler_clamp = make_sampler(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR);
    // Wraps sideways but clamps up and down, so filtering joins the left and right edges without
    // mixing the top row into the bottom one.
    sampler_sky = make_sampler(GL_REPEAT, GL_CLAMP_TO_EDGE, GL_LINEAR);

    GLuint buffers[6];
    gl::GenBuffers(6, buffers);
    skin_rows.id = buffers[5];
    instances.id = buffers[0];
    effect_instances.id = buffers[1];
    canvas_vertices.id = buffers[2];
    canvas_indices.id = buffers[3];
    quad_vbo = buffers[4];
    GLuint vaos[3];
    gl::GenVertexArrays(3, vaos);
    billboard_vao = vaos[0];
    empty_vao = vaos[1];
    canvas_vao = vaos[2];

    // Effects: a unit quad as a strip, with per-effect attributes.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gl::BindVertexArray(billboard_vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, offset(0));
    // The upload is empty, but it binds the buffer, and VertexAttribPointer records whichever
    // array buffer is bound. Later uploads replace the store under the same id, so these pointers
    // stay valid.
    effect_instances.upload(nullptr, 0);
    for (GLuint a = 1; a <= 3; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                offset((a - 1) * 16));
        // A divisor of 1 advances the attribute once per instance, while the corner in attribute 0
        // advances per vertex.
        gl::VertexAttribDivisor(a, 1);
    }

    gl::BindVertexArray(canvas_vao);
    canvas_vertices.upload(nullptr, 0);
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
    // Offsets 0, 8 and 16 follow from the float counts: two floats, two floats, then four.
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), offset(0));
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), offset(8));
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), offset(16));
    canvas_indices.upload(nullptr, 0);  // the element buffer belongs to the VAO
    // Unbinding keeps later element buffer binds out of the canvas VAO and matches bound_vao,
    // which is still 0.
    gl::BindVertexArray(0);

    white.name = "white";
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    instances.upload(nullptr, 0);
    register_live_renderer(this);
    if (gl::GetError() != GL_NO_ERROR) Log::warning("renderer: a GL error during set-up");
    return true;
}

// Needs the context current. The white texel is released while the renderer is still in g_live,
// since release_texture finds it there; the drain then deletes the id before the renderer leaves
// the list.
void GlRenderer::Impl::shutdown() {
    white.gpu.release();  // comes back through the hook to `releasing`
    drain_releases();
    unregister_live_renderer(this);
    for (auto& [serial, m] : meshes) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
        if (m.skin_vbo) gl::DeleteBuffers(1, &m.skin_vbo);
    }
    meshes.clear();
    // Textures still alive keep ids of this context; their slots name it, so a later
    // renderer uploads its own copies instead of using these.
    GLuint buffers[6] = {instances.id, effect_instances.id, canvas_vertices.id, canvas_indices.id,
                         quad_vbo,     skin_rows.id};
    gl::DeleteBuffers(6, buffers);
    GLuint vaos[3] = {billboard_vao, empty_vao, canvas_vao};
    gl::DeleteVertexArrays(3, vaos);
    GLuint samplers[3] = {sampler_repeat, sampler_clamp, sampler_sky};
    gl::DeleteSamplers(3, samplers);
    // The shadow objects are made on demand, so they may not exist.
    if (shadow_fbo) gl::DeleteFramebuffers(1, &shadow_fbo);
    if (shadow_depth) gl::DeleteTextures(1, &shadow_depth);
    for (GLuint p :
         {mesh.id, skinned.id, shadow.id, skinned_shadow.id, sky.id, billboard.id, canvas.id}) {
        if (p) gl::DeleteProgram(p);
    }
}

// Finds the GPU copy by serial alone, so data changed under the same serial is not uploaded again.
// `m` must not be null. The pointer returned survives later insertions, as unordered_map does not
// move its elements, but ends when sweep_meshes or shutdown erases the entry.
GpuMesh* GlRenderer::Impl::gpu_mesh(const MeshData* m) {
    if (auto it = meshes.find(m->serial); it != meshes.end()) return &it->second;
    GpuMesh g;
    g.owner = m->weak_from_this();
    // weak_from_this is empty when no shared_ptr owns the mesh. Such an owner looks expired from
    // the start, so without this flag the next sweep would delete the mesh.
    g.tracked = !g.owner.expired();
    g.index_count = static_cast<GLsizei>(m->indices.size());
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    // Goes through the cache so that bound_vao stays right. The VAO must be bound before the
    // attribute calls and the element buffer bind below, which are recorded in it.
    bind_vao(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)),
                   m->vertices.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(0));
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(12));
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(24));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                   m->indices.data(), GL_STATIC_DRAW);
    // Skin data is used only when it has one entry per vertex; otherwise skin_vbo stays 0 and
    // attributes 10 to 12 stay off.
    if (m->skin && m->skin->vertices.size() == m->vertices.size()) {
        gl::GenBuffers(1, &g.skin_vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.skin_vbo);
        gl::BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(m->skin->vertices.size() * sizeof(SkinVertex)),
                       m->skin->vertices.data(), GL_STATIC_DRAW);
        for (GLuint a = 10; a <= 12; ++a)
            gl::EnableVertexAttribArray(a);
        // Joint numbers as they are, weights and colours as 0..1.
        gl::VertexAttribPointer(10, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex), offset(0));
        gl::VertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SkinVertex), offset(4));
        gl::VertexAttribPointer(12, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SkinVertex), offset(8));
    }
    for (GLuint a = 3; a <= 9; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    point_instances(0);
    return &meshes.emplace(m->serial, g).first->second;
}

void GlRenderer::Impl::upload_skin_rows() {
    const auto& rows = queue.skin_rows();
    if (rows.empty()) return;
    // The last batch binds a whole block from its first row, so the store reaches past it.
    const std::size_t need = rows.size() * sizeof(float) + kSkinRowsPerDraw * 16;
    // Raising the capacity first makes upload allocate the larger store, though it copies just the
    // rows. For 32 floats, that is 128 bytes copied into a store of at least 128 +
    // kSkinRowsPerDraw * 16.
    skin_rows.capacity = std::max(skin_rows.capacity, need);
    skin_rows.upload(rows.data(), rows.size() * sizeof(float));
}

// Rows are 16 bytes, so first_row 32 starts at byte 512. The range has the same length for every
// batch, however few rows it uses, which is why upload_skin_rows pads the store.
void GlRenderer::Impl::bind_skin_rows(const MeshBatch& b) {
    gl::BindBufferRange(GL_UNIFORM_BUFFER, 0, skin_rows.id, static_cast<GLintptr>(b.first_row) * 16,
                        static_cast<GLsizeiptr>(kSkinRowsPerDraw) * 16);
}

// Aims attributes 3 to 9 of the bound VAO at instance `first`, so a draw that counts instances
// from 0 starts there. Attribute 5, for example, reads from base + 32. The pointers stay in the
// VAO, so they must be set again before a batch with another start.
void GlRenderer::Impl::point_instances(std::uint32_t first) {
    gl::BindBuffer(GL_ARRAY_BUFFER, instances.id);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(MeshInstance);
    for (GLuint a = 3; a <= 9; ++a) {
        gl::VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                offset(base + (a - 3) * 16));
    }
}

void GlRenderer::Impl::sweep_meshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.tracked && it->second.owner.expired()) {
            // Deleting the bound VAO makes GL fall back to 0, and the id may be handed out again.
            // A stale bound_vao would then make bind_vao skip a bind that is needed.
            if (bound_vao == it->second.vao) bind_vao(0);
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            if (it->second.skin_vbo) gl::DeleteBuffers(1, &it->second.skin_vbo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// May rebind unit 0 when it uploads, so fetch the id before setting up the draw with bind_texture.
GLuint GlRenderer::Impl::texture_id(const Texture* t, bool mipmaps) {
    // The pixel count must match exactly, as TexImage2D reads width * height * 4 bytes from the
    // vector: a 2x3 picture needs 24.
    const bool usable = t && t->width > 0 && t->height > 0 && t->width <= max_texture_size &&
                        t->height <= max_texture_size &&
                        t->rgba.size() == static_cast<std::size_t>(t->width) *
                                              static_cast<std::size_t>(t->height) * 4;
    if (!usable) {
        if (t && t != &white && t->gpu.version != t->version) {
            Log::error("renderer: picture \"" + t->name + "\" has no usable pixels (" +
                       std::to_string(t->width) + "x" + std::to_string(t->height) + ")");
            t->gpu.version = t->version;  // logged once per change
        }
        // White itself yields 0 here, which stops the recursion should it ever be unusable.
        return t == &white ? 0 : texture_id(&white, false);
    }
    GpuTextureSlot& slot = t->gpu;
    if (slot.context != context) {
        // Made by a renderer that is gone (or another one): this context uploads its own.
        slot.id = 0;
        slot.version = 0;
        slot.mipmaps = false;
        slot.context = context;
    }
    if (slot.id == 0) gl::GenTextures(1, &slot.id);
    // A copy without mipmaps is uploaded again when a caller first wants them. A copy that has
    // them also serves callers that do not, until the version changes.
    if (slot.version != t->version || (mipmaps && !slot.mipmaps)) {
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, slot.id);
        bound_texture = slot.id;
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, t->rgba.data());
        if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
        // Without mipmaps the repeating sampler would read an incomplete texture.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? 1000 : 0);
        slot.mipmaps = mipmaps;
        slot.version = t->version;
    }
    return slot.id;
}

void GlRenderer::Impl::drain_releases() {
    std::vector<GLuint> ids;
    {
        std::lock_guard<std::mutex> lock(g_live_mutex);
        // Swapping the list out keeps the lock short, so threads releasing textures do not wait
        // for the GL deletes.
        ids.swap(releasing);
    }
    for (GLuint id : ids) {
        // GL unbinds a deleted texture and may reuse its id, so the cached value has to go too.
        if (bound_texture == id) bound_texture = 0;
        gl::DeleteTextures(1, &id);
    }
    // Keep the vector's storage for the next frame.
    std::lock_guard<std::mutex> lock(g_live_mutex);
    // Ids may have been queued since the first swap; in that case the list is left alone and they
    // wait for the next drain.
    if (releasing.empty()) {
        ids.clear();
        releasing.swap(ids);
    }
}

// Does nothing while the built size matches; a changed shadow_size gives the same texture new
// storage. Building ends with the default framebuffer bound, so the caller binds shadow_fbo
// itself. One failure turns shadows off for the life of this renderer.
bool GlRenderer::Impl::ensure_shadow_map() {
    if (shadows_broken) return false;
    if (shadow_fbo && shadow_built_size == shadow_size) return true;
    if (!shadow_fbo) gl::GenFramebuffers(1, &shadow_fbo);
    if (!shadow_depth) gl::GenTextures(1, &shadow_depth);
    // Works on unit 1, so the unit 0 binding that bound_texture tracks is undisturbed. Unit 0 is
    // made active again afterwards.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadow_depth);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size, shadow_size, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a depth comparison instead of the depth: a reference at or
    // below the stored value passes.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both switched off; GL 3.3
    // can otherwise report the framebuffer as incomplete.
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("renderer: the shadow map cannot be made here; shadows are off");
        shadows_broken = true;
        return false;
    }
    shadow_built_size = shadow_size;
    return true;
}

// `stats` must be set before this runs, as it is null by default. Only real changes are counted.
void GlRenderer::Impl::use_program(GLuint p) {
    if (p == bound_program) return;
    gl::UseProgram(p);
    bound_program = p;
    ++stats->program_binds;
}

void GlRenderer::Impl::bind_vao(GLuint vao) {
    if (vao == bound_vao) return;
    gl::BindVertexArray(vao);
    bound_vao = vao;
}

void GlRenderer::Impl::bind_texture(GLuint tex, GLuint sampler) {
    if (tex != bound_texture) {
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, tex);
        bound_texture = tex;
        ++stats->texture_binds;
    }
    // Texture and sampler are compared separately, so the same picture with another wrap mode
    // costs just a sampler bind. BindSampler names its unit and does not depend on the active one.
    if (sampler != bound_sampler) {
        gl::BindSampler(0, sampler);
        bound_sampler = sampler;
    }
}

}  // namespace engine
