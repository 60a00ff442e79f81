// Models from the content pipeline: the .glb reader (the frame change, the skin, the clips,
// what it refuses), the soldier model as shipped (its joints, its size, its clips against
// the soldiers' own, and whether it is older than what it was made from), and skinned
// soldiers drawn on OpenGL 3.3 and OpenGL ES 3.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "gl_harness.h"
#include "platform/anim/clip.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/gltf_model.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/projection.h"
#include "platform/render/render_queue.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/world.h"

namespace {

using namespace engine;
using json = nlohmann::json;
using render_test::GlHarness;
using render_test::Rgb;

// Covers models from raw .glb bytes to drawn pixels. The reader tests build a tiny file in memory
// with triangle_glb, spoil it through its edit hook, and check what parse hands back or refuses.
// The soldier tests share one copy loaded on first use by soldier(), and compare it with its
// recorded sources and with the patrol clips on disk. The drawing tests hang that model on a joint
// hierarchy with add_soldier, step a world for one frame, then read colours at the pixels where
// the camera puts known points of the body. Paths to content start from root_dir, which cuts the
// last word off the content path.
std::string root_dir() {
    const char* c = std::getenv("SNIPER_CONTENT");
    std::string content = c ? c : "content";
    return content.substr(0, content.size() - std::string("content").size());
}

// A file that cannot be opened gives an empty vector, not an error, so callers find out from a
// failed parse or by checking for emptiness themselves.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- a small .glb made here ----------------------------------------------------------------

// A .glb of one skinned triangle over two joints ("Root" and "Root/Tip" under the node
// "Model"), with a one-key-pair animation. `edit` may spoil the JSON before it is packed.
std::vector<std::uint8_t> triangle_glb(
    const std::function<void(json&, std::vector<std::uint8_t>&)>& edit = {}) {
    // The byte ranges noted beside each put are repeated by hand in bufferViews below, and the
    // spoiling edits index into them too. Adding or resizing a block means shifting the offsets
    // after it and the buffer's byteLength of 272.
    std::vector<std::uint8_t> bin;
    auto put = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bin.insert(bin.end(), b, b + n);
    };
    const float pos[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // glTF frame
    put(pos, sizeof pos);                              // 0..36
    // Four joint slots a vertex, numbered by place in the skin's joint list and not by node: 0 is
    // Root, 1 is Tip. With the weights below, the first vertex follows Root alone, the second Tip
    // alone, and the third is split 0.25 to Root and 0.75 to Tip.
    const std::uint8_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    put(joints, sizeof joints);  // 36..48
    const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0.25f, 0.75f, 0, 0};
    put(weights, sizeof weights);  // 48..96
    // Three 16-bit indices take 6 bytes, which would leave the floats after them at offset 102.
    // The fourth value fills up to 104, a multiple of 4, and the view's length of 6 leaves it out.
    const std::uint16_t idx[4] = {0, 1, 2, 0};
    put(idx, sizeof idx);  // 96..104 (one spare for alignment)
    float ibm[32] = {};
    for (int j = 0; j < 2; ++j) {
        // Steps of 5 walk the diagonal of a 4 x 4 matrix (0, 5, 10, 15), so both matrices start as
        // identity.
        for (int d = 0; d < 4; ++d)
            ibm[j * 16 + d * 5] = 1;
    }
    // Matrices are stored by columns, so elements 12 to 14 are the translation and 13 is its y.
    // The 16 skips the root's matrix.
    ibm[16 + 13] = -1;     // the tip's joint sits at y = 1: its inverse bind moves down
    put(ibm, sizeof ibm);  // 104..232
    const float times[2] = {0, 2};
    put(times, sizeof times);                                            // 232..240
    const float turn[8] = {0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f};  // 90 degrees about y
    put(turn, sizeof turn);                                              // 240..272
    // Nodes are referred to by position: 0 Model, 1 Root, 2 Tip, 3 Skin. The animation's target
    // node 2 is therefore the Tip. The scene's extras hold one text and one number, so that a test
    // can see which of them the reader keeps.
    json j = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}, {"extras", {{"made_by", "triangle_glb"}, {"n", 3}}}}}},
        {"nodes",
         {{{"name", "Model"}, {"children", {1, 3}}},
          {{"name", "Root"}, {"children", {2}}},
          {{"name", "Tip"}, {"translation", {0, 1, 0}}},
          {{"name", "Skin"}, {"mesh", 0}, {"skin", 0}}}},
        {"skins", {{{"joints", {1, 2}}, {"inverseBindMatrices", 4}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 1}, {"WEIGHTS_0", 2}}},
              {"indices", 3}}}}}}},
        {"animations",
         {{{"name", "turn"},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}},
           {"samplers", {{{"input", 5}, {"output", 6}}}}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 3},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 1}}},
          {{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}},
          {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}},
          {{"bufferView", 4}, {"componentType", 5126}, {"count", 2}, {"type", "MAT4"}},
          {{"bufferView", 5},
           {"componentType", 5126},
           {"count", 2},
           {"type", "SCALAR"},
           {"min", {0}},
           {"max", {2}}},
          {{"bufferView", 6}, {"componentType", 5126}, {"count", 2}, {"type", "VEC4"}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 12}},
          {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 48}},
          {{"buffer", 0}, {"byteOffset", 96}, {"byteLength", 6}},
          {{"buffer", 0}, {"byteOffset", 104}, {"byteLength", 128}},
          {{"buffer", 0}, {"byteOffset", 232}, {"byteLength", 8}},
          {{"buffer", 0}, {"byteOffset", 240}, {"byteLength", 32}}}},
        {"buffers", {{{"byteLength", 272}}}},
    };
    // Runs before the padding and the length fields are worked out, so an edit that changes the
    // size of the JSON still gives a well-formed container. The fault a test sees is then the one
    // it put in, not a wrong header.
    if (edit) edit(j, bin);
    std::string text = j.dump();
    // glTF wants each chunk to end on a 4-byte boundary, with spaces after the JSON, where a
    // parser ignores them, and zeros after the binary part.
    while (text.size() % 4)
        text += ' ';
    while (bin.size() % 4)
        bin.push_back(0);
    std::vector<std::uint8_t> out;
    // Writes the low byte first whatever the host's byte order, as the container format requires.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    // The total covers the 12-byte file header and both chunks, each with its own 8 bytes of
    // length and type. It has to be taken after the padding above.
    u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(text.size()));
    u32(0x4E4F534Au);
    out.insert(out.end(), text.begin(), text.end());
    u32(static_cast<std::uint32_t>(bin.size()));
    u32(0x004E4942u);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

// The name "test" given here comes back in the reader's messages, and the refusal test looks for
// it there.
bool parse(const std::vector<std::uint8_t>& bytes, ModelAsset& m, std::string& error) {
    return parse_glb(bytes.data(), bytes.size(), "test", m, error);
}

TEST(Models, ATriangleComesIntoTheGamesFrameWithItsSkinClipAndExtras) {
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(parse(triangle_glb(), m, error)) << error;
    ASSERT_TRUE(m.mesh && m.mesh->skin);
    const MeshData& mesh = *m.mesh;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.indices.size(), 3u);
    // x mirrored: the vertex at glTF (1, 0, 0) is at (-1, 0, 0) here.
    std::set<float> xs;
    for (const MeshVertex& v : mesh.vertices)
        xs.insert(v.position.x);
    // A mirrored zero may come out as -0, which compares equal to 0, so the two vertices with x =
    // 0 still make one entry in the set.
    EXPECT_EQ(xs, (std::set<float>{-1, 0}));
    // The mirror turns the winding round: the face still points away from the origin side
    // it faced in glTF (there, toward (1, 1, 1); here toward (-1, 1, 1)).
    const Vec3 a = mesh.vertices[mesh.indices[0]].position;
    const Vec3 b = mesh.vertices[mesh.indices[1]].position;
    const Vec3 c = mesh.vertices[mesh.indices[2]].position;
    // With the corners left in glTF order, a = (-1, 0, 0), b = (0, 1, 0) and c = (0, 0, 1) give a
    // cross product of (1, -1, -1) and a dot of -3. Only a reversed winding brings it to +3, so
    // mirroring positions without turning the indices round fails here.
    EXPECT_GT(dot(cross(b - a, c - a), Vec3{-1, 1, 1}), 0);

    const MeshSkin& skin = *mesh.skin;
    EXPECT_EQ(skin.joint_paths, (std::vector<std::string>{"Root", "Root/Tip"}));
    // The tip rests at y = 1, so its inverse bind must bring that point to the joint's own origin.
    // The mirror in x leaves y alone, which makes this number the same in both frames.
    EXPECT_NEAR(skin.inverse_bind[1].transform_point({0, 1, 0}).y, 0, 1e-6);
    ASSERT_EQ(skin.vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const SkinVertex& s = skin.vertices[i];
        // Float weights become bytes, and rounding must not lose or add any: 0.25 and 0.75 of 255
        // are 63.75 and 191.25, kept as 64 + 191 = 255. The check on the tip's share below allows
        // one step either way.
        EXPECT_EQ(s.weights[0] + s.weights[1] + s.weights[2] + s.weights[3], 255);
        // The vertex at glTF (0, 0, 1) hangs a quarter from the root, three from the tip.
        if (mesh.vertices[i].position.z > 0.5f) {
            EXPECT_EQ(s.joints[1], 1);
            EXPECT_NEAR(s.weights[1], 191, 1);
        }
    }

    const Clip* turn = m.clip("turn");
    ASSERT_NE(turn, nullptr);
    // The length is the time of the last key, 2, as written in triangle_glb.
    EXPECT_FLOAT_EQ(turn->length, 2);
    ASSERT_EQ(turn->tracks.size(), 1u);
    EXPECT_EQ(turn->tracks[0].path, "Root/Tip");
    // 90 degrees about y in glTF is -90 about y here: +z turns to -x.
    const Vec3 z_after = turn->tracks[0].rotation.sample(2) * Vec3{0, 0, 1};
    EXPECT_NEAR(z_after.x, -1, 1e-4);
    EXPECT_EQ(m.extras.at("made_by"), "triangle_glb");
    EXPECT_EQ(m.extras.count("n"), 0u) << "only text extras are kept";
}

TEST(Models, FilesThatAreNotSoundAreRefusedWithAReason) {
    using Edit = std::function<void(json&, std::vector<std::uint8_t>&)>;
    // One way to spoil the file and a piece of the message expected for it. The edits that touch
    // `bin` rely on the byte layout in triangle_glb: 100 is the low byte of the third index, 36
    // the first vertex's only weighted joint, and 232 and 236 the two key times.
    struct Case {
        const char* what;
        Edit edit;
        const char* says;
    };
    const Case cases[] = {
        {"an index past the vertices", [](json&, std::vector<std::uint8_t>& bin) { bin[100] = 7; },
         "index past"},
        {"an accessor longer than its view",
         [](json& j, std::vector<std::uint8_t>&) { j["accessors"][0]["count"] = 40; },
         "outside its buffer"},
        {"a view past the buffer",
         [](json& j, std::vector<std::uint8_t>&) { j["bufferViews"][2]["byteOffset"] = 260; }, ""},
        {"a weight on a joint the skin lacks",
         [](json&, std::vector<std::uint8_t>& bin) { bin[36] = 9; }, "joint the skin"},
        {"a skin of too many joints",
         [](json& j, std::vector<std::uint8_t>&) {
             // Node 2 is listed 65 times, so the node references are all valid and it is the count
             // that goes too far.
             j["skins"][0]["joints"] = json::array();
             for (int i = 0; i < 65; ++i)
                 j["skins"][0]["joints"].push_back(2);
         },
         "joints"},
        {"a node that is its own child",
         [](json& j, std::vector<std::uint8_t>&) { j["nodes"][2]["children"] = {1}; }, "twice"},
        {"a sparse accessor",
         [](json& j, std::vector<std::uint8_t>&) {
             j["accessors"][0]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", 3}, {"componentType", 5123}}},
                 {"values", {{"bufferView", 0}}}};
         },
         ""},
        {"animation times running back",
         [](json&, std::vector<std::uint8_t>& bin) {
             const float later = 5, earlier = 1;
             std::memcpy(&bin[232], &later, 4);
             std::memcpy(&bin[236], &earlier, 4);
         },
         "out of order"},
        {"no scene",
         [](json& j, std::vector<std::uint8_t>&) {
             j.erase("scenes");
             j.erase("scene");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelAsset m;
        std::string error;
        EXPECT_FALSE(parse(triangle_glb(c.edit), m, error));
        EXPECT_NE(error.find("model \"test\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A refused file must leave no mesh behind, so a caller who looks only at the asset cannot
        // pick up half a model.
        EXPECT_EQ(m.mesh, nullptr);
    }
    // Cut short anywhere, the file is refused, never read past its end.
    const std::vector<std::uint8_t> whole = triangle_glb();
    // The lengths stop at different stages: nothing at all, the magic alone, one byte short of the
    // 20 that hold the file header and the first chunk's header, inside the JSON, halfway, and one
    // byte short of the end.
    for (std::size_t n : {0ul, 4ul, 19ul, 40ul, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(n);
        ModelAsset m;
        std::string error;
        // Copied out at its exact size, so that reading beyond n leaves the vector instead of
        // landing in the remainder of the whole file.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        EXPECT_FALSE(parse(cut, m, error));
    }
}

// ---- the shipped soldier ---------------------------------------------------------------------

const ModelAsset& soldier() {
    // Parsed once, by whichever test asks first, and shared by the rest as const. The check inside
    // is an EXPECT because an ASSERT returns without a value, which a lambda returning an asset
    // cannot do. Tests therefore assert the mesh themselves before using it.
    static ModelAsset m = [] {
        ModelAsset out;
        std::string error;
        const auto bytes = read_bytes(root_dir() + "content/models/soldier.glb");
        EXPECT_TRUE(parse_glb(bytes.data(), bytes.size(), "soldier", out, error)) << error;
        return out;
    }();
    return m;
}

TEST(Models, TheSoldierIsNoOlderThanWhatItWasMadeFrom) {
    const ModelAsset& m = soldier();
    ASSERT_TRUE(m.mesh);
    ASSERT_EQ(m.extras.count("sniper_sources"), 1u);
    // The extra is text that itself holds JSON: an object from file path, relative to the root, to
    // the hash of that file's bytes when the model was made.
    const json sources = json::parse(m.extras.at("sniper_sources"));
    ASSERT_FALSE(sources.empty());
    // The generating script must be among its own sources, so that editing the script alone also
    // marks the model as out of date.
    EXPECT_TRUE(sources.contains(m.extras.at("sniper_generator")));
    for (const auto& [file, recorded] : sources.items()) {
        SCOPED_TRACE(file);
        const auto bytes = read_bytes(root_dir() + file);
        ASSERT_FALSE(bytes.empty());
        // The hash is over raw bytes, so even a change of spacing or line endings in a source
        // calls for the model to be made again.
        EXPECT_EQ(fnv1a64_hex(bytes.data(), bytes.size()), recorded.get<std::string>())
            << file << " changed after content/models/soldier.glb was made: run "
            << "blender -b --python-exit-code 1 -P " << m.extras.at("sniper_generator");
    }
}

TEST(Models, TheSoldierHangsFromTheTemplatesJointsAndCarriesTheirClips) {
    const ModelAsset& m = soldier();
    ASSERT_TRUE(m.mesh && m.mesh->skin);
    // The order matters as well as the names: vertices refer to joints by their place in this
    // list, and the arm check below takes entry 3 as Arm_L.
    EXPECT_EQ(m.mesh->skin->joint_paths,
              (std::vector<std::string>{"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/Arm_L",
                                        "Hips/Spine/Arm_R", "Hips/Leg_L", "Hips/Leg_R"}));
    EXPECT_GE(m.mesh->triangle_count(), 1500u);
    EXPECT_LE(m.mesh->triangle_count(), 3000u);
    // As tall as the templates' hit areas: the helmet's top at 1.9, the boots on the ground,
    // the left arm at -x.
    EXPECT_NEAR(m.mesh->bounds_max.y, 1.9f, 0.03f);
    EXPECT_NEAR(m.mesh->bounds_min.y, 0.0f, 0.01f);
    // Inverting the inverse bind gives the joint's rest matrix in the model's space, whose element
    // 12 is the x of its place.
    const Mat4 arm_l = m.mesh->skin->inverse_bind[3].inverse();
    EXPECT_NEAR(arm_l.m[12], -0.3f, 1e-4);

    // Each clip of the model is the patrol soldier's clip of that name (or of "shooting" for
    // "fire"): the same joint turns at the same times, so the frames agree.
    const json patrol =
        json::parse(std::ifstream(root_dir() + "content/animations/soldier_patrol.json"));
    for (const char* name : {"idle", "walk", "run", "crouch", "aim", "fire", "hit", "death"}) {
        SCOPED_TRACE(name);
        const Clip* mine = m.clip(name);
        ASSERT_NE(mine, nullptr);
        const std::string src = std::string(name) == "fire" ? "shooting" : name;
        Clip theirs;
        std::string error;
        bool found = false;
        for (const json& c : patrol["clips"]) {
            if (c["name"] == src) found = parse_clip(c, src, theirs, error);
        }
        ASSERT_TRUE(found) << error;
        // The lengths may differ by one thirtieth of a second, with a little more for float
        // rounding.
        EXPECT_NEAR(mine->length, theirs.length, 1.0f / 30 + 1e-4f);
        // Goes from the patrol clip's tracks to the model's: each joint the patrol clip moves must
        // be moved by the model too, while extra tracks in the model pass unnoticed.
        for (const ClipTrack& t : theirs.tracks) {
            const ClipTrack* other = nullptr;
            for (const ClipTrack& o : mine->tracks) {
                if (o.path == t.path) other = &o;
            }
            ASSERT_NE(other, nullptr) << t.path;
            // Compares sampled poses, not keys, so the two clips may place their keys differently
            // as long as the motion agrees. Steps of a seventh of the length spread the samples
            // from the start to about the end.
            for (float time = 0; time <= theirs.length; time += theirs.length / 7) {
                if (!t.rotation.empty()) {
                    EXPECT_LT(angle_between(t.rotation.sample(time), other->rotation.sample(time)),
                              3.0f)
                        << t.path << " at " << time;
                }
                if (!t.position.empty()) {
                    EXPECT_LT(distance(t.position.sample(time), other->position.sample(time)),
                              0.02f)
                        << t.path << " at " << time;
                }
            }
        }
    }
}

// ---- skinned soldiers on the GPU -------------------------------------------------------------

// A soldier as the templates build one: the renderer on "Model", its joints as children at
// their bind places.
SkinnedMeshRenderer& add_soldier(World& w, std::shared_ptr<const ModelAsset> model, Vec3 at,
                                 const char* picture) {
    GameObject& root = w.create("Model");
    // The root is placed before the joints are made, because their world positions are worked out
    // through its transform below.
    root.transform().set_position(at);
    auto* r = root.add_component<SkinnedMeshRenderer>();
    r->set_model(model);
    r->material.texture = picture;
    const MeshSkin& skin = *model->mesh->skin;
    // Relies on joint_paths naming a parent before its children, since the parent is looked up
    // among the joints already made. "Hips/Spine/Arm_L" is split into the parent "Hips/Spine" and
    // the name "Arm_L"; "Hips" has no slash and goes straight under the root.
    for (std::size_t j = 0; j < skin.joint_paths.size(); ++j) {
        const std::string& path = skin.joint_paths[j];
        const auto slash = path.rfind('/');
        GameObject* parent =
            slash == std::string::npos ? &root : root.find_child(path.substr(0, slash));
        GameObject& joint = w.create(path.substr(slash == std::string::npos ? 0 : slash + 1));
        joint.set_parent(parent);
        const Mat4 bind = skin.inverse_bind[j].inverse();
        // Sets a world position after parenting, so the parent's own offset is not added a second
        // time. Only the place is taken from the bind matrix; the joint's rotation is left as
        // created.
        joint.transform().set_position(
            root.transform().transform_point({bind.m[12], bind.m[13], bind.m[14]}));
    }
    return *r;
}

// Screen points count y up from the bottom, while the picture's rows count down from the top,
// hence the flip: in a picture 160 high, y = 0 is row 159. Nothing is clamped, so the point must
// lie inside the view.
void pixel_of(const Camera& cam, Vec3 world, int& x, int& y) {
    const Vec3 s = cam.world_to_screen_point(world);
    x = static_cast<int>(std::lround(s.x));
    y = Screen::height - 1 - static_cast<int>(std::lround(s.y));
}

// Returns void because the ASSERT and skip macros leave by a plain return. That ends only this
// helper, so the tests calling it do nothing afterwards.
void draw_soldiers(bool es) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 240, 160, es);
    if (es && gl.surface->profile() != GlProfile::Es3)
        GTEST_SKIP() << "no OpenGL ES 3 context here";
    auto model = std::make_shared<ModelAsset>(soldier());
    ASSERT_TRUE(model->mesh);
    // A palette of one bright colour: every part of the soldier shows as it.
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16; ++i)
        px.insert(px.end(), {250, 40, 200, 255});
    // Registered under the name the soldiers are given below, so no file is needed for it.
    TextureLibrary::instance().add("test_magenta_palette", 4, 4, px);

    World w;
    // Ties the world to the harness's renderer, so that stepping the world draws it. It is
    // declared after both and so is destroyed before either.
    RenderSystem system(w, *gl.renderer);
    GameObject& c = w.create("cam");
    // From the soldiers' right (+x), looking at their side: forward (+z) is to the left.
    c.transform().set_position({5, 1.2f, 0});
    c.transform().look_at({0, 1.2f, 0});
    auto* cam = c.add_component<Camera>();
    cam->clear_flags = CameraClearFlags::SolidColor;
    cam->background_color = Color::black();
    cam->field_of_view = 40;
    w.create("sun").add_component<Light>()->shadows = false;
    // Three in a row across the view, one draw; the middle one raises his right arm forward.
    SkinnedMeshRenderer* s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = &add_soldier(w, model, {0, 0, (i - 1) * 1.4f}, "test_magenta_palette");
    s[1]->game_object()
        .find_child("Hips/Spine/Arm_R")
        ->transform()
        .set_local_rotation(Quat::euler(-90, 0, 0));
    // The overlay canvas is not part of this world, so anything an earlier test left on it has to
    // be cleared or it could cover the soldiers.
    overlay_canvas().clear();
    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    // SNIPER_TEST_PICTURES=DIR keeps the picture to look at.
    if (const char* dir = std::getenv("SNIPER_TEST_PICTURES")) {
        std::string error;
        write_png_file(std::string(dir) + (es ? "/soldiers_es3.png" : "/soldiers_gl33.png"),
                       gl.width, gl.height, gl.pixels, error);
    }
    // The three share mesh and material and differ only in place and pose, so a pose of one's own
    // must not split the batch.
    EXPECT_EQ(gl.renderer->stats().mesh_draw_calls, 1);
    EXPECT_EQ(gl.renderer->stats().instances, 3);

    // Compares channels with each other more than with fixed levels, so it holds over a wide range
    // of light. The palette's (250, 40, 200) dimmed to a fifth is (50, 8, 40), which still passes:
    // 50 > 25, 40 > 15 and 16 < 50. Black fails at the first test.
    auto soldier_at = [&](Vec3 p) {
        int x = 0, y = 0;
        pixel_of(*cam, p, x, y);
        const Rgb v = gl.around(x, y, 0);
        // Magenta, sunlit or in the shade; the background is black.
        return v.r > 25 && v.b > 15 && v.g * 2 < v.r;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The same spacing as where the soldiers were placed. The point 0.35 in front of one
        // shoulder is still 1.05 short of the next soldier's middle, so a hit there means a raised
        // arm and not a neighbour.
        const float z = (i - 1) * 1.4f;
        EXPECT_TRUE(soldier_at({0.3f, 1.3f, z})) << "the chest";
        EXPECT_TRUE(soldier_at({0.3f, 1.73f, z})) << "the head";
        EXPECT_TRUE(soldier_at({0.12f, 0.3f, z})) << "a shin";
        EXPECT_FALSE(soldier_at({0.3f, 2.1f, z + 0.3f})) << "above him";
        // The raised arm reaches forward at shoulder height; the hanging ones do not.
        EXPECT_EQ(soldier_at({0.3f, 1.58f, z + 0.35f}), i == 1) << "in front of the shoulder";
    }
}

TEST(Pictures, SkinnedSoldiersDrawInOneCallEachInHisOwnPoseOnOpenGl33) {
    draw_soldiers(false);
}

TEST(Pictures, SkinnedSoldiersDrawInOneCallEachInHisOwnPoseOnOpenGlEs3) {
    draw_soldiers(true);
}

}  // namespace

namespace {

// Two kinds side by side, from the front in sunlight: the same mesh in two palettes, two
// draws, each chest in its kind's vest colour.
TEST(Pictures, EachKindOfSoldierWearsItsOwnPalette) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 200, 200);
    // Unlike the magenta palette, these two are looked up by name in the content directory, so it
    // must be set before the first frame or lookup needs them.
    TextureLibrary::instance().set_content_dir(root_dir() + "content");
    auto model = std::make_shared<ModelAsset>(soldier());
    ASSERT_TRUE(model->mesh);
    World w;
    RenderSystem system(w, *gl.renderer);
    GameObject& c = w.create("cam");
    c.transform().set_position({0, 1.1f, 4});
    c.transform().look_at({0, 1.0f, 0});
    auto* cam = c.add_component<Camera>();
    cam->clear_flags = CameraClearFlags::SolidColor;
    cam->background_color = {0.72f, 0.65f, 0.48f};  // desert sand
    cam->field_of_view = 35;
    GameObject& sun = w.create("sun");
    // The light travels down and toward -z, away from the camera at z = 4, so it falls on the
    // fronts the camera sees.
    sun.transform().set_rotation(Quat::look_rotation(Vec3{0.3f, -0.6f, -1}.normalized()));
    sun.add_component<Light>()->shadows = false;
    const char* kinds[2] = {"enemy_soldier_palette", "soldier_tower_palette"};
    for (int i = 0; i < 2; ++i)
        add_soldier(w, model, {i == 0 ? -0.6f : 0.6f, 0, 0}, kinds[i]);
    overlay_canvas().clear();
    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    if (const char* dir = std::getenv("SNIPER_TEST_PICTURES")) {
        std::string error;
        write_png_file(std::string(dir) + "/soldier_kinds.png", gl.width, gl.height, gl.pixels,
                       error);
    }
    // One mesh but two textures: the soldiers cannot share a draw, so exactly two are expected.
    EXPECT_EQ(gl.renderer->stats().mesh_draw_calls, 2);
    Rgb chest[2];
    for (int i = 0; i < 2; ++i) {
        const Texture* pal = TextureLibrary::instance().get(kinds[i]);
        ASSERT_NE(pal, nullptr);
        int x = 0, y = 0;
        pixel_of(*cam, {i == 0 ? -0.6f : 0.6f, 1.3f, 0.14f}, x, y);
        chest[i] = gl.around(x, y, 1);
        // The vest's texel (slot 4: row 1, column 0) lit: brighter than the shade, in its hue.
        const std::uint8_t* vest = &pal->rgba[4 * 4];
        const Rgb got = chest[i];
        // Light and shade change the brightness, so the exact colour is not asked for: at least
        // half the texel's total, and red against blue in the same order as in the palette.
        EXPECT_GT(got.r + got.g + got.b, (vest[0] + vest[1] + vest[2]) / 2) << i;
        EXPECT_EQ(got.r > got.b, vest[0] > vest[2]) << i;
    }
    // Keeps both soldiers from passing with one and the same palette.
    EXPECT_GT(std::abs(chest[0].r - chest[1].r) + std::abs(chest[0].b - chest[1].b), 40);
}

}  // namespace

namespace {

// Far off, a soldier draws his coarser mesh (and casts his shadow with it); close by, the
// whole one. Both hang from the same joints.
TEST(Models, AFarSoldierDrawsHisCoarserMesh) {
    auto model = std::make_shared<ModelAsset>(soldier());
    ASSERT_TRUE(model->mesh && model->mesh->lod);
    const MeshData& lod = *model->mesh->lod;
    // With this and the next line, a full mesh of 3000 triangles needs a coarse one of between 501
    // and 1999: enough of a saving to matter, but still a figure.
    EXPECT_LT(lod.triangle_count(), model->mesh->triangle_count() * 2 / 3);
    EXPECT_GT(lod.triangle_count(), model->mesh->triangle_count() / 6);
    ASSERT_TRUE(lod.skin);
    // One set of joint objects poses whichever mesh is chosen, so the coarse skin must list the
    // same joints in the same order.
    EXPECT_EQ(lod.skin->joint_paths, model->mesh->skin->joint_paths);
    EXPECT_EQ(lod.skin->vertices.size(), lod.vertices.size());

    World w;
    add_soldier(w, model, {0, 0, 10}, "");
    add_soldier(w, model, {0, 0, 150}, "");
    RenderQueue q;
    // Collected once and then built into several views, so the cases differ only in the scale they
    // pass. No GL context is needed, as the queue is read directly.
    q.collect(w);
    const float cot = 1.0f / std::tan(30.0f * kDeg2Rad);  // 60 degrees high
    const Vec3 eye{0, 1.5f, 0};
    const Mat4 vp = perspective(60, 16.0f / 9, 0.3f, 1000) * view_matrix(eye, Quat::identity());
    // lod_scale grows with magnification. The plain view passes the cotangent of half its
    // 60-degree height, about 1.73; zero turns the choice off, and a larger value keeps the full
    // mesh for farther soldiers.
    struct Case {
        const char* what;
        float lod_scale;
        std::vector<const MeshData*> near_far;
    };
    for (const Case& c : {Case{"a view that chooses", cot, {model->mesh.get(), &lod}},
                          Case{"a view that does not", 0, {model->mesh.get(), model->mesh.get()}},
                          Case{"through a scope six times as close",
                               cot * 8,
                               {model->mesh.get(), model->mesh.get()}}}) {
        SCOPED_TRACE(c.what);
        q.build_view({vp, eye, ~0u, c.lod_scale});
        std::vector<const MeshData*> drawn;
        // A batch stands for `count` soldiers with one mesh, so it is unrolled to one pointer
        // each. Two soldiers with the same mesh then compare alike whether they came as one batch
        // of two or as two batches.
        for (const MeshBatch& b : q.opaque()) {
            for (std::uint32_t i = 0; i < b.count; ++i)
                drawn.push_back(b.mesh);
        }
        ASSERT_EQ(drawn.size(), 2u);
        // The order of batches is not under test, so both lists are sorted by pointer before they
        // are compared.
        std::sort(drawn.begin(), drawn.end());
        std::vector<const MeshData*> want = c.near_far;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(drawn, want);
    }
    // The shadow pass takes no scale and uses the coarse mesh for the near soldier too. Its
    // batches replace the view's and are read through the same opaque() list.
    q.build_shadow_casters(vp);
    for (const MeshBatch& b : q.opaque())
        EXPECT_EQ(b.mesh, &lod);
}

}  // namespace
