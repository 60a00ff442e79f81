/*
 * Turns scene and template JSON into live objects in two stages, with plain descriptions in
 * between. Parsing bounds the nesting, then Reader checks a whole document and fills a SceneDesc
 * or Template without creating objects. Instantiation walks the description with Builder, which
 * creates objects and components at once but queues their field values. Only when the whole tree
 * stands does wire() decode the queued values, so a field may refer to an object that comes later
 * in the file. The same field codecs serve both stages, under CheckContext first and BuildContext
 * second. Descriptions must stay alive and unmoved until wiring is done.
 */
#include "platform/scene/scene_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/files/json_text.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

// Checks a file: ids are known from a first pass, templates through the lookup.
class CheckContext : public LoadContext {
  public:
    // Keeps references only, so it must not outlive the Reader whose ids and lookup it is given.
    CheckContext(const std::set<long long>& ids, const TemplateLookup& lookup)
        : ids_(ids), lookup_(lookup) {}
    bool resolve_object(long long id, ObjectRef& out, std::string& err) override {
        out = {};
        // The set already holds the ids of the whole file, so a reference to an object further
        // down passes. `out` stays empty because there is no object to point to yet.
        if (ids_.count(id)) return true;
        err = "dangling reference to id " + std::to_string(id);
        return false;
    }
    bool resolve_template(std::string_view name, TemplateRef& out, std::string& err) override {
        out.name = name;
        out.tpl = lookup_(name, err);
        return out.tpl != nullptr;
    }

  private:
    const std::set<long long>& ids_;
    const TemplateLookup& lookup_;
};

// State for reading one file. It stops at the first failure: fail() records the message and the
// false return is passed up unchanged. collect_ids() must have covered the whole file before
// read_object() starts. The members are filled by position, so their order matters to the callers.
struct Reader {
    std::string file;
    const TemplateLookup& lookup;
    std::set<long long> ids;
    std::string error;

    // Names in `obj_path` are cut already (name_of); a field may be a key of the file.
    bool fail(const std::string& obj_path, const std::string& field, const std::string& msg) {
        // Builds messages such as: level.json: object "Root/Arm": field "layer": expected a layer
        // from 0 to 31. An empty `field` leaves that part out.
        error = file + ": object \"" + obj_path + "\"";
        if (!field.empty()) error += ": field " + quote_for_log(field);
        error += ": " + msg;
        return false;
    }

    // The first walk of a file, so the only one that meets an unchecked depth.
    bool collect_ids(const json& j, const std::string& path, int depth) {
        // Top-level objects start at depth 1, so with a limit of 3, Root/A/B passes and a child of
        // B is refused at depth 4. read_object() recurses over the same children without a check
        // of its own and relies on this one.
        if (depth > kMaxObjectDepth) {
            return fail(
                path, "children",
                "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        if (!j.is_object()) return fail(path, "", "expected an object");
        if (auto it = j.find("id"); it != j.end()) {
            long long id = 0;
            std::string err;
            if (!read_whole(*it, id, err)) return fail(path, "id", err);
            // Ids need to be unique within one file only; each file is read with its own Reader,
            // so a scene and a template may both use id 5.
            if (!ids.insert(id).second) {
                return fail(path, "id", "id " + std::to_string(id) + " used twice");
            }
        }
        // A "children" value that is not a list is passed over here; read_object() reports it.
        if (auto it = j.find("children"); it != j.end() && it->is_array()) {
            for (auto& c : *it) {
                if (!collect_ids(c, path + "/" + name_of(c), depth + 1)) return false;
            }
        }
        return true;
    }

    // Gives the name used in error paths, not the one the object will carry. It is called before
    // the value is known to be an object, so it accepts any JSON and falls back from name to
    // template to a fixed word.
    static std::string name_of(const json& j) {
        if (j.is_object()) {
            auto n = j.find("name");
            if (n != j.end() && n->is_string())
                return cut_for_log(n->get_ref<const std::string&>());
            auto t = j.find("template");
            if (t != j.end() && t->is_string())
                return cut_for_log(t->get_ref<const std::string&>());
        }
        return "GameObject";
    }

    // A missing key succeeds and leaves `out` empty. That differs from zero: Builder then keeps
    // the template's value or the default.
    bool read_vec3(const json& j, const std::string& path, const char* key,
                   std::optional<Vec3>& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        CheckContext ctx(ids, lookup);
        Vec3 v;
        std::string err;
        if (!FieldCodec<Vec3>::read(*it, v, ctx, err)) return fail(path, key, err);
        out = v;
        return true;
    }

    // Fills `d` from one object and, recursively, its children. Optional members stay empty for
    // absent keys, which is how Builder tells "not given" from a given value. On failure `d` may
    // be half filled and is not to be used.
    bool read_object(const json& j, const std::string& path, ObjectDesc& d) {
        static const std::set<std::string> keys = {"id",       "name",       "tag",      "layer",
                                                   "active",   "position",   "rotation", "scale",
                                                   "template", "components", "children"};
        if (!j.is_object()) return fail(path, "", "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Unknown keys are errors, so a misspelt "postion" is reported instead of being
            // ignored.
            if (!keys.count(it.key())) return fail(path, it.key(), "unknown key");
        }
        if (auto it = j.find("id"); it != j.end()) {
            long long id = 0;
            std::string err;
            if (!read_whole(*it, id, err)) return fail(path, "id", err);
            d.local_id = id;
        }
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return fail(path, "name", "expected a text");
            d.name = it->get<std::string>();
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) return fail(path, "tag", "expected a text");
            d.tag = it->get<std::string>();
        }
        if (auto it = j.find("layer"); it != j.end()) {
            int layer = -1;
            std::string err;
            // Checked here because GameObject::set_layer() keeps only the low five bits: 32 would
            // silently become layer 0.
            if (!read_whole(*it, layer, err) || layer < 0 || layer > 31) {
                return fail(path, "layer", "expected a layer from 0 to 31");
            }
            d.layer = layer;
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return fail(path, "active", "expected true or false");
            d.active = it->get<bool>();
        }
        if (!read_vec3(j, path, "position", d.position)) return false;
        if (!read_vec3(j, path, "scale", d.scale)) return false;
        if (auto it = j.find("rotation"); it != j.end()) {
            CheckContext ctx(ids, lookup);
            Quat q;
            std::string err;
            if (!FieldCodec<Quat>::read(*it, q, ctx, err)) return fail(path, "rotation", err);
            d.rotation = q;
        }
        // Must come before the components, whose count and overlay test look at d.tpl. The
        // description keeps the pointer, so the looked-up template has to outlive it.
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) return fail(path, "template", "expected a template name");
            std::string err;
            d.tpl = lookup(it->get<std::string>(), err);
            if (!d.tpl) return fail(path, "template", err);
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) return fail(path, "components", "expected a list");
            // Counted before anything is read: a file cannot make one object a list of
            // thousands (laid over a template, those the root already has count once).
            std::size_t count = d.tpl ? d.tpl->root.components.size() : 0;
            // An entry whose type the template's root already lists changes that component and
            // adds nothing to the count. With 3 components on the root and a list of two matching
            // types and one new one, the count goes from 3 to 4. Malformed entries count as new
            // here and are refused by read_component().
            for (auto& cj : *it) {
                const bool overlay =
                    d.tpl && cj.is_object() && cj.contains("type") && cj["type"].is_string() &&
                    std::any_of(d.tpl->root.components.begin(), d.tpl->root.components.end(),
                                [&](const ComponentDesc& r) {
                                    return r.type &&
                                           r.type->name == cj["type"].get_ref<const std::string&>();
                                });
                if (!overlay && ++count > kMaxComponentsPerObject) {
                    return fail(path, "components",
                                "more than " + std::to_string(kMaxComponentsPerObject) +
                                    " components on one object");
                }
            }
            for (auto& cj : *it) {
                ComponentDesc cd;
                if (!read_component(cj, path, cd)) return false;
                d.components.push_back(std::move(cd));
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return fail(path, "children", "expected a list");
            for (auto& c : *it) {
                ObjectDesc cd;
                if (!read_object(c, path + "/" + name_of(c), cd)) return false;
                d.children.push_back(std::move(cd));
            }
        }
        return true;
    }

    bool read_component(const json& j, const std::string& path, ComponentDesc& cd) {
        if (!j.is_object()) return fail(path, "components", "expected a component object");
        // The type is looked up first because the other keys are its fields, and iteration may
        // reach some of them before "type".
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) {
            return fail(path, "components", "a component without a \"type\"");
        }
        std::string type_name = t->get<std::string>();
        cd.type = TypeRegistry::instance().find(type_name);
        if (!cd.type) return fail(path, type_name, "unknown component " + quote_for_log(type_name));
        // A type without a create function cannot be made into a component, so it is refused now
        // and not while building.
        if (!cd.type->create) return fail(path, type_name, "abstract component type");
        CheckContext ctx(ids, lookup);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            std::string field_path = type_name + "." + key;
            // Handled ahead of the field lookup, as "type" is, so a reflected field with either
            // name cannot be set from a file.
            if (key == "enabled") {
                if (!it->is_boolean()) return fail(path, field_path, "expected true or false");
                cd.enabled = it->get<bool>();
                continue;
            }
            const FieldInfo* f = cd.type->field(key);
            if (!f) return fail(path, field_path, "unknown field");
            std::string err;
            if (!f->check(*it, ctx, err)) return fail(path, field_path, err);
            // The check's decoded value is thrown away and the JSON itself is kept, since object
            // references can be resolved only once the objects exist. Copying it lets the parsed
            // document go after reading.
            cd.fields.push_back({f, std::make_shared<json>(*it)});
        }
        return true;
    }
};

// Resolves references while a file's objects are being wired.
class BuildContext : public LoadContext {
  public:
    explicit BuildContext(World& w) : world_(w) {}
    // Maps one file's local ids to the objects built from it. Builder::build() fills it as objects
    // are made, so it is complete only after that tree is built. Each placed template gets its own
    // map: two copies of a template with id 5 refer to their own objects.
    std::unordered_map<long long, ObjectRef> ids;
    bool resolve_object(long long id, ObjectRef& out, std::string& err) override {
        auto it = ids.find(id);
        if (it == ids.end()) {
            err = "dangling reference to id " + std::to_string(id);
            return false;
        }
        out = it->second;
        return true;
    }
    bool resolve_template(std::string_view name, TemplateRef& out, std::string& err) override {
        out.name = name;
        out.tpl = world_.scenes().find_template(name, err);
        return out.tpl != nullptr;
    }

  private:
    World& world_;
};

// A field value waiting for wire(). It owns nothing: the component belongs to its object, the
// field to the description and the context to Builder.
struct PendingField {
    Component* component;
    const FieldDesc* field;
    BuildContext* ctx;
};

struct Builder {
    World& world;
    std::vector<std::unique_ptr<BuildContext>> contexts;
    std::vector<PendingField> pending;

    BuildContext& new_context() {
        // Contexts are held by pointer so that their addresses survive growth of the vector.
        // build() keeps a reference to its context while nested templates add more, and pending
        // fields point to them as well.
        contexts.push_back(std::make_unique<BuildContext>(world));
        return *contexts.back();
    }

    // Creates the object for `d` under `parent`, then its components and children. With a
    // template, the template's root is built first in a fresh context and `d` is laid over the
    // result, so only what `d` states is changed, and the children of `d` are added after the
    // template's own.
    GameObject* build(const ObjectDesc& d, GameObject* parent, BuildContext& ctx) {
        GameObject* obj;
        if (d.tpl) {
            obj = build(d.tpl->root, parent, new_context());
            // The placement's name wins, then the one in the template's root, then the template's
            // own name. Without this step, an unnamed "door" template placed without a name would
            // be called "GameObject".
            if (!d.tpl->root.name && !d.name) obj->set_name(d.tpl->name);
        } else {
            obj = &world.create(d.name.value_or("GameObject"), parent);
        }
        if (d.name) obj->set_name(*d.name);
        if (d.tag) obj->set_tag(*d.tag);
        if (d.layer) obj->set_layer(*d.layer);
        if (d.active) obj->set_active(*d.active);
        Transform& t = obj->transform();
        if (d.position) t.set_local_position(*d.position);
        if (d.rotation) t.set_local_rotation(*d.rotation);
        if (d.scale) t.set_local_scale(*d.scale);
        // Goes into the context of the file that places the template, so that file's references
        // reach the template's root object but not the ids inside the template.
        if (d.local_id) ctx.ids[*d.local_id] = ObjectRef(obj);
        for (const ComponentDesc& cd : d.components) {
            Component* c = nullptr;
            if (d.tpl) {
                for (auto& existing : obj->components()) {
                    // Matches the exact type, not a base type, and with several of that type the
                    // last one is taken. Without a template no search is made, and each entry asks
                    // for a component of its own.
                    if (&existing->type() == cd.type) c = existing.get();
                }
            }
            if (!c) c = obj->add_component(*cd.type);
            if (!c) continue;
            if (cd.enabled) c->set_enabled(*cd.enabled);
            // Queue order carries the overrides. The template's values were queued during the
            // nested build above, so if it sets a speed of 2 and the scene sets 5, wire() applies
            // 2 first and 5 last. The address of `f` is kept, which is why the description must
            // not change before wiring.
            for (const FieldDesc& f : cd.fields)
                pending.push_back({c, &f, &ctx});
        }
        for (const ObjectDesc& child : d.children)
            build(child, obj, ctx);
        return obj;
    }

    // Runs after the whole tree is built, when the id maps are complete. A field that fails is
    // logged with its object's path and skipped; the rest are still set and the objects stay.
    void wire() {
        for (const PendingField& p : pending) {
            std::string err;
            if (!p.field->field->read(*p.component, *p.field->value, *p.ctx, err)) {
                Log::error(p.component->game_object().path() + ": field \"" +
                           p.component->type().name + "." + p.field->field->name + "\": " + err);
            }
        }
    }
};

}  // namespace

namespace {

// nlohmann's parser keeps its own stack, but copying, comparing and writing a value recurse,
// and so does the reader: a document nested past the limit is refused before it is parsed.
// Brackets inside strings do not count; an unmatched closing one ends the scan, as the
// parser stops there too.
bool nested_too_deep(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so in "a\"[" the inner quote does not end the
                // string and the bracket is not counted.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The limit itself is allowed: with a limit of 2, [[1]] passes and the third opening
            // bracket of [[[1]]] is refused. Kinds of bracket are not told apart, so [} counts as
            // closed and is left for the parser to reject.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && --depth < 0) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool parse_json(const std::string& file, const std::string& text, json& out, std::string& error) {
    if (nested_too_deep(text, kMaxJsonDepth)) {
        error = file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    // Syntax errors, NUL bytes and numbers too large for a double (1e400), with the line and
    // column; the message may quote the file's bytes.
    std::string why;
    if (parse_json_text(text, out, why, kMaxJsonDepth)) return true;
    // The parser's message is cut to twice the usual quote length, 2 * 200 = 400 bytes, because it
    // may quote the file.
    error = file + ": not JSON: " + cut_for_log(why, 2 * kLogQuoteLimit);
    return false;
}

// Checks a whole scene document and appends its objects to `out`, which is expected to be empty.
// On failure `out` may already hold some objects, so it should be used only when this returns
// true.
bool read_scene(const std::string& file, const json& doc, const TemplateLookup& lookup,
                SceneDesc& out, std::string& error) {
    Reader r{file, lookup, {}, {}};
    out.file = file;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = file + ": expected { \"objects\": [ ... ] }";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // "comment" is accepted at the top level and ignored.
        if (it.key() != "objects" && it.key() != "comment") {
            error = file + ": unknown key " + quote_for_log(it.key());
            return false;
        }
    }
    const json& objects = doc["objects"];
    // Two separate loops, because references may cross between top-level objects: the first object
    // may refer to an id given in the third, so the ids must be complete before any field is
    // checked.
    for (auto& o : objects) {
        if (!r.collect_ids(o, Reader::name_of(o), 1)) return error = r.error, false;
    }
    for (auto& o : objects) {
        ObjectDesc d;
        if (!r.read_object(o, Reader::name_of(o), d)) return error = r.error, false;
        out.objects.push_back(std::move(d));
    }
    return true;
}

// A template document is itself the root object, with no "objects" list around it. The ids are
// collected first, and the root is read only if that succeeded; it is read straight into `out`,
// which is incomplete on failure.
bool read_template(const std::string& name, const std::string& file, const json& doc,
                   const TemplateLookup& lookup, Template& out, std::string& error) {
    Reader r{file, lookup, {}, {}};
    out.name = name;
    out.file = file;
    std::string root = Reader::name_of(doc);
    if (!r.collect_ids(doc, root, 1) || !r.read_object(doc, root, out.root)) {
        error = r.error;
        return false;
    }
    return true;
}

void instantiate_scene(World& world, const SceneDesc& scene) {
    world.begin_build();
    Builder b{world, {}, {}};
    // One context serves the whole scene, so references work between its top-level objects.
    BuildContext& ctx = b.new_context();
    for (const ObjectDesc& d : scene.objects)
        b.build(d, nullptr, ctx);
    // Fields are set before end_build(), so that components have their values before their
    // lifecycle may run.
    b.wire();
    world.end_build();
}

// Builds one copy of a template under `parent`, or at the top when that is null, and returns its
// root. `position` and `rotation` are in world space and replace the root's own; null keeps what
// the template gives. `tpl` must stay alive for the length of the call.
GameObject* instantiate_template(World& world, const Template& tpl, GameObject* parent,
                                 const Vec3* position, const Quat* rotation) {
    world.begin_build();
    Builder b{world, {}, {}};
    GameObject* root = b.build(tpl.root, parent, b.new_context());
    // Needed here because the root description is passed to build() directly, and build() uses a
    // template's name only for descriptions that refer to one.
    if (!tpl.root.name) root->set_name(tpl.name);
    if (position) root->transform().set_position(*position);
    if (rotation) root->transform().set_rotation(*rotation);
    b.wire();
    world.end_build();
    return root;
}

}  // namespace engine
