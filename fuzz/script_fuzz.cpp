// The replay script reader taking any bytes, as --script reads a file. Past not crashing, a
// script it takes keeps what the player relies on: every point inside the reference screen,
// a drag's frame count and a finger in range, a path for each object tap, a known key; and a
// refused one leaves no steps and a reason.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_script.h"
#include "platform/scene/log.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "script fuzz: %s\n", what);
    std::abort();
}

bool inside(engine::Vec2 p) {
    return p.x >= 0 && p.x <= engine::kScriptWidth && p.y >= 0 && p.y <= engine::kScriptHeight;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::set_echo(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ScriptStep> steps;
    std::string error;
    if (!engine::parse_input_script(text, steps, error)) {
        check(steps.empty() && !error.empty(), "a refused script left steps or no reason");
        return 0;
    }
    using Kind = engine::ScriptStep::Kind;
    for (const engine::ScriptStep& s : steps) {
        check(s.finger >= 0 && s.finger <= engine::kScriptMaxFinger, "finger out of range");
        check(!s.at_time || s.seconds >= 0, "negative time");
        switch (s.kind) {
            case Kind::TapObject:
                check(!s.path.empty(), "object tap without a path");
                break;
            case Kind::Tap:
            case Kind::Drag:
                check(inside(s.from) && inside(s.to), "point outside the reference screen");
                check(s.frames >= 1 && s.frames <= engine::kScriptMaxDragFrames, "drag frames");
                break;
            case Kind::Key:
                check(s.key != engine::Key::Unknown && s.key < engine::Key::Count, "bad key");
                break;
        }
    }
    engine::Log::clear();
    return 0;
}
