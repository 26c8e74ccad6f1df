#pragma once
// Image decoding apart from uploading, so that pages can be decoded on a worker thread ahead of
// need and only uploaded on the main thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace pebblix::engine {

// Pixels in the renderer's own order: bytes B, G, R, A (ARGB8888 on a little-endian machine),
// straight alpha, rows without padding. `bgra` may be empty for renderers that keep no pixels.
struct DecodedImage {
    int w = 0, h = 0;
    std::vector<uint8_t> bgra;
};

// Thread-safe. False with a reason when the bytes are not a readable image.
using ImageDecodeFn = bool (*)(std::span<const uint8_t> encoded, DecodedImage& out, std::string& error);

// PNG of any colour type and depth, with libpng (thread-safe: no shared state).
bool DecodePng(std::span<const uint8_t> encoded, DecodedImage& out, std::string& error);

// A few worker threads that decode images in the order asked (a window's pages come out together
// rather than one after another). A job that is needed before a worker took it is decoded by
// whoever waits for it.
class ImageDecodeQueue {
  public:
    struct Job {
        std::string name;
        std::vector<uint8_t> encoded;
        std::string file;  // read by whoever decodes when `encoded` is empty: the read is off the frame too
        ImageDecodeFn decode = nullptr;
        DecodedImage image;
        std::string error;
        bool ok = false;
        bool onWorker = false;  // decoded by the worker (not by a waiting caller)

      private:
        friend class ImageDecodeQueue;
        enum State : int { Queued, Running, Finished };
        std::atomic<int> state{Queued};
    };
    using JobPtr = std::shared_ptr<Job>;

    // The process's queue; its threads start on first use.
    static ImageDecodeQueue& Shared();
    ~ImageDecodeQueue();

    JobPtr Submit(std::string name, std::vector<uint8_t> encoded, ImageDecodeFn decode);
    // The bytes come from `file` on the disk, read by the worker.
    JobPtr SubmitFile(std::string name, std::string file, ImageDecodeFn decode);
    static bool Done(const Job& job) { return job.state.load(std::memory_order_acquire) == Job::Finished; }
    // Returns once the job is finished; a job still queued is decoded on the calling thread.
    void Wait(Job& job);
    // Jobs submitted and not yet finished.
    size_t pending() const;

  private:
    ImageDecodeQueue() = default;
    JobPtr Submit(std::string name, std::vector<uint8_t> encoded, ImageDecodeFn decode, std::string file);
    void Loop();
    static void Run(Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<JobPtr> queue_;  // front first
    size_t pending_ = 0;
    bool stop_ = false, started_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pebblix::engine
