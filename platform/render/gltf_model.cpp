/*
 * Turns the bytes of a binary glTF file into an engine model (one merged triangle mesh, an
 * optional skin, a reduced mesh for distance, animation clips) and caches the results by name. The
 * library's get reads the file and hands it to parse_glb, which lets tinygltf decode the container
 * and then runs Reader in a fixed order: node walk, mesh, animations. The last two steps depend on
 * the parents, matrices and paths that the walk fills in. Geometry is mirrored into the game's
 * frame as it is read, while Reader's world matrices stay in glTF's. A failure travels up as false
 * with a short text in one shared error string; parse_glb adds the model's name and empties the
 * result, and get logs it and caches a null.
 */
#include "platform/render/gltf_model.h"

#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/render/image_io.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

// Pictures inside a model are never decoded: its colours come from elsewhere.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                const unsigned char*, int, void*) {
    // True tells tinygltf that the picture was handled; false would make the whole load fail.
    return true;
}

// Numbers per element. Types not listed, such as MAT2 and MAT3, give 0, which AccessorView::open
// takes as a refusal.
int components_of(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// Bytes per number. 0 marks a component type that the readers below cannot decode, and open
// refuses it.
int bytes_of(int component_type) {
    switch (component_type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// One accessor's elements, checked against its buffer before anything is read.
class AccessorView {
  public:
    // Must return true before f or u is called, since those two do no bounds checks of their own.
    // A want_components of 0 accepts any element type that components_of knows, which lets colours
    // be VEC3 or VEC4. On false, error holds only a fragment of a sentence that callers complete.
    bool open(const tinygltf::Model& m, int index, int want_components, std::string& error) {
        if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
            error = "an accessor that is not in the file";
            return false;
        }
        const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
        comps_ = components_of(a.type);
        size_ = bytes_of(a.componentType);
        type_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        // A sparse accessor keeps some of its values in a separate list of replacements, which f
        // and u do not look at, so it is refused rather than read with wrong values.
        if (a.sparse.isSparse) {
            error = "a sparse accessor";
            return false;
        }
        if (comps_ == 0 || size_ == 0 || (want_components && comps_ != want_components)) {
            error = "an accessor of the wrong type";
            return false;
        }
        // An empty accessor is valid even without a buffer view. base_ stays null then, so callers
        // must go by count() before reading an element.
        if (count_ == 0) return true;
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
            error = "an accessor without its buffer view";
            return false;
        }
        const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) {
            error = "a buffer view without its buffer";
            return false;
        }
        const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element =
            static_cast<std::size_t>(comps_) * static_cast<std::size_t>(size_);
        // A stride of 0 in the file means tightly packed: a VEC3 of floats then steps by 3 * 4 =
        // 12 bytes.
        stride_ = v.byteStride ? v.byteStride : element;
        // A stride smaller than the element would make neighbours overlap; 252 is the largest
        // stride glTF allows.
        if (stride_ < element || stride_ > 252) {
            error = "a buffer view with a bad stride";
            return false;
        }
        // Everything in size_t, each sum checked: the figures come from the file.
        const std::size_t max = std::numeric_limits<std::size_t>::max();
        // The order matters: byteOffset is compared first, so the subtraction after it cannot wrap
        // below zero. The limit on count_ does the same for the span below, whose product and sum
        // then fit in size_t.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
            a.byteOffset > v.byteLength || count_ > (max - element) / stride_) {
            error = "an accessor outside its buffer";
            return false;
        }
        // The last element needs only its own bytes, not a full stride. Three VEC3 floats at
        // stride 16 span 2 * 16 + 12 = 44 bytes, so a buffer that ends right there is accepted.
        const std::size_t span = (count_ - 1) * stride_ + element;
        if (span > v.byteLength - a.byteOffset) {
            error = "an accessor outside its buffer";
            return false;
        }
        base_ = data.data() + v.byteOffset + a.byteOffset;
        return true;
    }

    std::size_t count() const { return count_; }
    int components() const { return comps_; }
    bool is_float() const { return type_ == TINYGLTF_COMPONENT_TYPE_FLOAT; }
    bool is_unsigned_int() const {
        return type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
               type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
               type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }

    // Component c of element i as a float (normalised integers to 0..1 or -1..1).
    float f(std::size_t i, int c) const {
        // i must be below count() and c below components(). The address may not be aligned for its
        // type, so the wider types are copied out with memcpy instead of being read through a cast
        // pointer.
        const std::uint8_t* p = base_ + i * stride_ + static_cast<std::size_t>(c * size_);
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p, 4);
                // NaN and infinity become 0 here, so they cannot spread into positions, matrices
                // or key times.
                return std::isfinite(v) ? v : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized_ ? p[0] / 255.0f : static_cast<float>(p[0]);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<float>(static_cast<std::int8_t>(p[0]));
                // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is held
                // at -1. The 16-bit case below has the same extra value at its low end.
                return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? v / 65535.0f : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
            }
            default:
                // Only unsigned int gets here in an opened view. It is converted as a plain
                // number, whatever the normalized flag says.
                return static_cast<float>(u(i, c));
        }
    }

    // The element as a whole number, with no scaling. Float and signed types give 0 instead of an
    // error, so callers test is_unsigned_int() before they trust joint numbers or indices.
    std::uint32_t u(std::size_t i, int c) const {
        const std::uint8_t* p = base_ + i * stride_ + static_cast<std::size_t>(c * size_);
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return 0;
        }
    }

  private:
    // Points into the tinygltf model's buffer and owns nothing, so a view must not outlive the
    // model or any change to its buffers.
    const std::uint8_t* base_ = nullptr;
    // Elements, and bytes from the start of one element to the start of the next.
    std::size_t count_ = 0, stride_ = 0;
    int comps_ = 0, size_ = 0, type_ = 0;
    bool normalized_ = false;
};

// glTF's right-handed frame to the game's: x mirrored.
Vec3 mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}
// Mirroring x keeps the x part of the rotation axis and reverses y and z. A turn about x looks the
// same in the mirror, while a turn about y or z runs the other way.
Quat mirror(Quat q) {
    return Quat{q.x, -q.y, -q.z, q.w}.normalized();
}
// The matrix form of the same change of frame: flip x, apply m, flip x back. Entries with x in
// just one of row and column change sign; m[0] is flipped twice and so keeps its value.
Mat4 mirror(const Mat4& m) {
    Mat4 out = m;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Storage is by columns. For c = 3, r = 0 this negates m[12], the x translation, while
            // m[13] and m[14] stay as they are.
            if ((c == 0) != (r == 0)) out.m[c * 4 + r] = -m.m[c * 4 + r];
        }
    }
    return out;
}

// The node's transform relative to its parent, still in glTF's frame. A full matrix wins over
// separate parts, and a part that is absent or has the wrong length keeps its default, such as a
// scale of 1.
Mat4 node_local(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i)
            m.m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    Vec3 t{}, s{1, 1, 1};
    Quat r;
    if (n.translation.size() == 3)
        t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
             static_cast<float>(n.translation[2])};
    if (n.rotation.size() == 4)
        r = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                 static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])}
                .normalized();
    if (n.scale.size() == 3)
        s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
             static_cast<float>(n.scale[2])};
    return Mat4::trs(t, r, s);
}

// Carries one parsed file through the steps that build a ModelAsset. It holds references to the
// model, the limits and the caller's error string, so all three must outlive it. walk_nodes has to
// succeed first, because the other steps index parent, world and path by node number.
struct Reader {
    const tinygltf::Model& m;
    const ModelLimits& limits;
    std::string& error;
    // Index of the parent node, -1 for a root of the scene, -2 for a node the scene does not
    // reach. The later steps skip meshes on unreached nodes and refuse joints and animation
    // targets there.
    std::vector<int> parent;
    std::vector<Mat4> world;  // glTF frame
    // Node names joined by slashes. Skins and clip tracks both take their paths from here, so a
    // joint and the track that moves it carry the same text.
    std::vector<std::string> path;
    int roots = 0;

    // Parents, world matrices and name paths of the default scene's nodes; false on a
    // node reached twice (a cycle or a shared child).
    bool walk_nodes() {
        const std::size_t n = m.nodes.size();
        parent.assign(n, -2);  // -2: not reached
        world.assign(n, Mat4{});
        path.assign(n, {});
        int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
        if (m.scenes.empty()) {
            error = "no scene";
            return false;
        }
        // A default scene number past the end falls back to scene 0. parse_glb makes the same
        // choice when it reads the extras, and the two must stay in step.
        if (static_cast<std::size_t>(scene) >= m.scenes.size()) scene = 0;
        const auto& top = m.scenes[static_cast<std::size_t>(scene)].nodes;
        roots = static_cast<int>(top.size());
        std::vector<int> stack;
        for (int r : top) {
            if (r < 0 || static_cast<std::size_t>(r) >= n ||
                parent[static_cast<std::size_t>(r)] != -2) {
                error = "a scene node that is not in the file or comes twice";
                return false;
            }
            // Marking a node as soon as it is queued is what exposes a cycle or a second parent:
            // the next visit finds something other than -2.
            parent[static_cast<std::size_t>(r)] = -1;
            world[static_cast<std::size_t>(r)] = node_local(m.nodes[static_cast<std::size_t>(r)]);
            // One root: it is the model itself, and paths start below it.
            path[static_cast<std::size_t>(r)] =
                roots == 1 ? std::string() : m.nodes[static_cast<std::size_t>(r)].name;
            stack.push_back(r);
        }
        // A parent's matrix and path are complete before it goes on the stack, so each child can
        // build on them at once. The explicit stack also keeps deep trees from using up the call
        // stack.
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (int c : m.nodes[static_cast<std::size_t>(i)].children) {
                if (c < 0 || static_cast<std::size_t>(c) >= n ||
                    parent[static_cast<std::size_t>(c)] != -2) {
                    error = "a node that is not in the file or comes twice";
                    return false;
                }
                const auto ci = static_cast<std::size_t>(c);
                parent[ci] = i;
                world[ci] = world[static_cast<std::size_t>(i)] * node_local(m.nodes[ci]);
                const std::string& up = path[static_cast<std::size_t>(i)];
                // With a single root "Body" above "Hips" above "Spine", the paths are empty,
                // "Hips" and "Hips/Spine". With several roots, each root's own name comes first.
                path[ci] = up.empty() ? m.nodes[ci].name : up + "/" + m.nodes[ci].name;
                stack.push_back(c);
            }
        }
        return true;
    }

    // Merges the triangles of all reached nodes into one mesh. A mesh used by two nodes is read
    // twice, once at each place. out is set only at the end, when everything has succeeded.
    bool read_mesh(ModelAsset& out) {
        auto mesh = std::make_shared<MeshData>();
        auto skin = std::make_shared<MeshSkin>();
        int skin_index = -1;
        // The skin first: every skinned node must share it.
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const tinygltf::Node& node = m.nodes[i];
            if (node.mesh < 0 || node.skin < 0 || parent[i] == -2) continue;
            if (skin_index >= 0 && node.skin != skin_index) {
                error = "meshes on more than one skin";
                return false;
            }
            skin_index = node.skin;
        }
        // Joints come before any vertex, because read_weights compares joint numbers with the size
        // of joint_paths.
        if (skin_index >= 0 && !read_skin(skin_index, *skin)) return false;

        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const tinygltf::Node& node = m.nodes[i];
            if (node.mesh < 0 || parent[i] == -2) continue;
            if (static_cast<std::size_t>(node.mesh) >= m.meshes.size()) {
                error = "a node's mesh is not in the file";
                return false;
            }
            // A skinned mesh is in its joints' space already; any other one goes where its
            // node is (and is fixed to the first joint of a skinned model).
            const bool skinned = node.skin >= 0;
            const Mat4 place = skinned ? Mat4{} : world[i];
            for (const tinygltf::Primitive& p :
                 m.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                if (!read_primitive(p, place, skinned, skin_index >= 0, *mesh, *skin)) return false;
            }
        }
        // The steps below take the address of the first vertex and hand the arrays to
        // meshoptimizer, so a mesh without triangles has to stop here.
        if (mesh->indices.empty()) {
            error = "no triangles";
            return false;
        }
        // Reordering comes before the skin is handed over, since vertices and skin vertices must
        // move together. make_lod comes last because it copies the finished vertices and skin.
        optimize(*mesh, *skin);
        if (skin_index >= 0) mesh->skin = std::move(skin);
        mesh->finish();
        make_lod(*mesh);
        out.mesh = std::move(mesh);
        return true;
    }

    // A mesh of about half the triangles for far views and shadows: what the simplifier can
    // merge within 1% of the model's size (well under a pixel where it is drawn), else a
    // looser pass that welds nearby corners. None when that saves too little.
    static void make_lod(MeshData& mesh) {
        // Below 100 triangles no far mesh is made.
        if (mesh.indices.size() < 300) return;
        // Dividing by 3 first keeps the target a whole number of triangles: 303 indices are 101
        // triangles, half is 50, so the target is 150.
        const std::size_t target = mesh.indices.size() / 3 / 2 * 3;
        std::vector<std::uint32_t> out(mesh.indices.size());
        float error = 0;
        std::size_t n = meshopt_simplify(out.data(), mesh.indices.data(), mesh.indices.size(),
                                         &mesh.vertices[0].position.x, mesh.vertices.size(),
                                         sizeof(MeshVertex), target, 0.01f, 0, &error);
        // The first pass may stop early to stay within its error. With 3000 indices the target is
        // 1500, and a result above 1875 goes to the looser pass, which replaces it.
        if (n > target * 5 / 4) {
            n = meshopt_simplifySloppy(out.data(), mesh.indices.data(), mesh.indices.size(),
                                       &mesh.vertices[0].position.x, mesh.vertices.size(),
                                       sizeof(MeshVertex), target, 0.05f, &error);
        }
        // Of 3000 indices, a result above 2250 is dropped, and so is an empty one, which the
        // looser pass can produce. mesh.lod then stays unset.
        if (n == 0 || n > mesh.indices.size() * 3 / 4) return;
        auto lod = std::make_shared<MeshData>();
        lod->name = mesh.name + " (far)";
        // The simplifier only picks from existing vertices, so the full array is copied and
        // optimize then drops those that the shorter index list no longer uses.
        lod->vertices = mesh.vertices;
        lod->indices.assign(out.begin(), out.begin() + static_cast<long>(n));
        MeshSkin skin;
        if (mesh.skin) skin = *mesh.skin;
        optimize(*lod, skin);
        if (mesh.skin) lod->skin = std::make_shared<MeshSkin>(std::move(skin));
        lod->finish();
        mesh.lod = std::move(lod);
        mesh.lod_below = 0.05f;  // a soldier about 32 pixels tall on a 720-pixel view
    }

    // Fills joint_paths and inverse_bind side by side in the order of the file's joint list, which
    // is the numbering that JOINTS_0 uses. Sorting or skipping a joint would tie vertices to the
    // wrong bones.
    bool read_skin(int index, MeshSkin& skin) {
        if (static_cast<std::size_t>(index) >= m.skins.size()) {
            error = "a skin that is not in the file";
            return false;
        }
        const tinygltf::Skin& s = m.skins[static_cast<std::size_t>(index)];
        if (s.joints.empty() || s.joints.size() > MeshSkin::kMaxJoints) {
            error = "a skin with " + std::to_string(s.joints.size()) + " joints (1 to " +
                    std::to_string(MeshSkin::kMaxJoints) + " are drawn)";
            return false;
        }
        AccessorView ibm;
        const bool has_ibm = s.inverseBindMatrices >= 0;
        if (has_ibm && !ibm.open(m, s.inverseBindMatrices, 16, error)) return false;
        if (has_ibm && ibm.count() < s.joints.size()) {
            error = "fewer inverse bind matrices than joints";
            return false;
        }
        for (std::size_t j = 0; j < s.joints.size(); ++j) {
            const int node = s.joints[j];
            if (node < 0 || static_cast<std::size_t>(node) >= m.nodes.size() ||
                parent[static_cast<std::size_t>(node)] == -2) {
                error = "a joint that is not in the scene";
                return false;
            }
            // The single root has an empty path, so a joint there would have no name to be found
            // by.
            if (path[static_cast<std::size_t>(node)].empty()) {
                error = "the model's root as a joint";
                return false;
            }
            skin.joint_paths.push_back(path[static_cast<std::size_t>(node)]);
            Mat4 b;
            // Both sides store matrices by columns, so the 16 numbers are copied in order. Without
            // the accessor the joint keeps a default Mat4.
            if (has_ibm) {
                for (int k = 0; k < 16; ++k)
                    b.m[k] = ibm.f(j, k);
            }
            skin.inverse_bind.push_back(mirror(b));
        }
        return true;
    }

    // Appends one primitive to the shared arrays. skinned is about this node, model_skinned about
    // the whole model: a rigid part of a skinned model still needs skin vertices. A failure may
    // leave the arrays half filled, and the caller then drops them.
    bool read_primitive(const tinygltf::Primitive& p, const Mat4& place, bool skinned,
                        bool model_skinned, MeshData& mesh, MeshSkin& skin) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return true;  // lines, points
        auto attr = [&](const char* name) {
            // A missing attribute gives -1, which open refuses. That makes POSITION required,
            // while the others are opened only when present.
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        AccessorView pos, nrm, uv, col, joints, weights, idx;
        if (!pos.open(m, attr("POSITION"), 3, error)) return false;
        const std::size_t n = pos.count();
        const std::size_t first = mesh.vertices.size();
        if (n == 0) return true;
        // Written as a subtraction that cannot wrap. With a limit of 1000 and 900 vertices already
        // read, up to 100 more are accepted.
        if (n > limits.max_vertices - std::min(first, limits.max_vertices)) {
            error = "more than " + std::to_string(limits.max_vertices) + " vertices";
            return false;
        }
        const bool has_n = attr("NORMAL") >= 0, has_uv = attr("TEXCOORD_0") >= 0,
                   has_c = attr("COLOR_0") >= 0;
        const bool has_skin = skinned && attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0;
        if ((has_n && !nrm.open(m, attr("NORMAL"), 3, error)) ||
            (has_uv && !uv.open(m, attr("TEXCOORD_0"), 2, error)) ||
            (has_c && !col.open(m, attr("COLOR_0"), 0, error)) ||
            (has_skin && (!joints.open(m, attr("JOINTS_0"), 4, error) ||
                          !weights.open(m, attr("WEIGHTS_0"), 4, error)))) {
            return false;
        }
        // Attributes longer than the positions are accepted and their tail is ignored. Joints must
        // be unsigned integers, because u would turn any other type into joint 0.
        if ((has_n && nrm.count() < n) || (has_uv && uv.count() < n) ||
            (has_c && (col.count() < n || col.components() < 3)) ||
            (has_skin &&
             (joints.count() < n || weights.count() < n || !joints.is_unsigned_int()))) {
            error = "a primitive whose attributes are shorter than its positions";
            return false;
        }
        // The material's base colour tints the part.
        Color base;
        if (p.material >= 0 && static_cast<std::size_t>(p.material) < m.materials.size()) {
            const auto& f = m.materials[static_cast<std::size_t>(p.material)]
                                .pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                base = {static_cast<float>(f[0]), static_cast<float>(f[1]),
                        static_cast<float>(f[2]), static_cast<float>(f[3])};
        }
        // Worked out once for the primitive, as it is the same for all its vertices.
        const Mat4 place_normals = place.inverse();
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex v;
            // The node's matrix is in glTF's frame, so it is applied first and the mirror last.
            v.position = mirror(place.transform_point({pos.f(i, 0), pos.f(i, 1), pos.f(i, 2)}));
            if (has_n) {
                const Vec3 raw{nrm.f(i, 0), nrm.f(i, 1), nrm.f(i, 2)};
                // Normals by the inverse transpose of the node's matrix.
                const Vec3 t{
                    dot(raw, {place_normals.m[0], place_normals.m[1], place_normals.m[2]}),
                    dot(raw, {place_normals.m[4], place_normals.m[5], place_normals.m[6]}),
                    dot(raw, {place_normals.m[8], place_normals.m[9], place_normals.m[10]})};
                v.normal = mirror(t.normalized());
            }
            if (has_uv) v.uv = {uv.f(i, 0), uv.f(i, 1)};
            mesh.vertices.push_back(v);
            // Colours and weights ride along for a skinned model (a rigid one is drawn in
            // its material's colour alone).
            SkinVertex sv{};
            Color c = base;
            if (has_c) {
                c.r *= col.f(i, 0);
                c.g *= col.f(i, 1);
                c.b *= col.f(i, 2);
                if (col.components() == 4) c.a *= col.f(i, 3);
            }
            // Clamped before scaling, because a product above 1 would wrap round in 8 bits. A
            // value of 0.5 gives 127.5 and rounds to 128.
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                sv.color[k] = static_cast<std::uint8_t>(std::lround(clamp01(rgba[k]) * 255.0f));
            if (has_skin) {
                if (!read_weights(joints, weights, i, skin.joint_paths.size(), sv)) return false;
            } else {
                sv.weights[0] = 255;  // a rigid part of a skinned model rides the first joint
            }
            // One skin vertex for each mesh vertex, in the same order. optimize compares the two
            // sizes to decide whether it has skin data to move.
            if (model_skinned) skin.vertices.push_back(sv);
        }
        const std::size_t first_index = mesh.indices.size();
        if (p.indices >= 0) {
            if (!idx.open(m, p.indices, 1, error)) return false;
            if (!idx.is_unsigned_int()) {
                error = "indices that are not unsigned integers";
                return false;
            }
            if (idx.count() >
                limits.max_indices - std::min(mesh.indices.size(), limits.max_indices)) {
                error = "more than " + std::to_string(limits.max_indices) + " indices";
                return false;
            }
            // One or two indices left at the end are ignored: 8 indices give two triangles.
            for (std::size_t i = 0; i + 2 < idx.count(); i += 3) {
                const std::uint32_t a = idx.u(i, 0), b = idx.u(i + 1, 0), c = idx.u(i + 2, 0);
                // Indices count from the primitive's own first vertex, so they are compared with n
                // before first is added. Without this a bad index could reach another primitive's
                // vertices or run past the array.
                if (a >= n || b >= n || c >= n) {
                    error = "an index past the primitive's vertices";
                    return false;
                }
                // The mirror turns the winding round.
                mesh.indices.push_back(static_cast<std::uint32_t>(first) + a);
                mesh.indices.push_back(static_cast<std::uint32_t>(first) + c);
                mesh.indices.push_back(static_cast<std::uint32_t>(first) + b);
            }
        } else {
            // Without indices, each three vertices in a row make a triangle, with the same swap:
            // 0, 2, 1, then 3, 5, 4.
            for (std::size_t i = 0; i + 2 < n; i += 3) {
                mesh.indices.push_back(static_cast<std::uint32_t>(first + i));
                mesh.indices.push_back(static_cast<std::uint32_t>(first + i + 2));
                mesh.indices.push_back(static_cast<std::uint32_t>(first + i + 1));
            }
        }
        // Runs after the indices are in. Positions are mirrored and the winding is swapped by now,
        // and the two sign changes cancel, so the cross products face the same way as mirrored
        // normals from the file.
        if (!has_n) smooth_normals(mesh, first, first_index);
        return true;
    }

    // Turns vertex i's four weights into bytes that add up to 255. A joint number outside the skin
    // is an error only if its weight is above 0; unused slots may hold anything and are set to
    // joint 0.
    bool read_weights(const AccessorView& joints, const AccessorView& weights, std::size_t i,
                      std::size_t joint_count, SkinVertex& s) {
        float w[4];
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            w[k] = std::max(0.0f, weights.f(i, k));
            const std::uint32_t j = joints.u(i, k);
            if (w[k] > 0 && j >= joint_count) {
                error = "a vertex weighted to a joint the skin does not have";
                return false;
            }
            s.joints[k] = static_cast<std::uint8_t>(w[k] > 0 ? j : 0);
            sum += w[k];
        }
        // With practically no weight at all, dividing by the sum would give nonsense, so the first
        // slot takes everything.
        if (sum <= 1e-6f) {
            s.weights[0] = 255;
            return true;
        }
        // In 255ths summing to 255: the largest takes what rounding leaves.
        int total = 0, largest = 0;
        for (int k = 0; k < 4; ++k) {
            s.weights[k] = static_cast<std::uint8_t>(std::lround(w[k] / sum * 255.0f));
            total += s.weights[k];
            if (s.weights[k] > s.weights[largest]) largest = k;
        }
        // The correction can go either way. Four weights of 0.25 give 63.75 each and round to 64,
        // in total 256, so the first one drops to 63. Among equals the first slot counts as the
        // largest.
        s.weights[largest] = static_cast<std::uint8_t>(s.weights[largest] + (255 - total));
        return true;
    }

    // Normals for a primitive without them: each vertex's faces, weighted by their area.
    static void smooth_normals(MeshData& mesh, std::size_t first, std::size_t first_index) {
        for (std::size_t i = first; i < mesh.vertices.size(); ++i)
            mesh.vertices[i].normal = {};
        for (std::size_t i = first_index; i + 2 < mesh.indices.size(); i += 3) {
            MeshVertex& a = mesh.vertices[mesh.indices[i]];
            MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
            // The cross product is twice the triangle's area long. Adding it unnormalised is what
            // gives large faces more say, so it must not be normalised here.
            const Vec3 n = cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (std::size_t i = first; i < mesh.vertices.size(); ++i) {
            Vec3& n = mesh.vertices[i].normal;
            // Vertices in no triangle, or only in flat ones without area, have no direction to
            // normalise and point up instead.
            n = n.length_sq() > 1e-20f ? n.normalized() : Vec3{0, 1, 0};
        }
    }

    // Vertex-cache order for the triangles, then the vertices in the order they are used.
    static void optimize(MeshData& mesh, MeshSkin& skin) {
        // The old vertex count is kept because mesh.vertices is replaced before the skin's size is
        // compared with it.
        const std::size_t vn = mesh.vertices.size();
        std::vector<std::uint32_t> ordered(mesh.indices.size());
        meshopt_optimizeVertexCache(ordered.data(), mesh.indices.data(), mesh.indices.size(), vn);
        std::vector<std::uint32_t> remap(vn);
        // remap gives the new place of each old vertex. Vertices that no triangle uses get none
        // and are left out, so used can be smaller than vn.
        const std::size_t used =
            meshopt_optimizeVertexFetchRemap(remap.data(), ordered.data(), ordered.size(), vn);
        meshopt_remapIndexBuffer(mesh.indices.data(), ordered.data(), ordered.size(), remap.data());
        std::vector<MeshVertex> verts(used);
        meshopt_remapVertexBuffer(verts.data(), mesh.vertices.data(), vn, sizeof(MeshVertex),
                                  remap.data());
        mesh.vertices = std::move(verts);
        // The same remap keeps each skin vertex with its mesh vertex. A rigid model has no skin
        // vertices, so the sizes differ and this is skipped.
        if (skin.vertices.size() == vn) {
            std::vector<SkinVertex> sv(used);
            meshopt_remapVertexBuffer(sv.data(), skin.vertices.data(), vn, sizeof(SkinVertex),
                                      remap.data());
            skin.vertices = std::move(sv);
        }
    }

    // Builds one clip for each animation, with tracks named by the paths from walk_nodes. Values
    // are mirrored like the bind pose. Unlike the mesh, clips go straight into out, and parse_glb
    // empties it if a later one fails.
    bool read_animations(ModelAsset& out) {
        // Counts over all channels of all animations, so many small tracks meet the same limit as
        // one large track.
        std::size_t keys = 0;
        for (const tinygltf::Animation& a : m.animations) {
            // An unnamed animation is called after its position in the list: the first clip would
            // be "clip0".
            Clip clip(a.name.empty() ? "clip" + std::to_string(out.clips.size()) : a.name, 0.0f);
            float end = 0;
            for (const tinygltf::AnimationChannel& ch : a.channels) {
                const bool moves = ch.target_path == "translation";
                const bool turns = ch.target_path == "rotation";
                if (!moves && !turns) continue;  // scale and morph weights are not played
                if (ch.target_node < 0 ||
                    static_cast<std::size_t>(ch.target_node) >= m.nodes.size() ||
                    parent[static_cast<std::size_t>(ch.target_node)] == -2 || ch.sampler < 0 ||
                    static_cast<std::size_t>(ch.sampler) >= a.samplers.size()) {
                    error = "animation " + quote_for_log(a.name) +
                            " names a node or sampler that is not there";
                    return false;
                }
                const tinygltf::AnimationSampler& s =
                    a.samplers[static_cast<std::size_t>(ch.sampler)];
                AccessorView in, val;
                if (!in.open(m, s.input, 1, error) || !val.open(m, s.output, moves ? 3 : 4, error))
                    return false;
                // Cubic splines hold (in-tangent, value, out-tangent) a key: the values play.
                const std::size_t per = s.interpolation == "CUBICSPLINE" ? 3 : 1;
                const std::size_t n = in.count();
                // Values may outnumber the times but not fall short: 10 cubic keys need 30 values.
                if (val.count() < n * per) {
                    error = "animation " + quote_for_log(a.name) + " has fewer values than times";
                    return false;
                }
                keys += n;
                if (keys > limits.max_keys) {
                    error = "more than " + std::to_string(limits.max_keys) + " animation keys";
                    return false;
                }
                ClipTrack& t = clip.track(path[static_cast<std::size_t>(ch.target_node)]);
                // Below any clamped time, so the first key passes. Equal times pass too; only a
                // step backwards is refused.
                float last = -1;
                for (std::size_t k = 0; k < n; ++k) {
                    // Negative times are moved to 0: keys at -0.5 and 0.2 play at 0 and 0.2.
                    const float time = std::max(in.f(k, 0), 0.0f);
                    if (time < last) {
                        error = "animation " + quote_for_log(a.name) + " has times out of order";
                        return false;
                    }
                    last = time;
                    end = std::max(end, time);
                    // For cubic key 2 this is 2 * 3 + 1 = 7, the middle of entries 6, 7 and 8.
                    const std::size_t at = k * per + (per == 3 ? 1 : 0);
                    if (moves) {
                        t.position.times.push_back(time);
                        t.position.values.push_back(
                            mirror(Vec3{val.f(at, 0), val.f(at, 1), val.f(at, 2)}));
                    } else {
                        t.rotation.times.push_back(time);
                        t.rotation.values.push_back(
                            mirror(Quat{val.f(at, 0), val.f(at, 1), val.f(at, 2), val.f(at, 3)}));
                    }
                }
                // Called only when this channel's rotation keys are all in.
                if (turns) t.rotation.prepare();
            }
            // The clip lasts until the latest key of any channel that is played. The lower bound
            // keeps the length above 0 for a clip with a single key at time 0, or none.
            clip.length = std::max(end, 1e-3f);
            out.clips.push_back(std::move(clip));
        }
        return true;
    }
};

}  // namespace

// Searches in order, so the first of several clips with one name is found. The pointer goes into
// the clips vector and is valid only while that is unchanged; an unknown name gives null.
const Clip* ModelAsset::clip(std::string_view name) const {
    for (const Clip& c : clips) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// FNV-1a in 64 bits: each byte is mixed in by xor before the multiplication, and the product wraps
// round by design. Changing that order would give different hashes for the same data.
std::string fnv1a64_hex(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Digits are written from the last to the first, the low four bits each time, so leading zeros
    // are kept and the text is 16 characters for any input.
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[static_cast<std::size_t>(i)] = digits[h & 15];
    return out;
}

bool parse_glb(const std::uint8_t* data, std::size_t size, std::string_view name, ModelAsset& out,
               std::string& error, const ModelLimits& limits) {
    // Emptied first, so that the early returns below also leave no earlier model in out.
    out = {};
    const std::string label = "model " + quote_for_log(name) + ": ";
    // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk. This test
    // also has to come before the memcmp, which reads four bytes.
    if (!data || size < 20 || size > limits.max_bytes || size > 0x7fffffffu) {
        error = label + (size > limits.max_bytes ? "too big" : "too short to be a .glb");
        return false;
    }
    if (std::memcmp(data, "glTF", 4) != 0) {
        error = label + "not a .glb (no glTF header)";
        return false;
    }
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skip_image, nullptr);
    std::string err, warn;
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size),
                                         "", tinygltf::REQUIRE_VERSION);
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    if (!ok) {
        error = label + (err.empty() ? std::string("unreadable") : err.substr(0, 300));
        return false;
    }
    // Reader writes into the caller's error string, so the text is already there when the label is
    // put in front of it below.
    Reader r{model, limits, error, {}, {}, {}};
    // The calls stop at the first failure, and their order is required: the mesh and the
    // animations use what the walk has filled in.
    if (!r.walk_nodes() || !r.read_mesh(out) || !r.read_animations(out)) {
        error = label + error;
        out = {};
        return false;
    }
    const int scene = model.defaultScene >= 0 &&
                              static_cast<std::size_t>(model.defaultScene) < model.scenes.size()
                          ? model.defaultScene
                          : 0;
    // walk_nodes has refused a file without scenes, so there is an element to read even when the
    // number fell back to 0.
    const tinygltf::Value& extras = model.scenes[static_cast<std::size_t>(scene)].extras;
    if (extras.IsObject()) {
        for (const std::string& key : extras.Keys()) {
            const tinygltf::Value& v = extras.Get(key);
            // Only text values are kept; numbers, booleans and nested objects are passed over.
            if (v.IsString()) out.extras.emplace(key, v.Get<std::string>());
        }
    }
    // The far mesh was named while the main mesh still had no name, so both are set here. The cast
    // is allowed because make_lod created that object as non-const.
    out.mesh->name = std::string(name);
    if (out.mesh->lod)
        std::const_pointer_cast<MeshData>(out.mesh->lod)->name = std::string(name) + " (far)";
    return true;
}

ModelLibrary& ModelLibrary::instance() {
    // Built on the first call and shared by all callers afterwards.
    static ModelLibrary lib;
    return lib;
}

// Returns the cached model or loads it from the content folder. Null means that the name was
// refused or the file did not load; details go to the log and not to the caller.
std::shared_ptr<const ModelAsset> ModelLibrary::get(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<ModelAsset> model;
    // The name becomes part of a file path, so it is tested before the path is put together.
    if (!is_safe_picture_name(name)) {
        Log::error("model " + quote_for_log(name) + ": not a usable model name");
    } else {
        const std::string file =
            TextureLibrary::instance().content_dir() + "/models/" + std::string(name) + ".glb";
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::string err;
        model = std::make_shared<ModelAsset>();
        // Reading through the buffer iterators leaves the stream's state alone, so a file that
        // opened but is empty still counts as good. It goes on to parse_glb, which reports it as
        // too short.
        if (!in.good() && bytes.empty()) {
            Log::error("model " + quote_for_log(name) + " did not load: " + file + " is missing");
            model.reset();
        } else if (!parse_glb(bytes.data(), bytes.size(), name, *model, err)) {
            Log::error(err);
            model.reset();
        }
    }
    // Failures are stored too, as null, so a bad model is read and logged once and not on each
    // request. Another try needs clear(), or add() with a model.
    cache_.emplace(std::string(name), model);
    return model;
}

// Replaces an entry of the same name, including a null left by a failed load, and get then returns
// it without touching the disk. Holders of the earlier model keep theirs.
void ModelLibrary::add(std::string name, std::shared_ptr<const ModelAsset> model) {
    cache_[std::move(name)] = std::move(model);
}

// Drops only the library's own references: models still held elsewhere live on, and the next get
// for a name reads its file again.
void ModelLibrary::clear() {
    cache_.clear();
}

}  // namespace engine
