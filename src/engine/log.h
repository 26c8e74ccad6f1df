#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pebblix::engine {

enum class LogType { Log, Warning, Error, Exception };

// Game-wide log. Lines go to stderr and to a rotating file in the data directory (once SetFile is
// called); subscribers (the error uploader) get every line with its type and a stack trace text.
namespace Log {
using Subscriber =
    std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

void Info(std::string_view message);
void Warn(std::string_view message);
void Error(std::string_view message);
void Write(LogType type, std::string_view message);

// Adds a subscriber; returns a handle for Unsubscribe. A subscriber runs on the thread that logged
// the line. Unsubscribe returns once no other thread is inside it.
int Subscribe(Subscriber s);
void Unsubscribe(int handle);

// Directs the file sink to `path` (rotating, a few files of 1 MiB). Empty: no file.
void SetFile(const std::string& path);
// Silences stderr output below errors (tests and benchmarks turn this on).
void SetQuiet(bool quiet);
}  // namespace Log

}  // namespace pebblix::engine
