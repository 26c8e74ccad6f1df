#include "engine/image_decode.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "engine/resources.h"

namespace pebblix::engine {

bool DecodePng(std::span<const uint8_t> encoded, DecodedImage& out, std::string& error) {
    out = DecodedImage{};
    if (encoded.empty()) {
        error = "no image data";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size())) {
        error = image.message[0] ? image.message : "not a PNG";
        png_image_free(&image);
        return false;
    }
    // Straight BGRA, the renderer's order: no conversion after the decode. No gamma or background
    // is applied to 8-bit files, so the pixels are the file's own.
    image.format = PNG_FORMAT_BGRA;
    constexpr png_uint_32 kMaxSide = 16384;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        error = "bad size " + std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "corrupt PNG";
        png_image_free(&image);
        out = DecodedImage{};
        return false;
    }
    return true;
}

ImageDecodeQueue& ImageDecodeQueue::Shared() {
    // Never destroyed: pages released during the exit's static destruction may still wait on it.
    // The worker sleeps on its condition until the process ends.
    static ImageDecodeQueue* queue = new ImageDecodeQueue();
    return *queue;
}

ImageDecodeQueue::~ImageDecodeQueue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void ImageDecodeQueue::Run(Job& job) {
    if (job.encoded.empty() && !job.file.empty()) {
        if (!ReadFileBytes(job.file, job.encoded) || job.encoded.empty()) {
            job.ok = false;
            job.error = "cannot read " + job.file;
            std::vector<uint8_t>().swap(job.encoded);
            return;
        }
    }
    job.ok = job.decode && job.decode(job.encoded, job.image, job.error);
    if (!job.decode) job.error = "no decoder";
    std::vector<uint8_t>().swap(job.encoded);  // the file's bytes are not needed past this point
}

ImageDecodeQueue::JobPtr ImageDecodeQueue::SubmitFile(std::string name, std::string file,
                                                      ImageDecodeFn decode) {
    return Submit(std::move(name), {}, decode, std::move(file));
}

ImageDecodeQueue::JobPtr ImageDecodeQueue::Submit(std::string name, std::vector<uint8_t> encoded,
                                                  ImageDecodeFn decode) {
    return Submit(std::move(name), std::move(encoded), decode, {});
}

ImageDecodeQueue::JobPtr ImageDecodeQueue::Submit(std::string name, std::vector<uint8_t> encoded,
                                                  ImageDecodeFn decode, std::string file) {
    auto job = std::make_shared<Job>();
    job->name = std::move(name);
    job->encoded = std::move(encoded);
    job->file = std::move(file);
    job->decode = decode;
    {
        std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            // Leave a core to the game's own thread; three are plenty for a window's pages.
            const unsigned cores = std::thread::hardware_concurrency();
            const unsigned n = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
            for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
        }
        queue_.push_back(job);
        ++pending_;
    }
    wake_.notify_one();
    return job;
}

void ImageDecodeQueue::Loop() {
    for (;;) {
        JobPtr job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.erase(queue_.begin());
            job->state.store(Job::Running, std::memory_order_relaxed);
        }
        Run(*job);
        job->onWorker = true;
        {
            std::lock_guard lock(mutex_);
            job->state.store(Job::Finished, std::memory_order_release);
            --pending_;
        }
        finished_.notify_all();
    }
}

void ImageDecodeQueue::Wait(Job& job) {
    std::unique_lock lock(mutex_);
    if (job.state.load(std::memory_order_relaxed) == Job::Queued) {
        // Needed now: take it out of the queue and decode it here rather than wait behind others.
        auto it =
            std::find_if(queue_.begin(), queue_.end(), [&](const JobPtr& j) { return j.get() == &job; });
        if (it != queue_.end()) {
            JobPtr keep = *it;
            queue_.erase(it);
            job.state.store(Job::Running, std::memory_order_relaxed);
            lock.unlock();
            Run(job);
            lock.lock();
            job.state.store(Job::Finished, std::memory_order_release);
            --pending_;
            lock.unlock();
            finished_.notify_all();  // another thread may be waiting for this very job
            return;
        }
    }
    finished_.wait(lock, [&] { return job.state.load(std::memory_order_relaxed) == Job::Finished; });
}

size_t ImageDecodeQueue::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

}  // namespace pebblix::engine
