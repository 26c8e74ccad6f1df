// The windowed loop, run on a headless platform whose clock and events the test drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/platform.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

class ScriptedPlatform final : public Platform {
  public:
    ScriptedPlatform(std::unique_ptr<Platform> inner, int frames)
        : inner_(std::move(inner)), frames_(frames) {}
    Renderer& renderer() override { return inner_->renderer(); }
    Audio& audio() override { return inner_->audio(); }
    TextRenderer& text() override { return inner_->text(); }
    const DeviceInfo& device() const override { return inner_->device(); }
    PlatformEvents PollEvents(Input&) override {
        PlatformEvents ev;
        ev.quit = ++polls_ > frames_;
        return ev;
    }
    double NowSeconds() const override { return now_; }
    void SleepSeconds(double s) override { now_ += std::max(0.0, s); }
    void WaitForEvents(double s) override {
        ++waits;
        now_ += std::max(0.0, s);
    }
    bool headless() const override { return true; }
    bool OpenUrl(const std::string&) override { return false; }

    int waits = 0;

  private:
    std::unique_ptr<Platform> inner_;
    int frames_;
    int polls_ = 0;
    double now_ = 0;
};

// A motion, a still spell, another motion, another still spell: the loop settles once in each
// still spell, as it first goes to sleep, and never while the picture changes.
TEST(AppLoop, SettlesOnceEachTimeThePictureHoldsStill) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pebblix_app_loop_" + std::to_string(::getpid()));
    auto inner = test::MakeHeadless(64, 64);
    ASSERT_NE(inner, nullptr);
    auto owned = std::make_unique<ScriptedPlatform>(std::move(inner), 80);
    ScriptedPlatform* platform = owned.get();
    AppOptions options;
    options.dataDir = dir.string();
    {
        App app(options, std::move(owned));
        int frame = 0;
        int64_t settledWhileMoving = 0, settlesBefore = 0;
        const auto moving = [](int f) { return f < 10 || (f >= 40 && f < 50); };
        app.AddFrameHook(FramePhase::Draw, [&](double) {
            // A settling between two frames of one motion.
            if (frame > 0 && moving(frame - 1) && moving(frame))
                settledWhileMoving += app.settles() - settlesBefore;
            settlesBefore = app.settles();
            const int f = frame++;
            const uint8_t shade = static_cast<uint8_t>(moving(f) ? f * 5 : f < 40 ? 45 : 245);
            app.renderer().FillRect(Rect{8, 8, 20, 20}, Color{shade, shade, shade, 255});
        });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.settles(), 2);
        EXPECT_GT(platform->waits, 20) << "the still spells slept";
        EXPECT_EQ(settledWhileMoving, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace pebblix::engine
