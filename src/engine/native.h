#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace pebblix::engine {

class Scene;

using NativeArg = std::variant<bool, int64_t, double, std::string>;

// The app's native part, reached by class and static method name. On a phone this is JNI or
// Objective-C; on the desktop the stand-in in src/sdk answers.
class NativePart {
  public:
    virtual ~NativePart() = default;
    // Calls a static method; returns its string result ("" for none).
    virtual std::string CallStatic(std::string_view className, std::string_view method,
                                   std::span<const NativeArg> args) = 0;
    // Advanced once a frame with the real frame time, so a stand-in can answer later.
    virtual void Update(double /*realDt*/) {}
};

// Answers of the native part: a method name and one string for a named scene object, queued from any
// thread and delivered on the main thread at the start of a frame.
class NativeQueue {
  public:
    void Post(std::string objectName, std::string method, std::string arg);
    // Delivers every queued answer; an answer for a missing object or an unknown method is logged.
    void Deliver(Scene& scene);
    size_t size() const;

  private:
    struct Item {
        std::string object, method, arg;
    };
    mutable std::mutex mu_;  // the native side may post from its own threads
    std::deque<Item> items_;
};

}  // namespace pebblix::engine
