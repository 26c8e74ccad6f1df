#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/HeadlessRunner.h"

namespace pebblix::test {

// A fresh directory under the system temp dir, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// The real game, headless, on the virtual clock, in a fresh data directory (unless one is given).
class GameHarness {
  public:
    explicit GameHarness(GameOptions options = {});
    ~GameHarness();

    Game& game() { return *game_; }
    engine::App& app() { return game_->app(); }
    HeadlessRunner& runner() { return *runner_; }
    const std::string& dataDir() const { return dataDir_; }

    void Run(double seconds) { runner_->Wait(seconds); }
    void Frames(int n);
    void Tap(float x, float y) { runner_->Tap(x, y); }
    // Ends this run and starts a new one on the same data directory (an app restart).
    void Restart();

  private:
    GameOptions options_;
    std::unique_ptr<TempDir> ownDir_;
    std::string dataDir_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace pebblix::test
