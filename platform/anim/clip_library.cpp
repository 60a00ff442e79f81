/*
 * Turns clip and controller references into shared, read-only objects, reading each JSON file on
 * first need and caching the outcome, failures included. A clip lookup tries the clips added in
 * code, then goes through file(), which answers from the cache or has load_file() parse text held
 * in memory or on disk. Loading a controller re-enters clip() for its states, so one load can nest
 * others; loading_ stops a file from loading itself again. Log lines are held to one per fault by
 * reported_ and each File's own flag.
 */
#include "platform/anim/clip_library.h"

#include <nlohmann/json.hpp>

#include "platform/files/file_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {

ClipLibrary& ClipLibrary::instance() {
    static ClipLibrary lib;
    return lib;
}

// Splits at the first colon: "rifle:Shoot" gives "rifle", and "a:b:c" gives "a" here and "b:c" in
// clip_part(). Without a colon both parts are the whole reference. The result is a view into ref,
// so it must not outlive that text.
std::string_view ClipLibrary::file_part(std::string_view ref) {
    auto colon = ref.find(':');
    return colon == std::string_view::npos ? ref : ref.substr(0, colon);
}

std::string_view ClipLibrary::clip_part(std::string_view ref) {
    auto colon = ref.find(':');
    return colon == std::string_view::npos ? ref : ref.substr(colon + 1);
}

void ClipLibrary::add_clip(std::string ref, Clip clip) {
    // Reads ref, so it has to run before the next statement moves ref away.
    if (clip.name.empty()) clip.name = std::string(clip_part(ref));
    added_[std::move(ref)] = std::make_shared<const Clip>(std::move(clip));
}

void ClipLibrary::add_source(std::string file, std::string json_text) {
    // Drops the cached result so the next lookup parses the new text. Controllers already loaded
    // from other files keep the clips they resolved earlier.
    files_.erase(file);
    reported_.clear();
    sources_[std::move(file)] = std::move(json_text);
}

void ClipLibrary::clear() {
    added_.clear();
    sources_.clear();
    files_.clear();
    reported_.clear();
}

void ClipLibrary::report(const std::string& key, const std::string& line) {
    if (reported_.insert(key).second) Log::error(line);
}

void ClipLibrary::check_content_dir() {
    World* w = World::current_or_null();
    std::string dir = w ? w->scenes().content_dir() : std::string("content");
    // Added clips and in-memory sources survive a change of folder; what was parsed from those
    // sources is simply parsed again.
    if (dir == content_dir_) return;
    // Another content folder: what was read from the old one no longer holds.
    content_dir_ = std::move(dir);
    files_.clear();
    reported_.clear();
}

std::shared_ptr<const Clip> ClipLibrary::clip(std::string_view ref) {
    if (auto it = added_.find(ref); it != added_.end()) return it->second;
    File& f = file(file_part(ref));
    if (!f.ok) {
        report_file(f);
        return nullptr;
    }
    const bool named = ref.find(':') != std::string_view::npos;
    // A plain reference to a one-clip file takes that clip whatever its "name" says; "rifle:Shoot"
    // must match by name even when rifle.json holds a single clip.
    if (!named && f.clips.size() == 1) return f.clips.front();
    const std::string_view want = clip_part(ref);
    for (const auto& c : f.clips) {
        if (c->name == want) return c;
    }
    report("clip " + std::string(ref), "animation clip " + quote_for_log(want) +
                                           " not found in animations/" +
                                           cut_for_log(file_part(ref)) + ".json");
    return nullptr;
}

std::shared_ptr<const AnimatorController> ClipLibrary::controller(std::string_view name) {
    std::string error;
    auto c = controller(name, error);
    if (c) return c;
    // Answered from the cache the call above filled, so the file is not read twice.
    File& f = file(name);
    if (f.ok) {
        report("controller " + std::string(name), error);
    } else {
        report_file(f);
    }
    return nullptr;
}

std::shared_ptr<const AnimatorController> ClipLibrary::controller(std::string_view name,
                                                                  std::string& error) {
    const File& f = file(name);
    if (!f.ok) {
        // Not ok with an empty error is the placeholder file() returns for a file still being
        // loaded.
        error =
            f.error.empty() ? "animations/" + cut_for_log(name) + ".json names itself" : f.error;
        return nullptr;
    }
    if (!f.controller) {
        error = "animations/" + cut_for_log(name) + ".json is a clip file, not a controller";
    }
    return f.controller;
}

void ClipLibrary::report_file(File& f) {
    // A file asked for its own clips while it is read has no fault (yet).
    if (f.reported || f.error.empty()) return;
    f.reported = true;
    Log::error(f.error);
}

// The reference points into a map, so nested loads that insert other files leave it valid;
// add_source() for that name, clear() or a new content folder ends it.
ClipLibrary::File& ClipLibrary::file(std::string_view name) {
    static File kNone;
    check_content_dir();
    if (auto it = files_.find(name); it != files_.end()) return it->second;
    if (loading_.count(name)) return kNone;  // a controller that names its own file's clips
    std::string key(name);
    loading_.insert(key);
    File f;
    // Filled as a local and stored only when finished, so a nested lookup never sees a half-read
    // file.
    f.ok = load_file(key, f, f.error);
    loading_.erase(key);
    return files_.insert_or_assign(key, std::move(f)).first->second;
}

bool ClipLibrary::load_file(const std::string& name, File& out, std::string& error) {
    std::string path = "animations/" + name + ".json";
    std::string text;
    if (auto it = sources_.find(name); it != sources_.end()) {
        text = it->second;
    } else {
        // Names are plain words: never a path that leaves the content folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
            name.find("..") != std::string::npos) {
            error = "bad animation file name " + quote_for_log(name);
            return false;
        }
        path = content_dir_ + "/" + path;
        if (!read_file(path, FileKind::Animation, text, error)) return false;
    }
    nlohmann::json doc;
    if (!parse_json(path, text, doc, error)) return false;

    if (is_controller_doc(doc)) {
        auto ctrl = std::make_shared<AnimatorController>();
        if (!parse_controller(doc, name, *ctrl, error)) {
            error = path + ": " + error;
            return false;
        }
        std::vector<std::string> missing;
        // May come back into file() for other files. A clip that is not found costs its state the
        // pose but does not fail the controller.
        ctrl->resolve_clips([this](std::string_view ref) { return clip(ref); }, missing);
        for (const std::string& ref : missing) {
            // The "state clip" prefix keeps this key apart from the one clip() uses, so a missing
            // "rifle:Aim" can log both the failed lookup and the controller that wanted it.
            report("state clip " + name + " " + ref, path + ": animation clip " +
                                                         quote_for_log(ref) +
                                                         " not found (its state plays no pose)");
        }
        // Must precede the move of ctrl below. It lets "FILE:CLIP" references reach a controller's
        // own clips.
        out.clips = ctrl->clips;
        out.controller = std::move(ctrl);
        return true;
    }
    if (doc.is_object() && doc.contains("clips")) {
        const nlohmann::json& list = doc["clips"];
        if (!list.is_array() || doc.size() != 1) {
            error = path + ": expected { \"clips\": [ CLIP, ... ] }";
            return false;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto c = std::make_shared<Clip>();
            // One bad clip fails the whole file. Clips pushed before it stay in out, which is why
            // callers test ok before using the list.
            if (!parse_clip(list[i], "", *c, error)) {
                error = path + ": clip " + std::to_string(i) + ": " + error;
                return false;
            }
            out.clips.push_back(std::move(c));
        }
        return true;
    }
    auto c = std::make_shared<Clip>();
    if (!parse_clip(doc, name, *c, error)) {
        error = path + ": " + error;
        return false;
    }
    out.clips.push_back(std::move(c));
    return true;
}

}  // namespace engine
