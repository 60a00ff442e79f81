// The GL renderer's frame: shadow map, cameras in depth order, the overlay canvas.

#include "platform/render/gl_renderer.h"

#include <cmath>
#include <cstddef>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer_impl.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/scene/scene_manager.h"

namespace engine {
namespace {

// Stands for no known binding. 0 would not do, since it is itself a binding, as in the bind_vao(0)
// that ends a frame.
constexpr GLuint kUnbound = 0xFFFFFFFFu;

// The frame's light, fog and shadow set-up, shared by every camera.
struct FrameLight {
    // The way the light travels, so draw_sky negates it to point at the sun. Straight down stands
    // when the world has no enabled light.
    Vec3 light_dir{0, -1, 0};
    Vec3 light_color;
    Vec3 ambient{0.21f, 0.23f, 0.26f};
    // The fourth value is the switch: 1 with fog, 0 without.
    float fog_color[4] = {0.5f, 0.5f, 0.5f, 0};
    // Fog mode as a number, density, start and end distance, in the order setup_light fills them.
    float fog_params[4] = {2, 0, 0, 300};
    // Strength, one map texel in texture units, 1.5 texels in world units, and the depth bias as a
    // share of the light's depth range. The strength stays 0 whenever no shadow map was drawn this
    // frame.
    float shadow_params[4] = {0, 0, 0, 0};
    Mat4 shadow_matrix;
    // Borrowed from the render settings for this frame; null makes a Skybox camera clear to its
    // background colour.
    const SkyMaterial* sky = nullptr;
};

// With a buffer bound, GL takes the pointer argument of its draw and attribute calls as a byte
// offset into that buffer.
const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

template <class T, class Fn>
void each_enabled(World& w, Fn&& fn) {
    w.for_each_of_type(type_of<T>(), false, [&](Component* c) {
        if (c->enabled()) fn(static_cast<T*>(c));
    });
}

}  // namespace

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    if (impl_->context) impl_->shutdown();
}

std::unique_ptr<GlRenderer> GlRenderer::create(gl::ProcLoader loader, GlProfile profile,
                                               std::string& error) {
    // The entry points come first, since no GL call can be made without them. When either step
    // fails the result is null and the renderer made so far is destroyed.
    if (!gl::load(loader, error)) return nullptr;
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl_->profile = profile;
    r->impl_->stats = &r->stats_;
    if (!r->impl_->init(error)) return nullptr;
    return r;
}

std::string GlRenderer::description() const {
    auto str = [](GLenum e) {
        const GLubyte* s = gl::GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + " | " + str(GL_VERSION);
}

void GlRenderer::set_shadow_map_size(int texels) {
    // 300 becomes 512 and 8192 becomes 4096. Only the number changes here; shadow_pass goes
    // through ensure_shadow_map before it draws with it.
    impl_->shadow_size = std::clamp(texels, 512, 4096);
}

// Uses the size of the last render, not the present Screen size. It has to run before the window
// swaps buffers, since the back buffer's contents are undefined after that. On false, rgba is
// already resized but holds no finished picture.
bool GlRenderer::read_pixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    width = impl_->width;
    height = impl_->height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (gl::GetError() != GL_NO_ERROR) return false;
    // GL reads bottom-up; pictures are stored top row first.
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Byte 3 of each pixel is alpha. What drawing left there could make a saved picture partly
    // see-through.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

namespace {

// Everything one frame needs from the impl, as free functions over it.
struct Frame {
    GlRenderer::Impl& g;
    RenderStats& stats;
    FrameLight light;

    // Needs g.cameras filled and sorted, since the shadow pass picks its view there. With several
    // enabled settings the first one found counts.
    void setup_light(World& world) {
        RenderSettings* settings = nullptr;
        each_enabled<RenderSettings>(world, [&](RenderSettings* s) {
            if (!settings) settings = s;
        });
        Light* sun = nullptr;
        // Starts below 0 so that a light of zero intensity can still be chosen. The strict
        // comparison keeps the first of equals: white at intensity 1 scores 3, and a later (1,
        // 0.5, 0) at intensity 2 also scores 3 and does not replace it.
        float best = -1;
        each_enabled<Light>(world, [&](Light* l) {
            const float p = l->intensity * (l->color.r + l->color.g + l->color.b);
            if (p > best) {
                best = p;
                sun = l;
            }
        });
        if (sun) {
            light.light_dir = sun->direction().normalized();
            const float k = std::max(sun->intensity, 0.0f);
            light.light_color = {sun->color.r * k, sun->color.g * k, sun->color.b * k};
        }
        if (settings) {
            const Color a = settings->ambient_light;
            light.ambient = {a.r, a.g, a.b};
            const Color f = settings->fog_color;
            light.fog_color[0] = f.r;
            light.fog_color[1] = f.g;
            light.fog_color[2] = f.b;
            light.fog_color[3] = settings->fog ? 1.0f : 0.0f;
            light.fog_params[0] = static_cast<float>(static_cast<int>(settings->fog_mode));
            light.fog_params[1] = settings->fog_density;
            light.fog_params[2] = settings->fog_start_distance;
            light.fog_params[3] = settings->fog_end_distance;
            light.sky = settings->skybox.get();
        }
        if (sun && sun->shadows && sun->shadow_strength > 0 && !g.cameras.empty()) {
            const float distance = settings ? settings->shadow_distance : 80.0f;
            if (distance > 0) shadow_pass(sun->shadow_strength, distance);
        }
    }

    // Fits the light's box around the first world camera's view out to `distance`.
    void shadow_pass(float strength, float distance) {
        // Depth and Nothing cameras draw over an earlier view, so the first one that clears the
        // colour stands for the world. The front camera serves when none does; the caller has
        // checked that there is one.
        Camera* view = g.cameras.front();
        for (Camera* c : g.cameras) {
            if (c->clear_flags == CameraClearFlags::Skybox ||
                c->clear_flags == CameraClearFlags::SolidColor) {
                view = c;
                break;
            }
        }
        if (!g.ensure_shadow_map()) return;
        const CameraLens lens = view->lens();
        // A sphere centred halfway along the view holds all of it out to d. Its radius reaches the
        // far corners: at 90 degrees, aspect 1 and d = 80, ty is 1, lateral is about 113 and r is
        // 120. The radius does not change as the camera turns, so the texel size stays constant
        // too, which the snapping below needs.
        const float d = std::min(distance, lens.far_clip);
        const float ty = std::tan(lens.fov_y_deg * kDeg2Rad * 0.5f);
        const float lateral = d * ty * std::sqrt(1 + lens.aspect * lens.aspect);
        const float r = std::sqrt(0.25f * d * d + lateral * lateral);
        const Vec3 forward = lens.rotation * Vec3::forward();
        Vec3 center = lens.position + forward * (d * 0.5f);
        const Quat q = Quat::look_rotation(light.light_dir);
        // Whole texels of light space, so the shadows hold still as the camera moves.
        const float texel = 2 * r / static_cast<float>(g.shadow_size);
        // Only x and y, the axes of the map, are snapped; z runs along the light and does not
        // shift texels. With r = 120 and a 2048 map a texel is about 0.117 units, so x = 1 drops
        // to 8 texels, about 0.94.
        Vec3 ls = q.inverse() * center;
        ls.x = std::floor(ls.x / texel) * texel;
        ls.y = std::floor(ls.y / texel) * texel;
        center = q * ls;
        const float behind = r + 150.0f;  // casters between the sun and the box still count
        const Mat4 light_view = view_matrix(center - light.light_dir * behind, q);
        const float depth_range = behind + r;
        const Mat4 light_vp = orthographic(-r, r, -r, r, 0.0f, depth_range) * light_view;
        g.queue.build_shadow_casters(light_vp);
        // Returning here leaves the strength at 0, so a map from an earlier frame is not passed on
        // as this one's.
        if (g.queue.opaque().empty()) return;

        gl::BindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
        gl::Viewport(0, 0, g.shadow_size, g.shadow_size);
        // A clear obeys the depth mask, so writing must be on before it.
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        gl::Enable(GL_DEPTH_TEST);
        gl::Enable(GL_CULL_FACE);
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        // Pushes the casters' depth slightly away from the light, more on steep faces, so that lit
        // surfaces do not shadow themselves.
        gl::PolygonOffset(1.5f, 2.0f);
        for (const ShadowProgram* sp : {&g.skinned_shadow, &g.shadow}) {
            g.use_program(sp->id);
            gl::UniformMatrix4fv(sp->view_proj, 1, GL_FALSE, light_vp.m);
        }
        const auto& inst = g.queue.instances();
        g.instances.upload(inst.data(), inst.size() * sizeof(MeshInstance));
        g.upload_skin_rows();
        for (const MeshBatch& b : g.queue.opaque()) {
            GpuMesh* m = g.gpu_mesh(b.mesh);
            if (b.joints) {
                g.use_program(g.skinned_shadow.id);
                gl::Uniform1i(g.skinned_shadow.joint_count, static_cast<GLint>(b.joints));
                g.bind_skin_rows(b);
            } else {
                g.use_program(g.shadow.id);
            }
            g.bind_vao(m->vao);
            // The draw call has no argument for a first instance, so the instance attributes are
            // moved to the batch's start instead.
            g.point_instances(b.first);
            gl::DrawElementsInstanced(GL_TRIANGLES, m->index_count, GL_UNSIGNED_INT, nullptr,
                                      static_cast<GLsizei>(b.count));
            ++stats.shadow_draw_calls;
            ++stats.draw_calls;
        }
        gl::Disable(GL_POLYGON_OFFSET_FILL);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, g.width, g.height);

        light.shadow_matrix = light_vp;
        light.shadow_params[0] = std::min(strength, 1.0f);
        light.shadow_params[1] = 1.0f / static_cast<float>(g.shadow_size);
        light.shadow_params[2] = texel * 1.5f;
        // One texel, but at least 0.02 units, so a small box with tiny texels still gets a bias;
        // divided by the range because depth in the map runs from 0 to 1. For r = 120 and a 2048
        // map the range is 270 + 120 = 390 and the bias about 0.0003.
        light.shadow_params[3] = std::max(texel, 0.02f) / depth_range;
    }

    void draw_sky(const SkyMaterial& s, const Mat4& proj, Quat rotation) {
        g.use_program(g.sky.id);
        // The camera's position is left out, so the sky does not shift as the camera moves. The
        // inverse leads from screen positions back to view directions.
        const Mat4 turn_only = proj * view_matrix(Vec3{}, rotation);
        gl::UniformMatrix4fv(g.sky.inv_view_proj, 1, GL_FALSE, turn_only.inverse().m);
        const float a = s.rotation * kDeg2Rad;
        gl::Uniform2f(g.sky.turn, std::cos(a), std::sin(a));
        const Texture* tex = s.main_texture;
        if (!tex && !s.texture.empty()) tex = TextureLibrary::instance().get(s.texture);
        gl::Uniform1f(g.sky.textured, tex ? 1.0f : 0.0f);
        g.bind_texture(g.texture_id(tex, false), g.sampler_sky);
        gl::Uniform3f(g.sky.top, s.top_color.r, s.top_color.g, s.top_color.b);
        gl::Uniform3f(g.sky.horizon, s.horizon_color.r, s.horizon_color.g, s.horizon_color.b);
        gl::Uniform3f(g.sky.ground, s.ground_color.r, s.ground_color.g, s.ground_color.b);
        const float e = s.exposure;
        gl::Uniform3f(g.sky.tint, s.tint.r * e, s.tint.g * e, s.tint.b * e);
        const Vec3 sun = -light.light_dir;
        gl::Uniform3f(g.sky.sun_dir, sun.x, sun.y, sun.z);
        gl::Uniform3f(g.sky.sun_color, light.light_color.x, light.light_color.y,
                      light.light_color.z);
        g.bind_vao(g.empty_vao);
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_CULL_FACE);
        gl::DepthMask(GL_FALSE);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.draw_calls;
        // Depth writes come back on for the meshes. The depth test and culling stay off until
        // draw_camera turns them on.
        gl::DepthMask(GL_TRUE);
    }

    void draw_meshes(const std::vector<MeshBatch>& batches) {
        for (const MeshBatch& b : batches) {
            GpuMesh* m = g.gpu_mesh(b.mesh);
            if (b.joints) {
                g.use_program(g.skinned.id);
                gl::Uniform1i(g.skinned.joint_count, static_cast<GLint>(b.joints));
                g.bind_skin_rows(b);
            } else {
                g.use_program(g.mesh.id);
            }
            g.bind_vao(m->vao);
            g.point_instances(b.first);
            g.bind_texture(g.texture_id(b.texture, true), g.sampler_repeat);
            gl::DrawElementsInstanced(GL_TRIANGLES, m->index_count, GL_UNSIGNED_INT, nullptr,
                                      static_cast<GLsizei>(b.count));
            ++stats.draw_calls;
            ++stats.mesh_draw_calls;
            stats.instances += static_cast<int>(b.count);
            stats.triangles += static_cast<int>(b.count) * m->index_count / 3;
        }
    }

    void draw_effects(Vec3 eye, const Mat4& vp, Quat rotation) {
        const auto& fx = g.queue.billboards();
        if (fx.empty()) return;
        g.use_program(g.billboard.id);
        gl::UniformMatrix4fv(g.billboard.view_proj, 1, GL_FALSE, vp.m);
        const Vec3 right = rotation * Vec3::right(), up = rotation * Vec3::up();
        gl::Uniform3f(g.billboard.cam_right, right.x, right.y, right.z);
        gl::Uniform3f(g.billboard.cam_up, up.x, up.y, up.z);
        gl::Uniform3f(g.billboard.eye, eye.x, eye.y, eye.z);
        gl::Uniform4f(g.billboard.fog_color, light.fog_color[0], light.fog_color[1],
                      light.fog_color[2], light.fog_color[3]);
        gl::Uniform4f(g.billboard.fog_params, light.fog_params[0], light.fog_params[1],
                      light.fog_params[2], light.fog_params[3]);
        g.bind_vao(g.billboard_vao);
        g.effect_instances.upload(fx.data(), fx.size() * sizeof(BillboardInstance));
        gl::Enable(GL_BLEND);
        gl::Disable(GL_CULL_FACE);
        // Effects are still tested against the depth of the meshes but do not write their own, or
        // a near puff could cut holes in others drawn after it.
        gl::DepthMask(GL_FALSE);
        for (const BillboardBatch& b : g.queue.billboard_batches()) {
            if (b.additive) {
                // Adds the colour in full and leaves the stored alpha alone. Source alpha plays no
                // part in this blend, so the uniform below tells the shader which kind it draws.
                gl::BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA);
            }
            gl::Uniform1f(g.billboard.additive, b.additive ? 1.0f : 0.0f);
            g.bind_texture(g.texture_id(b.texture, true), g.sampler_clamp);
            // Attributes 1 to 3 are four floats each, at 0, 16 and 32 bytes from the instance's
            // start, and base moves them to the batch's first instance. The pointers refer to the
            // buffer bound at that moment, so effect_instances must still be bound here.
            const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(BillboardInstance);
            for (GLuint a = 1; a <= 3; ++a) {
                gl::VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                        offset(base + (a - 1) * 16));
            }
            gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
            ++stats.draw_calls;
        }
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }

    void draw_camera(Camera& cam) {
        CameraLens lens = cam.lens();
        // The size drawn to decides, not the lens's own aspect; render keeps both sides at 1 or
        // more, so this cannot divide by 0.
        lens.aspect = static_cast<float>(g.width) / static_cast<float>(g.height);
        const Mat4 proj = perspective(lens.fov_y_deg, lens.aspect, lens.near_clip, lens.far_clip);
        const Mat4 vp = proj * view_matrix(lens.position, lens.rotation);
        const Color bg = cam.background_color;
        switch (cam.clear_flags) {
            case CameraClearFlags::Skybox:
                if (light.sky) {
                    gl::DepthMask(GL_TRUE);
                    gl::Clear(GL_DEPTH_BUFFER_BIT);
                    draw_sky(*light.sky, proj, lens.rotation);
                    break;
                }
                [[fallthrough]];
            case CameraClearFlags::SolidColor:
                gl::ClearColor(bg.r, bg.g, bg.b, 1);
                gl::DepthMask(GL_TRUE);
                gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                gl::DepthMask(GL_TRUE);
                gl::Clear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        // Refills the shared queue for this camera, replacing the shadow casters or the last
        // camera's lists, so the instances are uploaded anew below.
        g.queue.build_view(
            {vp, lens.position, static_cast<std::uint32_t>(cam.culling_mask), proj.m[5]});
        const auto& inst = g.queue.instances();
        if (!inst.empty()) {
            g.instances.upload(inst.data(), inst.size() * sizeof(MeshInstance));
            g.upload_skin_rows();
            // The skinned program only when a skinned mesh is in view.
            bool skinned = false;
            for (const auto* list : {&g.queue.opaque(), &g.queue.transparent()}) {
                for (const MeshBatch& b : *list)
                    skinned = skinned || b.joints > 0;
            }
            for (const MeshProgram* mp : {&g.skinned, &g.mesh}) {
                if (mp == &g.skinned && !skinned) continue;
                g.use_program(mp->id);
                gl::UniformMatrix4fv(mp->view_proj, 1, GL_FALSE, vp.m);
                gl::Uniform3f(mp->eye, lens.position.x, lens.position.y, lens.position.z);
                gl::Uniform3f(mp->light_dir, light.light_dir.x, light.light_dir.y,
                              light.light_dir.z);
                gl::Uniform3f(mp->light_color, light.light_color.x, light.light_color.y,
                              light.light_color.z);
                gl::Uniform3f(mp->ambient, light.ambient.x, light.ambient.y, light.ambient.z);
                gl::Uniform4f(mp->fog_color, light.fog_color[0], light.fog_color[1],
                              light.fog_color[2], light.fog_color[3]);
                gl::Uniform4f(mp->fog_params, light.fog_params[0], light.fog_params[1],
                              light.fog_params[2], light.fog_params[3]);
                gl::Uniform4f(mp->shadow_params, light.shadow_params[0], light.shadow_params[1],
                              light.shadow_params[2], light.shadow_params[3]);
                gl::UniformMatrix4fv(mp->shadow_matrix, 1, GL_FALSE, light.shadow_matrix.m);
            }
            // The shadow map sits on unit 1 for all meshes. Unit 0 is made active again so that
            // textures bound after this do not replace it.
            gl::ActiveTexture(GL_TEXTURE1);
            gl::BindTexture(GL_TEXTURE_2D, g.shadow_depth);
            gl::ActiveTexture(GL_TEXTURE0);

            gl::Enable(GL_DEPTH_TEST);
            gl::DepthFunc(GL_LEQUAL);
            gl::Enable(GL_CULL_FACE);
            gl::Disable(GL_BLEND);
            // Opaque meshes go first and write depth, so the blended ones after them mix with
            // finished colours and stay hidden behind solid ones.
            draw_meshes(g.queue.opaque());
            if (!g.queue.transparent().empty()) {
                gl::Enable(GL_BLEND);
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA);
                gl::DepthMask(GL_FALSE);
                draw_meshes(g.queue.transparent());
                gl::DepthMask(GL_TRUE);
                gl::Disable(GL_BLEND);
            }
        }
        // draw_sky turns the depth test off, and with no mesh in view nothing has turned it on
        // again; without it effects would show through what earlier cameras drew.
        gl::Enable(GL_DEPTH_TEST);
        draw_effects(lens.position, vp, lens.rotation);
        ++stats.cameras;
    }

    void draw_canvas() {
        const Canvas& c = overlay_canvas();
        if (c.indices().empty()) return;
        // The index buffer binding is part of the vertex array's state, so canvas_vao is bound
        // before the upload; otherwise the indices could end up tied to a mesh's array.
        g.bind_vao(g.canvas_vao);
        g.canvas_vertices.upload(c.vertices().data(), c.vertices().size() * sizeof(CanvasVertex));
        g.canvas_indices.upload(c.indices().data(), c.indices().size() * sizeof(std::uint32_t));
        g.use_program(g.canvas.id);
        gl::Uniform2f(g.canvas.screen, static_cast<float>(g.width), static_cast<float>(g.height));
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_CULL_FACE);
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const auto& batches = c.batches();
        const auto index_total = static_cast<std::uint32_t>(c.indices().size());
        for (std::size_t i = 0; i < batches.size();) {
            // Neighbouring runs that end up on one GL texture draw together.
            const GLuint tex = g.texture_id(batches[i].texture, false);
            const std::uint32_t first = batches[i].first_index;
            std::uint32_t count = batches[i].index_count;
            std::size_t j = i + 1;
            // Only runs that follow on directly in the index list can join: first 0, count 6 and
            // first 6, count 12 on one GL texture become one call of 18 indices. The canvas
            // batches by Texture pointer and cannot see that two pointers lead to one GL texture.
            while (j < batches.size() && batches[j].first_index == first + count &&
                   g.texture_id(batches[j].texture, false) == tex) {
                count += batches[j].index_count;
                ++j;
            }
            i = j;
            if (first >= index_total || count == 0) continue;
            // A batch that runs past the end is cut: first 30, count 12 with 36 indices in all
            // draws 6.
            count = std::min(count, index_total - first);
            g.bind_texture(tex, g.sampler_clamp);
            gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                             offset(static_cast<std::size_t>(first) * sizeof(std::uint32_t)));
            ++stats.draw_calls;
            ++stats.canvas_draw_calls;
        }
        gl::Disable(GL_BLEND);
        gl::Enable(GL_DEPTH_TEST);
    }
};

}  // namespace

void GlRenderer::render(World& world) {
    Impl& g = *impl_;
    ++frames_;
    ++g.frame;
    stats_ = {};
    g.drain_releases();
    if (g.frame % 300 == 0) g.sweep_meshes();
    // A size of 0 would divide by zero in the aspect ratio.
    g.width = std::max(Screen::width, 1);
    g.height = std::max(Screen::height, 1);
    // Other code (a debug panel) may have touched GL state between frames.
    g.bound_program = g.bound_vao = g.bound_texture = g.bound_sampler = kUnbound;

    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, g.width, g.height);
    // A clear obeys the scissor box and the colour and depth masks, so whatever was left in them
    // is undone before the clear below.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::FrontFace(GL_CW);  // outward faces are clockwise on screen in the game's frame
    gl::CullFace(GL_BACK);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    g.queue.collect(world);
    g.cameras.clear();
    each_enabled<Camera>(world, [&](Camera* c) { g.cameras.push_back(c); });
    sort_by_depth(g.cameras);

    Frame f{g, stats_, {}};
    // Comes after the sort: the shadow map is drawn once, fitted to the first world camera, and
    // every camera then uses it.
    f.setup_light(world);
    for (Camera* cam : g.cameras)
        f.draw_camera(*cam);
    f.draw_canvas();
    // Leaves no array bound, so code that binds an index buffer between frames does not change one
    // of the renderer's.
    g.bind_vao(0);
}

}  // namespace engine
