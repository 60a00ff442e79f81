/*
 * Turns encoded picture bytes into RGBA pixels no larger than a given place, and does so for the
 * HTTP client on one worker thread. submit() queues a job and starts the thread when first needed;
 * run() takes jobs in order, decodes each with the mutex released and leaves the result until
 * take() collects it. The job and result lists and the two flags are shared under that mutex. The
 * decoding functions keep no state of their own.
 */
#include "platform/net/picture_decode.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace engine::net {

namespace {

std::string size_text(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The size `w` x `h` takes inside `fit`: itself when it fits, else scaled down.
std::pair<int, int> fitted(int w, int h, PictureFit fit) {
    if (w <= fit.width && h <= fit.height) return {w, h};
    // The tighter side sets the scale: 400x100 in 200x200 gives min(0.5, 2) and so 200x50. A very
    // thin picture can round to 0, which the clamp lifts to 1.
    const double s =
        std::min(static_cast<double>(fit.width) / w, static_cast<double>(fit.height) / h);
    return {std::clamp(static_cast<int>(std::lround(w * s)), 1, fit.width),
            std::clamp(static_cast<int>(std::lround(h * s)), 1, fit.height)};
}

bool too_large(int w, int h, PictureFit fit) {
    return static_cast<long long>(w) > static_cast<long long>(kMaxShrink) * fit.width ||
           static_cast<long long>(h) > static_cast<long long>(kMaxShrink) * fit.height;
}

}  // namespace

// Averages the block of source pixels under each output pixel. When shrinking, the blocks meet
// without gaps: 5 columns into 2 give columns 0 to 1 and 2 to 4.
void shrink_rgba(const std::uint8_t* src, int sw, int sh, int w, int h,
                 std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * sh / h);
        // At least one row, or an output taller than the source would get empty blocks and a
        // division by zero below.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * sh / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * sw / w);
            const int x1 =
                std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * sw / w));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = src + (static_cast<std::size_t>(sy) * sw + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c)
                        sum[c] += row[c];
                }
            }
            // Adding half of `n` rounds to nearest: a sum of 7 over 4 pixels gives 9 / 4, so 2 and
            // not 1.
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* d = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

// `out` is written on success alone. `why` holds the reason of a failure, but is also filled on
// success when the picture was scaled down; otherwise it stays as it was.
bool decode_fitted(const std::uint8_t* data, std::size_t size, PictureFit fit, Texture& out,
                   std::string& why) {
    if (fit.width <= 0 || fit.height <= 0) return why = "no place to draw it", false;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return why = "no picture data", false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) || w <= 0 || h <= 0)
        return why = "not a picture (its header cannot be read)", false;
    if (too_large(w, h, fit)) {
        why = size_text(w, h) + " is too large for its place of " +
              size_text(fit.width, fit.height) + " (read from its header; nothing decoded)";
        return false;
    }
    // The 4 asks for RGBA whatever the file holds; the copy and the shrink below count on four
    // bytes a pixel.
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        why = std::string("not a picture (") +
              (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || too_large(w, h, fit)) {  // a header only the full decoder read
        stbi_image_free(px);
        why =
            size_text(w, h) + " is too large for its place of " + size_text(fit.width, fit.height);
        return false;
    }
    const auto [fw, fh] = fitted(w, h, fit);
    if (fw == w && fh == h) {
        out.rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    } else {
        shrink_rgba(px, w, h, fw, fh, out.rgba);
        why = "scaled down from " + size_text(w, h) + " to " + size_text(fw, fh);
    }
    stbi_image_free(px);
    out.width = fw;
    out.height = fh;
    ++out.version;
    return true;
}

// ---- the worker ---------------------------------------------------------------------------

PictureWorker::~PictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PictureWorker::submit(unsigned id, std::string bytes, PictureFit fit) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({id, std::move(bytes), fit});
        // Started under the lock; the new thread waits in run() until the lock is released.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void PictureWorker::take(std::vector<Result>& out) {
    std::lock_guard lock(mutex_);
    for (Result& r : done_)
        out.push_back(std::move(r));
    done_.clear();
}

void PictureWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    // `busy_` covers the job already taken off `jobs_` but still being decoded.
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void PictureWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        // Stopping wins over queued jobs, which are left undone; a decode in progress ends first.
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Result r;
        r.id = job.id;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(job.bytes.data());
        r.ok = decode_fitted(bytes, job.bytes.size(), job.fit, r.picture, r.why);
        job.bytes = std::string();  // the encoded bytes go before the next job comes
        lock.lock();
        done_.push_back(std::move(r));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace engine::net
