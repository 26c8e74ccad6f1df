/*
 * Carries answers from any thread to named scene objects in the order they were posted, holding
 * mu_ only while the queue itself is touched.
 */
#include "engine/native.h"

#include "engine/log.h"
#include "engine/scene.h"

namespace pebblix::engine {

void NativeQueue::Post(std::string objectName, std::string method, std::string arg) {
    std::lock_guard lock(mu_);
    items_.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

size_t NativeQueue::size() const {
    std::lock_guard lock(mu_);
    return items_.size();
}

void NativeQueue::Deliver(Scene& scene) {
    std::deque<Item> batch;
    {
        std::lock_guard lock(mu_);
        if (items_.empty()) return;
        // The swap empties the queue in one short step, so SendMessage runs without mu_ and a
        // handler may Post without locking it twice.
        batch.swap(items_);
    }
    // Answers posted while delivering wait for the next frame.
    for (auto& it : batch) {
        GameObject* obj = scene.Find(it.object);
        if (!obj) {
            Log::Warn("native answer " + it.method + " for missing object \"" + it.object + "\" dropped");
            continue;
        }
        if (!obj->SendMessage(it.method, it.arg))
            Log::Warn("native answer " + it.method + " not handled by \"" + it.object + "\"");
    }
}

}  // namespace pebblix::engine
