#pragma once
// Loads scenes by name from content/scenes/NAME.json and templates from
// content/templates/NAME.json (or from sources added in memory). A load replaces every
// object that does not survive scene loads. A bad file is refused with one logged line and
// the current scene stays.

#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/scene_file.h"

namespace engine {

class World;

// Files read and parsed off the main thread for a background load: the scene and every
// template file its strings name (and theirs), so the main thread only turns them into
// objects.
struct ParsedFiles {
    bool ok = false;
    std::string error;
    std::string file;
    nlohmann::json doc;
    std::map<std::string, nlohmann::json, std::less<>> templates;
};

// A scene load in the background, one stage a frame: the file is read and parsed on a worker
// thread while the frame goes on (and is waited for at the next frame's stage, so the stages
// come on the same frames on every run), then checked with its templates, then activated.
// Its progress stops at 0.9 until allow_scene_activation is set; the new scene then replaces
// the old at the end of a frame.
class AsyncLoad {
  public:
    bool allow_scene_activation = true;
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& scene() const { return scene_; }

  private:
    friend class SceneManager;
    std::string scene_;
    int stage_ = 0;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::future<std::unique_ptr<ParsedFiles>> reading_;
    std::unique_ptr<ParsedFiles> parsed_;
    std::unique_ptr<SceneDesc> desc_;
};

class SceneManager {
  public:
    explicit SceneManager(World& world);
    ~SceneManager();

    void set_content_dir(std::string dir) { content_dir_ = std::move(dir); }
    const std::string& content_dir() const { return content_dir_; }
    // In-memory files (tests, generated content); they win over files on disk.
    void add_scene_source(std::string name, std::string json_text);
    void add_template_source(std::string name, std::string json_text);

    const std::string& active_scene() const { return active_; }
    // Loads now. False, with the current scene kept, when the file is refused.
    bool load_now(std::string_view name);
    // Loads at the end of this frame.
    void load_scene(std::string_view name);
    void reload_scene() { load_scene(active_); }
    std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);

    // A template by name, read on first use; nullptr (with `error`) when it is refused.
    const Template* find_template(std::string_view name, std::string& error);
    GameObject* instantiate(std::string_view template_name, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const TemplateRef& tpl, GameObject* parent = nullptr);

    // Called by the world at the end of each frame.
    void end_of_frame();

  private:
    bool read_text(const std::string& kind, std::string_view name, std::string& text,
                   std::string& file, std::string& error) const;
    const Template* build_template(std::string_view name, const std::string& file,
                                   const nlohmann::json& doc, std::string& error);
    bool prepare(std::string_view name, SceneDesc& desc, std::string& error);
    void activate(const SceneDesc& desc);
    void step_async(AsyncLoad& op);
    TemplateLookup lookup();

    World& world_;
    std::string content_dir_ = "content";
    std::string active_;
    std::map<std::string, std::string, std::less<>> scene_sources_;
    std::map<std::string, std::string, std::less<>> template_sources_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::set<std::string, std::less<>> templates_loading_;
    // Template files parsed by a background load, taken by find_template while it checks the
    // scene (the files themselves, name -> document).
    std::map<std::string, nlohmann::json, std::less<>>* parsed_templates_ = nullptr;
    std::string pending_load_;
    bool has_pending_load_ = false;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
};

// Instantiates through the current world's scene manager.
GameObject* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);

}  // namespace engine
