/*
 * Builds a real game without a window for tests and drives it on the virtual clock. The
 * constructor completes the options, creates the game and then a runner that holds a reference to
 * it; both live until Restart or the destructor drops them in reverse order. The options are kept,
 * so a restarted game finds the same data directory and seed.
 */
#include "harness/GameHarness.h"

#include <atomic>
#include <chrono>
#include <random>

#include "engine/log.h"

namespace pebblix::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Clock, random number and counter together keep directories apart, both between test
    // processes and within one.
    path_ = std::filesystem::temp_directory_path() / ("pebblix-test-" + std::to_string(stamp) + "-" +
                                                      std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

GameHarness::GameHarness(GameOptions options) : options_(std::move(options)) {
    engine::Log::SetQuiet(true);
    options_.headless = true;
    if (options_.dataDir.empty()) {
        ownDir_ = std::make_unique<TempDir>();
        options_.dataDir = ownDir_->str();
    }
    if (options_.seed == 0) options_.seed = 1;
    // The player has answered the consent question, unless a test asks it itself.
    options_.settings.insert(options_.settings.begin(), "native.consent=PERSONALIZED");
    dataDir_ = options_.dataDir;
    game_ = std::make_unique<Game>(options_);
    runner_ = std::make_unique<HeadlessRunner>(*game_, std::string());
}

GameHarness::~GameHarness() {
    // The runner refers to the game, so it goes first. The temporary directory is a member and
    // outlives both.
    runner_.reset();
    game_.reset();
}

engine::Color GameHarness::Pixel(float x, float y) {
    engine::Renderer& r = app().renderer();
    std::vector<uint8_t> rgba;
    if (!r.ReadPixels(rgba)) return {0, 0, 0, 255};
    const engine::Vec2 s = game().DesignToScreen({x, y});
    const int px = static_cast<int>(s.x), py = static_cast<int>(s.y);
    if (px < 0 || py < 0 || px >= r.width() || py >= r.height()) return {0, 0, 0, 255};
    // Rows of four-byte pixels: at width 640, pixel (10, 2) starts at (2 * 640 + 10) * 4 = 5160.
    const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(r.width()) + static_cast<size_t>(px)) * 4;
    if (i + 3 >= rgba.size()) return {0, 0, 0, 255};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void GameHarness::Frames(int n) {
    for (int i = 0; i < n; ++i) app().Step(app().options().fixedStep);
}

void GameHarness::Restart() {
    runner_.reset();
    game_.reset();
    game_ = std::make_unique<Game>(options_);
    runner_ = std::make_unique<HeadlessRunner>(*game_, std::string());
}

}  // namespace pebblix::test
