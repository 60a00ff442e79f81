#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

// 256 MiB (268435456 bytes), checked before the buffer is allocated.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// Atomic, so clips made on different threads still get distinct ids. Counting starts at 1, so 0 is
// never handed to a clip.
std::uint64_t next_clip_id() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sample_rate,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)), id_(next_clip_id()) {
    if ((channels == 1 || channels == 2) && sample_rate > 0) {
        channels_ = channels;
        sample_rate_ = sample_rate;
        samples_ = std::move(samples);
        samples_.resize(samples_.size() - samples_.size() % channels_);  // whole frames only
        frames_ = samples_.size() / static_cast<std::size_t>(channels_);
    }
}

AudioClip::AudioClip(std::string name, int channels, int sample_rate, std::size_t frames,
                     std::shared_ptr<const std::vector<std::uint8_t>> encoded)
    : name_(std::move(name)), id_(next_clip_id()) {
    if ((channels == 1 || channels == 2) && sample_rate > 0 && encoded) {
        channels_ = channels;
        sample_rate_ = sample_rate;
        frames_ = frames;
        encoded_ = std::move(encoded);
    }
}

AudioClipPtr AudioClip::from_samples(std::string name, int channels, int sample_rate,
                                     std::vector<std::int16_t> samples) {
    // These branches only log; the constructor applies the same tests and produces the empty clip.
    if (channels != 1 && channels != 2) {
        Log::error("audio: clip \"" + name + "\" has " + std::to_string(channels) +
                   " channels (only mono and stereo play)");
    } else if (sample_rate <= 0) {
        Log::error("audio: clip \"" + name + "\" has a bad sample rate");
    }
    return std::make_shared<const AudioClip>(std::move(name), channels, sample_rate,
                                             std::move(samples));
}

AudioClipPtr AudioClip::from_floats(std::string name, int channels, int sample_rate,
                                    std::span<const float> samples) {
    std::vector<std::int16_t> s(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence, since clamping would let NaN through to the integer
        // conversion.
        float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5
        // rounds to 16384.
        s[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return from_samples(std::move(name), channels, sample_rate, std::move(s));
}

AudioClipPtr AudioClip::empty_clip(std::string name) {
    return std::make_shared<const AudioClip>(std::move(name), 0, 0, std::vector<std::int16_t>{});
}

namespace {

// Every sound file's bytes are read here (and only here).
bool read_sound_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot open the file";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "the file is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace

AudioClipPtr AudioClip::load_file(const std::string& path, std::string name) {
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (read_sound_file(path, bytes, error)) {
        AudioClipPtr clip = load(name, std::move(bytes), error);
        if (error.empty()) return clip;
    }
    Log::error("audio: cannot load sound \"" + name + "\" from " + path + ": " + error);
    return empty_clip(std::move(name));
}

AudioClipLibrary& AudioClipLibrary::instance() {
    static AudioClipLibrary lib;
    return lib;
}

bool AudioClipLibrary::valid_name(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ' ||
                        c == '/';
        if (!ok) return false;
    }
    // Checks each part between slashes. "guns/../shot" is refused for its middle part and "a//b"
    // for an empty one, while "a..b" passes because only a whole part of dots counts.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

AudioClipPtr AudioClipLibrary::get(std::string_view name) {
    World* w = World::current_or_null();
    // Without a current world the folder is "content", relative to the working directory.
    return get(name, w ? w->scenes().content_dir() : std::string("content"));
}

AudioClipPtr AudioClipLibrary::get(std::string_view name, const std::string& content_dir) {
    // Looked up before the name is validated, so an added clip may have a name that no file could.
    if (auto it = added_.find(name); it != added_.end()) return it->second;
    std::string key = content_dir;
    // A newline cannot occur in a valid name, so it marks clearly where the folder ends.
    key += '\n';
    key += name;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    AudioClipPtr clip;
    if (!valid_name(name)) {
        Log::error("audio: refused the sound name " + quote_for_log(name) +
                   " (a path below sounds/ without \"..\")");
        clip = AudioClip::empty_clip(std::string(name));
    } else {
        namespace fs = std::filesystem;
        const std::string stem = content_dir + "/sounds/" + std::string(name);
        std::string path;
        std::error_code ec;
        // A name with an extension is taken exactly as given. Otherwise "shot" tries shot.wav,
        // then shot.ogg. The error_code overloads report a problem without throwing.
        if (ends_with(name, ".wav") || ends_with(name, ".ogg")) {
            if (fs::is_regular_file(stem, ec)) path = stem;
        } else if (fs::is_regular_file(stem + ".wav", ec)) {
            path = stem + ".wav";
        } else if (fs::is_regular_file(stem + ".ogg", ec)) {
            path = stem + ".ogg";
        }
        if (path.empty()) {
            Log::error("audio: no sound " + quote_for_log(name) + " in " + content_dir +
                       "/sounds (looked for .wav and .ogg)");
            clip = AudioClip::empty_clip(std::string(name));
        } else {
            clip = AudioClip::load_file(path, std::string(name));
        }
    }
    // Empty clips are kept too, so a file that turns up later is not noticed until clear().
    cache_.emplace(std::move(key), clip);
    return clip;
}

void AudioClipLibrary::add(AudioClipPtr clip) {
    if (!clip) return;
    // The name is copied out first because the assignment evaluates its right side first, leaving
    // `clip` null. Adding a name again replaces the earlier clip.
    std::string name = clip->name();
    added_[std::move(name)] = std::move(clip);
}

std::size_t AudioClipLibrary::drop_unused() {
    return std::erase_if(cache_, [](const auto& entry) {
        return entry.second.use_count() == 1 && !entry.second->empty();
    });
}

void AudioClipLibrary::clear() {
    added_.clear();
    cache_.clear();
}

}  // namespace engine
