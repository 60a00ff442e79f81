#pragma once
// Scene and template files, read and checked in full before anything is created.
//
//   { "objects": [ OBJECT, ... ] }                       a scene
//   OBJECT                                               a template (prefab) file
//   OBJECT = { "id": 7, "name": "Gun", "tag": "gun", "layer": 0, "active": true,
//              "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//              "template": "soldier",          (optional: start from a template)
//              "components": [ { "type": "Gun", "enabled": true, "<field>": value } ],
//              "children": [ OBJECT, ... ] }
// With "template", the object's own values are laid over the template's root: a listed
// component of a type the root has sets fields on it, another type adds a component.
// Local ids are per file; {"ref": 7} names the object with "id": 7 of the same file.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/type_info.h"

namespace engine {

class GameObject;
class World;

struct FieldDesc {
    const FieldInfo* field;
    std::shared_ptr<const nlohmann::json> value;
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldDesc> fields;
};

struct ObjectDesc {
    std::optional<long long> local_id;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    const Template* tpl = nullptr;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct Template {
    std::string name;
    std::string file;
    ObjectDesc root;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> objects;
};

// Deeper than any real scene, shallow enough that every recursive walk of a file (checking,
// reading, building, copying a field's value) stays well inside the stack: objects inside
// "children", and brackets of any kind in the raw text.
constexpr int kMaxObjectDepth = 100;
constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + 56;
// Far more components than any object of the game carries (a dozen at most): a file that
// lists more on one object is refused.
constexpr std::size_t kMaxComponentsPerObject = 64;

// Finds templates by name for the reader (loading them on first use).
using TemplateLookup = std::function<const Template*(std::string_view name, std::string& error)>;

// Reads a whole scene or template document. On failure returns false and `error` holds one
// line naming the file, the object and the field.
bool read_scene(const std::string& file, const nlohmann::json& doc, const TemplateLookup& lookup,
                SceneDesc& out, std::string& error);
bool read_template(const std::string& name, const std::string& file, const nlohmann::json& doc,
                   const TemplateLookup& lookup, Template& out, std::string& error);
// Parses text as JSON; false with a message naming the file when it is not JSON, holds a
// number too large for a double or is nested deeper than kMaxJsonDepth.
bool parse_json(const std::string& file, const std::string& text, nlohmann::json& out,
                std::string& error);

// Creates the objects of a scene or a template. Hooks (awake, on_enable) run once the
// whole set exists and its fields are filled.
void instantiate_scene(World& world, const SceneDesc& scene);
GameObject* instantiate_template(World& world, const Template& tpl, GameObject* parent,
                                 const Vec3* position, const Quat* rotation);

}  // namespace engine
