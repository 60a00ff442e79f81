#pragma once
// Scene files name sounds by clip name ("SoundGunFire": "sniper_shot"), resolved through
// the clip library (content/sounds/NAME.wav or .ogg), or null for an empty slot. Include
// this next to "platform/scene/reflect.h" in a component's .cpp that has clip fields;
// lists of clips (std::vector<AudioClipPtr>) follow from it.
//
// A sound that is missing or broken is logged once by the library and leaves an empty clip
// (which plays nothing); the scene still loads.

#include "platform/audio/audio_clip.h"
#include "platform/scene/reflect.h"

namespace engine {

template <>
struct FieldCodec<AudioClipPtr> {
    static bool read(const json& j, AudioClipPtr& out, LoadContext&, std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return err = "expected a sound name or null", false;
        out = AudioClipLibrary::instance().get(j.get<std::string>());
        return true;
    }
    static void write(const AudioClipPtr& v, json& j) { j = v ? json(v->name()) : json(nullptr); }
};

}  // namespace engine
