#pragma once
// Names interned once to dense integer ids: message names, tags, type names. Dispatch and
// tag lookups index arrays with these ids; the reverse table serves logs.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class NameId {
  public:
    constexpr NameId() = default;
    // Interns `name` (once; later calls with the same text give the same id).
    explicit NameId(std::string_view name);
    static NameId intern(std::string_view name) { return NameId(name); }
    // The id of `name` if it was ever interned, else the empty id, without interning.
    static NameId find(std::string_view name);

    constexpr std::uint32_t value() const { return id_; }
    constexpr bool empty() const { return id_ == 0; }
    const std::string& str() const;
    constexpr bool operator==(const NameId&) const = default;
    constexpr auto operator<=>(const NameId&) const = default;

    // Number of ids handed out so far (+1 for the empty id).
    static std::uint32_t count();

  private:
    std::uint32_t id_ = 0;
};

}  // namespace engine
