#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"

namespace pebblix {

// Uploads every error and exception the engine logs to the maker's log endpoint, once until a
// different message arrives. Lines may be logged on any thread; they are queued as they are and their
// text (device, sign: main-thread state) is made and sent on the main thread in the next Update.
// With no log host nothing is sent.
class LogCollect : public engine::Component {
  public:
    static constexpr const char* kPath = "/php/public/";
    // Driver errors a phone reports by the hundred when the app goes to the background.
    static constexpr const char* kIgnored[] = {"EGL_BAD_ALLOC", "EGL_BAD_NATIVE_WINDOW"};
    // Longest message and stack trace uploaded, in bytes; longer ones are cut.
    static constexpr size_t kMaxPart = 2000;

    ~LogCollect() override;
    void Start() override;
    void Update() override;

    // One logged message; false when it is not to be uploaded.
    bool Handle(const std::string& logString, const std::string& stackTrace, engine::LogType type);
    // The uploaded text of a message.
    std::string BuildText(const std::string& logString, const std::string& stackTrace,
                          engine::LogType type) const;
    // The request URL for an uploaded text; "" with no log host.
    std::string UrlFor(const std::string& text) const;

    bool mIsCollcetLog = false;
    bool mIsShowStackTrace = false;
    std::string lastLogString, lastLogStackTrace;
    engine::LogType lastLogType = engine::LogType::Log;
    std::string tempLog;

    // Texts waiting for the next Update (tests read them before they go). Main thread.
    std::vector<std::string> pending() const;
    int uploaded() const { return uploaded_; }

  private:
    struct Line {
        std::string message, stack;
        engine::LogType type;
    };
    int handle_ = 0;
    mutable std::mutex mu_;
    std::vector<Line> pending_;
    bool sending_ = false;  // our own request's log lines are not uploaded again
    int uploaded_ = 0;
};

}  // namespace pebblix
