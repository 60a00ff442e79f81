#pragma once
// Downloaded pictures, kept no larger than they are drawn. A picture's size is read from its
// header first: one more than kMaxShrink times wider or taller than where it is drawn (or
// one whose header cannot be read) is refused before a pixel is decoded, so a small file
// that unpacks to a huge picture costs neither memory nor time. One that fits is decoded and,
// when larger than its place, scaled down to fit (aspect kept, never enlarged).
//
// The decoding runs on a worker thread of its own (PictureWorker), never on the frame's: a
// frame only hands bytes over and takes finished pictures back.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/canvas.h"

namespace engine::net {

// The size a picture is drawn at, in pixels.
struct PictureFit {
    int width = 0;
    int height = 0;
};

constexpr int kMaxShrink = 2;

// Decodes `data` into RGBA8 rows fitted inside `fit`. False with `why`: not a picture, or too
// large for its place (said from the header, nothing decoded).
bool decode_fitted(const std::uint8_t* data, std::size_t size, PictureFit fit, Texture& out,
                   std::string& why);

// Scales RGBA8 rows down to `w` x `h` by averaging the pixels each one covers.
void shrink_rgba(const std::uint8_t* src, int sw, int sh, int w, int h,
                 std::vector<std::uint8_t>& out);

// One thread decoding the pictures handed to it in turn. Jobs and results are keyed by the
// caller's number; results are taken back with take() on the caller's thread.
class PictureWorker {
  public:
    struct Result {
        unsigned id = 0;
        bool ok = false;
        Texture picture;
        std::string why;
    };

    PictureWorker() = default;
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void submit(unsigned id, std::string bytes, PictureFit fit);
    // Moves the finished results into `out` (appended); never waits for a decode.
    void take(std::vector<Result>& out);
    // Blocks until every submitted job is finished (tools and benchmarks).
    void wait_idle();

  private:
    struct Job {
        unsigned id;
        std::string bytes;
        PictureFit fit;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Result> done_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first job
};

}  // namespace engine::net
