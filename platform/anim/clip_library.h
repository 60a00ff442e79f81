#pragma once
// Where clips and controllers come from. Files live in the content folder's animations/
// (the scene manager's content_dir()), read on first use and kept:
//   "Shoot"        the clip of content/animations/Shoot.json (a one-clip file), or the clip
//                  named "Shoot" in that file
//   "rifle:Shoot"  the clip named "Shoot" in content/animations/rifle.json
//   controller "soldier"  content/animations/soldier.json (see controller.h)
// Clips and files can also come from memory (tests, generated content); those win over the
// files on disk. A file that cannot be read or parsed is logged once, naming the file and the
// fault, and then reads as absent. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/controller.h"

namespace engine {

class ClipLibrary {
  public:
    static ClipLibrary& instance();

    // The clip for a reference; nullptr (logged once per reference) when there is none.
    std::shared_ptr<const Clip> clip(std::string_view ref);
    // The controller of content/animations/NAME.json; nullptr (logged once) when absent or
    // broken. Its states hold their clips.
    std::shared_ptr<const AnimatorController> controller(std::string_view name);
    // The same without logging: nullptr with `error` naming the file and its fault (a scene
    // naming a broken controller is refused with that line instead).
    std::shared_ptr<const AnimatorController> controller(std::string_view name, std::string& error);

    // A clip made in code, found by `ref` ("Shoot" or "rifle:Shoot").
    void add_clip(std::string ref, Clip clip);
    // A file's text held in memory under its name (without folder or ".json").
    void add_source(std::string file, std::string json_text);
    // Forgets every clip, file and reported error (tests).
    void clear();

    // Splits "FILE:CLIP" (or "CLIP") into its parts; the state name a clip plays under is
    // the CLIP part.
    static std::string_view file_part(std::string_view ref);
    static std::string_view clip_part(std::string_view ref);

  private:
    struct File {
        bool ok = false;
        std::string error;      // why it is not ok
        bool reported = false;  // the error is logged
        std::vector<std::shared_ptr<const Clip>> clips;
        std::shared_ptr<const AnimatorController> controller;
    };

    File& file(std::string_view name);
    void report_file(File& f);
    bool load_file(const std::string& name, File& out, std::string& error);
    void check_content_dir();
    void report(const std::string& key, const std::string& line);

    std::map<std::string, std::shared_ptr<const Clip>, std::less<>> added_;
    std::map<std::string, std::string, std::less<>> sources_;
    std::map<std::string, File, std::less<>> files_;
    std::set<std::string, std::less<>> loading_;
    std::set<std::string, std::less<>> reported_;
    std::string content_dir_;
};

}  // namespace engine
