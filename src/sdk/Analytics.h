#pragma once
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/current.h"

namespace pebblix::sdk {

// The analytics SDK as the game uses it: started once with an app key and a channel, then named events
// (with a label or attributes), level start, completion and failure, purchases and item use. Reports
// made before Start are dropped, as the phone SDKs do.
class AnalyticsSdk : public engine::Current<AnalyticsSdk> {
  public:
    using Attributes = std::map<std::string, std::string, std::less<>>;
    virtual ~AnalyticsSdk() = default;

    virtual void Start(std::string_view appKey, std::string_view channel) = 0;
    virtual bool started() const = 0;
    virtual void Event(std::string_view name, std::string_view label) = 0;
    virtual void Event(std::string_view name, const Attributes& attributes) = 0;
    virtual void StartLevel(std::string_view level) = 0;
    virtual void FinishLevel(std::string_view level) = 0;
    virtual void FailLevel(std::string_view level) = 0;
    virtual void Pay(double cash, int source, double coin) = 0;
    virtual void Use(std::string_view item, int amount, double price) = 0;
};

// The desktop stand-in: one JSON object a line in a file (the data directory's "analytics.jsonl"),
// each with the wall-clock time in milliseconds, so a developer can follow what a phone would report.
class DesktopAnalytics final : public AnalyticsSdk {
  public:
    explicit DesktopAnalytics(std::string path) : path_(std::move(path)) {}

    void Start(std::string_view appKey, std::string_view channel) override;
    bool started() const override { return started_; }
    void Event(std::string_view name, std::string_view label) override;
    void Event(std::string_view name, const Attributes& attributes) override;
    void StartLevel(std::string_view level) override;
    void FinishLevel(std::string_view level) override;
    void FailLevel(std::string_view level) override;
    void Pay(double cash, int source, double coin) override;
    void Use(std::string_view item, int amount, double price) override;

    const std::string& path() const { return path_; }
    // Lines written in this run.
    int written() const { return written_; }

  private:
    void Write(nlohmann::json line);

    std::string path_;
    std::ofstream out_;
    std::string appKey_, channel_;
    bool started_ = false, failed_ = false;
    int written_ = 0;
};

}  // namespace pebblix::sdk
