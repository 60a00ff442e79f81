/*
 * Keeps the renderer's GLSL as string pieces and turns a chosen pair of them into a linked
 * program. build_program joins a version header, an optional vertex chunk and the vertex text into
 * one shader, and the same header, the fog chunk and the fragment text into another. It needs a
 * current GL context with its entry points loaded. The two stages meet by name, so an `in` of a
 * fragment text must match an `out` of each vertex text paired with it. Attribute locations are
 * fixed in the texts and must agree with the vertex arrays the caller sets up.
 */
#include "platform/render/gl_shaders.h"

#include <vector>

namespace engine {
namespace {

// GLSL wants #version before anything but comments and white space, so the header goes first and
// the other pieces carry no version line.
const char* const kCoreHeader = "#version 330 core\n";
// GLSL ES gives fragment shaders no default precision for float, nor either stage one for
// sampler2DShadow; without these lines the shared texts would not compile there.
const char* const kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// Fog shared by the mesh and effect shaders: u_fog_color.a is 1 when fog is on;
// u_fog_params = (mode: 1 linear, 2 exponential, 3 exponential squared, density, start, end).
const char* const kFogChunk = R"(
uniform vec4 u_fog_color;
uniform vec4 u_fog_params;
float fog_factor(float d) {
    if (u_fog_color.a < 0.5) return 1.0;
    if (u_fog_params.x < 1.5)
        return clamp((u_fog_params.w - d) / max(u_fog_params.w - u_fog_params.z, 1e-4), 0.0, 1.0);
    float x = u_fog_params.y * d;
    if (u_fog_params.x < 2.5) return clamp(exp(-x), 0.0, 1.0);
    return clamp(exp(-x * x), 0.0, 1.0);
}
)";

// Locations 3 to 6 are the four columns of the model matrix. The normal shortcut holds only while
// those columns are perpendicular and none has zero length. With a scale of 2 along x, dot(m[0],
// m[0]) is 4, so the normal's x is divided by 4 and multiplied by 2 again, ending at half as the
// inverse transpose asks. The length is left to the fragment shader's normalize.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 a_emission;
layout(location = 9) in vec4 a_uv_transform;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_emission;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    mat3 m = mat3(model);
    // The inverse transpose of rotation * scale is rotation / scale: divide by the squared
    // column lengths instead of inverting per vertex.
    vec3 inv_sq = vec3(1.0 / dot(m[0], m[0]), 1.0 / dot(m[1], m[1]), 1.0 / dot(m[2], m[2]));
    v_normal = m * (a_normal * inv_sq);
    v_world = world.xyz;
    v_uv = a_uv * a_uv_transform.xy + a_uv_transform.zw;
    v_color = a_color;
    v_emission = a_emission;
    gl_Position = u_view_proj * world;
}
)";

// Skinned meshes: each vertex blends up to four joints' matrices, read from the Joints block
// (three rows of an affine matrix a joint, the draw's instances one after another), into the
// object's space; the instance's model matrix takes it on from there as for a rigid mesh.
const char* const kSkinChunk = R"(
layout(location = 10) in vec4 a_joints;
layout(location = 11) in vec4 a_weights;
layout(location = 12) in vec4 a_vertex_color;
layout(std140) uniform Joints { vec4 u_joint_rows[1024]; };
uniform int u_joint_count;
void skin_rows(out vec4 r0, out vec4 r1, out vec4 r2) {
    int base = gl_InstanceID * u_joint_count;
    r0 = vec4(0.0);
    r1 = vec4(0.0);
    r2 = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        float w = a_weights[k];
        if (w <= 0.0) continue;
        int j = (base + int(a_joints[k] + 0.5)) * 3;
        r0 += u_joint_rows[j] * w;
        r1 += u_joint_rows[j + 1] * w;
        r2 += u_joint_rows[j + 2] * w;
    }
}
)";

// skin_rows comes from kSkinChunk, which must be put in front. It hands back matrix rows, hence a
// dot product per coordinate. With 50 joints, joint 3 of instance 2 starts at row (2 * 50 + 3) * 3
// = 309; the block's 1024 rows hold 341 joints, shared by the whole draw. Weights are not
// normalised here, so a sum below 1 pulls the vertex toward the object's origin. The normal goes
// through the blended matrix itself, not its inverse transpose, which suits joints that rotate or
// scale evenly.
const char* const kSkinnedMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 a_emission;
layout(location = 9) in vec4 a_uv_transform;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_emission;
void main() {
    vec4 r0, r1, r2;
    skin_rows(r0, r1, r2);
    vec4 p = vec4(a_position, 1.0);
    vec3 skinned = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    vec3 n = vec3(dot(r0.xyz, a_normal), dot(r1.xyz, a_normal), dot(r2.xyz, a_normal));
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(skinned, 1.0);
    mat3 m = mat3(model);
    vec3 inv_sq = vec3(1.0 / dot(m[0], m[0]), 1.0 / dot(m[1], m[1]), 1.0 / dot(m[2], m[2]));
    v_normal = m * (n * inv_sq);
    v_world = world.xyz;
    v_uv = a_uv * a_uv_transform.xy + a_uv_transform.zw;
    v_color = a_color * a_vertex_color;
    v_emission = a_emission;
    gl_Position = u_view_proj * world;
}
)";

// Poses the vertex by the same steps as kSkinnedMeshVertex, so the shadow follows the visible
// pose; a change to the skinning there has to be made here too.
const char* const kSkinnedShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
void main() {
    vec4 r0, r1, r2;
    skin_rows(r0, r1, r2);
    vec4 p = vec4(a_position, 1.0);
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    gl_Position = u_view_proj * (model * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0));
}
)";

// The alpha of v_emission is a switch, not a colour: below 0.5 the surface takes no shadow. Points
// outside the shadow map count as lit. Four comparisons 0.75 texel off centre are averaged: with
// two of them lit and a strength of 0.6 the result is mix(1, 0.5, 0.6) = 0.7. Shadow dims the
// direct light but not ambient or emission, and is not looked up on faces turned from the light.
// u_light_dir must be of unit length. The two samplers differ in type, so they need different
// texture units.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_emission;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrix;
uniform vec4 u_shadow_params;  // strength (0: off), texel size, normal offset, depth bias
uniform vec3 u_light_dir;      // where the light travels
uniform vec3 u_light_color;    // times intensity
uniform vec3 u_ambient;
uniform vec3 u_eye;
out vec4 o_color;
float shadow_at(vec3 n) {
    if (u_shadow_params.x <= 0.0 || v_emission.a < 0.5) return 1.0;
    vec4 p = u_shadow_matrix * vec4(v_world + n * u_shadow_params.z, 1.0);
    vec3 c = p.xyz / p.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float z = c.z - u_shadow_params.w;
    float t = u_shadow_params.y * 0.75;
    float s = texture(u_shadow_map, vec3(c.xy + vec2(-t, -t), z));
    s += texture(u_shadow_map, vec3(c.xy + vec2(t, -t), z));
    s += texture(u_shadow_map, vec3(c.xy + vec2(-t, t), z));
    s += texture(u_shadow_map, vec3(c.xy + vec2(t, t), z));
    return mix(1.0, s * 0.25, u_shadow_params.x);
}
void main() {
    vec4 albedo = texture(u_texture, v_uv) * v_color;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -u_light_dir), 0.0);
    float lit_share = ndl > 0.0 ? shadow_at(n) : 1.0;
    vec3 lit = albedo.rgb * (u_ambient + u_light_color * (ndl * lit_share)) + v_emission.rgb;
    float f = fog_factor(length(v_world - u_eye));
    o_color = vec4(mix(u_fog_color.rgb, lit, f), albedo.a);
}
)";

// Uses the same locations as kMeshVertex for position and model matrix, so a vertex array laid out
// for that shader fits this one as well.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    gl_Position = u_view_proj * (model * vec4(a_position, 1.0));
}
)";

// Depth is written by the pipeline from gl_Position; the constant colour carries no information.
const char* const kShadowFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Takes no attributes: a draw of three vertices is enough. Vertex 1 gives (2, 0) * 2 - 1 = (3, -1)
// and vertex 2 gives (-1, 3). With z equal to w the depth comes out as 1, the far plane, so a
// GL_LESS test against a buffer cleared to 1 would reject the sky.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    // One triangle over the whole screen: (-1, -1), (3, -1), (-1, 3).
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojecting a far-plane point gives a direction only because the matrix holds no camera
// position. In the panorama +z falls on u = 0.5 and +x on 0.75, while v runs from 0 straight up to
// 1 straight down. In the gradient the ground colour is complete at d.y = -0.25. The sun is added
// to the gradient alone and uses `dir`, so u_turn does not move it.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;  // of the camera's turn only
uniform vec2 u_turn;           // cos, sin of the sky's rotation
uniform float u_textured;
uniform sampler2D u_texture;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_tint;           // times exposure
uniform vec3 u_sun_dir;        // toward the sun
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    vec4 p = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    // The sky turned by the rotation shows at `dir` what was at `dir` turned back.
    vec3 d = vec3(u_turn.x * dir.x - u_turn.y * dir.z, dir.y, u_turn.y * dir.x + u_turn.x * dir.z);
    vec3 col;
    if (u_textured > 0.5) {
        float u = atan(d.x, d.z) * 0.15915494 + 0.5;
        float v = acos(clamp(d.y, -1.0, 1.0)) * 0.31830989;
        col = texture(u_texture, vec2(u, v)).rgb;
    } else {
        float t = d.y;
        col = t >= 0.0 ? mix(u_horizon, u_top, sqrt(t))
                       : mix(u_horizon, u_ground, sqrt(min(-t * 4.0, 1.0)));
        float sd = max(dot(dir, u_sun_dir), 0.0);
        col += u_sun_color * (pow(sd, 900.0) * 3.0 + pow(sd, 16.0) * 0.2);
    }
    o_color = vec4(col * u_tint, 1.0);
}
)";

// Corners are expected from -0.5 to 0.5, which makes a_position_size.w the full side length.
// Corner (0.5, 0.5) at size 2 and angle 0 lands one unit right and one up, with uv (1, 0). The
// spin, in radians, changes the position but not v_uv or v_corner, so the picture turns with its
// quad.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_position_size;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_params;
uniform mat4 u_view_proj;
uniform vec3 u_cam_right;
uniform vec3 u_cam_up;
out vec2 v_uv;
out vec2 v_corner;
out vec4 v_color;
out float v_textured;
out vec3 v_world;
void main() {
    float c = cos(a_params.x), s = sin(a_params.x);
    vec2 k = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y);
    vec3 world = a_position_size.xyz + (u_cam_right * k.x + u_cam_up * k.y) * a_position_size.w;
    v_uv = vec2(a_corner.x + 0.5, 0.5 - a_corner.y);
    v_corner = a_corner;
    v_color = a_color;
    v_textured = a_params.y;
    v_world = world;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Without a texture the quad becomes a soft disc: alpha is scaled by 0.75 halfway out and by 0
// from the inscribed circle outward. Additive output fades to black in fog, since adding the fog
// colour would brighten what lies behind. Its colour is already multiplied by alpha, and the 1
// written as alpha keeps a source-alpha blend from applying it twice.
const char* const kBillboardFragment = R"(
in vec2 v_uv;
in vec2 v_corner;
in vec4 v_color;
in float v_textured;
in vec3 v_world;
uniform sampler2D u_texture;
uniform float u_additive;
uniform vec3 u_eye;
out vec4 o_color;
void main() {
    vec4 col = v_color;
    if (v_textured > 0.5) {
        col *= texture(u_texture, v_uv);
    } else {
        float r = min(length(v_corner) * 2.0, 1.0);
        col.a *= 1.0 - r * r;
    }
    float f = fog_factor(length(v_world - u_eye));
    if (u_additive > 0.5) {
        o_color = vec4(col.rgb * (col.a * f), 1.0);
    } else {
        o_color = vec4(mix(u_fog_color.rgb, col.rgb, f), col.a);
    }
}
)";

// Pixel y runs downward and clip y upward, hence the flip: on an 800 by 600 screen, (400, 150)
// becomes (0, 0.5). Both parts of u_screen must be nonzero.
const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

// The texture is sampled for plain shapes too, so those need a white texel to show their vertex
// colour unchanged.
const char* const kCanvasFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// GL joins the parts in order as one source; the null length array means each part must end in a
// zero byte. On success the caller owns the shader and `error` is left as it was.
GLuint compile(GLenum type, const std::vector<const char*>& parts, const char* name,
               std::string& error) {
    GLuint s = gl::CreateShader(type);
    gl::ShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit; the zero fill leaves an empty string if GL writes nothing.
        char log[2048] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader: " + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const ShaderText kMeshShader{kMeshVertex, kMeshFragment};
// Shares kMeshFragment with the rigid mesh, so the two vertex texts must keep the same outputs.
const ShaderText kSkinnedMeshShader{kSkinnedMeshVertex, kMeshFragment, kSkinChunk};
const ShaderText kSkinnedShadowShader{kSkinnedShadowVertex, kShadowFragment, kSkinChunk};
const ShaderText kShadowShader{kShadowVertex, kShadowFragment};
const ShaderText kSkyShader{kSkyVertex, kSkyFragment};
const ShaderText kBillboardShader{kBillboardVertex, kBillboardFragment};
const ShaderText kCanvasShader{kCanvasVertex, kCanvasFragment};

// The caller owns the returned program. Setting texture units and the binding of the Joints block
// is left to the caller as well, as the texts assign neither.
GLuint build_program(GlProfile profile, const ShaderText& text, const char* name,
                     std::string& error) {
    const char* header = profile == GlProfile::Es3 ? kEsHeader : kCoreHeader;
    std::vector<const char*> vertex{header};
    // The chunk has to precede the text that calls its function, because GLSL needs a declaration
    // before use.
    if (text.vertex_chunk) vertex.push_back(text.vertex_chunk);
    vertex.push_back(text.vertex);
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return 0;
    // The fog chunk goes into every fragment shader, even those that never call fog_factor, so no
    // fragment text may declare its names again.
    GLuint fs = compile(GL_FRAGMENT_SHADER, {header, kFogChunk, text.fragment}, name, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    gl::LinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them along with the program, so
    // both outcomes of the link are covered.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string(name) + " program: " + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine
