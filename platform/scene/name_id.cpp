/*
 * Maps each distinct name to a dense integer and back through one shared table. A new name's id is
 * its position in `names`, and entries are not removed, so ids and the references from str() stay
 * valid.
 */
#include "platform/scene/name_id.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {

struct Table {
    // A deque keeps the strings in place, so the map's views stay valid.
    std::deque<std::string> names{std::string()};
    std::unordered_map<std::string_view, std::uint32_t> ids;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

NameId::NameId(std::string_view name) {
    // Id 0 is the empty string already in slot 0, so the first real name gets 1.
    if (name.empty()) return;
    Table& t = table();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) {
        id_ = it->second;
        return;
    }
    id_ = static_cast<std::uint32_t>(t.names.size());
    t.names.emplace_back(name);
    // The key must view the stored copy, since the caller's text may not outlive this call.
    t.ids.emplace(t.names.back(), id_);
}

NameId NameId::find(std::string_view name) {
    Table& t = table();
    auto it = t.ids.find(name);
    NameId n;
    if (it != t.ids.end()) n.id_ = it->second;
    return n;
}

const std::string& NameId::str() const {
    return table().names[id_];
}

std::uint32_t NameId::count() {
    return static_cast<std::uint32_t>(table().names.size());
}

}  // namespace engine
