/*
 * Finds scene and template text, has it parsed and checked, and switches the world to the result.
 * A scene is fully described before the old one is unloaded, so a refused scene leaves the world
 * as it was. Templates are loaded on first request and cached by name; since checking one template
 * may ask for others, find_template can re-enter itself. load_scene and load_scene_async only
 * record a request, and end_of_frame carries it out, the asynchronous kind one stage per call.
 */
#include "platform/scene/scene_manager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

void SceneManager::add_scene_source(std::string name, std::string json_text) {
    scene_sources_[std::move(name)] = std::move(json_text);
}

void SceneManager::add_template_source(std::string name, std::string json_text) {
    // Drops the parsed copy so that the next lookup reads the new text. It has to come before the
    // next line, which moves `name` away.
    templates_.erase(name);
    template_sources_[std::move(name)] = std::move(json_text);
}

// Registered text is looked up first and hides a content file of the same name. `file` is set for
// both origins, as the later error messages quote it.
bool SceneManager::read_text(const std::string& kind, std::string_view name, std::string& text,
                             std::string& file, std::string& error) const {
    const auto& sources = kind == "scenes" ? scene_sources_ : template_sources_;
    if (auto it = sources.find(name); it != sources.end()) {
        file = kind + "/" + std::string(name) + ".json";
        text = it->second;
        return true;
    }
    // Names are plain words: never a path that leaves the content folder.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        // Cuts the plural: "scenes" gives "bad scene name".
        error = "bad " + kind.substr(0, kind.size() - 1) + " name " + quote_for_log(name);
        return false;
    }
    file = content_dir_ + "/" + kind + "/" + std::string(name) + ".json";
    // Binary mode hands the bytes to the parser as they are, without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open";
        return false;
    }
    std::ostringstream ss;
    // An empty file inserts nothing and leaves text empty, which parse_json then refuses as not
    // JSON.
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

TemplateLookup SceneManager::lookup() {
    // Captures `this`, so the function must not outlive the manager.
    return [this](std::string_view name, std::string& error) { return find_template(name, error); };
}

const Template* SceneManager::find_template(std::string_view name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    // The set holds the templates being read further up the call stack. If A uses B and B uses A,
    // the second request for A finds it here and fails, where it would otherwise recurse without
    // end.
    if (templates_loading_.count(name)) {
        error = "template " + quote_for_log(name) + " contains itself";
        return nullptr;
    }
    std::string text, file;
    if (!read_text("templates", name, text, file, error)) {
        error = "unknown template " + quote_for_log(name) + " (" + error + ")";
        return nullptr;
    }
    nlohmann::json doc;
    if (!parse_json(file, text, doc, error)) return nullptr;
    auto tpl = std::make_unique<Template>();
    templates_loading_.emplace(name);
    // The temporary from lookup() lives until this call returns, which is as long as the reader
    // needs it.
    bool ok = read_template(std::string(name), file, doc, lookup(), *tpl, error);
    // Removed on success and on failure alike. A failed template is not cached, so a later request
    // tries it afresh instead of reporting that it contains itself.
    templates_loading_.erase(templates_loading_.find(name));
    if (!ok) return nullptr;
    // Taken before the move empties tpl. The map owns the template through a pointer, so this
    // address stays good as other templates are added, and descriptions can hold it.
    const Template* raw = tpl.get();
    templates_.emplace(std::string(name), std::move(tpl));
    return raw;
}

// Does everything that can be refused and leaves the world's objects alone, so callers can give up
// on false.
bool SceneManager::prepare(std::string_view name, SceneDesc& desc, std::string& error) {
    std::string text, file;
    if (!read_text("scenes", name, text, file, error)) return false;
    nlohmann::json doc;
    if (!parse_json(file, text, doc, error)) return false;
    desc.name = name;
    return read_scene(file, doc, lookup(), desc, error);
}

void SceneManager::activate(const SceneDesc& desc) {
    world_.unload_scene_objects();
    // Set before the objects are made, so hooks that run during instantiation already see the new
    // scene as the active one.
    active_ = desc.name;
    instantiate_scene(world_, desc);
    Log::info("scene loaded: " + desc.name);
}

bool SceneManager::load_now(std::string_view name) {
    SceneDesc desc;
    std::string error;
    if (!prepare(name, desc, error)) {
        Log::error("scene " + quote_for_log(name) + " refused: " + error);
        return false;
    }
    activate(desc);
    return true;
}

// Only the name is kept: a second call in the same frame replaces the first, and a bad name shows
// up in the log at the end of the frame, not here.
void SceneManager::load_scene(std::string_view name) {
    pending_load_ = name;
    has_pending_load_ = true;
}

std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    op->scene_ = name;
    async_.push_back(op);
    return op;
}

// Performs one stage and moves on, so a load needs at least four calls: read, parse, check,
// activate. Each stage leaves its result in op for the next one.
void SceneManager::step_async(AsyncLoad& op) {
    std::string error;
    // Setting done_ as well as failed_ is what makes end_of_frame drop the operation.
    auto refuse = [&] {
        Log::error("scene " + quote_for_log(op.scene_) + " refused: " + error);
        op.failed_ = true;
        op.done_ = true;
    };
    switch (op.stage_) {
        case 0:  // read the file
            if (!read_text("scenes", op.scene_, op.text_, op.file_, error)) return refuse();
            op.progress_ = 0.3f;
            break;
        case 1: {  // parse it
            op.doc_ = std::make_unique<nlohmann::json>();
            if (!parse_json(op.file_, op.text_, *op.doc_, error)) return refuse();
            op.text_.clear();
            op.progress_ = 0.6f;
            break;
        }
        case 2:  // check it and read its templates
            op.desc_ = std::make_unique<SceneDesc>();
            op.desc_->name = op.scene_;
            if (!read_scene(op.file_, *op.doc_, lookup(), *op.desc_, error)) return refuse();
            // The description holds its own copies of the field values, so the document can go.
            op.doc_.reset();
            op.progress_ = 0.9f;
            break;
        default:  // held until activation is allowed
            // Returns without advancing, so the load waits at 0.9 and asks again on the next call.
            if (!op.allow_scene_activation) return;
            activate(*op.desc_);
            op.desc_.reset();
            op.progress_ = 1.0f;
            op.done_ = true;
            return;
    }
    ++op.stage_;
}

void SceneManager::end_of_frame() {
    if (has_pending_load_) {
        // The request is cleared before the load runs. A hook that calls load_scene meanwhile
        // leaves a new request, which is kept for the next frame.
        has_pending_load_ = false;
        std::string name = std::move(pending_load_);
        load_now(name);
    }
    // Uses an index and a fresh size() because a hook run by an activation may append to async_
    // and move its storage. After an erase the next operation slides into slot i, so i stays put.
    for (std::size_t i = 0; i < async_.size();) {
        auto op = async_[i];  // keep it alive: activation may drop the caller's handle
        step_async(*op);
        if (op->done_) {
            async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

GameObject* SceneManager::instantiate(std::string_view template_name, Vec3 position, Quat rotation,
                                      GameObject* parent) {
    std::string error;
    const Template* tpl = find_template(template_name, error);
    if (!tpl) {
        Log::error("instantiate: " + error);
        return nullptr;
    }
    // The parameters are local copies that live through the call, so passing their addresses is
    // enough.
    return instantiate_template(world_, *tpl, parent, &position, &rotation);
}

GameObject* SceneManager::instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                                      GameObject* parent) {
    if (!tpl.tpl) {
        Log::error("instantiate: empty template reference");
        return nullptr;
    }
    return instantiate_template(world_, *tpl.tpl, parent, &position, &rotation);
}

GameObject* SceneManager::instantiate(const TemplateRef& tpl, GameObject* parent) {
    if (!tpl.tpl) {
        Log::error("instantiate: empty template reference");
        return nullptr;
    }
    // With no position or rotation given, the root keeps the placement from the template's file.
    return instantiate_template(world_, *tpl.tpl, parent, nullptr, nullptr);
}

GameObject* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation, GameObject* parent) {
    return World::current().scenes().instantiate(tpl, position, rotation, parent);
}

}  // namespace engine
