/*
 * Turns scene names into live objects in the world: at once, at the end of the frame, or over
 * several frames with the reading done on a worker thread. Each way first gets the text, parses it
 * and builds a full description; only then are the old objects unloaded and the new ones created,
 * so a refused file leaves the current scene in place. Templates are built on first request and
 * kept by name, and building one can ask for others through the same lookup. Queued loads move
 * forward only when end_of_frame is called.
 */
#include "platform/scene/scene_manager.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "platform/files/file_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

void SceneManager::add_scene_source(std::string name, std::string json_text) {
    scene_sources_[std::move(name)] = std::move(json_text);
}

void SceneManager::add_template_source(std::string name, std::string json_text) {
    // Drops a template already built under this name, so the next request builds it from the new
    // text. It has to come before the next statement, which moves the name away.
    templates_.erase(name);
    template_sources_[std::move(name)] = std::move(json_text);
}

bool SceneManager::read_text(const std::string& kind, std::string_view name, std::string& text,
                             std::string& file, std::string& error) const {
    const auto& sources = kind == "scenes" ? scene_sources_ : template_sources_;
    if (auto it = sources.find(name); it != sources.end()) {
        // Only a label for messages in this branch, such as scenes/level1.json; nothing is opened.
        file = kind + "/" + std::string(name) + ".json";
        text = it->second;
        return true;
    }
    // Names are plain words: never a path that leaves the content folder.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        // Cuts the plural s for the message: "scenes" becomes "scene".
        error = "bad " + kind.substr(0, kind.size() - 1) + " name " + quote_for_log(name);
        return false;
    }
    file = content_dir_ + "/" + kind + "/" + std::string(name) + ".json";
    return read_file(file, kind == "scenes" ? FileKind::Scene : FileKind::Template, text, error);
}

TemplateLookup SceneManager::lookup() {
    return [this](std::string_view name, std::string& error) { return find_template(name, error); };
}

const Template* SceneManager::find_template(std::string_view name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    // A name is in this set only while build_template reads it. If a names b and b names a, the
    // second request for a ends here instead of recursing without end.
    if (templates_loading_.count(name)) {
        error = "template " + quote_for_log(name) + " contains itself";
        return nullptr;
    }
    // Read already by a background load (in-memory sources win, as below).
    if (parsed_templates_ && !template_sources_.count(name)) {
        if (auto it = parsed_templates_->find(name); it != parsed_templates_->end()) {
            // The document is moved into a local before its entry goes, because building can
            // re-enter this function for nested templates and take more entries from the same map.
            const nlohmann::json doc = std::move(it->second);
            parsed_templates_->erase(it);
            return build_template(name, content_dir_ + "/templates/" + std::string(name) + ".json",
                                  doc, error);
        }
    }
    std::string text, file;
    if (!read_text("templates", name, text, file, error)) {
        error = "unknown template " + quote_for_log(name) + " (" + error + ")";
        return nullptr;
    }
    nlohmann::json doc;
    if (!parse_json(file, text, doc, error)) return nullptr;
    return build_template(name, file, doc, error);
}

const Template* SceneManager::build_template(std::string_view name, const std::string& file,
                                             const nlohmann::json& doc, std::string& error) {
    auto tpl = std::make_unique<Template>();
    // Marked before reading, since read_template can call back into find_template through the
    // lookup.
    templates_loading_.emplace(name);
    bool ok = read_template(std::string(name), file, doc, lookup(), *tpl, error);
    templates_loading_.erase(templates_loading_.find(name));
    if (!ok) return nullptr;
    const Template* raw = tpl.get();
    // Kept only on success, so a refused template is tried again at the next request. The map
    // holds a pointer to it, so the returned address stays the same as more templates are added.
    templates_.emplace(std::string(name), std::move(tpl));
    return raw;
}

bool SceneManager::prepare(std::string_view name, SceneDesc& desc, std::string& error) {
    std::string text, file;
    if (!read_text("scenes", name, text, file, error)) return false;
    nlohmann::json doc;
    if (!parse_json(file, text, doc, error)) return false;
    // read_scene is not given the scene's name, and activate later takes the active name from
    // here.
    desc.name = name;
    return read_scene(file, doc, lookup(), desc, error);
}

void SceneManager::activate(const SceneDesc& desc) {
    // Unloading comes first so that it cannot sweep away the new objects. The active name is set
    // before they are created, so their awake hooks already see the new scene's name.
    world_.unload_scene_objects();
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

void SceneManager::load_scene(std::string_view name) {
    // One slot only: a second call in the same frame replaces the first. The name is copied, so
    // the caller's text need not live until the frame ends.
    pending_load_ = name;
    has_pending_load_ = true;
}

std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    op->scene_ = name;
    // The list shares ownership, so the load runs on even if the caller drops the handle. Nothing
    // is read before the next end_of_frame.
    async_.push_back(op);
    return op;
}

namespace {

// The same slash and dot rules as read_text, plus a length limit: 127 characters pass, 128 do not.
bool plain_name(std::string_view s) {
    return !s.empty() && s.size() < 128 && s.find_first_of("/\\") == std::string_view::npos &&
           s.find("..") == std::string_view::npos;
}

// Every string in a document that names a template file, and those its files name, read and
// parsed; a file that cannot be read or parsed is left for the main thread to report.
void read_named_templates(const std::string& dir, const nlohmann::json& doc, ParsedFiles& out,
                          std::set<std::string, std::less<>>& seen) {
    // An explicit stack walks the nesting inside one document; only the step from one template
    // file to the next recurses.
    std::vector<const nlohmann::json*> todo{&doc};
    while (!todo.empty()) {
        const nlohmann::json* j = todo.back();
        todo.pop_back();
        if (j->is_structured()) {
            for (const auto& v : *j)
                todo.push_back(&v);
            continue;
        }
        if (!j->is_string()) continue;
        const std::string& name = j->get_ref<const std::string&>();
        // Any string value may be a template name, so an object called "Gun" makes it try Gun.json
        // too. Recording the name before reading means a missing file is tried once and templates
        // that name each other do not loop.
        if (!plain_name(name) || !seen.insert(name).second) continue;
        const std::string file = dir + "/templates/" + name + ".json";
        std::string text, error;
        if (!read_file(file, FileKind::Template, text, error)) continue;
        nlohmann::json tdoc;
        if (!parse_json(file, text, tdoc, error)) continue;
        // Walked before the move below, which empties tdoc.
        read_named_templates(dir, tdoc, out, seen);
        out.templates.emplace(name, std::move(tdoc));
    }
}

// The worker's part of a background load: no world, no log, no shared state.
std::unique_ptr<ParsedFiles> read_in_background(std::string dir, std::string file, std::string text,
                                                bool from_disk,
                                                std::set<std::string, std::less<>> seen) {
    auto out = std::make_unique<ParsedFiles>();
    out->file = file;
    if (from_disk) {
        if (!read_file(file, FileKind::Scene, text, out->error)) return out;
    }
    if (!parse_json(file, text, out->doc, out->error)) return out;
    read_named_templates(dir, out->doc, *out, seen);
    out->ok = true;
    return out;
}

}  // namespace

void SceneManager::step_async(AsyncLoad& op) {
    std::string error;
    // Captures error by reference, so it logs whatever message was set just before the call.
    auto refuse = [&] {
        Log::error("scene " + quote_for_log(op.scene_) + " refused: " + error);
        op.failed_ = true;
        op.done_ = true;
    };
    switch (op.stage_) {
        case 0: {  // start reading the file
            std::string text, file;
            const bool in_memory = scene_sources_.count(op.scene_) > 0;
            if (in_memory) {
                if (!read_text("scenes", op.scene_, text, file, error)) return refuse();
            } else {
                // The worker opens the path directly, without the name check in read_text, so the
                // name is checked here.
                if (!plain_name(op.scene_)) {
                    error = "bad scene name " + quote_for_log(op.scene_);
                    return refuse();
                }
                file = content_dir_ + "/scenes/" + op.scene_ + ".json";
            }
            // Templates made already, or given in memory, are not read again.
            std::set<std::string, std::less<>> known;
            for (const auto& [name, tpl] : templates_)
                known.insert(name);
            for (const auto& [name, source] : template_sources_)
                known.insert(name);
            op.reading_ =
                std::async(std::launch::async, read_in_background, content_dir_, std::move(file),
                           std::move(text), !in_memory, std::move(known));
            op.progress_ = 0.3f;
            break;
        }
        case 1:  // read and parsed (waited for when the worker is not through yet)
            op.parsed_ = op.reading_.get();
            if (!op.parsed_->ok) {
                error = op.parsed_->error;
                return refuse();
            }
            op.progress_ = 0.6f;
            break;
        case 2: {  // check it and build its templates
            op.desc_ = std::make_unique<SceneDesc>();
            op.desc_->name = op.scene_;
            // Lent to find_template for this one check. It is cleared before parsed_ is freed,
            // because it points into it.
            parsed_templates_ = &op.parsed_->templates;
            const bool ok =
                read_scene(op.parsed_->file, op.parsed_->doc, lookup(), *op.desc_, error);
            parsed_templates_ = nullptr;
            op.parsed_.reset();
            if (!ok) return refuse();
            op.progress_ = 0.9f;
            break;
        }
        default:  // held until activation is allowed
            // Returns without advancing the stage, so the flag is looked at again each frame while
            // progress stays at 0.9. With the flag set all along, the stages take four frames:
            // 0.3, 0.6, 0.9, 1.0.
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
        // Cleared before loading, so a load_scene call made by a hook of the new scene is kept for
        // the next frame. Background loads step afterwards, so one that activates in this same
        // frame replaces the scene loaded here.
        has_pending_load_ = false;
        std::string name = std::move(pending_load_);
        load_now(name);
    }
    // The size is read anew each round because hooks run by an activation may append loads. After
    // an erase the index stays, as the next entry has moved into that place.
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
    // The first use of a name may read and parse its file on the calling thread; later uses find
    // it built.
    const Template* tpl = find_template(template_name, error);
    if (!tpl) {
        Log::error("instantiate: " + error);
        return nullptr;
    }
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
    // Passes no position or rotation, unlike the overloads above, which always hand over both.
    return instantiate_template(world_, *tpl.tpl, parent, nullptr, nullptr);
}

GameObject* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation, GameObject* parent) {
    return World::current().scenes().instantiate(tpl, position, rotation, parent);
}

}  // namespace engine
