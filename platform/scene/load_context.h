#pragma once
// How a scene file's references are resolved while it is read: object references by the
// file's local ids, template references by name.

#include <string>
#include <string_view>

#include "platform/scene/object_ref.h"

namespace engine {

struct Template;

// A template (prefab) named in a scene file; empty when the field was left null.
struct TemplateRef {
    std::string name;
    const Template* tpl = nullptr;
    bool empty() const { return tpl == nullptr; }
    explicit operator bool() const { return tpl != nullptr; }
};

// A template named in a scene file but read only when it is first used (SceneManager::
// find_template): a list of many large templates of which a run needs one - a level's
// environment - costs one file, and a damaged one costs only the run that uses it. The
// file checks only that the name is a plain name.
struct TemplateName {
    std::string name;
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
};

class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // While checking a file nothing exists yet: only the id is checked, `out` stays empty.
    virtual bool resolve_object(long long local_id, ObjectRef& out, std::string& error) = 0;
    virtual bool resolve_template(std::string_view name, TemplateRef& out, std::string& error) = 0;
};

}  // namespace engine
