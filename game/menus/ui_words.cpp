/*
 * Looks up interface words by language and English text, and puts them on labels. The table is
 * loaded lazily by the first look-up and again when the world's content folder differs from the
 * one it came from. Every look-up goes through find, and a miss hands back the caller's own
 * English text. Returned views point either into the table or at that argument, so neither may go
 * away while a view is in use.
 */
#include "game/menus/ui_words.h"

#include <map>
#include <nlohmann/json.hpp>

#include "game/menus/menu_labels.h"
#include "platform/files/file_reader.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/arabic.h"
#include "platform/ui/text.h"

namespace game {

namespace {

struct Word {
    std::string text;    // logical order, as the table has it
    std::string shaped;  // display order, made on first use
    bool has_shaped = false;
};

// The transparent comparator std::less<> lets a string_view be looked up without building a string
// first.
struct Table {
    bool loaded = false;
    std::string dir;
    // By language, then by the English word.
    std::map<int, std::map<std::string, Word, std::less<>>> words;
};

Table& table() {
    static Table t;
    return t;
}

void load(Table& t, const std::string& dir) {
    t = Table{};
    // Marked as loaded before the file is read, so a missing or broken file warns once for its
    // folder and is not read again at each look-up.
    t.loaded = true;
    t.dir = dir;
    const std::string path = dir + "/ui_words.json";
    std::string text, why;
    if (!engine::read_file(path, engine::FileKind::Settings, text, why)) {
        engine::Log::warning("ui words: " + why + "; the game's own labels stay English");
        return;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // ends in the warning below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    const auto languages = j.is_object() ? j.find("languages") : j.end();
    if (j.is_discarded() || languages == j.end() || !languages->is_object()) {
        engine::Log::warning("ui words: " + path + " has no \"languages\" table");
        return;
    }
    for (const auto& [number, entries] : languages->items()) {
        char* end = nullptr;
        const long language = std::strtol(number.c_str(), &end, 10);
        // The whole key must be a number: "5" is taken, while "5x" and an empty key are skipped
        // without a warning. Entries that are not strings are skipped as well.
        if (number.empty() || *end != '\0' || !entries.is_object()) continue;
        auto& words = t.words[static_cast<int>(language)];
        for (const auto& [english, word] : entries.items())
            if (word.is_string()) words[english].text = word.get<std::string>();
    }
}

// The pointer leads into a map node, so adding shaped text to it is kept for later calls. It
// dangles once load or forget_ui_words replaces the table.
Word* find(engine::World& world, int language, std::string_view english) {
    Table& t = table();
    const std::string& dir = world.scenes().content_dir();
    if (!t.loaded || t.dir != dir) load(t, dir);
    const auto by_language = t.words.find(language);
    if (by_language == t.words.end()) return nullptr;
    const auto w = by_language->second.find(english);
    return w == by_language->second.end() ? nullptr : &w->second;
}

}  // namespace

std::string_view ui_word_for(engine::World& world, int language, std::string_view english) {
    const Word* w = find(world, language, english);
    return w ? std::string_view(w->text) : english;
}

std::string_view ui_word(engine::World& world, std::string_view english) {
    const int language = language_changer::language_number;
    Word* w = find(world, language, english);
    if (w == nullptr) return english;
    if (language != language_changer::kArabic) return w->text;
    // Shaping is done once per word and kept in the table, because the returned view needs storage
    // that outlives this call.
    if (!w->has_shaped) {
        w->shaped = engine::shape_arabic(w->text);
        w->has_shaped = true;
    }
    return w->shaped;
}

void set_word(engine::GameObject* label, std::string_view english) {
    if (label == nullptr) return;
    engine::World& world = label->world();
    if (auto* changer = label->get_component<language_changer>()) {
        // Six entries, 0 to 5, all start as the English word, and then entry 5 gets the Arabic
        // one. It is stored unshaped because change_runtime shapes it when drawing; a shaped word
        // would be shaped twice. If the label has not awoken yet, the texts wait for its start.
        changer->texts.assign(language_changer::kArabic + 1, std::string(english));
        changer->texts[language_changer::kArabic] =
            ui_word_for(world, language_changer::kArabic, english);
        changer->change_runtime();
        return;
    }
    if (auto* t = label->get_component<engine::Text>()) t->set_text(ui_word(world, english));
}

void forget_ui_words() {
    // Views handed out earlier by ui_word and ui_word_for dangle after this if they point into the
    // table.
    table() = Table{};
}

}  // namespace game
